// The yardsticks for the program's start: a Qt application that shows one
// window of the size the main window shows (640x442) and does nothing else.
// Plain, the window is empty and draws no text, so the font system is never
// asked anything; with --text it shows one line of text in the desktop's
// font, the least a window a person reads must do, which loads the font
// system as every program that shows text does. Either reports its first
// paint as the program does (TESSALY_REPORT_PAINTS=1), so all are launched
// and timed the same way.

#include "paintreport.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv)
{
    const bool withText = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QApplication app(argc, argv);
    platform::installPaintReport();
    QLabel textWindow(QStringLiteral("Olá, mundo"));
    QWidget emptyWindow;
    QWidget& window = withText ? static_cast<QWidget&>(textWindow) : emptyWindow;
    window.setObjectName(QStringLiteral("minimal"));
    window.setWindowTitle(QStringLiteral("Tessaly"));
    window.resize(640, 442);
    window.show();
    return QApplication::exec();
}
