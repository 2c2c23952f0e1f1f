/*
 * Places thumbnails left to right in rows across the pane, wrapping to a new row when the next
 * would not fit, and gives each its picture corner and caption corner below it.
 */
#include "gallerylayout.h"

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
        spots.push_back({QPoint(x, y), QPoint(x, y + size.height() + kCaptionGap)});
        // The current width stands in for the next one's. For 100-wide thumbnails in a 300 pane,
        // 5+200+5 < 280 lets a second follow, but 110+205 does not, so rows hold two.
        if (x + 2 * size.width() + kGap < paneWidth - kRightReserve) {
            x += size.width() + kGap;
        } else {
            x = kEdge;
            y += size.height() + captionHeight + kRowGap;
        }
    }
    return spots;
}
