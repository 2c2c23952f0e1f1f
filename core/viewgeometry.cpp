/*
 * Fit and zoom arithmetic for the picture pane, kept as stateless functions of sizes. FitPicture
 * gives the first, centred rectangle. ZoomIn and ZoomOut give the next shown size, its width
 * scaled and rounded by RoundHalfEven, its height taken from proportionalHeight. PlaceZoomAtPoint
 * then positions the resized picture and scrolls the pane so that the point under the pointer
 * stays there.
 */
#include "viewgeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A zero or negative side counts as no pixels; this guards every division by the picture's width.
bool hasPixels(QSize size)
{
    return size.width() > 0 && size.height() > 0;
}

// The height that keeps the picture's proportions at the given width.
int proportionalHeight(int width, QSize pictureSize)
{
    // Example: width 576 for a 1000x500 picture gives 500 * 576 / 1000 = 288.
    return RoundHalfEven(double(pictureSize.height()) * width / pictureSize.width());
}

}  // namespace

// Only an exact .5 is a tie. 345.5 has an odd floor of 345 and goes to 346. For -0.5 the floor is
// -1, fmod gives -1, not 0, so the result is 0.
int RoundHalfEven(double value)
{
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction > 0.5)
        return int(below) + 1;
    if (fraction < 0.5)
        return int(below);
    return std::fmod(below, 2.0) == 0.0 ? int(below) : int(below) + 1;
}

QRect FitPicture(QSize pictureSize, QSize paneSize)
{
    if (!hasPixels(pictureSize))
        return QRect(0, 0, 0, 0);
    // A negative pane size counts as 0, giving an empty rectangle.
    const int sw = std::max(paneSize.width(), 0);
    const int sh = std::max(paneSize.height(), 0);
    const int pw = pictureSize.width();
    const int ph = pictureSize.height();

    const double k = double(sw) / pw;
    int width = sw;
    int height = sh;
    // Trace for 1000x500 in 480x367: k = 0.48, and 367 >= 240, so the result is 480x240 with top
    // (367 - 240) / 2 = 63.
    if (sh >= k * ph)
        height = int(std::trunc(k * ph));
    else
        width = int(std::trunc(double(sh) / ph * pw));
    return QRect((sw - width) / 2, (sh - height) / 2, width, height);
}

bool FitsInPane(QSize shown, QSize paneSize)
{
    return paneSize.width() >= shown.width() && paneSize.height() >= shown.height();
}

std::optional<QSize> ZoomIn(QSize shown, QSize pictureSize)
{
    if (!hasPixels(pictureSize))
        return std::nullopt;
    // Zooming in stops only when both sides have reached the picture's own size.
    if (shown.width() >= pictureSize.width() && shown.height() >= pictureSize.height())
        return std::nullopt;
    const int width = RoundHalfEven(shown.width() * 1.2);
    return QSize(width, proportionalHeight(width, pictureSize));
}

std::optional<QSize> ZoomOut(QSize shown, QSize paneSize, QSize pictureSize)
{
    if (!hasPixels(pictureSize) || FitsInPane(shown, paneSize))
        return std::nullopt;
    // Example: 691 * 0.75 = 518.25, which rounds to 518; the height is 500 * 518 / 1000 = 259.
    const int width = RoundHalfEven(shown.width() * 0.75);
    return QSize(width, proportionalHeight(width, pictureSize));
}

namespace {

// One axis of PlaceZoomAtPoint: {position, scroll}.
std::pair<int, int> placeAxis(int pointer, int oldStart, int oldLength, int newLength, int pane)
{
    // The pointer's offset into the old picture is scaled by newLength / oldLength, so the same
    // picture point lands under the pointer. Trace for x: 240 - RoundHalfEven(240 * 576 / 480 =
    // 288) = -48, giving {0, min(48, 96)} = {0, 48}.
    const int start = pointer - RoundHalfEven(double(pointer - oldStart) * newLength / oldLength);
    if (start >= 0)
        return {start, 0};
    // The scroll never passes how far the picture reaches beyond the pane; a picture narrower than
    // the pane gets no scroll.
    return {0, std::min(-start, std::max(newLength - pane, 0))};
}

}  // namespace

ZoomPlacement PlaceZoomAtPoint(QPoint pointer, QPoint oldTopLeft, QSize oldShown, QSize newShown, QSize paneSize)
{
    // An empty old size would divide by zero, so it gives the default placement.
    if (oldShown.isEmpty())
        return {};
    const auto [x, scrollX] = placeAxis(pointer.x(), oldTopLeft.x(), oldShown.width(), newShown.width(), paneSize.width());
    const auto [y, scrollY] =
        placeAxis(pointer.y(), oldTopLeft.y(), oldShown.height(), newShown.height(), paneSize.height());
    return {QPoint(x, y), QPoint(scrollX, scrollY)};
}
