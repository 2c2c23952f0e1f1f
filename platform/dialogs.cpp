#include "dialogs.h"

#include "errors.h"
#include "outputfile.h"
#include "printing.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <vector>
#include <QSettings>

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

// Qt's file dialog keeps its history, last folder and view in the user's
// configuration ("QtProject.conf") whenever one is destroyed, whatever the
// program asks; the program keeps no settings and writes nothing but what the
// user exports. So Qt's user settings are given a folder that can never be
// made (a folder inside a device file): they read as empty and are never
// written. (On Unix the native settings format is a file like the INI one.)
void keepNoSettings()
{
    const QString nowhere = QStringLiteral("/dev/null/settings");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, nowhere);
}

// Qt's save dialog takes a name in a folder that does not exist, and the
// write fails afterwards; this one asks for an existing folder instead, and
// for a name that is not a device's or a FIFO's.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty()) {
            const QFileInfo file(chosen.first());
            if (!file.isDir() && !file.absoluteDir().exists()) {
                QMessageBox::warning(this, title,
                                     QDir::toNativeSeparators(file.absolutePath())
                                         + QStringLiteral("\nA pasta não existe. Verifique se o nome está correto."));
                return;
            }
            // Asked whether to replace a FIFO or a device, a "Sim" would have
            // the export put a plain file in its place.
            if (isSpecialFile(file.absoluteFilePath())) {
                QMessageBox::warning(this, title, specialFileMessage(QDir::toNativeSeparators(file.absoluteFilePath())));
                return;
            }
        }
        QFileDialog::accept();
    }
};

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
        keepNoSettings();
        SaveDialog dialog(owner);
        // Qt's own dialog, which checks the folder above; a desktop's dialog
        // would keep its own list of recent files. Chosen before anything
        // else is set, or it would not take effect.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (!options.initialFolder.isEmpty())
            dialog.setDirectory(options.initialFolder);
        dialog.setNameFilter(qtFilter(options.filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(options.defaultExtension);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first();
    }

    int question(QWidget* owner, const QString& caption, const QString& text, const QStringList& answers) override
    {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton,
                        owner ? owner : QApplication::activeWindow());
        box.setWindowModality(Qt::ApplicationModal);
        std::vector<QAbstractButton*> buttons;
        for (const QString& answer : answers)
            buttons.push_back(box.addButton(answer, QMessageBox::ActionRole));
        if (!buttons.empty())
            box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
        box.exec();
        const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
        return chosen == buttons.end() ? -1 : int(chosen - buttons.begin());
    }

    std::unique_ptr<PrintJob> printDialog(QWidget* owner) override
    {
        // The print dialog offers a file dialog for printing to a file.
        keepNoSettings();
        return runPrintDialog(owner);
    }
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

int DialogHandler::question(QWidget*, const QString&, const QString&, const QStringList&)
{
    return -1;
}

int askQuestion(QWidget* owner, const QString& text, const QStringList& answers)
{
    return currentHandler->question(owner, title, text, answers);
}

std::unique_ptr<PrintJob> askPrinter(QWidget* owner)
{
    return currentHandler->printDialog(owner);
}

}  // namespace platform
