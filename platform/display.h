#pragma once
// The colour depth of the display a window is on.

#include <optional>

class QWidget;

namespace platform {

struct DisplayColors {
    int bitsPerPixel = 24;
    // Entries of the system palette; displays without a palette have none.
    int systemPaletteEntries = 0;
};

DisplayColors displayColors(const QWidget* window);

// Tests pretend to run on another display; std::nullopt returns to the real one.
void setDisplayColorsOverride(std::optional<DisplayColors> colors);

}  // namespace platform
