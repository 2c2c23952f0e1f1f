#include "widgets.h"

#include "cursors.h"
#include "jpeg.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResource>
#include <QShortcut>
#include <QStyle>
#include <vector>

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

// ---- Label buttons -------------------------------------------------------------

namespace {

// The same flags a plain-text label lays its text out with.
int labelTextFlags(Qt::Alignment alignment, const QWidget& widget)
{
    return int(QStyle::visualAlignment(widget.layoutDirection(), alignment)) | Qt::TextForceLeftToRight;
}

// True when the focus the widget holds came from the keyboard, the rule by
// which the style marks focus too.
bool hasKeyboardFocus(const QWidget& widget)
{
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void drawFocusMark(QPainter& painter, const QRect& area, const QColor& colour)
{
    painter.save();
    painter.setPen(QPen(colour, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.restore();
}

}  // namespace

LabelButton::LabelButton(QWidget* parent)
    : QAbstractButton(parent)
{
    // A click does not take the focus from where the reader left it, as the
    // label did not; Tab does.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::Label));
    // The label's colours, not a push button's.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
}

LabelButton::LabelButton(const QString& text, QWidget* parent)
    : LabelButton(parent)
{
    setText(text);
}

void LabelButton::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

QSize LabelButton::sizeHint() const
{
    const QRect text = fontMetrics().boundingRect(QRect(0, 0, 2000, 2000),
                                                  labelTextFlags(alignment_ & ~(Qt::AlignVCenter | Qt::AlignBottom), *this),
                                                  this->text());
    const QMargins margins = contentsMargins();
    return QSize(text.width() + margins.left() + margins.right(), text.height() + margins.top() + margins.bottom());
}

QSize LabelButton::minimumSizeHint() const
{
    return sizeHint();
}

bool LabelButton::showsFocusMark() const
{
    return hasKeyboardFocus(*this);
}

void LabelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), labelTextFlags(alignment_, *this), palette(), isEnabled(), text(),
                          QPalette::WindowText);
    if (showsFocusMark())
        drawFocusMark(painter, rect(), palette().color(QPalette::WindowText));
}

void LabelButton::keyPressEvent(QKeyEvent* event)
{
    // Space is the button's own (a click on its release); Enter clicks at once.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void LabelButton::mousePressEvent(QMouseEvent* event)
{
    rule_.press(*event);
    event->setAccepted(event->button() == Qt::LeftButton);
}

void LabelButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (rule_.release(*event, rect()))
        click();
    else
        event->ignore();
}

void LabelButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (rule_.doubleClick(*event))
        emit doubleClicked();
}

void LabelButton::mouseMoveEvent(QMouseEvent* event)
{
    // A label has no pressed look to follow the pointer with.
    event->ignore();
}

// ---- Artwork ---------------------------------------------------------------------

// An XPM picture from its text: the strings of its C array, in order, checked
// to hold the header, the colours and the rows the header announces (Qt reads
// the array without bounds). Null when they do not.
QImage xpmPicture(const QByteArray& text)
{
    std::vector<QByteArray> strings;
    for (qsizetype open = text.indexOf('"'); open >= 0; open = text.indexOf('"', open + 1)) {
        const qsizetype close = text.indexOf('"', open + 1);
        if (close < 0)
            return QImage();
        strings.push_back(text.mid(open + 1, close - open - 1));
        open = close;
    }
    if (strings.empty())
        return QImage();
    const QList<QByteArray> header = strings.front().simplified().split(' ');
    bool ok[4] = {};
    const int width = header.value(0).toInt(&ok[0]);
    const int height = header.value(1).toInt(&ok[1]);
    const int colors = header.value(2).toInt(&ok[2]);
    const int charsPerPixel = header.value(3).toInt(&ok[3]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3]) || width <= 0 || height <= 0 || width > 1024 || height > 1024
        || colors <= 0 || charsPerPixel <= 0 || charsPerPixel > 4
        || strings.size() < size_t(1) + size_t(colors) + size_t(height))
        return QImage();
    for (size_t row = 1 + size_t(colors); row < 1 + size_t(colors) + size_t(height); ++row) {
        if (strings[row].size() < qsizetype(width) * charsPerPixel)
            return QImage();
    }
    std::vector<const char*> lines;
    lines.reserve(strings.size());
    for (const QByteArray& line : strings)
        lines.push_back(line.constData());
    return QImage(lines.data());
}

namespace {

// A picture resource. Artwork made with the window is read without Qt's image
// readers, which are found by loading every image plugin: a JPEG (the banner)
// by the program's own decoder, an XPM (the hand cursor) from its text.
QPixmap pictureResource(const QString& resource)
{
    const QResource file(resource);
    if (file.isValid()) {
        const QByteArray bytes = file.uncompressedData();
        if (bytes.startsWith("\xFF\xD8")) {
            try {
                return QPixmap::fromImage(decodeJpegForScreen(bytes));
            } catch (const std::exception&) {
                return QPixmap();
            }
        }
        if (bytes.startsWith("/* XPM */"))
            return QPixmap::fromImage(xpmPicture(bytes));
    }
    return QPixmap(resource);
}

}  // namespace

QPixmap artwork(const QString& resource, qreal ratio)
{
    if (ratio > 1.0) {
        QPixmap twice = pictureResource(resource + QStringLiteral("@2x"));
        if (!twice.isNull()) {
            twice.setDevicePixelRatio(2.0);
            return twice;
        }
    }
    return pictureResource(resource);
}

// ---- Keys and the back button ------------------------------------------------------

void addShortcuts(QAbstractButton* button, std::initializer_list<QKeySequence> keys)
{
    for (const QKeySequence& key : keys) {
        // A shortcut owned by the button is live only while the button is
        // visible, so a hidden action cannot be run by its keys either.
        auto* shortcut = new QShortcut(key, button);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    }
}

namespace {

class BackButtonWatch : public QObject {
public:
    BackButtonWatch(QWidget* window, std::function<void()> run)
        : QObject(window), window_(window), run_(std::move(run))
    {
        // The press goes first to the control under the pointer, which may
        // take it for itself (the tree does), so it is caught on its way there.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::BackButton || !watched->isWidgetType())
            return false;
        if (static_cast<QWidget*>(watched)->window() != window_)
            return false;
        if (event->type() == QEvent::MouseButtonPress)
            run_();
        return true;
    }

private:
    QWidget* window_;
    std::function<void()> run_;
};

}  // namespace

void onBackButton(QWidget* window, std::function<void()> run)
{
    new BackButtonWatch(window, std::move(run));
}

// ---- Light controls -------------------------------------------------------------

ClickableControl::ClickableControl(QWidget* parent)
    : QWidget(parent)
{
}

void ClickableControl::activate()
{
    emit clicked();
}

bool ClickableControl::showsFocusMark() const
{
    return hasKeyboardFocus(*this);
}

void ClickableControl::keyPressEvent(QKeyEvent* event)
{
    const bool activates = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (activates && event->modifiers() == Qt::NoModifier && hasFocus()) {
        if (!event->isAutoRepeat())
            activate();
        return;
    }
    // Arrows and the rest go to the owner.
    event->ignore();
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
    provide_ = nullptr;
    // Pixels given by the provider may be given back to it; others may not.
    if (!providing_)
        source_ = nullptr;
    image_ = image;
    resize(image.size());
    // Given while being painted, the pixels are drawn by this very paint.
    if (!painting_)
        update();
}

void ClickableImage::setDeferredImage(QSize size, std::function<void()> provide)
{
    image_ = QImage();
    source_ = provide;
    provide_ = std::move(provide);
    resize(size);
    update();
}

void ClickableImage::deferAgain()
{
    if (!source_)
        return;
    image_ = QImage();
    provide_ = source_;
}

const QImage& ClickableImage::image() const
{
    provide();
    return image_;
}

void ClickableImage::provide() const
{
    if (!provide_)
        return;
    // Taken out first: it is called once, and it calls setImage.
    const std::function<void()> run = std::move(provide_);
    provide_ = nullptr;
    providing_ = true;
    try {
        run();
    } catch (...) {
        providing_ = false;
        throw;
    }
    providing_ = false;
}

void ClickableImage::paintEvent(QPaintEvent* event)
{
    painting_ = true;
    provide();
    painting_ = false;
    QPainter painter(this);
    painter.drawImage(event->rect(), image_, event->rect());
    if (showsFocusMark()) {
        // On a picture of any colours: a white frame with a dark dotted one on it.
        painter.setPen(QPen(Qt::white, 2));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
        drawFocusMark(painter, rect().adjusted(1, 1, -1, -1), Qt::black);
    }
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

// ---- Thumbnail sheet -------------------------------------------------------------

ThumbnailSheet::ThumbnailSheet(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    // The hand over the pictures and captions, the arrow between them.
    setMouseTracking(true);
}

void ThumbnailSheet::setPicture(int item, const QImage& picture)
{
    Item& it = items_[size_t(item)];
    it.picture = picture;
    it.pending = false;
    update(it.image);
}

void ThumbnailSheet::setCurrent(int item)
{
    if (item < 0 || item >= int(items_.size()) || item == current_)
        return;
    if (current_ >= 0 && current_ < int(items_.size()))
        update(items_[size_t(current_)].image);
    current_ = item;
    update(items_[size_t(item)].image);
    if (hasFocus() && QAccessible::isActive()) {
        // Screen readers follow the keyboard from thumbnail to thumbnail
        // (each item is a picture and a caption, in that order).
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(2 * item);
        QAccessible::updateAccessibility(&event);
    }
    emit currentChanged(item);
}

bool ThumbnailSheet::showsFocusMark() const
{
    return hasKeyboardFocus(*this);
}

int ThumbnailSheet::partAt(int item, QPoint point) const
{
    const Item& it = items_[size_t(item)];
    if (it.image.contains(point))
        return 1;
    if (!it.caption.isNull() && it.caption.contains(point))
        return 2;
    return 0;
}

int ThumbnailSheet::itemAt(QPoint point) const
{
    for (int i = 0; i < int(items_.size()); ++i) {
        if (partAt(i, point))
            return i;
    }
    return -1;
}

QRect ThumbnailSheet::visiblePart(int item) const
{
    if (!isVisible() || item < 0 || item >= int(items_.size()))
        return QRect();
    return visibleRegion().intersected(items_[size_t(item)].image).boundingRect();
}

void ThumbnailSheet::choose(int item)
{
    if (item >= 0 && item < int(items_.size()))
        emit chosen(item);
}

void ThumbnailSheet::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < int(items_.size()); ++i)
        paintItem(painter, i, event->rect());
}

void ThumbnailSheet::paintItem(QPainter& painter, int index, const QRect& area)
{
    if (items_[size_t(index)].image.intersects(area)) {
        if (items_[size_t(index)].pending && source_)
            source_(index);
        const Item& it = items_[size_t(index)];
        const QRect part = it.image & area;
        painter.drawImage(part, it.picture, part.translated(-it.image.topLeft()));
        if (index == current_ && showsFocusMark()) {
            // On a picture of any colours: a white frame with a dark dotted one on it.
            const QRect frame = it.image.adjusted(1, 1, -1, -1);
            painter.save();
            painter.setPen(QPen(Qt::white, 2));
            painter.drawRect(frame);
            painter.restore();
            drawFocusMark(painter, frame, Qt::black);
        }
    }
    const Item& it = items_[size_t(index)];
    if (!it.caption.isNull() && it.caption.intersects(area) && !it.title.isEmpty()) {
        // Word-wrapped within the box, each line centred, from the top down;
        // what does not fit the height is cut off.
        painter.save();
        painter.setClipRect(it.caption);
        painter.drawText(it.caption, Qt::AlignTop | Qt::AlignHCenter | Qt::TextWordWrap, it.title);
        painter.restore();
    }
}

void ThumbnailSheet::keyPressEvent(QKeyEvent* event)
{
    const bool activates = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (activates && event->modifiers() == Qt::NoModifier && current_ >= 0) {
        if (!event->isAutoRepeat())
            choose(current_);
        return;
    }
    // Arrows and the rest go to the owner.
    event->ignore();
}

void ThumbnailSheet::focusInEvent(QFocusEvent* event)
{
    if (!items_.empty()) {
        // Tab comes in at the first item, Shift+Tab at the last.
        if (event->reason() == Qt::BacktabFocusReason)
            setCurrent(int(items_.size()) - 1);
        else if (event->reason() == Qt::TabFocusReason || current_ < 0 || current_ >= int(items_.size()))
            setCurrent(0);
        update(items_[size_t(current_)].image);
    }
    QWidget::focusInEvent(event);
}

void ThumbnailSheet::focusOutEvent(QFocusEvent* event)
{
    if (current_ >= 0 && current_ < int(items_.size()))
        update(items_[size_t(current_)].image);
    QWidget::focusOutEvent(event);
}

bool ThumbnailSheet::focusNextPrevChild(bool next)
{
    // Tab walks the items before it leaves.
    if (hasFocus() && current_ >= 0) {
        const int to = current_ + (next ? 1 : -1);
        if (to >= 0 && to < int(items_.size())) {
            setCurrent(to);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void ThumbnailSheet::mousePressEvent(QMouseEvent* event)
{
    rule_.press(*event);
    pressedItem_ = itemAt(event->position().toPoint());
    pressedPart_ = pressedItem_ < 0 ? 0 : partAt(pressedItem_, event->position().toPoint());
}

void ThumbnailSheet::mouseReleaseEvent(QMouseEvent* event)
{
    const int item = pressedItem_;
    QRect box;
    if (item >= 0 && item < int(items_.size()))
        box = pressedPart_ == 1 ? items_[size_t(item)].image : items_[size_t(item)].caption;
    // Released in the box it was pressed in: a click there.
    if (rule_.release(*event, box) && item >= 0)
        choose(item);
}

void ThumbnailSheet::mouseDoubleClickEvent(QMouseEvent* event)
{
    rule_.doubleClick(*event);
}

void ThumbnailSheet::mouseMoveEvent(QMouseEvent* event)
{
    showHand(itemAt(event->position().toPoint()) >= 0);
    QWidget::mouseMoveEvent(event);
}

void ThumbnailSheet::leaveEvent(QEvent* event)
{
    showHand(false);
    QWidget::leaveEvent(event);
}

void ThumbnailSheet::showHand(bool hand)
{
    if (hand == hand_)
        return;
    hand_ = hand;
    if (hand)
        setCursor(cursors::cursorOf(cursors::Hand));
    else
        unsetCursor();
}

}  // namespace platform
