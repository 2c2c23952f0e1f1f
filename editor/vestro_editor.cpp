// Entry of the legend editor: the command line, the application object, the
// content folder, the window and the event loop.

#include "application.h"
#include "dialogs.h"
#include "editorfolder.h"
#include "editorstart.h"
#include "fonts.h"
#include "paintreport.h"
#include "paths.h"
#include "startup.h"
#include "vestro_editor_main.h"
#include "vestro_uteis.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <cstdio>

namespace {

// Converts each argument from the local 8-bit encoding, keeping the program name at index 0.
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

// Sets the names Qt uses for settings, --version and the desktop entry; it is called after each
// application object is made.
void setIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("vestro-editor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSALY_VERSION));
    // No display name: Qt would add it to every window's and message box's
    // caption, which say "Tessaly" and the editor's own title as they are.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tessaly.Tessaly.Editor"));
}

}  // namespace

int main(int argc, char** argv)
{
    editor::EditorCommandLine commandLine;
    // The first parse, on the raw arguments, only decides whether to answer --help or --version.
    // That answer needs no display, so only a core application is created for it.
    commandLine.parse(argumentsOf(argc, argv));
    if (commandLine.helpAsked() || commandLine.versionAsked()) {
        QCoreApplication app(argc, argv);
        setIdentity();
        platform::installPortugueseTranslations();
        print(stdout, commandLine.helpAsked() ? commandLine.helpText()
                                              : QStringLiteral("Tessaly %1\n").arg(QStringLiteral(TESSALY_VERSION)));
        return 0;
    }
    // Without a display, the reason goes to stderr and the exit code is 2, before the GUI
    // application object is created.
    if (const QString reason = platform::missingDisplayMessage(argc, argv); !reason.isEmpty()) {
        print(stderr, reason + QLatin1Char('\n'));
        return 2;
    }

    platform::Application app(argc, argv);
    platform::installPaintReport();
    setIdentity();
    platform::installPortugueseTranslations();
    // The arguments are parsed again from the application object, which can take its own options
    // out of the command line; a bad argument exits with 2.
    if (!commandLine.parse(QCoreApplication::arguments())) {
        print(stderr, QStringLiteral("vestro-editor: ") + commandLine.errorText() + QLatin1Char('\n'));
        return 2;
    }
    editor::EditorStart start;
    try {
        // With no argument, the first content root found beside the executable or in the data
        // folders is used. Otherwise the argument gives the root and possibly a picture. A folder
        // error exits with 2.
        start = commandLine.argument().isEmpty()
            ? editor::EditorStart{FirstContentRoot(ContentRootCandidates(platform::executableFolder(), platform::dataFolders())), QString()}
            : editor::EditorStartOf(commandLine.argument());
    } catch (const ContentFolderError& error) {
        print(stderr, QStringLiteral("vestro-editor: ") + QString::fromStdString(error.what()) + QLatin1Char('\n'));
        return 2;
    }
    // The global content path is set before the window reads any content.
    AppPath = start.root;
    platform::setApplicationTitle(AppTitle);
    platform::installFontSubstitutes();
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.tessaly.Tessaly"), QIcon(QStringLiteral(":/icon"))));

    editor::TformEditor window(platform::resolvePath(start.root + QStringLiteral("dados")));
    platform::closeAfterFirstPaintWhenAsked(&window, QStringLiteral("content ") + start.root);
    window.show();
    // Run guarded, so a first picture that fails to open shows its error while the window stays
    // up. With no picture named, the first one listed is opened, if there is one.
    platform::guarded([&] {
        QString first = start.picture;
        if (first.isEmpty()) {
            const std::vector<editor::PictureEntry> pictures = editor::ListPictures(platform::resolvePath(start.root + QStringLiteral("dados")));
            if (!pictures.empty())
                first = pictures.front().name;
        }
        if (!first.isEmpty())
            window.OpenPicture(first);
    });
    return QApplication::exec();
}
