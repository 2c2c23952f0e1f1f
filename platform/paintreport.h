#pragma once
// First-paint markers for measuring the program from outside.
//
// With TESSALY_REPORT_PAINTS=1 in the environment, the program writes to
// standard error one line when an input arrives and one line when a window
// has finished its first paint after start or after the last input:
//   input press 812.4
//   input release 815.0
//   paint formVestro 96.3
//   paint TformImg 1040.7
//   sharp TformImg 1162.3
// (the window's object name, or its class when it has none; milliseconds
// since the program began to run). A benchmark script drives the program
// with clicks and reads these lines; without the variable nothing is
// installed and nothing is written.
//
// A "sharp" line marks the paint that completes what an input asked for when
// part of the work came after the first paint (a picture decoded again at a
// zoom step's resolution on another thread): the first paint shows the step
// at once, the sharp one its final pixels. When nothing was left to do, the
// same paint gives both lines.

class QWidget;

namespace platform {

// Call once, after the application object exists.
void installPaintReport();

// The next paint of `widget` is reported as "sharp <window> T" as well.
void reportNextPaintAsSharp(QWidget* widget);

}  // namespace platform
