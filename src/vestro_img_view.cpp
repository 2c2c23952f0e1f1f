#include "vestro_img_view.h"

#include "canvas.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <algorithm>
#include <utility>

TRect LegendTarget(QSize size)
{
    return TRect{0, 0, size.width(), size.height()};
}

QString ReadableLegendText(const TLink& legend)
{
    return legend.Text.simplified();
}

PictureView::PictureView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tab reaches the pane and its linked legends; a click leaves the focus
    // where it was.
    setFocusPolicy(Qt::TabFocus);
}

void PictureView::showPicture(const QImage& picture, const TLinks* legends)
{
    picture_ = picture;
    if (legends)
        legends_ = std::make_unique<TLinks>(*legends);
    else
        legends_.reset();
    // A zoom keeps the legend that has the focus; hidden legends drop it.
    if (!legends_ || focusedLegend_ >= legends_->Count)
        focusedLegend_ = -1;
    ++generation_;
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reordered);
    }
}

void PictureView::showDetail(const QImage& detail, const QRectF& place)
{
    if (detail.isNull() && detail_.isNull())
        return;
    detail_ = detail;
    detailPlace_ = place;
    update();
}

int PictureView::linkCount() const
{
    return int(linkedLegends().size());
}

QString PictureView::linkName(int link) const
{
    const std::vector<int> linked = linkedLegends();
    return link >= 0 && link < int(linked.size()) ? legendText(linked[size_t(link)]) : QString();
}

QRect PictureView::linkBox(int link) const
{
    const std::vector<int> linked = linkedLegends();
    return link >= 0 && link < int(linked.size()) ? legendBox(linked[size_t(link)]) : QRect();
}

bool PictureView::linkHasFocus(int link) const
{
    const std::vector<int> linked = linkedLegends();
    return hasFocus() && link >= 0 && link < int(linked.size()) && linked[size_t(link)] == focusedLegend_;
}

void PictureView::pressLink(int link)
{
    const std::vector<int> linked = linkedLegends();
    if (link >= 0 && link < int(linked.size()) && onFollowLegend)
        onFollowLegend(linked[size_t(link)]);
}

void PictureView::markLegends(std::vector<int> legends)
{
    if (legends.empty() && marked_.empty())
        return;
    marked_ = std::move(legends);
    update();
}

void PictureView::clearLegendFocus()
{
    focusedLegend_ = -1;
    update();
}

int PictureView::nextLinkedLegend(int from, bool forward) const
{
    if (!legends_)
        return -1;
    const int count = legends_->Count;
    for (int i = forward ? from + 1 : (from < 0 ? count - 1 : from - 1); i >= 0 && i < count; i += forward ? 1 : -1) {
        if (!legends_->Items[i].LinkTo.isEmpty())
            return i;
    }
    return -1;
}

void PictureView::focusLegend(int legend)
{
    focusedLegend_ = legend;
    update();
    if (legend >= 0 && onLegendFocused)
        onLegendFocused(legendBox(legend));
    if (legend >= 0 && QAccessible::isActive()) {
        const std::vector<int> linked = linkedLegends();
        const auto at = std::find(linked.begin(), linked.end(), legend);
        QAccessibleEvent focused(this, QAccessible::Focus);
        focused.setChild(int(at - linked.begin()));
        QAccessible::updateAccessibility(&focused);
    }
}

bool PictureView::focusNextPrevChild(bool next)
{
    if (hasFocus()) {
        const int legend = nextLinkedLegend(focusedLegend_, next);
        if (legend >= 0) {
            focusLegend(legend);
            return true;
        }
        focusedLegend_ = -1;
        update();
    }
    return QWidget::focusNextPrevChild(next);
}

void PictureView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // A dialog being shown sends its focus widget a focus event that claims
    // to come from Tab before the focus is really there; only a real Tab
    // brings a legend.
    if (!hasFocus())
        return;
    if (event->reason() == Qt::TabFocusReason)
        focusLegend(nextLinkedLegend(-1, true));
    else if (event->reason() == Qt::BacktabFocusReason)
        focusLegend(nextLinkedLegend(-1, false));
}

void PictureView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // A legend keeps the focus while a dialog opened from it is up.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        clearLegendFocus();
}

void PictureView::keyPressEvent(QKeyEvent* event)
{
    const bool follow = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (follow && focusedLegend_ >= 0 && event->modifiers() == Qt::NoModifier) {
        if (onFollowLegend && !event->isAutoRepeat())
            onFollowLegend(focusedLegend_);
        return;
    }
    QWidget::keyPressEvent(event);
}

std::vector<int> PictureView::linkedLegends() const
{
    std::vector<int> linked;
    for (int i = nextLinkedLegend(-1, true); i >= 0; i = nextLinkedLegend(i, true))
        linked.push_back(i);
    return linked;
}

QString PictureView::legendText(int legend) const
{
    if (!legends_ || legend < 0 || legend >= legends_->Count)
        return QString();
    return ReadableLegendText(legends_->Items[legend]);
}

QRect PictureView::legendBox(int legend) const
{
    if (!legends_ || legend < 0 || legend >= legends_->Count)
        return QRect();
    const TRect& box = HitBoxes[legend];
    return QRect(QPoint(box.Left, box.Top), QPoint(box.Right, box.Bottom));
}

void PictureView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (picture_.isNull()) {
        painter.fillRect(event->rect(), Qt::white);
        return;
    }
    if (picture_.size() == size() && devicePixelRatioF() == 1.0) {
        painter.drawImage(event->rect().topLeft(), picture_, event->rect());
    } else {
        // The picture is at most twice the size shown (see showPicture), so
        // bilinear filtering loses nothing a box filter would keep.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), picture_);
    }
    if (!detail_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF place(detailPlace_.x() * width(), detailPlace_.y() * height(), detailPlace_.width() * width(),
                           detailPlace_.height() * height());
        painter.drawImage(place, detail_);
    }
    if (legends_) {
        // HitBoxes describe what DrawImage drew last; painting the same
        // legends again (after an export, say) must not move them.
        const auto boxes = HitBoxes;
        platform::PainterCanvas canvas(painter);
        for (int i = 0; i < legends_->Count; ++i)
            DrawLegend(canvas, LegendTarget(size()), *legends_, i);
        HitBoxes = boxes;
        // Legends a search found: a broad frame in the colour of a current
        // match in a text, over a white one so it shows on any picture.
        for (const int legend : marked_) {
            if (legend < 0 || legend >= legends_->Count)
                continue;
            painter.save();
            painter.setBrush(Qt::NoBrush);
            const QRect mark = legendBox(legend).adjusted(-4, -4, 4, 4);
            painter.setPen(QPen(Qt::white, 5));
            painter.drawRect(mark);
            painter.setPen(QPen(QColor(0xFF, 0x9A, 0x3C), 3));
            painter.drawRect(mark);
            painter.restore();
        }
        if (focusedLegend_ >= 0 && hasFocus()) {
            // The focused legend's box gets a frame a little outside it, in
            // the colour of a link and dashed, so it shows on any picture.
            painter.save();
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Qt::white, 3));
            const QRect mark = legendBox(focusedLegend_).adjusted(-3, -3, 3, 3);
            painter.drawRect(mark);
            painter.setPen(QPen(QColor(0, 0, 0xC0), 1, Qt::DashLine));
            painter.drawRect(mark);
            painter.restore();
        }
    }
}

void PictureView::mouseMoveEvent(QMouseEvent* event)
{
    if (panning_ && (event->buttons() & Qt::LeftButton)) {
        // Screen positions: the view itself moves under the pointer as it pans.
        const QPoint at = event->globalPosition().toPoint();
        const QPoint moved = at - panFrom_;
        panFrom_ = at;
        if (onPan && !moved.isNull())
            onPan(moved);
        return;
    }
    panning_ = false;
    if (onMouseMove)
        onMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
}

void PictureView::mousePressEvent(QMouseEvent* event)
{
    markLegends({});
    const QPoint at = event->position().toPoint();
    const bool pan = event->button() == Qt::LeftButton && canPanFrom && canPanFrom(at.x(), at.y());
    if (onMouseDown)
        onMouseDown(at.x(), at.y());
    if (pan) {
        panning_ = true;
        panFrom_ = event->globalPosition().toPoint();
        setCursor(Qt::ClosedHandCursor);
    }
}

void PictureView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!panning_ || event->button() != Qt::LeftButton)
        return;
    panning_ = false;
    // The cursor the place under the pointer has: the hand over a link.
    if (onMouseMove)
        onMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
}

void PictureView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click comes as this event alone, not as a
    // press: it is a press all the same, so a legend it lands on is followed.
    mousePressEvent(event);
}
