#pragma once
// What the legend editor is asked to open on its command line.
//
//   vestro-editor                     the content beside the program, or the installed one
//   vestro-editor PASTA               the content in PASTA (the "dados" folder or the folder holding it)
//   vestro-editor PASTA/img/foto.jpg  that picture of that content
//   vestro-editor --help | --version

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace editor {

class EditorCommandLine {
public:
    EditorCommandLine();

    // False when an option is unknown or more than one argument is given.
    bool parse(const QStringList& arguments);
    bool helpAsked() const;
    bool versionAsked() const;
    QString argument() const;  // the folder or picture given, or empty
    QString helpText() const { return parser_.helpText(); }
    QString errorText() const { return error_; }

private:
    QCommandLineParser parser_;
    QString error_;
};

struct EditorStart {
    QString root;     // the folder holding "dados", ending with "/"
    QString picture;  // the picture to open first; empty: the first listed
};

// Where to start for an argument: a content folder as the viewer takes one,
// or a picture file inside a content folder's "img" (names ignoring case).
// Throws ContentFolderError (startup.h) with the reason in Portuguese.
//   "/x/dados/img/Rio.jpg" -> ("/x/", "Rio")      "/x" -> ("/x/", "")
EditorStart EditorStartOf(const QString& argument);

}  // namespace editor
