/*
 * Converts between pixels on the pane's target rectangle and the legend file's BaseRes units, and
 * finds which legend handle or box lies under the mouse. Target to unit conversions scale by
 * BaseRes over the target's size, then round and clamp the result through keptInside. Hit testing
 * works on LegendShape values already in target pixels, comparing point grips before boxes.
 */
#include "legendgeometry.h"

#include <algorithm>
#include <cmath>

namespace editor {
namespace {

int keptInside(double value, int limit)
{
    const double rounded = std::nearbyint(value);
    return int(std::clamp(rounded, 0.0, double(limit)));
}

// A box as the renderer records it holds its right and bottom edges, as
// QRect(topLeft, bottomRight) does.
bool inBox(const QRect& box, QPoint at)
{
    return box.contains(at);
}

// The point handle of a legend under `at`, the last drawn first; -1 for none.
int pointAt(const LegendShape& shape, QPoint at, int grip)
{
    // Scanning from the last end means that where two grips overlap, the handle drawn later, on
    // top, is the one found.
    for (int j = int(shape.ends.size()) - 1; j >= 0; --j) {
        if (PointGrip(shape.ends[size_t(j)], grip).contains(at))
            return j;
    }
    return -1;
}

}  // namespace

QPoint BasePointAt(const TRect& target, QPoint baseRes, QPointF at)
{
    // A target with zero or negative width or height counts as 1 pixel, so the division below
    // never divides by zero. With target 0,0 400 wide and BaseRes 800, x 60 gives 60 * 800 / 400 =
    // 120.
    const double width = std::max(target.Right - target.Left, 1);
    const double height = std::max(target.Bottom - target.Top, 1);
    return QPoint(keptInside((at.x() - target.Left) * baseRes.x() / width, baseRes.x()),
                  keptInside((at.y() - target.Top) * baseRes.y() / height, baseRes.y()));
}

QPoint DraggedPoint(QPoint start, QPointF travel, const TRect& target, QPoint baseRes)
{
    const double width = std::max(target.Right - target.Left, 1);
    const double height = std::max(target.Bottom - target.Top, 1);
    return QPoint(keptInside(start.x() + travel.x() * baseRes.x() / width, baseRes.x()),
                  keptInside(start.y() + travel.y() * baseRes.y() / height, baseRes.y()));
}

QPoint NudgedPoint(QPoint point, QPoint by, QPoint baseRes)
{
    return QPoint(keptInside(double(point.x()) + by.x(), baseRes.x()), keptInside(double(point.y()) + by.y(), baseRes.y()));
}

QRect PointGrip(QPoint end, int grip)
{
    // With grip 3, the result is a 7x7 square centred on the end, its edge pixels included.
    return QRect(end.x() - grip, end.y() - grip, 2 * grip + 1, 2 * grip + 1);
}

LegendHit HitLegendAt(const std::vector<LegendShape>& shapes, int selected, QPoint at, int grip)
{
    const int count = int(shapes.size());
    // A selection of -1 or one past the end skips this block, so the remaining legends are still
    // tested.
    if (selected >= 0 && selected < count) {
        const LegendShape& shape = shapes[size_t(selected)];
        if (const int point = pointAt(shape, at, grip); point >= 0)
            return {selected, point};
        if (inBox(shape.box, at))
            return {selected, -1};
    }
    for (int i = count - 1; i >= 0; --i) {
        // The selected legend was already tested above.
        if (i == selected)
            continue;
        if (const int point = pointAt(shapes[size_t(i)], at, grip); point >= 0)
            return {i, point};
        if (inBox(shapes[size_t(i)].box, at))
            return {i, -1};
    }
    return {};
}

}  // namespace editor
