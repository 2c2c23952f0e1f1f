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

    void beginDoc(const QString& title) override
    {
        printer_->setDocName(title);
        if (!painter_.begin(printer_.get()))
            throw Error(QStringLiteral("Cannot start printing"));
        canvas_ = std::make_unique<PainterCanvas>(painter_);
    }
    QSize pageSize() const override
    {
        return printer_->pageLayout().paintRectPixels(printer_->resolution()).size();
    }
    Canvas& canvas() override { return *canvas_; }
    void newPage() override
    {
        if (!printer_->newPage())
            throw Error(QStringLiteral("Cannot start a new page"));
    }
    void endDoc() override
    {
        if (!painter_.end())
            throw Error(QStringLiteral("Cannot finish printing"));
    }

private:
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

}  // namespace platform
