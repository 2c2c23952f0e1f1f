#pragma once
// The sizes and the placement rule the two large windows share, as plain
// arithmetic; windowrules.h applies them to a window.

#include <QSize>

// The outer (frame) size the windows are created with and the smallest outer
// size the user can drag them to.
inline constexpr QSize kCreatedOuterSize{640, 440};
inline constexpr QSize kMinimumOuterSize{640, 442};

// The top of a window when it is activated: on a screen exactly 480 pixels
// high it moves to the top edge; elsewhere it stays where it is.
int TopOnActivation(int currentTop, int screenHeight);
