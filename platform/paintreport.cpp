#include "paintreport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace platform {
namespace {

// Started while the program's static data is set up, before main() runs.
const QElapsedTimer sinceStart = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
}();

double millisecondsSinceStart()
{
    return double(sinceStart.nsecsElapsed()) / 1e6;
}

class PaintReporter : public QObject {
public:
    using QObject::QObject;

    void expectSharp(QWidget* widget) { sharpPending_.insert(widget); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // The platform hands an input to the window first, which passes
            // it on to a widget: counting it at the window counts it once.
            if (object->isWindowType() && event->spontaneous())
                noteInput(event->type());
            break;
        case QEvent::Paint:
            if (object->isWidgetType()) {
                auto* widget = static_cast<QWidget*>(object);
                notePaint(widget->window());
                if (sharpPending_.remove(widget))
                    noteSharp(widget->window());
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    static QString nameOf(QWidget* window)
    {
        QString name = window->objectName();
        if (name.isEmpty())
            name = QString::fromLatin1(window->metaObject()->className());
        return name;
    }

    void noteSharp(QWidget* window)
    {
        const QString name = nameOf(window);
        QTimer::singleShot(0, this, [name] {
            std::fprintf(stderr, "sharp %s %.1f\n", name.toLocal8Bit().constData(), millisecondsSinceStart());
            std::fflush(stderr);
        });
    }

    void noteInput(QEvent::Type type)
    {
        const char* kind = type == QEvent::MouseButtonPress     ? "press"
                           : type == QEvent::MouseButtonRelease ? "release"
                           : type == QEvent::KeyPress           ? "keypress"
                                                                : "keyrelease";
        std::fprintf(stderr, "input %s %.1f\n", kind, millisecondsSinceStart());
        std::fflush(stderr);
        paintedSinceInput_.clear();
    }

    void notePaint(QWidget* window)
    {
        if (paintedSinceInput_.contains(window))
            return;
        paintedSinceInput_.insert(window);
        const QString name = nameOf(window);
        // A window paints its widgets one after another and then puts the
        // result on screen, all before control returns to the event loop:
        // a zero timer fires once the whole paint is done.
        QTimer::singleShot(0, this, [name] {
            std::fprintf(stderr, "paint %s %.1f\n", name.toLocal8Bit().constData(), millisecondsSinceStart());
            std::fflush(stderr);
        });
    }

    QSet<QWidget*> paintedSinceInput_;
    QSet<QWidget*> sharpPending_;
};

PaintReporter* reporter = nullptr;

}  // namespace

void installPaintReport()
{
    if (qEnvironmentVariable("TESSALY_REPORT_PAINTS") != QLatin1String("1") || !QCoreApplication::instance())
        return;
    reporter = new PaintReporter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(reporter);
}

void reportNextPaintAsSharp(QWidget* widget)
{
    if (reporter)
        reporter->expectSharp(widget);
}

}  // namespace platform
