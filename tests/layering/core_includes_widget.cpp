// Compiled with the window-free core's usage requirements only, which must
// not reach Qt's widget headers: the build of this file is expected to fail
// at <QWidget> (the test LayeringCheck.coreCannotIncludeAWindowClass). It
// compiling means the core, or something it links, brought the widgets in.
#include "apptitle.h"
#include "content.h"
#include "gallerylayout.h"
#include "legends.h"
#include "pictureoutput.h"
#include "search.h"
#include "startup.h"
#include "textoutput.h"
#include "viewgeometry.h"
#include "windowsize.h"

#include <QWidget>

QWidget* windowInTheCore()
{
    return nullptr;
}
