#pragma once
// A print job: pages of a printer (or a PDF file chosen in the print dialog)
// drawn through a Canvas.

#include "canvas.h"

#include <QSize>
#include <QString>
#include <memory>

class QPrinter;
class QWidget;

namespace platform {

class OutputFileError;

// Printing to a file writes it as an export is written (see outputfile.h):
// the file is put in place complete once the document has ended, or not at
// all, so an existing file stays as it was when anything fails; and only a
// plain file is written over. A job on such a file throws an OutputFileError
// from beginDoc() when the name is refused and from endDoc() when the file
// cannot be written.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    // Starts the document; throws Error when the printer cannot start it.
    virtual void beginDoc(const QString& title) = 0;
    // The printable area of a page in printer pixels; drawing starts at (0, 0).
    virtual QSize pageSize() const = 0;
    virtual Canvas& canvas() = 0;
    virtual void newPage() = 0;
    virtual void endDoc() = 0;
};

// The real print dialog on the real printers (or a PDF file chosen in it);
// nullptr when cancelled. A file that is no plain file (a FIFO, a device) is
// refused in the dialog, before the dialog itself would open it.
std::unique_ptr<PrintJob> runPrintDialog(QWidget* owner);

// A job on a printer set up without the dialog (a PDF file, for instance).
// Starting it throws Error when the printer is not usable, as on a machine
// without any printer.
std::unique_ptr<PrintJob> printJobFor(std::unique_ptr<QPrinter> printer);

// What a print command says when the file it prints to cannot be written.
//   "Erro de impressão. Não foi possível gravar o arquivo /x/a.pdf: Não há mais espaço no dispositivo."
QString printToFileFailure(const OutputFileError& error);

}  // namespace platform
