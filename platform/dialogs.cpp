#include "dialogs.h"

#include "errors.h"
#include "printing.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace platform {
namespace {

QString title = QStringLiteral("Tessaly");

// "Imagem JPEG|*.jpg" -> "Imagem JPEG (*.jpg)"
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
    return filters.join(QStringLiteral(";;"));
}

class RealDialogs : public DialogHandler {
public:
    void messageBox(QWidget* owner, const QString& caption, const QString& text, MessageIcon icon) override
    {
        QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
                        caption, text, QMessageBox::Ok, owner ? owner : QApplication::activeWindow());
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    }

    std::optional<QString> saveFileName(QWidget* owner, const SaveDialogOptions& options) override
    {
        QFileDialog dialog(owner, QString(), options.initialFolder, qtFilter(options.filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(options.defaultExtension);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first();
    }

    std::unique_ptr<PrintJob> printDialog(QWidget* owner) override { return runPrintDialog(owner); }
};

RealDialogs realDialogs;
DialogHandler* currentHandler = &realDialogs;

}  // namespace

void setApplicationTitle(const QString& newTitle)
{
    title = newTitle;
}

QString applicationTitle()
{
    return title;
}

void setDialogHandler(DialogHandler* handler)
{
    currentHandler = handler ? handler : &realDialogs;
}

DialogHandler& dialogHandler()
{
    return *currentHandler;
}

void showMessage(QWidget* owner, const QString& text, MessageIcon icon)
{
    currentHandler->messageBox(owner, title, text, icon);
}

void showErrorBox(const QString& message)
{
    currentHandler->messageBox(nullptr, title, withFullStop(message), MessageIcon::Error);
}

void showErrorBox(const std::exception& error)
{
    showErrorBox(messageOf(error));
}

std::optional<QString> askSaveFileName(QWidget* owner, const SaveDialogOptions& options)
{
    return currentHandler->saveFileName(owner, options);
}

std::unique_ptr<PrintJob> askPrinter(QWidget* owner)
{
    return currentHandler->printDialog(owner);
}

}  // namespace platform
