#pragma once
// Message boxes, the application's error box and the file and print dialogs.
// Everything that would wait for a person goes through a DialogHandler, so a
// test can answer a dialog or catch a message box instead.

#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

class QWidget;

namespace platform {

class PrintJob;

// The caption of every window and message box.
void setApplicationTitle(const QString& title);
QString applicationTitle();

enum class MessageIcon { Error, Information };

struct SaveDialogOptions {
    QString filter;            // as "Imagem JPEG|*.jpg"
    QString defaultExtension;  // without the dot, added when the name has none
    QString initialFolder;     // empty: the dialog's own choice
};

class DialogHandler {
public:
    virtual ~DialogHandler() = default;
    // A task-modal message box with an OK button.
    virtual void messageBox(QWidget* owner, const QString& caption, const QString& text, MessageIcon icon) = 0;
    // The chosen file name, or nothing when cancelled. Asks before overwriting.
    virtual std::optional<QString> saveFileName(QWidget* owner, const SaveDialogOptions& options) = 0;
    // The print dialog: a job on the chosen printer, or nullptr when cancelled.
    virtual std::unique_ptr<PrintJob> printDialog(QWidget* owner) = 0;
    // A task-modal question with a button for each answer, the first the
    // default: the index of the answer chosen, -1 when closed without one.
    // A handler that answers no questions cancels them.
    virtual int question(QWidget* owner, const QString& caption, const QString& text, const QStringList& answers);
};

// Installs a handler (tests); nullptr goes back to the real dialogs.
void setDialogHandler(DialogHandler* handler);
DialogHandler& dialogHandler();

// Task-modal message box captioned with the application title.
void showMessage(QWidget* owner, const QString& text, MessageIcon icon);

// The application's standard error box: caption = application title, error
// icon, the message with the full-stop rule of withFullStop().
void showErrorBox(const QString& message);
void showErrorBox(const std::exception& error);

std::optional<QString> askSaveFileName(QWidget* owner, const SaveDialogOptions& options);
// A question captioned with the application title (see DialogHandler::question).
int askQuestion(QWidget* owner, const QString& text, const QStringList& answers);
std::unique_ptr<PrintJob> askPrinter(QWidget* owner);

// Runs an event handler's body; an exception that escapes it is shown in the
// standard error box and the handler stops there, the program goes on.
template <typename Body>
void guarded(Body&& body)
{
    try {
        body();
    } catch (const std::exception& error) {
        showErrorBox(error);
    }
}

}  // namespace platform
