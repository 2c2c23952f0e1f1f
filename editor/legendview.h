#pragma once
// The editor's picture pane: the picture stretched over the control with its
// legends drawn by the viewer's renderer, and over them the handles of the
// legend being edited and the marks of the checker's findings. The mouse and
// the keyboard pick, drag and nudge; what they ask for is told to the
// window, which makes the edit.

#include "accessibility.h"
#include "contentcheck.h"
#include "legenddocument.h"
#include "legendgeometry.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace editor {

class LegendView : public QWidget, public platform::LinkedPicture {
public:
    explicit LegendView(QWidget* parent);

    // The picture to stretch over the control: at most twice the control's
    // size in device pixels either way, as the viewer holds it.
    void showPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // A sharper bitmap of part of the picture, drawn over it: `place` is the
    // part as fractions of the picture's width and height. Null: none.
    void showDetail(const QImage& detail, const QRectF& place);
    const QImage& detail() const { return detail_; }

    // The legends to draw and edit, and the checker's findings on them; the
    // document lives until the next call. Null: no legends.
    void showLegends(const LegendDocument* document, const std::vector<contentcheck::Problem>* problems);

    // As a reader sees it: no handles or marks, the hand over linked legends,
    // a click follows a link.
    void setReaderMode(bool on);
    bool readerMode() const { return readerMode_; }

    // The legend (and point) being edited; what Tab walks and arrows move.
    LegendHit selection() const { return selection_; }
    void select(LegendHit hit);

    // Where each legend lies on the control, as last laid out.
    const std::vector<LegendShape>& shapes() const { return shapes_; }
    TRect target() const { return TRect{0, 0, width(), height()}; }
    // Half the side of a point's handle, in pixels.
    static constexpr int kGrip = 5;

    // What the mouse and keys ask for; coordinates in BaseRes units.
    std::function<void(LegendHit)> onSelected;
    std::function<void(LegendHit, QPoint)> onDragged;     // each move of a drag
    std::function<void()> onDragFinished;
    std::function<void()> onDragCancelled;                // Escape during a drag
    std::function<void(QPoint)> onAddLegend;              // a double click on no legend
    std::function<void(int legend, QPoint)> onAddPoint;  // Ctrl+click
    std::function<void(LegendHit, QPoint by)> onNudge;   // arrows
    std::function<void(LegendHit)> onDelete;              // Delete
    std::function<void(int legend)> onEditText;           // Enter, a double click on a legend
    std::function<void(int legend)> onFollowLink;         // reader mode: a click on a linked legend

    // The handles, for screen readers: every legend's box and its points.
    int linkCount() const override;
    QString linkName(int link) const override;
    QRect linkBox(int link) const override;
    bool linkHasFocus(int link) const override;
    void pressLink(int link) override;
    int linksGeneration() const override { return generation_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    const TLinks* links() const;
    bool hasReferenceSize() const;
    void layOutLegends();
    QRect boundsOf(const LegendShape& shape) const;
    void updatePaintSource();
    void drawMarks(QPainter& painter);
    // The handles in Tab order: each legend's box, then its points.
    std::vector<LegendHit> handles() const;
    QString handleName(LegendHit hit) const;
    QRect handleBox(LegendHit hit) const;
    QPoint basePointOf(LegendHit hit) const;
    void announceSelection();

    QImage picture_;
    QImage paintSource_;
    QImage detail_;
    QRectF detailPlace_;  // the picture in 32-bit pixels, stretched as it is painted
    const LegendDocument* document_ = nullptr;
    const std::vector<contentcheck::Problem>* problems_ = nullptr;
    std::vector<LegendShape> shapes_;
    std::vector<QRect> bounds_;
    std::vector<int> marked_;  // the legends the checker's marks were drawn on
    LegendHit selection_;
    bool readerMode_ = false;
    int generation_ = 0;

    struct Drag {
        LegendHit hit;
        QPoint start;     // BaseRes units
        QPoint pressed;   // pixels
        bool moving = false;
    };
    std::optional<Drag> drag_;
};

}  // namespace editor
