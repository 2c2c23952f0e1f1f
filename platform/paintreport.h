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
// (the window's object name, or its class when it has none; milliseconds
// since the program began to run). A benchmark script drives the program
// with clicks and reads these lines; without the variable nothing is
// installed and nothing is written.

namespace platform {

// Call once, after the application object exists.
void installPaintReport();

}  // namespace platform
