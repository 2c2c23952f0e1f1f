// The command line, where the content is found, and where the save dialogs
// start.

#include "startup.h"

#include "paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QString u(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// A folder tree built from relative paths; a path ending in "/" is a folder.
class Tree {
public:
    explicit Tree(std::initializer_list<const char*> paths)
    {
        for (const char* path : paths) {
            const QString full = root() + QString::fromUtf8(path);
            if (full.endsWith(QLatin1Char('/'))) {
                QDir().mkpath(full);
            } else {
                QDir().mkpath(QFileInfo(full).path());
                QFile file(full);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            }
        }
    }
    QString root() const { return dir_.path() + QLatin1Char('/'); }

private:
    QTemporaryDir dir_;
};

struct CommandLineCase {
    std::vector<const char*> arguments;  // after the program's name
    bool understood;
    bool help;
    bool version;
    const char* folder;
};

TEST(CommandLineTest, recognisesHelpVersionAndOneFolder)
{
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
        CommandLine commandLine;
        EXPECT_EQ(commandLine.parse(arguments), c.understood);
        EXPECT_EQ(commandLine.errorText().isEmpty(), c.understood);
        EXPECT_EQ(commandLine.helpAsked(), c.help);
        EXPECT_EQ(commandLine.versionAsked(), c.version);
        EXPECT_EQ(commandLine.folder(), QString::fromUtf8(c.folder));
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
    const Tree tree({"app/dados/topicos.txt", "Outra/DADOS/", "Maiusc/Dados/", "meu/topicos.txt", "arquivo"});
    const QString root = tree.root();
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
        EXPECT_EQ(QString::fromStdString(error.what()),
                  u(u"A pasta de conteúdo \"/nao/existe\" não existe ou não é uma pasta."));
    }
}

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
    EXPECT_EQ(ContentRootCandidates(QStringLiteral("/usr/bin/"), {QStringLiteral("/usr/share")}),
              QStringList({QStringLiteral("/usr/bin/"), QStringLiteral("/usr/share/tessaly/")}));
}

TEST(ContentFolderTest, theFirstCandidateHoldingDadosWins)
{
    const Tree tree({"bin/", "home/tessaly/", "local/tessaly/Dados/", "usr/tessaly/dados/", "beside/dados/"});
    const QString r = tree.root();
    const QString bin = r + QStringLiteral("bin/"), home = r + QStringLiteral("home/tessaly/"),
                  local = r + QStringLiteral("local/tessaly/"), usr = r + QStringLiteral("usr/tessaly/"),
                  beside = r + QStringLiteral("beside/");
    EXPECT_EQ(FirstContentRoot({bin, home, local, usr}), local);
    EXPECT_EQ(FirstContentRoot({bin, home, usr, local}), usr);
    EXPECT_EQ(FirstContentRoot({beside, local}), beside);
    // Nothing anywhere: the program's own folder, where the missing files are reported.
    EXPECT_EQ(FirstContentRoot({bin, home}), bin);
}

// The user's folders come from a user-dirs file in a temporary home.
class SaveStartFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = {{"HOME", qgetenv("HOME")}, {"XDG_CONFIG_HOME", qgetenv("XDG_CONFIG_HOME")}};
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
        QDir().mkpath(home.path() + QStringLiteral("/.config"));
        QFile dirs(home.path() + QStringLiteral("/.config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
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
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_EQ(platform::writableStartFolder(missing, platform::UserFolder::Pictures), pictures);
    EXPECT_EQ(platform::writableStartFolder(missing, platform::UserFolder::Documents), documents);
    EXPECT_EQ(platform::writableStartFolder(file, platform::UserFolder::Pictures), pictures);
    // Without the user's pictures folder, the home folder.
    QDir(pictures).removeRecursively();
    EXPECT_EQ(platform::writableStartFolder(missing, platform::UserFolder::Pictures), home.path());
}

TEST_F(SaveStartFolder, aReadOnlyFolderGivesTheUsersOwn)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";
    QFile::setPermissions(other.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(platform::writableStartFolder(other.path(), platform::UserFolder::Pictures), pictures);
    const QString before = QDir::currentPath();
    QDir::setCurrent(other.path());
    EXPECT_EQ(platform::writableStartFolder(QString(), platform::UserFolder::Documents), documents);
    QDir::setCurrent(before);
    QFile::setPermissions(other.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace
