#pragma once
// Where the legends of a picture lie on the editor's pane, and what the
// mouse is over: plain arithmetic over the renderer's own placing.
//
// Coordinates in the file are BaseRes units; the pane shows the picture
// scaled onto a target rectangle. A point's place on the target is the
// renderer's LegendPointOnTarget; the way back rounds to the nearest unit:
//   target 0,0 400x300, BaseRes 800x600: pixel (60, 40) -> (120, 80)
//   a drag of (10, -5) pixels moves a point by (20, -10) units, whatever
//   the zoom, and never out of 0..BaseRes

#include "legends.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <vector>

namespace editor {

// The BaseRes point under a position on the target, rounded to the nearest
// unit and kept inside 0..BaseRes. baseRes must be positive both ways.
QPoint BasePointAt(const TRect& target, QPoint baseRes, QPointF at);

// A point dragged from `start` (BaseRes units) by `travel` pixels on the
// target: the travel in units added, rounded, the result kept inside 0..BaseRes.
//   start (100, 100), travel (10, 0), target 400 wide for BaseRes 800 -> (120, 100)
QPoint DraggedPoint(QPoint start, QPointF travel, const TRect& target, QPoint baseRes);

// One arrow-key step: `by` units added, kept inside 0..BaseRes.
QPoint NudgedPoint(QPoint point, QPoint by, QPoint baseRes);

// A legend as drawn: its box (the renderer's hit box, as
// QRect(QPoint(Left, Top), QPoint(Right, Bottom)), edges included) and the
// ends of its leader lines, in target pixels.
struct LegendShape {
    QRect box;
    std::vector<QPoint> ends;
};

// What is under the mouse: a legend's box (point -1) or the end of one of
// its leader lines.
struct LegendHit {
    int legend = -1;
    int point = -1;
    bool found() const { return legend >= 0; }
    friend bool operator==(const LegendHit& a, const LegendHit& b) { return a.legend == b.legend && a.point == b.point; }
};

// The square a point's handle takes: `grip` pixels each way from its end.
QRect PointGrip(QPoint end, int grip);

// The first that holds `at`: a handle of the selected legend's points, the
// selected legend's box, then the other legends from the top one down (a
// later legend is drawn over an earlier one), each its points before its box.
LegendHit HitLegendAt(const std::vector<LegendShape>& shapes, int selected, QPoint at, int grip);

}  // namespace editor
