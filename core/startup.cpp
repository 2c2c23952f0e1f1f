/*
 * Prepares what the program needs before any window exists. WithoutQtOptions removes the options
 * the Qt application object consumes, so CommandLine can judge the remaining arguments early.
 * SetApplicationIdentity sets the name and version that versionText later reads back, so it must
 * run before that text is built. CommandLine keeps the parser and the last error between parse()
 * and its query methods, which report only what the last parse() found. The content root is a
 * folder ending in "/" that holds "dados": ContentRootOfFolder derives it from a folder the user
 * gave, and FirstContentRoot picks it from the ordered list ContentRootCandidates builds.
 */
#include "startup.h"

#include "apptitle.h"
#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>

namespace {

// The subfolder whose presence makes a folder a content root; ContentRootOfFolder also compares a
// given folder's own name with it, ignoring case.
const QString kContentFolderName = QStringLiteral("dados");

// True only when the path, after platform::resolvePath, names an existing directory, so a plain
// file called "dados" does not make a root.
bool isFolder(const QString& path)
{
    return QFileInfo(platform::resolvePath(path)).isDir();
}

// Roots are joined with names by plain concatenation, so each one must end in "/": "/x" and "/x/"
// both become "/x/", and an empty string becomes "/".
QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The options QGuiApplication, QApplication and the X11 platform plugin take
// out of the arguments, with one dash or two.
const QStringList kQtOptionsWithValue{
    QStringLiteral("platform"),     QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),       QStringLiteral("qwindowgeometry"),    QStringLiteral("geometry"),
    QStringLiteral("qwindowtitle"), QStringLiteral("title"),              QStringLiteral("qwindowicon"),
    QStringLiteral("icon"),         QStringLiteral("session"),            QStringLiteral("style"),
    QStringLiteral("stylesheet"),   QStringLiteral("display"),            QStringLiteral("name"),
};
// Options that take no value; each is dropped alone.
const QStringList kQtFlags{
    QStringLiteral("reverse"), QStringLiteral("testability"), QStringLiteral("widgetcount"),
    QStringLiteral("sync"),    QStringLiteral("nograb"),      QStringLiteral("dograb"),
};
// Options whose value is joined with "=", matched as prefixes of the name, so "-style=fusion" is
// dropped as one argument.
const QStringList kQtOptionsWithJoinedValue{
    QStringLiteral("style="), QStringLiteral("stylesheet="), QStringLiteral("qmljsdebugger="),
};

}  // namespace

// Index 0 and every argument without a leading dash are kept. For a dashed argument the name after
// the dashes is looked up, and an option with a value also skips the next argument: ["prog",
// "-platform", "xcb", "pasta"] keeps "prog" and "pasta". An option with a value given last just
// ends the loop. "-" and "--" leave an empty name, which matches nothing, so they are kept.
QStringList WithoutQtOptions(const QStringList& arguments)
{
    QStringList kept;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (i == 0 || !argument.startsWith(QLatin1Char('-'))) {
            kept << argument;
            continue;
        }
        // Only one or two dashes are stripped, so "---reverse" leaves "-reverse", which matches
        // nothing and is kept.
        const QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        if (kQtOptionsWithValue.contains(name))
            ++i;
        else if (!kQtFlags.contains(name)
                 && std::none_of(kQtOptionsWithJoinedValue.begin(), kQtOptionsWithJoinedValue.end(),
                                 [&name](const QString& prefix) { return name.startsWith(prefix); }))
            kept << argument;
    }
    return kept;
}

void SetApplicationIdentity()
{
    QCoreApplication::setApplicationName(AppTitle);
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSALY_VERSION));
    // Compositors and docks match the windows to the installed menu entry by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tessaly.Tessaly"));
}

CommandLine::CommandLine()
{
    parser_.setApplicationDescription(
        QString::fromUtf16(u"Guia ilustrado: tópicos com textos explicativos e imagens de referência com legendas."));
    // Declared here rather than with Qt's addHelpOption(), whose texts would
    // be fixed in English before any translation is loaded.
    // A word after one dash is one option, as in Qt's own options, which are
    // still in the arguments the first time they are parsed: read as letters
    // one after another, "-reverse" held a "v" and printed the version.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                         QString::fromUtf16(u"Mostra esta ajuda e sai.")));
    parser_.addOption(QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                         QString::fromUtf16(u"Mostra o nome e a versão do programa e sai.")));
    parser_.addPositionalArgument(
        QStringLiteral("pasta"),
        QString::fromUtf16(u"Pasta de conteúdo a abrir: a pasta \"dados\" ou a pasta que a contém. "
                           u"Sem ela, o programa usa a pasta \"dados\" ao lado do executável ou, "
                           u"não havendo, o conteúdo instalado (tessaly/dados nas pastas de dados do sistema)."),
        QStringLiteral("[pasta]"));
}

// The error is cleared first so errorText() describes only this call.
bool CommandLine::parse(const QStringList& arguments)
{
    error_.clear();
    if (!parser_.parse(arguments)) {
        error_ = parser_.errorText();
        return false;
    }
    // The parser accepts any number of positional arguments, so "prog a b" is refused here; after
    // that refusal folder() is not to be relied on.
    if (parser_.positionalArguments().size() > 1) {
        error_ = QString::fromUtf16(u"Só uma pasta de conteúdo pode ser aberta por vez.");
        return false;
    }
    return true;
}

bool CommandLine::helpAsked() const
{
    return parser_.isSet(QStringLiteral("help"));
}

bool CommandLine::versionAsked() const
{
    return parser_.isSet(QStringLiteral("version"));
}

// After a successful parse there is at most one positional argument; none gives a null QString.
QString CommandLine::folder() const
{
    const QStringList positional = parser_.positionalArguments();
    return positional.isEmpty() ? QString() : positional.first();
}

QString CommandLine::helpText() const
{
    return parser_.helpText();
}

QString CommandLine::versionText() const
{
    // Name and version separated by one space and ended by a newline, ready to write to standard
    // output as it is.
    return QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
        + QLatin1Char('\n');
}

// A relative folder is made absolute against the current directory. Holding "dados" is checked
// before being named "dados", so a "/x/dados" that holds its own "dados" is a root itself. Trace:
// "/x/dados/" cleans to "/x/dados", which holds no "dados" but is named so, giving "/x/".
QString ContentRootOfFolder(const QString& folder)
{
    // Cleaned, so that "dados/" has the name "dados".
    const QFileInfo given(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    if (!given.isDir())
        throw ContentFolderError(
            QString::fromUtf16(u"A pasta de conteúdo \"%1\" não existe ou não é uma pasta.").arg(folder).toStdString());
    const QString absolute = withSlash(given.absoluteFilePath());
    if (isFolder(absolute + kContentFolderName))
        return absolute;
    // absolutePath() is the parent folder, the one that holds this "dados".
    if (given.fileName().compare(kContentFolderName, Qt::CaseInsensitive) == 0)
        return withSlash(given.absolutePath());
    throw ContentFolderError(
        QString::fromUtf16(u"A pasta \"%1\" não é uma pasta de conteúdo: ela não se chama \"dados\" "
                           u"nem contém uma pasta \"dados\".")
            .arg(folder)
            .toStdString());
}

// The first candidate whose "dados" subfolder exists wins. When none has one, the first candidate
// is returned so the error names the program's folder; an empty list gives an empty string.
QString FirstContentRoot(const QStringList& candidates)
{
    for (const QString& candidate : candidates)
        if (isFolder(candidate + kContentFolderName))
            return candidate;
    return candidates.isEmpty() ? QString() : candidates.first();
}

// Order: the executable's folder, then the program's subfolder under each data folder, then
// "../share/" beside a folder named exactly "bin".
QStringList ContentRootCandidates(const QString& executableFolder, const QStringList& dataFolders)
{
    QStringList candidates{withSlash(executableFolder)};
    for (const QString& folder : dataFolders)
        candidates << withSlash(folder) + QStringLiteral("tessaly/");
    const QDir bin(executableFolder);
    if (bin.dirName() == QStringLiteral("bin"))
        candidates << withSlash(QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../share/tessaly"))));
    // Exact string duplicates are removed, keeping the first occurrence. With "/usr/bin" and data
    // folder "/usr/share", the "../share" entry equals the data-folder entry and keeps its earlier
    // place.
    candidates.removeDuplicates();
    return candidates;
}
