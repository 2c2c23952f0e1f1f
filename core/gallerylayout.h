#pragma once
// Where the thumbnails of a gallery go, left to right in rows.
//
// Rows start at (5, 5); a thumbnail is followed on its row by the next one,
// 5 pixels on, when two of its own width would still end left of the pane's
// width less 20; otherwise the next row starts below this thumbnail and its
// caption, 13 pixels on. Each caption sits 3 pixels under its thumbnail.
// The rule looks only at the current thumbnail, which is right for the equal
// sizes a gallery has:
//   120x90, caption 42, pane 447 -> (5,5) (130,5) (255,5) (5,150) ...
//   (the test for the third: 255 + 2*120 + 5 = 500, not < 427)

#include <QPoint>
#include <QSize>
#include <vector>

struct ThumbnailSpot {
    QPoint image;
    QPoint caption;
};

std::vector<ThumbnailSpot> LayoutThumbnails(const std::vector<QSize>& sizes, int captionHeight, int paneWidth);

// Where the caption of a thumbnail of `size` placed at `image` goes.
QPoint CaptionSpot(QPoint image, QSize size);

// Where an arrow key goes from thumbnail `current` of a gallery laid out as
// `spots`: Previous and Next are the neighbours in reading order; RowAbove
// and RowBelow the thumbnail of the row above or below nearest across. At an
// edge the answer is `current` itself.
//   rows (5,5) (130,5) (255,5) / (5,150) (130,150): from 4, RowAbove -> 1;
//   from 2, RowBelow -> 4 (the last of the shorter row); from 0, Previous -> 0
enum class ThumbnailStep { Previous, Next, RowAbove, RowBelow };
int NeighbourThumbnail(const std::vector<ThumbnailSpot>& spots, int current, ThumbnailStep step);

// How wide the gallery's page is made in a scroll box that has `room` for
// its page without scroll bars, when the thumbnails reach `extent` (right and
// bottom edges) and a scroll bar is `barExtent` thick: the width left once
// the bars the page needs are shown, or the thumbnails' width where that is
// more. So only a thumbnail wider than the pane brings a horizontal bar.
//   extent (380,300), room (447,351), bar 14 -> 447   (no bar needed)
//   extent (380,900), room (447,351), bar 14 -> 433   (the vertical bar's room)
//   extent (500,300), room (447,351), bar 14 -> 500   (wider than the pane)
int GalleryPageWidth(QSize extent, QSize room, int barExtent);
