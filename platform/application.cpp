#include "application.h"

#include "accessibility.h"

#include "dialogs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace platform {
namespace {
bool terminateAsked = false;

// Qt ends the process with abort() and an English platform-plugin message when
// the display it is given cannot be reached (no server on DISPLAY, a dead
// Wayland socket, a connection refused). While the application object is
// made, its messages are held: a fatal one becomes the program's own message
// and exit status 2; the others are handed on once the display is reached.
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};
std::vector<HeldMessage> heldMessages;
QtMessageHandler handlerBeforeStart = nullptr;
QString startingProgram;

void holdStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        writeToStandardError(unreachableDisplayMessage(startingProgram));
        std::_Exit(2);
    }
    heldMessages.push_back({type, QByteArray(context.file), QByteArray(context.function),
                            QByteArray(context.category), context.line, text});
}

int& holdMessagesWhileStarting(int& argc, char** argv)
{
    startingProgram = argc > 0 ? QString::fromLocal8Bit(argv[0]) : QStringLiteral("vestro");
    handlerBeforeStart = qInstallMessageHandler(holdStartMessage);
    return argc;
}

void handOnStartMessages()
{
    qInstallMessageHandler(handlerBeforeStart);
    for (const HeldMessage& held : heldMessages) {
        const QMessageLogContext context(held.file.isEmpty() ? nullptr : held.file.constData(), held.line,
                                         held.function.isEmpty() ? nullptr : held.function.constData(),
                                         held.category.isEmpty() ? nullptr : held.category.constData());
        qt_message_output(held.type, context, held.text);
    }
    heldMessages.clear();
}

// Runs an action from the event loop once a window has had its first paint.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget* window, std::function<void()> action)
        : QObject(window), window_(window), action_(std::move(action))
    {
        // Watched application-wide: where children cover the whole window,
        // only they get paint events.
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == window_) {
            qApp->removeEventFilter(this);
            // Queued twice: the first turn of the event loop ends the paint
            // and hands the window to the display, along with whatever else
            // was waiting for that paint; the action runs on the next turn.
            QTimer::singleShot(0, window_, [window = window_, action = std::move(action_)]() mutable {
                QTimer::singleShot(0, window, std::move(action));
            });
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> action_;
};
}  // namespace

Application::Application(int& argc, char** argv)
    : QApplication(holdMessagesWhileStarting(argc, argv), argv)
{
    handOnStartMessages();
    installAccessibility();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showErrorBox(error);
        return false;
    }
}

void requestTerminate()
{
    terminateAsked = true;
}

bool terminateRequested()
{
    return terminateAsked;
}

void clearTerminateRequest()
{
    terminateAsked = false;
}

void writeToStandardError(const QString& message)
{
    const QByteArray line = (message + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

QString missingDisplayMessage(int argc, char** argv)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
    // A platform chosen explicitly (offscreen, vnc, ...) needs no display.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return QString();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return QString();
    }
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QString();
    const QString program = argc > 0 ? QString::fromLocal8Bit(argv[0]) : QStringLiteral("vestro");
    return QStringLiteral("Não há tela onde abrir a janela (nem DISPLAY nem WAYLAND_DISPLAY estão definidas); "
                          "execute o programa numa tela virtual: xvfb-run -a ") + program;
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return QString();
#endif
}

QString unreachableDisplayMessage(const QString& program)
{
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    QString where;
    if (!platform.isEmpty())
        where = QStringLiteral("a plataforma \"%1\" (QT_QPA_PLATFORM)").arg(platform);
    else if (!display.isEmpty())
        where = QStringLiteral("a tela \"%1\" (DISPLAY)").arg(display);
    else
        where = QStringLiteral("a tela \"%1\" (WAYLAND_DISPLAY)").arg(wayland);
    return QString::fromUtf16(u"Não foi possível abrir a janela: %1 não responde. Verifique se a sessão gráfica "
                              u"está aberta ou execute o programa numa tela virtual: xvfb-run -a %2")
        .arg(where, program);
}

void closeAfterFirstPaintWhenAsked(QWidget* window, const QString& detail)
{
    if (!qEnvironmentVariableIsEmpty("TESSALY_CLOSE_AFTER_FIRST_PAINT"))
        afterFirstPaint(window, [window, detail] {
            std::printf("first paint: %s %s\n", qPrintable(QGuiApplication::platformName()), qPrintable(detail));
            std::fflush(stdout);
            window->close();
        });
}

void afterFirstPaint(QWidget* window, std::function<void()> action)
{
    new FirstPaintWatcher(window, std::move(action));
}

void installPortugueseTranslations()
{
    // Also called under a bare QCoreApplication, for --help.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

}  // namespace platform
