#pragma once
// The viewer's picture pane: the picture stretched over the control with its
// legends drawn over it, the linked legends reachable with Tab, and their
// names and boxes for screen readers.

#include "accessibility.h"
#include "legends.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

// The rectangle legends are drawn into on a surface of `size`: all of it.
TRect LegendTarget(QSize size);
// A legend's text as one line, as a screen reader reads it.
QString ReadableLegendText(const TLink& legend);

// The picture pane's image: the picture stretched over the whole control,
// with the legends drawn over it at the control's size. It paints only the
// part on screen, so a picture zoomed to many times the pane costs no more
// to show than a fitted one.
class PictureView : public QWidget, public platform::LinkedPicture {
public:
    explicit PictureView(QWidget* parent);

    // The picture to stretch over the control, and the legends to draw over
    // it (none when `legends` is null). The picture is to be no more than
    // twice the control's size in device pixels either way: the stretch is
    // bilinear, which would skip pixels of a larger one (as it may for the
    // moment a zoom step shows the pixels held, until the worker's bitmap
    // for the new size replaces them).
    void showPicture(const QImage& picture, const TLinks* legends);
    const QImage& picture() const { return picture_; }

    // A sharper bitmap of part of the picture, drawn over it: `place` is the
    // part's rectangle as fractions of the picture's width and height, so it
    // keeps its place at any zoom. A null detail draws nothing.
    void showDetail(const QImage& detail, const QRectF& place);
    const QImage& detail() const { return detail_; }
    const QRectF& detailPlace() const { return detailPlace_; }

    // Legends marked as found by a search, framed until the next click.
    void markLegends(std::vector<int> legends);
    const std::vector<int>& markedLegends() const { return marked_; }

    // The linked legend Tab has reached in the pane, -1 for none. Tab and
    // Shift+Tab walk the linked legends shown before the focus moves on.
    int focusedLegend() const { return focusedLegend_; }
    void clearLegendFocus();

    std::function<void(int x, int y)> onMouseMove;
    std::function<void(int x, int y)> onMouseDown;
    // Asked before a left press is handed on: whether a drag from (x, y)
    // pans the picture (it does not from a linked legend, which is followed).
    std::function<bool(int x, int y)> canPanFrom;
    // While the left button drags the picture: how far the pointer moved on
    // the screen since the last call.
    std::function<void(QPoint moved)> onPan;
    bool panning() const { return panning_; }
    // Enter on a focused legend, and a press through a screen reader.
    std::function<void(int legend)> onFollowLegend;
    // A legend took the focus; its box is `box` in the view's coordinates.
    std::function<void(const QRect& box)> onLegendFocused;

    // For screen readers: the legends' texts, and the linked legends (index into the legends) with their boxes.
    std::vector<int> linkedLegends() const;
    QString legendText(int legend) const;
    QRect legendBox(int legend) const;
    // Counts changes of picture or legends, so a reader's view of them can
    // tell it is out of date.
    int generation() const { return generation_; }

    // The linked legends, for screen readers.
    int linkCount() const override;
    QString linkName(int link) const override;
    QRect linkBox(int link) const override;
    bool linkHasFocus(int link) const override;
    void pressLink(int link) override;
    int linksGeneration() const override { return generation_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The next linked legend after (or before) `from`; -1 past the last.
    int nextLinkedLegend(int from, bool forward) const;
    void focusLegend(int legend);

    QImage picture_;
    QImage detail_;
    QRectF detailPlace_;
    std::unique_ptr<TLinks> legends_;
    int focusedLegend_ = -1;
    int generation_ = 0;
    std::vector<int> marked_;
    bool panning_ = false;
    QPoint panFrom_;  // on the screen
};
