#pragma once
// The application object: the last line of defence for errors, the request to
// end the program before its event loop runs, and the check that a display
// exists at all.

#include <QApplication>
#include <QString>
#include <functional>

namespace platform {

class Application : public QApplication {
    Q_OBJECT
public:
    // Ends the process with status 2 and unreachableDisplayMessage() when
    // the platform plugin cannot open the display.
    Application(int& argc, char** argv);

    // Every event handler runs its body through guarded(); an exception that
    // still escapes one (a handler written without it, or Qt calling back
    // into ours) is shown in the standard error box instead of ending the
    // program.
    bool notify(QObject* receiver, QEvent* event) override;
};

// Asks the program to end as soon as its event loop would start; windows
// created so far are never used.
void requestTerminate();
bool terminateRequested();
void clearTerminateRequest();

// Writes a message and a line break to standard error, for where a message
// box may not be readable.
void writeToStandardError(const QString& message);

// Why no window can be opened here, in one line with what to do about it; empty
// when a display is available. Checked before the application object exists,
// because Qt ends the process when its platform plugin finds no display.
QString missingDisplayMessage(int argc, char** argv);

// What the program says, in one line, when the display it was given does not
// answer; the application object then ends the program with status 2, where
// Qt would abort.
QString unreachableDisplayMessage(const QString& program);

// For end-to-end checks of a start on a real display: when the environment
// variable TESSALY_CLOSE_AFTER_FIRST_PAINT is set, the window's first paint
// prints "first paint: " + the platform plugin's name + " " + `detail` on
// standard output and then closes the window, as "Sair" would.
void closeAfterFirstPaintWhenAsked(QWidget* window, const QString& detail);

// Runs action from the event loop once the window has had its first paint
// (the window is then on the display), once.
void afterFirstPaint(QWidget* window, std::function<void()> action);

// Loads Qt's own Portuguese (Brazil) texts for its dialogs when installed.
void installPortugueseTranslations();

}  // namespace platform
