#pragma once
// What the program is asked to do on its command line, and where its content
// is found before any window exists.
//
//   vestro                 the content beside the program, or the installed one
//   vestro PASTA           the content in PASTA (the "dados" folder itself, or
//                          the folder that holds it)
//   vestro --help          the usage on standard output, then exit
//   vestro --version       the name and version, then exit

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <stdexcept>

// The program's name, version and desktop entry as the rest of the system
// sees them (window managers, Wayland compositors, --version).
void SetApplicationIdentity();

class CommandLine {
public:
    CommandLine();

    // Parses the arguments, the program's name first. False when an option is
    // unknown or more than one folder is given (errorText() says which).
    // --help and --version are recognised even when something else is wrong.
    bool parse(const QStringList& arguments);

    bool helpAsked() const;
    bool versionAsked() const;
    // The content folder given, or empty.
    QString folder() const;

    // Texts to print; they need the application object (for the program's
    // name and Qt's Portuguese texts).
    QString helpText() const;
    QString versionText() const;
    QString errorText() const { return error_; }

private:
    QCommandLineParser parser_;
    QString error_;
};

// The arguments without the options Qt's application object takes for itself
// (and their values), so that the rest can be judged before there is one:
//   "vestro -platform xcb pasta"      -> "vestro pasta"
//   "vestro -style=fusion --reverse"  -> "vestro"
//   "vestro --bogus"                  -> "vestro --bogus"
QStringList WithoutQtOptions(const QStringList& arguments);

// A content folder that is not usable, with the reason in Portuguese.
class ContentFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder that holds "dados" (what AppPath becomes), ending with "/", for a
// folder given on the command line: the folder itself when it holds "dados",
// its parent when it is the "dados" folder (names ignore case, as every
// content path does). Throws ContentFolderError otherwise.
//   "/x" holding dados/topicos.txt -> "/x/"     "/x/dados" -> "/x/"
//   "/x/meu" holding topicos.txt -> error      "/nada" -> error
QString ContentRootOfFolder(const QString& folder);

// The first of the candidate folders (each ending with "/") that holds a
// "dados" folder; the first candidate when none does, so that the missing
// content is reported against the program's own folder.
QString FirstContentRoot(const QStringList& candidates);

// Where the program looks for its content, in order: beside the executable,
// then "tessaly/" under each of the user's and the system's data folders,
// then "share/tessaly/" beside the executable's "bin" folder (an installation
// under a prefix that is not among the data folders).
QStringList ContentRootCandidates(const QString& executableFolder, const QStringList& dataFolders);
