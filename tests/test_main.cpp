#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "backgroundwork.h"
#include "testsupport.h"

// Widgets, fonts and the clipboard need an application object; the tests never
// need a display, so the offscreen platform is chosen before it is created
// (test discovery at build time would abort otherwise).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", "/tmp");
    // The search index the windows make goes to a cache of the tests' own,
    // never the user's.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    QApplication app(argc, argv);
    testsupport::installFonts();
    // What a view shows once the work behind it is done is what most tests
    // check: each piece of background work is waited for as it is started.
    // Tests of the order of things turn this off for their own length.
    platform::BackgroundWorker::setSynchronous(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
