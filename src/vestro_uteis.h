#pragma once
// Utilities shared by the windows: the program's folder, the display check,
// and the legend set of the picture on display with its loader and renderer
// (legends.h, in the window-free core).

#include "apptitle.h"
#include "legends.h"

#include <QString>

class QWidget;

// The folder that holds the content folder "dados", ending with "/": the
// executable's folder, unless the content was found elsewhere or given on the
// command line (startup.h); every content path starts with AppPath + "dados".
extern QString AppPath;

// AppPath + "dados/" + belowDados. A path whose names lead outside "dados"
// ("../", a link to elsewhere) is refused with "Cannot open file <path>":
// names written in the content reach no other file.
QString ContentPath(const QString& belowDados);

// ---- Display check -------------------------------------------------------

double Power2(int n);
// 2 ^ bits per pixel of the window's display; below 16, the number of system
// palette entries instead.
double ScreenColorCount(const QWidget* window);
