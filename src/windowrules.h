#pragma once
// Size and placement rules shared by the two large windows, applied to a
// window; their arithmetic is windowsize.h.

#include "windowsize.h"

class QWidget;

// Sets the window's minimum and created size from the outer sizes of
// windowsize.h, given the frame the window manager adds (zero where there is
// none), and centres it on its screen.
void ApplyWindowSizeRules(QWidget* window);
// Call from the window's activation: moves it to the top on a 480-pixel screen.
void ApplyActivationRule(QWidget* window);
