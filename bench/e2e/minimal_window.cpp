// The yardstick for the program's start: a Qt application that shows one
// empty window of the main window's size and does nothing else. It reports its
// first paint as the program does (TESSALY_REPORT_PAINTS=1), so both are
// launched and timed the same way.

#include "paintreport.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::installPaintReport();
    QWidget window;
    window.setObjectName(QStringLiteral("minimal"));
    window.setWindowTitle(QStringLiteral("Tessaly"));
    window.resize(632, 406);
    window.show();
    return QApplication::exec();
}
