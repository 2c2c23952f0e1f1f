#pragma once
// Putting the picture on display, with its legends, onto other media: a
// 1024x768 bitmap for export and the clipboard, or a printer page.

#include "vestro_uteis.h"

#include <QImage>
#include <QRect>
#include <QSize>

namespace platform {
class Canvas;
class PrintJob;
}  // namespace platform

constexpr QSize kExportSize{1024, 768};

// The picture stretched onto a 24-bit 1024x768 bitmap (whatever its
// proportions), with the legends drawn when `legends` is set. Draws HitBoxes.
QImage RenderPictureForExport(const QImage& picture, const TLinks& links, bool legends);

// Where a picture of pictureSize goes on a printable page of pageSize:
// fitted and centred.
//   page 4800x6600, picture 1000x500 -> (0, 2100, 4800x2400)
QRect FitToPage(QSize pageSize, QSize pictureSize);

// Prints one page: the picture fitted and centred, the legends scaled to it.
// Starts and ends the document; throws on any printing failure.
void PrintPicture(platform::PrintJob& job, const QImage& picture, QSize pictureSize, const TLinks& links,
                  bool legends);
