#pragma once
// Fit and zoom arithmetic of the viewer's picture pane, as plain functions of
// the picture's own pixel size (pw x ph), the pane's size and the size the
// picture is shown at.
//
// Rounding is to the nearest integer with halves going to the even
// neighbour; the fit truncates. Examples (a 480x367 pane):
//   fit 1000x500 -> 480x240 at (0, 63)      fit 500x1000 -> 183x367 at (148, 0)
//   zoom in from 480x240 of 1000x500 -> 576x288 -> 691x346 -> 829x414
//     -> 995x498 -> 1194x597 -> nothing (already at least the picture's size)
//   zoom out from 691x346 -> 518x259 (still wider than the pane: redraw)
//     -> 388x194 (fits the pane: fit and centre again)

#include <QRect>
#include <QSize>
#include <optional>

//   2.5 -> 2   3.5 -> 4   345.5 -> 346   414.5 -> 414   -0.5 -> 0   691.2 -> 691
int RoundHalfEven(double value);

// The picture fitted into the pane with its proportions kept, centred. With
// k = sw / pw: when sh >= k * ph the width is sw and the height trunc(k * ph);
// otherwise the width is trunc(sh / ph * pw) and the height sh. A picture
// without pixels (a zero-byte file) fits as an empty rectangle at (0, 0).
QRect FitPicture(QSize pictureSize, QSize paneSize);

// True when the pane is at least as wide and at least as high as the picture
// shown at `shown`: such a picture needs no scrolling.
bool FitsInPane(QSize shown, QSize paneSize);

// One "+ Zoom" step: width * 1.2, the height following the picture's
// proportions. Nothing once the picture is shown at least at its own size
// both ways, so the last step goes at most 20 % beyond it.
std::optional<QSize> ZoomIn(QSize shown, QSize pictureSize);

// One "- Zoom" step: width * 0.75, the height following the picture's
// proportions. Nothing while the picture already fits the pane. After a step,
// FitsInPane says whether the picture is to be fitted and centred again
// (it fits) or only redrawn at the new size (it still needs scrolling).
std::optional<QSize> ZoomOut(QSize shown, QSize paneSize, QSize pictureSize);

// Where a picture zoomed from `oldShown` to `newShown` at a point of the pane
// is placed so that the point stays under the pointer: per axis, a picture
// whose new start is inside the pane sits there (the pane scrolls over it as
// over any picture placed in it), one that starts before the pane sits at 0
// with the pane scrolled to `scroll`, as far as the picture reaches.
// `oldTopLeft` and `pointer` are in the pane's coordinates, as the result.
// Examples (a 480x367 pane):
//   480x240 at (0, 63), pointer (240, 183), to 576x288
//     -> position (0, 39), scroll (48, 0)
//   576x288 at (-48, 39), pointer (0, 0), to 691x346 -> position (0, 47), scroll (58, 0)
struct ZoomPlacement {
    QPoint position;
    QPoint scroll;
};
ZoomPlacement PlaceZoomAtPoint(QPoint pointer, QPoint oldTopLeft, QSize oldShown, QSize newShown, QSize paneSize);
