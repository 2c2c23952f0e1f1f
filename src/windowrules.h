#pragma once
// Size and placement rules shared by the two large windows.

#include <QSize>

class QWidget;

// The outer (frame) size the windows are created with and the smallest outer
// size the user can drag them to.
inline constexpr QSize kCreatedOuterSize{640, 440};
inline constexpr QSize kMinimumOuterSize{640, 442};

// The top of a window when it is activated: on a screen exactly 480 pixels
// high it moves to the top edge; elsewhere it stays where it is.
int TopOnActivation(int currentTop, int screenHeight);

// Sets the window's minimum and created size from the outer sizes above, given
// the frame the window manager adds (zero where there is none), and centres it
// on its screen.
void ApplyWindowSizeRules(QWidget* window);
// Call from the window's activation: moves it to the top on a 480-pixel screen.
void ApplyActivationRule(QWidget* window);
