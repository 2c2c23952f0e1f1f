// The legend renderer: one legend of a legend set scaled onto any surface.

#include "legends.h"

#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Far beyond any surface, yet small enough that adding margins and offsets
// can never overflow; only absurd coordinates in a legend file reach it.
constexpr double kCoordinateLimit = 1 << 30;

// Nearest integer, a half going to the even neighbour (the default rounding
// mode of the floating-point unit, which nothing in the program changes).
int roundScaled(double value)
{
    return int(std::nearbyint(std::clamp(value, -kCoordinateLimit, kCoordinateLimit)));
}

int offsetBy(int origin, int delta)
{
    const std::int64_t sum = std::int64_t(origin) + delta;
    return int(std::clamp<std::int64_t>(sum, -(1 << 30), 1 << 30));
}

}  // namespace

std::array<TRect, MaxLinks> HitBoxes{};

QPoint LegendPointOnTarget(const TRect& target, QPoint baseRes, QPoint point)
{
    const double sy = double(target.Bottom - target.Top) / baseRes.y();
    const double sx = double(target.Right - target.Left) / baseRes.x();
    return QPoint(offsetBy(target.Left, roundScaled(point.x() * sx)), offsetBy(target.Top, roundScaled(point.y() * sy)));
}

void DrawLegend(platform::Canvas& canvas, const TRect& target, const TLinks& links, int index)
{
    if (index < 0 || index >= MaxLinks)
        return;
    // Without a positive reference size nothing can be placed; the legend is
    // left out and its box can never be hit.
    if (links.BaseRes.x() <= 0 || links.BaseRes.y() <= 0) {
        HitBoxes[index] = NoHitBox;
        return;
    }
    const TLink& item = links.Items[index];
    const int height = target.Bottom - target.Top;
    const QPoint centre = LegendPointOnTarget(target, links.BaseRes, item.TextCenter);
    const int cx = centre.x();
    const int cy = centre.y();

    // Line width, margin and font follow the target's height, so a legend
    // looks the same on the screen, the export bitmap and a printed page.
    const int penWidth = std::max(height / 480, 1);
    const int m = 2 * penWidth;
    canvas.setPen(penWidth, Qt::black);
    canvas.setFont(QStringLiteral("Arial"), height / 38);

    // The text was drawn from a 256-character buffer, so longer texts were
    // cut at 255 characters on every surface; the record keeps the whole text.
    const QString text = item.Text.left(MaxLegendText);
    const QRect needed = canvas.measureText(QRect(cx, cy, 0, 0), text);
    const int top = cy - needed.height() / 2;
    const int bottom = top + needed.height();
    const int left = cx - needed.width() / 2;
    const int right = left + needed.width();

    canvas.setBrushSolid(item.LinkTo.isEmpty() ? QColor(0xFF, 0xFF, 0x00) : QColor(0x00, 0xFF, 0xFF));
    canvas.rectangle(left - m, top - m, right + m, bottom + m);
    HitBoxes[index] = TRect{left - m, top - m, right + m, bottom + m};

    canvas.setBrushClear();
    canvas.drawText(QRect(left, top, right - left, bottom - top), text, platform::TextAlign::Center);

    // Leader lines start where they leave the box: on the side facing the
    // end point, level with the text centre; an end point over the text
    // itself is reached from the centre.
    const int lineCount = std::clamp(item.LineCount, 0, MaxLines);
    for (int j = 0; j < lineCount; ++j) {
        const QPoint end = LegendPointOnTarget(target, links.BaseRes, item.Lines[j]);
        const int ex = end.x();
        const int ey = end.y();
        int px = cx;
        int py = cy;
        if (right < ex)
            px = right + m;
        else if (ex < left)
            px = left - m;
        else if (ey < top)
            py = top - m;
        else if (bottom < ey)
            py = bottom + m;
        canvas.line(QPoint(px, py), QPoint(ex, ey));
    }
}
