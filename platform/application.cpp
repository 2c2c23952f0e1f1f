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
#include <functional>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {
bool terminateAsked = false;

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
    : QApplication(argc, argv)
{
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
