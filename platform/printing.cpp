#include "printing.h"

#include "errors.h"
#include "outputfile.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>

namespace platform {
namespace {

// The canvas of a job printed in shades of grey, as chosen in the print
// dialog: colours and pictures are turned grey before they are drawn.
class GrayCanvas : public Canvas {
public:
    explicit GrayCanvas(Canvas& canvas) : canvas_(canvas) {}

    void setPen(int width, QColor color) override { canvas_.setPen(width, gray(color)); }
    void setBrushSolid(QColor color) override { canvas_.setBrushSolid(gray(color)); }
    void setBrushClear() override { canvas_.setBrushClear(); }
    void setFont(const QString& face, int characterHeight) override { canvas_.setFont(face, characterHeight); }
    void setFontPoints(const QString& face, int points) override { canvas_.setFontPoints(face, points); }
    QRect measureText(const QRect& start, const QString& text, bool wordBreak) const override
    {
        return canvas_.measureText(start, text, wordBreak);
    }
    void drawText(const QRect& rect, const QString& text, TextAlign align, bool wordBreak) override
    {
        canvas_.drawText(rect, text, align, wordBreak);
    }
    void rectangle(int left, int top, int right, int bottom) override { canvas_.rectangle(left, top, right, bottom); }
    void line(QPoint from, QPoint to) override { canvas_.line(from, to); }
    void stretchDraw(const QRect& target, const QImage& picture) override
    {
        canvas_.stretchDraw(target, picture.convertToFormat(QImage::Format_Grayscale8));
    }

private:
    static QColor gray(QColor color)
    {
        const int level = qGray(color.rgb());
        return QColor(level, level, level);
    }

    Canvas& canvas_;
};

bool printsToFile(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

class PrinterJob : public PrintJob {
public:
    explicit PrinterJob(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {}

    ~PrinterJob() override
    {
        // A job left half done (an error between begin and end) is cancelled
        // rather than sent to the printer unfinished; a file is never written.
        if (painter_.isActive()) {
            if (!pdf_)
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
        device_ = printer_.get();
        if (printsToFile(*printer_))
            startFile();
        if (!painter_.begin(device_))
            throw Error(QStringLiteral("Cannot start printing on ") + printerName());
        canvas_ = std::make_unique<PainterCanvas>(painter_);
        if (printer_->colorMode() == QPrinter::GrayScale && pdf_)
            grayCanvas_ = std::make_unique<GrayCanvas>(*canvas_);
    }

    QSize pageSize() const override
    {
        // The device's own size is the printable area, and the painter's
        // origin is its top left corner.
        const QPaintDevice* device = device_ ? device_ : printer_.get();
        return QSize(device->width(), device->height());
    }

    Canvas& canvas() override
    {
        if (!canvas_)
            throw Error(QStringLiteral("The print job has not started"));
        if (grayCanvas_)
            return *grayCanvas_;
        return *canvas_;
    }

    void newPage() override
    {
        if (!device_ || !device_->newPage())
            throw Error(QStringLiteral("Cannot start a new page on ") + printerName());
    }

    void endDoc() override
    {
        if (!painter_.end() || printer_->printerState() == QPrinter::Error)
            throw Error(QStringLiteral("Cannot finish printing on ") + printerName());
        if (pdf_)
            writeOutputFile(printer_->outputFileName(), pdf_->buffer.data());
    }

private:
    // Printing to a file is written as an export is: the document is made
    // in memory and put in place complete, or not at all. Qt's own PDF
    // printer writes straight into the chosen file and never looks at what
    // the writes returned, so a full disk left a cut-off file, and an
    // existing file was gone before the first page. The writer is set up as
    // the dialog set the printer: page, margins, resolution, title.
    void startFile()
    {
        const QString path = printer_->outputFileName();
        if (const QString reason = refusedOutputReason(path); !reason.isEmpty())
            throw FileCreateError(path, reason);
        pdf_ = std::make_unique<PdfInMemory>();
        pdf_->buffer.open(QIODevice::WriteOnly);
        QPdfWriter& writer = pdf_->writer;
        writer.setPdfVersion(printer_->pdfVersion());
        writer.setResolution(printer_->resolution());
        writer.setPageLayout(printer_->pageLayout());
        writer.setTitle(printer_->docName());
        writer.setCreator(printer_->creator());
        device_ = &writer;
    }

    QString printerName() const
    {
        return printer_->outputFormat() == QPrinter::PdfFormat ? printer_->outputFileName() : printer_->printerName();
    }

    struct PdfInMemory {
        QBuffer buffer;
        QPdfWriter writer{&buffer};
    };

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<PdfInMemory> pdf_;
    QPagedPaintDevice* device_ = nullptr;
    QPainter painter_;
    std::unique_ptr<PainterCanvas> canvas_;
    std::unique_ptr<GrayCanvas> grayCanvas_;
};

// Qt's print dialog opens the file chosen for printing to a file, to see
// whether it can be written, before it closes; on a FIFO that opening waits
// for a reader and holds the window. Here a name that is no plain file is
// refused first: the button box says a button was clicked before it says the
// dialog was accepted, and the acceptance is held back while the refusal is
// shown.
void refuseSpecialFiles(QPrintDialog& dialog)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!buttons || !fileName)
        return;
    QObject::connect(buttons, &QDialogButtonBox::clicked, &dialog, [&dialog, buttons, fileName](QAbstractButton* button) {
        if (buttons->buttonRole(button) != QDialogButtonBox::AcceptRole || !fileName->isEnabled())
            return;
        const QString path = fileName->text();
        if (!isSpecialFile(path))
            return;
        buttons->blockSignals(true);
        QMetaObject::invokeMethod(
            &dialog,
            [&dialog, buttons, path] {
                buttons->blockSignals(false);
                QMessageBox::warning(&dialog, dialog.windowTitle(), specialFileMessage(path));
            },
            Qt::QueuedConnection);
    });
}

}  // namespace

std::unique_ptr<PrintJob> runPrintDialog(QWidget* owner)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), owner);
    refuseSpecialFiles(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return std::make_unique<PrinterJob>(std::move(printer));
}

std::unique_ptr<PrintJob> printJobFor(std::unique_ptr<QPrinter> printer)
{
    return std::make_unique<PrinterJob>(std::move(printer));
}

QString printToFileFailure(const OutputFileError& error)
{
    QString message = QStringLiteral("Erro de impressão. Não foi possível gravar o arquivo ") + error.path();
    if (!error.reason().isEmpty())
        message += QStringLiteral(": ") + error.reason();
    return withFullStop(message);
}

}  // namespace platform
