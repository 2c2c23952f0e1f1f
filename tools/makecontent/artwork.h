#pragma once
// The program's own artwork: the hand cursor, the icon and the two banners,
// each at a scale of 1 and, for screens of two device pixels to a logical
// one, of 2 (the same picture, twice as fine); and the desktop icon the
// installed program shows in menus.

#include <QByteArray>
#include <QImage>

// 32x32, black outline on white, transparent elsewhere; the fingertip of the
// raised index finger is the pixel (6, 0), the cursor's hot spot.
QImage drawHandCursor(int scale = 1);
// 32x32 drawn only in the 16 colours of the classic VGA palette.
QImage drawIcon(int scale = 1);
// 1280x118: the main window's banner with the program's name.
QImage drawMainBanner(int scale = 1);
// 632x41: the image viewer's banner; its right part stays calm for the title.
QImage drawViewerBanner(int scale = 1);
// The desktop icon, an open book under a drop, at size x size pixels; and
// the same shapes as an SVG document for the scalable icon.
QImage drawDesktopIcon(int size);
QByteArray desktopIconSvg();
