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
// nullptr when cancelled.
std::unique_ptr<PrintJob> runPrintDialog(QWidget* owner);

// A job on a printer set up without the dialog (a PDF file, for instance).
// Starting it throws Error when the printer is not usable, as on a machine
// without any printer.
std::unique_ptr<PrintJob> printJobFor(std::unique_ptr<QPrinter> printer);

}  // namespace platform
