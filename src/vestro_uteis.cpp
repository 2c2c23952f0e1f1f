/*
 * Builds file paths under the program's "dados" folder and refuses any that lead outside it; also
 * works out how many colours a window's display shows.
 */
#include "vestro_uteis.h"

#include "contentfiles.h"
#include "display.h"
#include "paths.h"

QString AppPath;

QString ContentPath(const QString& belowDados)
{
    // AppPath is joined with no separator added, so it must already end with one.
    const QString path = AppPath + QStringLiteral("dados/") + belowDados;
    platform::refuseOutsideFolder(AppPath + QStringLiteral("dados"), path);
    return path;
}

double Power2(int n)
{
    return n <= 0 ? 1.0 : 2.0 * Power2(n - 1);
}

double ScreenColorCount(const QWidget* window)
{
    const platform::DisplayColors display = platform::displayColors(window);
    double colors = Power2(display.bitsPerPixel);
    // Fewer than 4 bits per pixel, 0 included since Power2(0) is 1, falls back to the system
    // palette's entry count.
    if (colors < 16)
        colors = display.systemPaletteEntries;
    return colors;
}
