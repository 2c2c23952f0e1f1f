#include "widgets.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace platform {

// ---- Click rule -------------------------------------------------------------

void ClickRule::press(const QMouseEvent& event)
{
    if (event.button() == Qt::LeftButton)
        pressed_ = true;
}

bool ClickRule::release(const QMouseEvent& event, const QRect& area)
{
    if (event.button() != Qt::LeftButton)
        return false;
    const bool wasPressed = pressed_;
    pressed_ = false;
    // A press that is dragged off the control and released elsewhere is not a click.
    return wasPressed && area.contains(event.position().toPoint());
}

bool ClickRule::doubleClick(const QMouseEvent& event)
{
    // The press of the second click: it is not a new click, so the release
    // that follows must not report one.
    pressed_ = false;
    return event.button() == Qt::LeftButton;
}

// ---- Labels -------------------------------------------------------------------

ClickableLabel::ClickableLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent)
    : ClickableLabel(parent)
{
    setText(text);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    rule_.press(*event);
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (rule_.release(*event, rect()))
        emit clicked();
    else
        QLabel::mouseReleaseEvent(event);
}

void ClickableLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (rule_.doubleClick(*event))
        emit doubleClicked();
}

// ---- Light controls -------------------------------------------------------------

ClickableControl::ClickableControl(QWidget* parent)
    : QWidget(parent)
{
}

void ClickableControl::mousePressEvent(QMouseEvent* event)
{
    rule_.press(*event);
}

void ClickableControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (rule_.release(*event, rect()))
        emit clicked();
}

void ClickableControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (rule_.doubleClick(*event))
        emit doubleClicked();
}

void ClickableImage::setImage(const QImage& image)
{
    image_ = image;
    resize(image.size());
    update();
}

void ClickableImage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), image_, event->rect());
}

void ClickableCaption::setText(const QString& text)
{
    text_ = text;
    update();
}

void ClickableCaption::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignTop | Qt::AlignHCenter | Qt::TextWordWrap, text_);
}

}  // namespace platform
