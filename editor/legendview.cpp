/*
 * Paints a picture with its legends drawn over it and lets the author choose, drag, nudge and add
 * legends and points. Each change the author asks for goes out through an on... callback; the
 * document itself is never edited here. showLegends takes a document and its findings and lays out
 * each legend's box and line ends in control pixels (shapes_) along with a repaint area for each
 * (bounds_). Hit testing, the checker's marks, the selection handles and the handle list use those
 * shapes; Tab and screen readers walk that list. In reader mode only legends with a LinkTo can be
 * reached, and choosing one follows it.
 */
#include "legendview.h"

#include "canvas.h"
#include "cursors.h"
#include "measuringcanvas.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <algorithm>

namespace editor {
namespace {

using contentcheck::Problem;
using contentcheck::Severity;

const QColor kMarkColor(0, 0, 0xC0);
const QColor kErrorColor(0xD0, 0, 0);
const QColor kWarningColor(0xF0, 0x90, 0);

// QRect built from two corners counts the bottom-right as inside: a TRect of 0,0 to 10,10 gives a
// QRect 11 pixels wide.
QRect boxOf(const TRect& box)
{
    return QRect(QPoint(box.Left, box.Top), QPoint(box.Right, box.Bottom));
}

QString oneLine(const QString& text)
{
    // Line breaks become spaces and runs of white space shrink to one: "a\r\n  b" gives "a b".
    return QString(text).replace(QLatin1String("\r\n"), QLatin1String(" ")).simplified();
}

}  // namespace

LegendView::LegendView(QWidget* parent) : QWidget(parent)
{
    // Mouse tracking lets moves with no button held change the cursor over legends. The opaque
    // flag holds because paintEvent covers every exposed pixel with picture or white.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

const TLinks* LegendView::links() const
{
    return document_ ? &document_->links() : nullptr;
}

bool LegendView::hasReferenceSize() const
{
    // Both sides must be positive; without this size legends are not laid out and edits that need
    // base coordinates are not offered.
    return document_ && document_->referenceSize().x() > 0 && document_->referenceSize().y() > 0;
}

void LegendView::showPicture(const QImage& picture)
{
    picture_ = picture;
    updatePaintSource();
    update();
}

void LegendView::showDetail(const QImage& detail, const QRectF& place)
{
    // Clearing a detail that is already clear needs no repaint.
    if (detail.isNull() && detail_.isNull())
        return;
    detail_ = detail;
    detailPlace_ = place;
    update();
}

void LegendView::showLegends(const LegendDocument* document, const std::vector<Problem>* problems)
{
    // Copies of the old layout and marks, used to find what must be repainted.
    const std::vector<QRect> oldBounds = bounds_;
    const std::vector<int> oldMarked = marked_;
    document_ = document;
    problems_ = problems;
    layOutLegends();
    marked_.clear();
    // A legend with several findings is listed once for each; indices outside the layout are
    // skipped.
    for (const Problem& p : problems ? *problems : std::vector<Problem>()) {
        if (p.legend >= 0 && size_t(p.legend) < bounds_.size())
            marked_.push_back(p.legend);
    }
    // Only what changed is painted again: a drag repaints the legend dragged.
    if (oldBounds.size() != bounds_.size()) {
        update();
    } else {
        QRegion changed;
        for (size_t i = 0; i < bounds_.size(); ++i) {
            if (oldBounds[i] != bounds_[i])
                changed += oldBounds[i] | bounds_[i];
        }
        // The checker's marks may have come or gone.
        for (const int legend : oldMarked)
            changed += oldBounds[size_t(legend)];
        for (const int legend : marked_)
            changed += bounds_[size_t(legend)];
        update(changed);
    }
    // A legend or point chosen that the change took away is chosen no more.
    const TLinks* set = links();
    // Example: point 2 was chosen and its legend now has 2 points, so the point is dropped and the
    // legend's box stays chosen.
    if (selection_.found() && (!set || selection_.legend >= set->Count))
        selection_ = LegendHit();
    else if (selection_.found() && selection_.point >= set->Items[size_t(selection_.legend)].LineCount)
        selection_.point = -1;
    // Counts changes to the layout or to the handle list; it is also bumped by setReaderMode and
    // resizeEvent.
    ++generation_;
    // Screen readers are told that the view's children may have changed.
    if (QAccessible::isActive()) {
        QAccessibleEvent reordered(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reordered);
    }
}

void LegendView::setReaderMode(bool on)
{
    readerMode_ = on;
    // Any drag ends, and turning reader mode on drops the selection, which names edit handles.
    drag_.reset();
    if (on)
        selection_ = LegendHit();
    setCursor(Qt::ArrowCursor);
    ++generation_;
    update();
}

void LegendView::select(LegendHit hit)
{
    if (hit == selection_)
        return;
    const auto boundsOfLegend = [this](int legend) {
        return legend >= 0 && size_t(legend) < bounds_.size() ? bounds_[size_t(legend)] : QRect();
    };
    // The old and new legends are repainted so the frame and handles move; an index out of range
    // adds an empty rect.
    update(boundsOfLegend(selection_.legend) | boundsOfLegend(hit.legend));
    selection_ = hit;
    announceSelection();
}

void LegendView::announceSelection()
{
    // The accessible child index is the chosen handle's position in handles().
    if (!QAccessible::isActive() || !selection_.found() || !hasFocus())
        return;
    const std::vector<LegendHit> all = handles();
    const auto at = std::find(all.begin(), all.end(), selection_);
    if (at == all.end())
        return;
    QAccessibleEvent focused(this, QAccessible::Focus);
    focused.setChild(int(at - all.begin()));
    QAccessible::updateAccessibility(&focused);
}

// ---- Layout and painting ---------------------------------------------------

void LegendView::layOutLegends()
{
    shapes_.clear();
    bounds_.clear();
    const TLinks* set = links();
    if (!set)
        return;
    // The vectors are sized to Count even with no reference size, so indexing by legend elsewhere
    // stays in range; the shapes then stay empty.
    shapes_.resize(size_t(set->Count));
    bounds_.resize(size_t(set->Count));
    if (!hasReferenceSize())
        return;
    // Legends are drawn through a measuring canvas over a 1×1 scratch image, so nothing reaches
    // the screen. DrawLegend leaves legend i's box in HitBoxes[i], which is read right after.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    platform::PainterCanvas measure(painter);
    platform::MeasuringCanvas canvas(measure);
    // HitBoxes belong to whatever drew last (the viewer, when it is open);
    // the editor keeps its own shapes.
    const auto saved = HitBoxes;
    const TRect onControl = target();
    for (int i = 0; i < set->Count; ++i) {
        DrawLegend(canvas, onControl, *set, i);
        LegendShape& shape = shapes_[size_t(i)];
        shape.box = boxOf(HitBoxes[size_t(i)]);
        const TLink& link = set->Items[size_t(i)];
        for (int j = 0; j < link.LineCount; ++j)
            shape.ends.push_back(LegendPointOnTarget(onControl, set->BaseRes, link.Lines[size_t(j)]));
        bounds_[size_t(i)] = boundsOf(shape);
    }
    HitBoxes = saved;
}

QRect LegendView::boundsOf(const LegendShape& shape) const
{
    QRect bounds = shape.box;
    for (const QPoint& end : shape.ends)
        bounds |= QRect(end, QSize(1, 1));
    // The pen, the marks and the handles reach a little outside.
    const int margin = kGrip + 8 + std::max(height() / 480, 1);
    return bounds.adjusted(-margin, -margin, margin, margin);
}

void LegendView::updatePaintSource()
{
    // Stretched from 32-bit pixels, which Qt scales many times faster than
    // the decoder's 24-bit ones; converted once, not at every paint.
    paintSource_ = picture_.isNull() || picture_.format() == QImage::Format_RGB32 ? picture_
                                                                              : picture_.convertToFormat(QImage::Format_RGB32);
}

void LegendView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout depends on the control's size through target(), so it is redone after each
    // resize.
    layOutLegends();
    ++generation_;
}

void LegendView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect exposed = event->rect();
    if (paintSource_.isNull()) {
        painter.fillRect(exposed, Qt::white);
    } else if (paintSource_.size() == size() && devicePixelRatioF() == 1.0) {
        painter.drawImage(exposed.topLeft(), paintSource_, exposed);
    } else {
        // Stretched over the whole control, but only the part exposed (the
        // paint's clip) is computed: a drag repaints the legend moved.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), paintSource_);
    }
    if (!detail_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // detailPlace_ is in fractions of the control: x = 0.5 on an 800-pixel-wide control gives
        // 400.
        painter.drawImage(QRectF(detailPlace_.x() * width(), detailPlace_.y() * height(), detailPlace_.width() * width(),
                                 detailPlace_.height() * height()),
                          detail_);
    }
    const TLinks* set = links();
    if (set && hasReferenceSize()) {
        const auto saved = HitBoxes;
        platform::PainterCanvas canvas(painter);
        for (int i = 0; i < set->Count; ++i) {
            // Only legends whose area meets the exposed rect are drawn, and HitBoxes is kept as it
            // was, as in layOutLegends.
            if (bounds_[size_t(i)].intersects(exposed))
                DrawLegend(canvas, target(), *set, i);
        }
        HitBoxes = saved;
    }
    if (!readerMode_)
        drawMarks(painter);
}

void LegendView::drawMarks(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The checker's findings: a frame round a legend, a ring round a point.
    if (problems_) {
        for (const Problem& p : *problems_) {
            // A finding ringed at a point needs a valid point; otherwise its legend's box is
            // framed, unless the box is empty.
            if (p.legend < 0 || size_t(p.legend) >= shapes_.size())
                continue;
            const LegendShape& shape = shapes_[size_t(p.legend)];
            painter.setPen(QPen(p.severity == Severity::Error ? kErrorColor : kWarningColor, 2));
            if (p.point >= 0 && size_t(p.point) < shape.ends.size())
                painter.drawEllipse(QPointF(shape.ends[size_t(p.point)]), kGrip + 4, kGrip + 4);
            else if (!shape.box.isEmpty())
                painter.drawRect(shape.box.adjusted(-6, -6, 6, 6));
        }
    }
    // The legend being edited: its box framed, handles on its corners and on
    // the ends of its leader lines; the handle chosen filled.
    if (selection_.found() && size_t(selection_.legend) < shapes_.size()) {
        const LegendShape& shape = shapes_[size_t(selection_.legend)];
        // The frame is drawn without antialiasing, white 3 pixels wide under a dashed line, so it
        // shows on both dark and light pictures. The corner handles are filled when the box itself
        // is chosen.
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QRect frame = shape.box.adjusted(-3, -3, 3, 3);
        painter.setPen(QPen(Qt::white, 3));
        painter.drawRect(frame);
        painter.setPen(QPen(kMarkColor, 1, Qt::DashLine));
        painter.drawRect(frame);
        painter.setPen(QPen(kMarkColor, 1));
        const bool boxChosen = selection_.point < 0;
        for (const QPoint& corner : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()}) {
            painter.setBrush(boxChosen ? QBrush(kMarkColor) : QBrush(Qt::white));
            painter.drawRect(QRect(corner - QPoint(3, 3), QSize(7, 7)));
        }
        for (size_t j = 0; j < shape.ends.size(); ++j) {
            painter.setBrush(int(j) == selection_.point ? QBrush(kMarkColor) : QBrush(Qt::white));
            painter.drawRect(PointGrip(shape.ends[j], kGrip).adjusted(0, 0, -1, -1));
        }
    }
    painter.restore();
}

// ---- Mouse -------------------------------------------------------------------------

QPoint LegendView::basePointOf(LegendHit hit) const
{
    // Requires a valid legend and, if any, a valid point; gives base coordinates, the text centre
    // for the box, or that line end.
    const TLink& link = links()->Items[size_t(hit.legend)];
    return hit.point < 0 ? link.TextCenter : link.Lines[size_t(hit.point)];
}

void LegendView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const LegendHit hit = HitLegendAt(shapes_, selection_.legend, at, kGrip);
    // In reader mode a click only follows a legend that has a LinkTo.
    if (readerMode_) {
        if (hit.found() && !links()->Items[size_t(hit.legend)].LinkTo.isEmpty() && onFollowLink)
            onFollowLink(hit.legend);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Ctrl+click adds a point to the chosen legend where the click fell, and keeps the selection.
    if ((event->modifiers() & Qt::ControlModifier) && selection_.found() && hasReferenceSize()) {
        if (onAddPoint)
            onAddPoint(selection_.legend, BasePointAt(target(), document_->referenceSize(), event->position()));
        return;
    }
    select(hit);
    if (onSelected)
        onSelected(hit);
    // A drag is armed with the handle's starting base point and the press position. It only begins
    // to move once it passes the drag distance.
    if (hit.found() && hasReferenceSize())
        drag_ = Drag{hit, basePointOf(hit), at, false};
}

void LegendView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (drag_ && (event->buttons() & Qt::LeftButton)) {
        const QPoint travel = at - drag_->pressed;
        // Distance is measured as |dx| + |dy|: a travel of (3, 4) counts as 7.
        if (!drag_->moving && travel.manhattanLength() < QApplication::startDragDistance())
            return;
        drag_->moving = true;
        // Each move is worked out from the press position and start point, not from the last move,
        // so rounding does not pile up over a drag.
        if (onDragged)
            onDragged(drag_->hit, DraggedPoint(drag_->start, travel, target(), document_->referenceSize()));
        return;
    }
    const LegendHit hit = HitLegendAt(shapes_, selection_.legend, at, kGrip);
    if (readerMode_) {
        const bool overLink = hit.found() && !links()->Items[size_t(hit.legend)].LinkTo.isEmpty();
        setCursor(platform::cursors::cursorOf(overLink ? platform::cursors::Hand : platform::cursors::Arrow));
        return;
    }
    setCursor(!hit.found() ? Qt::ArrowCursor : hit.point >= 0 ? Qt::CrossCursor : Qt::SizeAllCursor);
}

void LegendView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !drag_)
        return;
    // The drag is cleared before the callback. A press that never moved reports no finish.
    const bool moved = drag_->moving;
    drag_.reset();
    if (moved && onDragFinished)
        onDragFinished();
}

void LegendView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (readerMode_) {
        // In reader mode a double click counts as a click and follows the link.
        mousePressEvent(event);
        return;
    }
    const LegendHit hit = HitLegendAt(shapes_, selection_.legend, event->position().toPoint(), kGrip);
    // On a legend a double click edits its text; on empty space it adds a legend at that base
    // point.
    if (hit.found()) {
        select(hit);
        if (onEditText)
            onEditText(hit.legend);
    } else if (hasReferenceSize() && onAddLegend) {
        onAddLegend(BasePointAt(target(), document_->referenceSize(), event->position()));
    }
}

// ---- Keyboard ------------------------------------------------------------------------

std::vector<LegendHit> LegendView::handles() const
{
    // Order is each legend and then its points: legend 0 with two points gives (0,-1), (0,0),
    // (0,1), then (1,-1).
    std::vector<LegendHit> all;
    const TLinks* set = links();
    if (!set)
        return all;
    for (int i = 0; i < set->Count; ++i) {
        const TLink& link = set->Items[size_t(i)];
        // A reader reaches the linked legends only, as in the viewer.
        if (readerMode_ && link.LinkTo.isEmpty())
            continue;
        all.push_back({i, -1});
        if (!readerMode_) {
            for (int j = 0; j < link.LineCount; ++j)
                all.push_back({i, j});
        }
    }
    return all;
}

bool LegendView::focusNextPrevChild(bool next)
{
    if (hasFocus()) {
        const std::vector<LegendHit> all = handles();
        const auto at = std::find(all.begin(), all.end(), selection_);
        // With nothing chosen, Tab takes the first handle and Backtab the last. Past either end
        // the index falls out of range and focus leaves the view: with 3 handles, Tab from index 2
        // gives 3.
        int index = at == all.end() ? (next ? 0 : int(all.size()) - 1) : int(at - all.begin()) + (next ? 1 : -1);
        if (index >= 0 && index < int(all.size())) {
            select(all[size_t(index)]);
            if (onSelected)
                onSelected(selection_);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void LegendView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Only Tab and Backtab choose a handle on entry; focus from a click keeps the selection that
    // the press makes.
    if (!hasFocus())
        return;
    const std::vector<LegendHit> all = handles();
    if (all.empty())
        return;
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        select(event->reason() == Qt::TabFocusReason ? all.front() : all.back());
        if (onSelected)
            onSelected(selection_);
    }
    announceSelection();
}

void LegendView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (readerMode_) {
        if ((enter || key == Qt::Key_Space) && selection_.found() && onFollowLink)
            onFollowLink(selection_.legend);
        else
            QWidget::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Escape) {
        // Escape first cancels a moving drag, then drops the selection, and only then goes to the
        // parent.
        if (drag_ && drag_->moving) {
            drag_.reset();
            if (onDragCancelled)
                onDragCancelled();
        } else if (selection_.found()) {
            select(LegendHit());
            if (onSelected)
                onSelected(selection_);
        } else {
            QWidget::keyPressEvent(event);
        }
        return;
    }
    if (!selection_.found()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Shift makes each arrow step ten times as large.
    const int step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
    QPoint by;
    switch (key) {
    case Qt::Key_Left: by = QPoint(-step, 0); break;
    case Qt::Key_Right: by = QPoint(step, 0); break;
    case Qt::Key_Up: by = QPoint(0, -step); break;
    case Qt::Key_Down: by = QPoint(0, step); break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (onDelete)
            onDelete(selection_);
        return;
    default:
        // Enter with no modifier edits the chosen legend's text; with one it goes on to the
        // parent.
        if (enter && event->modifiers() == Qt::NoModifier) {
            if (onEditText)
                onEditText(selection_.legend);
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    // A nudge is passed on only when base coordinates exist.
    if (onNudge && hasReferenceSize())
        onNudge(selection_, by);
}

// ---- Screen readers --------------------------------------------------------------------

int LegendView::linkCount() const
{
    // The accessible children are the handles, in handles() order; the link... methods below index
    // that same list.
    return int(handles().size());
}

QString LegendView::handleName(LegendHit hit) const
{
    const TLinks* set = links();
    if (!set || hit.legend < 0 || hit.legend >= set->Count)
        return QString();
    const TLink& link = set->Items[size_t(hit.legend)];
    const QPoint at = basePointOf(hit);
    if (hit.point >= 0)
        return QStringLiteral("Ponto %1 da legenda %2, em %3, %4").arg(hit.point + 1).arg(hit.legend + 1).arg(at.x()).arg(at.y());
    QString name = QStringLiteral("Legenda %1 de %2: %3").arg(hit.legend + 1).arg(set->Count).arg(oneLine(link.Text));
    if (!link.LinkTo.isEmpty())
        name += QStringLiteral(", leva a %1").arg(link.LinkTo);
    // In reader mode coordinates are left out and only the words and link are read.
    if (!readerMode_)
        name += QStringLiteral(", em %1, %2").arg(at.x()).arg(at.y());
    return name;
}

QRect LegendView::handleBox(LegendHit hit) const
{
    if (hit.legend < 0 || size_t(hit.legend) >= shapes_.size())
        return QRect();
    const LegendShape& shape = shapes_[size_t(hit.legend)];
    if (hit.point < 0)
        return shape.box;
    // A point index past the legend's ends gives an empty rect.
    return size_t(hit.point) < shape.ends.size() ? PointGrip(shape.ends[size_t(hit.point)], kGrip) : QRect();
}

QString LegendView::linkName(int link) const
{
    const std::vector<LegendHit> all = handles();
    return link >= 0 && link < int(all.size()) ? handleName(all[size_t(link)]) : QString();
}

QRect LegendView::linkBox(int link) const
{
    const std::vector<LegendHit> all = handles();
    return link >= 0 && link < int(all.size()) ? handleBox(all[size_t(link)]) : QRect();
}

bool LegendView::linkHasFocus(int link) const
{
    const std::vector<LegendHit> all = handles();
    return hasFocus() && link >= 0 && link < int(all.size()) && all[size_t(link)] == selection_;
}

void LegendView::pressLink(int link)
{
    const std::vector<LegendHit> all = handles();
    if (link < 0 || link >= int(all.size()))
        return;
    // For a reader, pressing follows the link; in edit mode it chooses the handle as a click
    // would.
    if (readerMode_) {
        if (onFollowLink)
            onFollowLink(all[size_t(link)].legend);
        return;
    }
    select(all[size_t(link)]);
    if (onSelected)
        onSelected(selection_);
}

}  // namespace editor
