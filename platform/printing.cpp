#include "printing.h"

#include "errors.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace platform {
namespace {

class PrinterJob : public PrintJob {
public:
    explicit PrinterJob(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {}

    ~PrinterJob() override
    {
        // A job left half done (an error between begin and end) is cancelled
        // rather than sent to the printer unfinished.
        if (painter_.isActive()) {
            printer_->abort();
            painter_.end();
        }
    }

    void beginDoc(const QString& title) override
    {
        // Without any printer Qt still accepts the dialog; the job then
        // cannot start.
        if (!printer_->isValid())
            throw Error(QStringLiteral("No printer is available"));
        printer_->setDocName(title);
        if (!painter_.begin(printer_.get()))
            throw Error(QStringLiteral("Cannot start printing on ") + printerName());
        canvas_ = std::make_unique<PainterCanvas>(painter_);
    }

    QSize pageSize() const override
    {
        // The device's own size is the printable area, and the painter's
        // origin is its top left corner.
        return QSize(printer_->width(), printer_->height());
    }

    Canvas& canvas() override
    {
        if (!canvas_)
            throw Error(QStringLiteral("The print job has not started"));
        return *canvas_;
    }

    void newPage() override
    {
        if (!printer_->newPage())
            throw Error(QStringLiteral("Cannot start a new page on ") + printerName());
    }

    void endDoc() override
    {
        if (!painter_.end() || printer_->printerState() == QPrinter::Error)
            throw Error(QStringLiteral("Cannot finish printing on ") + printerName());
    }

private:
    QString printerName() const
    {
        return printer_->outputFormat() == QPrinter::PdfFormat ? printer_->outputFileName() : printer_->printerName();
    }

    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    std::unique_ptr<PainterCanvas> canvas_;
};

}  // namespace

std::unique_ptr<PrintJob> runPrintDialog(QWidget* owner)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), owner);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return std::make_unique<PrinterJob>(std::move(printer));
}

std::unique_ptr<PrintJob> printJobFor(std::unique_ptr<QPrinter> printer)
{
    return std::make_unique<PrinterJob>(std::move(printer));
}

}  // namespace platform
