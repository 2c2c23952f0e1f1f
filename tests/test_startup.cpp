// The command line, where the content is found, and where the save dialogs
// start.

#include "startup.h"

#include "paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>
#include <unistd.h>

namespace {

// Builds a QString from a zero-terminated UTF-16 literal, so expected messages with accents such
// as "não" can be written as they read.
QString u(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// A folder tree built from relative paths; a path ending in "/" is a folder.
class Tree {
public:
    // Makes each listed path under its own temporary folder. A path ending in "/" becomes a
    // folder; any other becomes an empty file after its parent folders are made. A file that
    // cannot be opened counts as a non-fatal test failure.
    explicit Tree(std::initializer_list<const char*> paths)
    {
        for (const char* path : paths) {
            // root() already ends in "/", so the relative path is appended as it stands:
            // "app/dados/topicos.txt" becomes root plus that text.
            const QString full = root() + QString::fromUtf8(path);
            if (full.endsWith(QLatin1Char('/'))) {
                QDir().mkpath(full);
            } else {
                // QFile::open does not create folders, so the parent, such as "app/dados", is made
                // before the file is opened for writing, which leaves it empty.
                QDir().mkpath(QFileInfo(full).path());
                QFile file(full);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            }
        }
    }
    QString root() const { return dir_.path() + QLatin1Char('/'); }

private:
    // The folder is removed with everything in it when the Tree is destroyed, so each test's tree
    // vanishes at the end of its scope.
    QTemporaryDir dir_;
};

struct CommandLineCase {
    std::vector<const char*> arguments;  // after the program's name
    // The expected result of parse; the error text must be empty exactly when this is true.
    bool understood;
    bool help;
    bool version;
    const char* folder;
};

TEST(CommandLineTest, recognisesHelpVersionAndOneFolder)
{
    // Each row reads arguments, understood, help, version, folder. A lone word is the folder, and
    // it survives beside --version. After an unknown option the next word is still taken as the
    // folder, as "offscreen" shows. Of two words only the first is kept, and the line is refused.
    const CommandLineCase cases[] = {
        {{}, true, false, false, ""},
        {{"/x/dados"}, true, false, false, "/x/dados"},
        {{"--help"}, true, true, false, ""},
        {{"-h"}, true, true, false, ""},
        {{"-?"}, true, true, false, ""},
        {{"--version"}, true, false, true, ""},
        {{"-v"}, true, false, true, ""},
        {{"pasta", "--version"}, true, false, true, "pasta"},
        // Help still answers next to an option it does not know, as it does
        // before the application has taken out Qt's own options.
        {{"-platform", "offscreen", "--help"}, false, true, false, "offscreen"},
        // Qt's own options, before the application takes them out, are
        // neither help nor version: "-reverse" was read as "-r -e -v ...".
        {{"-reverse"}, false, false, false, ""},
        {{"-graphicssystem", "raster"}, false, false, false, "raster"},
        {{"--desconhecida"}, false, false, false, ""},
        {{"uma", "outra"}, false, false, false, "uma"},
    };
    for (const CommandLineCase& c : cases) {
        QStringList arguments{QStringLiteral("vestro")};
        for (const char* argument : c.arguments)
            arguments << QString::fromUtf8(argument);
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        // A fresh CommandLine for each row, so flags set by one row cannot leak into the next.
        CommandLine commandLine;
        EXPECT_EQ(commandLine.parse(arguments), c.understood);
        EXPECT_EQ(commandLine.errorText().isEmpty(), c.understood);
        EXPECT_EQ(commandLine.helpAsked(), c.help);
        EXPECT_EQ(commandLine.versionAsked(), c.version);
        EXPECT_EQ(commandLine.folder(), QString::fromUtf8(c.folder));
    }
}

TEST(CommandLineTest, qtsOwnOptionsAreSetAsideBeforeTheCommandLineIsJudged)
{
    // Each row pairs a command line with what WithoutQtOptions must keep. A Qt option drops the
    // value after it too ("-platform xcb"). One or two dashes and the "=value" form are all
    // recognised, a value-taking option at the very end goes alone, and "-graphicssystem" stays
    // like any unknown word.
    const struct {
        std::vector<const char*> arguments;
        std::vector<const char*> kept;
    } cases[] = {
        {{"vestro", "-platform", "xcb", "pasta"}, {"vestro", "pasta"}},
        {{"vestro", "--platform", "offscreen"}, {"vestro"}},
        {{"vestro", "-style=fusion", "--reverse", "-display", ":3"}, {"vestro"}},
        {{"vestro", "-stylesheet", "a.qss", "-name", "x", "-qwindowgeometry", "10x10"}, {"vestro"}},
        {{"vestro", "--bogus"}, {"vestro", "--bogus"}},
        {{"vestro", "-graphicssystem", "raster"}, {"vestro", "-graphicssystem", "raster"}},
        {{"vestro", "pasta", "-platform"}, {"vestro", "pasta"}},
        // The program's name is never an option, whatever it is called.
        {{"-platform", "pasta"}, {"-platform", "pasta"}},
    };
    const auto list = [](const std::vector<const char*>& words) {
        QStringList strings;
        for (const char* word : words)
            strings << QString::fromUtf8(word);
        return strings;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(list(c.arguments).join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(WithoutQtOptions(list(c.arguments)), list(c.kept));
    }
}

TEST(CommandLineTest, helpNamesTheOptionsAndTheFolder)
{
    CommandLine commandLine;
    commandLine.parse({QStringLiteral("vestro"), QStringLiteral("--help")});
    const QString help = commandLine.helpText();
    for (const char* expected : {"--help", "--version", "[pasta]", "dados"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(expected))) << expected << "\n" << help.toStdString();
}

TEST(ContentFolderTest, aGivenFolderIsTheContentOrHoldsIt)
{
    // Content sits under "app/dados". Two folders hold a content folder spelt in other cases,
    // "meu" holds its content with no content folder, and "arquivo" is a plain file.
    const Tree tree({"app/dados/topicos.txt", "Outra/DADOS/", "Maiusc/Dados/", "meu/topicos.txt", "arquivo"});
    const QString root = tree.root();
    // Given either the parent or its "dados" folder, with or without a trailing slash, the answer
    // is the parent ending in "/". For example, "app/dados/" gives root + "app/".
    const struct {
        QString given;
        QString expected;  // empty: refused
    } cases[] = {
        {root + QStringLiteral("app"), root + QStringLiteral("app/")},
        {root + QStringLiteral("app/"), root + QStringLiteral("app/")},
        {root + QStringLiteral("app/dados"), root + QStringLiteral("app/")},
        {root + QStringLiteral("app/dados/"), root + QStringLiteral("app/")},
        // Content paths ignore case, so "DADOS" serves as "dados".
        {root + QStringLiteral("Outra"), root + QStringLiteral("Outra/")},
        {root + QStringLiteral("Maiusc/Dados"), root + QStringLiteral("Maiusc/")},
        // Content in a folder of another name cannot be reached as "dados".
        {root + QStringLiteral("meu"), QString()},
        {root + QStringLiteral("nada"), QString()},
        {root + QStringLiteral("arquivo"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        // An empty expectation marks a refusal, which must come as a ContentFolderError rather
        // than an empty result.
        if (c.expected.isEmpty()) {
            EXPECT_THROW(ContentRootOfFolder(c.given), ContentFolderError);
        } else {
            EXPECT_EQ(ContentRootOfFolder(c.given), c.expected);
        }
    }
}

TEST(ContentFolderTest, aRelativeFolderIsTakenFromTheCurrentFolder)
{
    const Tree tree({"app/dados/"});
    // The current folder is process-wide, so it is saved and restored right after the call, before
    // the check.
    const QString before = QDir::currentPath();
    QDir::setCurrent(tree.root());
    const QString root = ContentRootOfFolder(QStringLiteral("app/dados"));
    QDir::setCurrent(before);
    EXPECT_EQ(root, QFileInfo(tree.root() + QStringLiteral("app")).absoluteFilePath() + QLatin1Char('/'));
}

TEST(ContentFolderTest, refusalSaysWhichFolderInPortuguese)
{
    try {
        ContentRootOfFolder(QStringLiteral("/nao/existe"));
        FAIL() << "no error";
    } catch (const ContentFolderError& error) {
        // what() carries the message as bytes; the check requires the Portuguese text with the
        // given path in quotes.
        EXPECT_EQ(QString::fromStdString(error.what()),
                  u(u"A pasta de conteúdo \"/nao/existe\" não existe ou não é uma pasta."));
    }
}

// Worked case: the program folder comes first, then each data folder with "tessaly/" appended (a
// missing "/" is added first), then the "share/tessaly/" beside "bin", which comes last.
TEST(ContentFolderTest, candidatesGoFromTheProgramToTheDataFolders)
{
    EXPECT_EQ(ContentRootCandidates(QStringLiteral("/opt/t/bin/"), {QStringLiteral("/home/u/.local/share"),
                                                                     QStringLiteral("/usr/share/")}),
              QStringList({QStringLiteral("/opt/t/bin/"), QStringLiteral("/home/u/.local/share/tessaly/"),
                           QStringLiteral("/usr/share/tessaly/"), QStringLiteral("/opt/t/share/tessaly/")}));
    // Only a "bin" folder has an installation's "share" beside it; a folder
    // met twice is tried once.
    EXPECT_EQ(ContentRootCandidates(QStringLiteral("/home/u/vestro"), {QStringLiteral("/usr/share"),
                                                                        QStringLiteral("/usr/share/")}),
              QStringList({QStringLiteral("/home/u/vestro/"), QStringLiteral("/usr/share/tessaly/")}));
    // The "share" beside "/usr/bin/" gives "/usr/share/tessaly/", which the data folders already
    // listed, so it appears only once.
    EXPECT_EQ(ContentRootCandidates(QStringLiteral("/usr/bin/"), {QStringLiteral("/usr/share")}),
              QStringList({QStringLiteral("/usr/bin/"), QStringLiteral("/usr/share/tessaly/")}));
}

TEST(ContentFolderTest, theFirstCandidateHoldingDadosWins)
{
    // Among these candidates only "local" (spelt "Dados") and "usr" hold a content folder; "bin"
    // and "home" hold none.
    const Tree tree({"bin/", "home/tessaly/", "local/tessaly/Dados/", "usr/tessaly/dados/", "beside/dados/"});
    const QString r = tree.root();
    const QString bin = r + QStringLiteral("bin/"), home = r + QStringLiteral("home/tessaly/"),
                  local = r + QStringLiteral("local/tessaly/"), usr = r + QStringLiteral("usr/tessaly/"),
                  beside = r + QStringLiteral("beside/");
    // Candidates are tried in list order, so swapping local and usr swaps the answer, and the case
    // of "Dados" does not matter.
    EXPECT_EQ(FirstContentRoot({bin, home, local, usr}), local);
    EXPECT_EQ(FirstContentRoot({bin, home, usr, local}), usr);
    EXPECT_EQ(FirstContentRoot({beside, local}), beside);
    // Nothing anywhere: the program's own folder, where the missing files are reported.
    EXPECT_EQ(FirstContentRoot({bin, home}), bin);
}

// The user's folders come from a user-dirs file in a temporary home.
class SaveStartFolder : public ::testing::Test {
protected:
    // Points HOME and XDG_CONFIG_HOME at a temporary home and writes there a user-dirs.dirs naming
    // its Imagens and Documentos, which Qt's standard locations read on XDG desktops. Both folders
    // are created so they exist to be chosen.
    void SetUp() override
    {
        saved_ = {{"HOME", qgetenv("HOME")}, {"XDG_CONFIG_HOME", qgetenv("XDG_CONFIG_HOME")}};
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
        QDir().mkpath(home.path() + QStringLiteral("/.config"));
        QFile dirs(home.path() + QStringLiteral("/.config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        // "$HOME" in the file expands against the HOME set above, so both folders land inside the
        // temporary home.
        dirs.write("XDG_PICTURES_DIR=\"$HOME/Imagens\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n");
        dirs.close();
        pictures = home.path() + QStringLiteral("/Imagens");
        documents = home.path() + QStringLiteral("/Documentos");
        QDir().mkpath(pictures);
        QDir().mkpath(documents);
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved_)
            qputenv(name, value);
    }

    QTemporaryDir home;
    QTemporaryDir other;
    QString pictures;
    QString documents;

private:
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(SaveStartFolder, aWritableFolderIsKept)
{
    EXPECT_EQ(platform::writableStartFolder(other.path(), platform::UserFolder::Pictures), other.path());
    // The dialog's own choice stays the dialog's while the current folder can be written.
    const QString before = QDir::currentPath();
    QDir::setCurrent(other.path());
    EXPECT_EQ(platform::writableStartFolder(QString(), platform::UserFolder::Documents), QString());
    QDir::setCurrent(before);
}

TEST_F(SaveStartFolder, aFolderThatCannotTakeAFileGivesTheUsersOwn)
{
    const QString missing = other.path() + QStringLiteral("/apagada/");
    const QString file = other.path() + QStringLiteral("/arquivo");
    // This is a plain file where a folder is expected: a path that exists is still refused when it
    // cannot hold a file.
    QFile(file).open(QIODevice::WriteOnly);
    // The fallback follows the kind asked for: Pictures gives the pictures folder and Documents
    // gives the documents folder.
    EXPECT_EQ(platform::writableStartFolder(missing, platform::UserFolder::Pictures), pictures);
    EXPECT_EQ(platform::writableStartFolder(missing, platform::UserFolder::Documents), documents);
    EXPECT_EQ(platform::writableStartFolder(file, platform::UserFolder::Pictures), pictures);
    // Without the user's pictures folder, the home folder.
    QDir(pictures).removeRecursively();
    EXPECT_EQ(platform::writableStartFolder(missing, platform::UserFolder::Pictures), home.path());
}

TEST_F(SaveStartFolder, aReadOnlyFolderGivesTheUsersOwn)
{
    // Skipped as root, since permission bits do not stop the superuser from writing and the folder
    // would still count as writable.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";
    // The owner may read and enter but not write, so "other" can no longer take a new file.
    QFile::setPermissions(other.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(platform::writableStartFolder(other.path(), platform::UserFolder::Pictures), pictures);
    const QString before = QDir::currentPath();
    QDir::setCurrent(other.path());
    // With a read-only current folder, an empty proposal is no longer left to the dialog; the
    // documents folder is given instead.
    EXPECT_EQ(platform::writableStartFolder(QString(), platform::UserFolder::Documents), documents);
    QDir::setCurrent(before);
    QFile::setPermissions(other.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The real program started where the display cannot be reached.
struct StartResult {
    bool normalExit;
    int code;
    QString errors;
};

using Environment = std::vector<std::pair<const char*, QString>>;

// Runs the program at VESTRO_PATH with the current environment, after removing every variable that
// names a display or platform and adding the case's own variables. It waits up to sixty seconds
// for the program to finish.
StartResult startProgram(const QStringList& arguments, const Environment& environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        env.remove(QString::fromLatin1(name));
    for (const auto& [name, value] : environment)
        env.insert(QString::fromLatin1(name), value);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VESTRO_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit, process.exitCode(),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// A display number with no X server behind it on this machine.
QString deadDisplay()
{
    // Starts at 449 and takes the first number with no socket file under /tmp/.X11-unix. If X449
    // is absent the result is ":449"; otherwise 450 is checked next, and so on.
    for (int number = 449;; ++number)
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            return QStringLiteral(":%1").arg(number);
}

// Regression: with DISPLAY naming a server that is not there (or a dead
// Wayland socket) Qt printed an English platform-plugin message and aborted
// (exit 134).
TEST(StartWithoutDisplay, aDisplayThatDoesNotAnswerEndsWithOurMessageAndStatus2)
{
    // An empty runtime folder, so a Wayland socket named there is certain not to exist.
    QTemporaryDir runtime;
    const QString display = deadDisplay();
    const QString runtimeDir = runtime.path();
    const struct {
        const char* what;
        Environment environment;
        const char* named;
    } cases[] = {
        {"X display without a server", {{"DISPLAY", display}}, ""},
        {"Wayland socket that is gone",
         {{"WAYLAND_DISPLAY", u(u"tessaly-sem-servidor")}, {"XDG_RUNTIME_DIR", runtimeDir}},
         "tessaly-sem-servidor"},
        {"Wayland chosen, socket gone",
         {{"QT_QPA_PLATFORM", u(u"wayland")}, {"WAYLAND_DISPLAY", u(u"tessaly-sem-servidor")},
          {"XDG_RUNTIME_DIR", runtimeDir}},
         "wayland"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const StartResult result = startProgram({}, c.environment);
        EXPECT_TRUE(result.normalExit) << result.errors.toStdString();
        EXPECT_EQ(result.code, 2) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains(QString::fromUtf16(u"Não foi possível abrir a janela")))
            << result.errors.toStdString();
        // An empty "named" means the message must name the X display chosen; otherwise it must
        // name the socket or the chosen platform.
        const QString named = *c.named ? QString::fromUtf8(c.named) : display;
        EXPECT_TRUE(result.errors.contains(named)) << result.errors.toStdString();
        // Qt's own platform-plugin failure text contains "Reinstalling", so its absence shows the
        // program's message replaced it.
        EXPECT_FALSE(result.errors.contains(QStringLiteral("Reinstalling"))) << result.errors.toStdString();
    }
}

TEST(StartWithoutDisplay, aWrongCommandLineIsReportedBeforeTheDisplay)
{
    // The same refusal must appear with no display variables and with a dead X display; the
    // absence of "tela" shows no display message was printed.
    const Environment environments[] = {{}, {{"DISPLAY", deadDisplay()}}};
    for (const auto& environment : environments) {
        SCOPED_TRACE(environment.empty() ? "no display" : "dead display");
        const StartResult result = startProgram({QStringLiteral("--bogus")}, environment);
        EXPECT_TRUE(result.normalExit);
        EXPECT_EQ(result.code, 2);
        EXPECT_TRUE(result.errors.contains(QStringLiteral("bogus"))) << result.errors.toStdString();
        EXPECT_FALSE(result.errors.contains(QStringLiteral("tela"))) << result.errors.toStdString();
    }
    // Qt's own options are still Qt's: no error for them before the display.
    const StartResult qtOption = startProgram({QStringLiteral("-reverse")}, {});
    EXPECT_EQ(qtOption.code, 2);
    EXPECT_TRUE(qtOption.errors.contains(QStringLiteral("DISPLAY"))) << qtOption.errors.toStdString();
}

}  // namespace
