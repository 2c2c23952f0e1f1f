#pragma once
// The real printers: the print dialog, a job on a printer set up without it,
// and what a print command says when its file cannot be written. The job
// itself is printjob.h.

#include "printjob.h"

#include <QString>
#include <memory>

class QPrinter;
class QWidget;

namespace platform {

class OutputFileError;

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
