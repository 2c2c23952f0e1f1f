#include "windowpaint.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace platform {

void showPainted(QWidget* window)
{
    window->show();
    // Mapping a window is asked of the window system and answered with an
    // expose event some time later; painting before that paints nothing.
    constexpr int kLongestWaitMs = 5000;
    const QDeadlineTimer deadline(kLongestWaitMs);
    const QWindow* handle = window->windowHandle();
    while (handle && !handle->isExposed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
    window->repaint();
    // Hands the painted pixels to the window system and waits until it has them.
    QGuiApplication::sync();
}

}  // namespace platform
