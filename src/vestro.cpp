// Program entry: the command line, the application object, the content
// folder, the three windows in their fixed order, and the event loop.

#include "application.h"
#include "dialogs.h"
#include "fonts.h"
#include "paintreport.h"
#include "paths.h"
#include "startup.h"
#include "vestro_img.h"
#include "vestro_main.h"
#include "vestro_status.h"
#include "vestro_uteis.h"

#include <QCoreApplication>
#include <QIcon>
#include <cstdio>
#include <memory>

namespace {

QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

}  // namespace

int main(int argc, char** argv)
{
    // --help, --version and a command line that is wrong answer on the
    // terminal, with or without a display: a mistyped option is reported as
    // such, not as a display that is missing.
    CommandLine commandLine;
    const bool understood = commandLine.parse(WithoutQtOptions(argumentsOf(argc, argv)));
    if (commandLine.helpAsked() || commandLine.versionAsked() || !understood) {
        QCoreApplication app(argc, argv);
        SetApplicationIdentity();
        platform::installPortugueseTranslations();
        if (!understood && !commandLine.helpAsked() && !commandLine.versionAsked()) {
            // Parsed again for Qt's Portuguese wording of the error.
            commandLine.parse(WithoutQtOptions(argumentsOf(argc, argv)));
            print(stderr, QStringLiteral("vestro: ") + commandLine.errorText() + QLatin1Char('\n'));
            return 2;
        }
        print(stdout, commandLine.helpAsked() ? commandLine.helpText() : commandLine.versionText());
        return 0;
    }

    // Without a display Qt would end the process with a platform-plugin
    // message that does not say what to do; a display that is named but does
    // not answer is caught by the application object.
    if (const QString reason = platform::missingDisplayMessage(argc, argv); !reason.isEmpty()) {
        print(stderr, reason + QLatin1Char('\n'));
        return 2;
    }

    platform::Application app(argc, argv);
    platform::installPaintReport();
    SetApplicationIdentity();
    platform::installPortugueseTranslations();
    // Parsed again now that Qt has taken its own options (-platform, -style...)
    // out of the arguments, and its messages can be in Portuguese.
    if (!commandLine.parse(QCoreApplication::arguments())) {
        print(stderr, QStringLiteral("vestro: ") + commandLine.errorText() + QLatin1Char('\n'));
        return 2;
    }
    try {
        AppPath = commandLine.folder().isEmpty()
            ? FirstContentRoot(ContentRootCandidates(platform::executableFolder(), platform::dataFolders()))
            : ContentRootOfFolder(commandLine.folder());
    } catch (const ContentFolderError& error) {
        print(stderr, QStringLiteral("vestro: ") + QString::fromStdString(error.what()) + QLatin1Char('\n'));
        return 2;
    }
    platform::setApplicationTitle(AppTitle);
    platform::installFontSubstitutes();

    // The first window created is the main window; the other two wait hidden
    // until it needs them, made just after its first paint: nothing can call
    // on them before the window is on screen, and the start is not slowed.
    auto mainWindow = std::make_unique<TformVestro>();
    formVestro = mainWindow.get();
    std::unique_ptr<TformImg> viewer;
    std::unique_ptr<TformStatus> status;

    // A failed colour check asked to end before anything is used.
    if (platform::terminateRequested())
        return 0;

    platform::afterFirstPaint(formVestro, [&viewer, &status] {
        // The installed icon theme has the icon at every size; the built-in
        // one is 32x32. Looking it up reads the theme's files, so it is done
        // once the window is on screen, which takes the icon when it is set.
        QApplication::setWindowIcon(
            QIcon::fromTheme(QStringLiteral("org.tessaly.Tessaly"), QIcon(QStringLiteral(":/icon"))));
        viewer = std::make_unique<TformImg>();
        formImg = viewer.get();
        status = std::make_unique<TformStatus>();
        formStatus = status.get();
    });
    platform::closeAfterFirstPaintWhenAsked(formVestro, QStringLiteral("content ") + AppPath);
    formVestro->show();
    const int result = QApplication::exec();

    formStatus = nullptr;
    formImg = nullptr;
    formVestro = nullptr;
    return result;
}
