#include "windowrules.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// Set once the window's size has been corrected for a frame that the window
// manager added after the window was created.
constexpr char kFrameSeen[] = "tessalyFrameSeen";

// What the window manager adds around the client area; nothing before the
// window is shown, and nothing where no window manager runs (offscreen, a
// bare X server).
QSize frameExtent(const QWidget* window)
{
    return window->frameGeometry().size() - window->geometry().size();
}

QRect screenGeometry(const QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

// Qt holds a window to its minimum size also when the program sizes it, so
// the created height of 440 comes out as the minimum's 442.
void applySizes(QWidget* window, QSize frame)
{
    window->setMinimumSize(kMinimumOuterSize - frame);
    window->resize((kCreatedOuterSize - frame).expandedTo(window->minimumSize()));
}

}  // namespace

void ApplyWindowSizeRules(QWidget* window)
{
    const QSize frame = frameExtent(window);
    applySizes(window, frame);
    const QRect screen = screenGeometry(window);
    if (screen.isValid()) {
        const QSize outer = window->size() + frame;
        window->move(screen.x() + (screen.width() - outer.width()) / 2,
                     screen.y() + (screen.height() - outer.height()) / 2);
    }
}

void ApplyActivationRule(QWidget* window)
{
    // The frame is known only once the window is on screen: the first time it
    // is, the outer size the window was created with is made true.
    if (!window->property(kFrameSeen).toBool()) {
        const QSize frame = frameExtent(window);
        if ((frame.width() > 0 || frame.height() > 0) && !window->isMaximized() && !window->isFullScreen()) {
            window->setProperty(kFrameSeen, true);
            if (window->size() == kCreatedOuterSize.expandedTo(kMinimumOuterSize))
                applySizes(window, frame);
            else
                window->setMinimumSize(kMinimumOuterSize - frame);
        }
    }
    const QRect screen = screenGeometry(window);
    const int top = TopOnActivation(window->pos().y() - screen.y(), screen.height()) + screen.y();
    if (top != window->pos().y())
        window->move(window->pos().x(), top);
}
