// Program entry: the application object, the content folder, the three
// windows in their fixed order, and the event loop.

#include "application.h"
#include "dialogs.h"
#include "fonts.h"
#include "paintreport.h"
#include "paths.h"
#include "vestro_img.h"
#include "vestro_main.h"
#include "vestro_status.h"
#include "vestro_uteis.h"

#include <QIcon>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    // Without a display Qt would end the process with a platform-plugin
    // message that does not say what to do.
    if (const QString reason = platform::missingDisplayMessage(argc, argv); !reason.isEmpty()) {
        std::fprintf(stderr, "%s\n", reason.toLocal8Bit().constData());
        return 2;
    }

    platform::Application app(argc, argv);
    platform::installPaintReport();
    AppPath = platform::executableFolder();
    platform::setApplicationTitle(AppTitle);
    QApplication::setApplicationName(AppTitle);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon")));
    platform::installFontSubstitutes();
    platform::installPortugueseTranslations();

    // The first window created is the main window; the other two wait hidden
    // until it needs them.
    auto mainWindow = std::make_unique<TformVestro>();
    formVestro = mainWindow.get();
    auto viewer = std::make_unique<TformImg>();
    formImg = viewer.get();
    auto status = std::make_unique<TformStatus>();
    formStatus = status.get();

    // A failed colour check asked to end before anything is used.
    if (platform::terminateRequested())
        return 0;

    formVestro->show();
    const int result = QApplication::exec();

    formStatus = nullptr;
    formImg = nullptr;
    formVestro = nullptr;
    return result;
}
