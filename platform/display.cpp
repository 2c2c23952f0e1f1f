/*
 * Reports the colour depth of the screen a window is on, or of the primary screen when no window
 * is given; a test's override, once set, is returned instead for every window.
 */
#include "display.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {
namespace {
std::optional<DisplayColors> overrideColors;
}

DisplayColors displayColors(const QWidget* window)
{
    if (overrideColors)
        return *overrideColors;
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    DisplayColors colors;
    // With no screen found, the default of 24 bits per pixel is kept; the palette count is never
    // read from a screen and stays 0.
    if (screen)
        colors.bitsPerPixel = screen->depth();
    return colors;
}

void setDisplayColorsOverride(std::optional<DisplayColors> colors)
{
    overrideColors = colors;
}

}  // namespace platform
