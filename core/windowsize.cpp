/*
 * Moves a window's top to 0 only on screens exactly 480 pixels high.
 */
#include "windowsize.h"

namespace {

constexpr int kSmallScreenHeight = 480;

}  // namespace

int TopOnActivation(int currentTop, int screenHeight)
{
    return screenHeight == kSmallScreenHeight ? 0 : currentTop;
}
