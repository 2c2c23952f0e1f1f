#pragma once
// The program's own artwork: the hand cursor, the icon and the two banners,
// and the desktop icon the installed program shows in menus.

#include <QByteArray>
#include <QImage>

// 32x32, black outline on white, transparent elsewhere; the fingertip of the
// raised index finger is the pixel (6, 0), the cursor's hot spot.
QImage drawHandCursor();
// 32x32 drawn only in the 16 colours of the classic VGA palette.
QImage drawIcon();
// 1280x118: the main window's banner with the program's name.
QImage drawMainBanner();
// 632x41: the image viewer's banner; its right part stays calm for the title.
QImage drawViewerBanner();
// The desktop icon, an open book under a drop, at size x size pixels; and
// the same shapes as an SVG document for the scalable icon.
QImage drawDesktopIcon(int size);
QByteArray desktopIconSvg();
