/*
 * Places a gallery's thumbnails in rows from the top left, puts each caption under its image,
 * steps between thumbnails for arrow keys, and sizes the page inside a scroll box.
 * LayoutThumbnails produces the spots that NeighbourThumbnail then searches, and CaptionSpot is
 * the one caption rule both the layout and its callers use.
 */
#include "gallerylayout.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

namespace {
constexpr int kEdge = 5;
constexpr int kGap = 5;
constexpr int kCaptionGap = 3;
constexpr int kRowGap = 13;
constexpr int kRightReserve = 20;  // room for the vertical scroll bar
}  // namespace

std::vector<ThumbnailSpot> LayoutThumbnails(const std::vector<QSize>& sizes, int captionHeight, int paneWidth)
{
    std::vector<ThumbnailSpot> spots;
    spots.reserve(sizes.size());
    int x = kEdge;
    int y = kEdge;
    for (const QSize& size : sizes) {
        spots.push_back({QPoint(x, y), CaptionSpot(QPoint(x, y), size)});
        if (x + 2 * size.width() + kGap < paneWidth - kRightReserve) {
            x += size.width() + kGap;
        } else {
            x = kEdge;
            // The row's height comes from the thumbnail that ends the row, not the tallest one in
            // it.
            y += size.height() + captionHeight + kRowGap;
        }
    }
    return spots;
}

QPoint CaptionSpot(QPoint image, QSize size)
{
    return image + QPoint(0, size.height() + kCaptionGap);
}

int NeighbourThumbnail(const std::vector<ThumbnailSpot>& spots, int current, ThumbnailStep step)
{
    const int count = int(spots.size());
    // An index outside the list, and any index into an empty list, comes back unchanged.
    if (current < 0 || current >= count)
        return current;
    switch (step) {
    case ThumbnailStep::Previous:
        // At either end the clamp returns current itself.
        return std::max(current - 1, 0);
    case ThumbnailStep::Next:
        return std::min(current + 1, count - 1);
    case ThumbnailStep::RowAbove:
    case ThumbnailStep::RowBelow:
        break;
    }
    const bool above = step == ThumbnailStep::RowAbove;
    const QPoint from = spots[size_t(current)].image;
    // The nearest row in that direction, then the nearest thumbnail across it.
    std::optional<int> row;
    for (const ThumbnailSpot& spot : spots) {
        const int y = spot.image.y();
        if ((above ? y < from.y() : y > from.y()) && (!row || (above ? y > *row : y < *row)))
            row = y;
    }
    if (!row)
        return current;
    int best = current;
    int bestDistance = INT_MAX;
    for (int i = 0; i < count; ++i) {
        // Rows are matched by exact y, so this relies on a row's images sharing one y, as
        // LayoutThumbnails gives.
        if (spots[size_t(i)].image.y() != *row)
            continue;
        const int distance = std::abs(spots[size_t(i)].image.x() - from.x());
        // A strict comparison keeps the earlier, leftmost thumbnail when two are equally near.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int GalleryPageWidth(QSize extent, QSize room, int barExtent)
{
    // A horizontal bar takes height, which may make a vertical one needed,
    // and a vertical bar takes width, which may make a horizontal one needed.
    bool vertical = extent.height() > room.height();
    const bool horizontal = extent.width() > room.width() - (vertical ? barExtent : 0);
    if (horizontal)
        vertical = extent.height() > room.height() - barExtent;
    return std::max(extent.width(), room.width() - (vertical ? barExtent : 0));
}
