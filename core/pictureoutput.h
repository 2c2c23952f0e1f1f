#pragma once
// Putting the picture on display, with its legends, onto other media: a
// 1024x768 bitmap for export and the clipboard, or a printer page.

#include "legends.h"

#include <QImage>
#include <QRect>
#include <QSize>

namespace platform {
class Canvas;
class PrintJob;
}  // namespace platform

constexpr QSize kExportSize{1024, 768};

// The picture stretched onto a 24-bit 1024x768 bitmap (whatever its
// proportions), with the legends drawn when `legends` is set; a null picture
// (a zero-byte file) leaves the bitmap white under them. Draws HitBoxes,
// so the caller redraws the screen afterwards.
//
// A picture at least twice the bitmap's size each way is averaged: each
// bitmap pixel is the mean of its block of the picture, blocks running from
// x * width / 1024 to (x + 1) * width / 1024 and likewise for rows. A smaller
// one is scaled smoothly. The picture may be a reduced decode of a larger one.
QImage RenderPictureForExport(const QImage& picture, const TLinks& links, bool legends);

// Where a picture of pictureSize goes on a printable page of pageSize:
// fitted and centred.
//   page 4800x6600, picture 1000x500 -> (0, 2100, 4800x2400)
QRect FitToPage(QSize pageSize, QSize pictureSize);

// Prints one page: the picture fitted and centred, the legends scaled to it.
// The fit follows pictureSize, the picture's own size; `picture` may be a
// reduced decode of it. Starts and ends the document; throws on any printing
// failure.
void PrintPicture(platform::PrintJob& job, const QImage& picture, QSize pictureSize, const TLinks& links,
                  bool legends);
