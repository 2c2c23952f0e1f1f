/*
 * Reads the legend editor's command line and turns its one argument into a place to start. The
 * constructor registers the help and version options and the single positional argument. parse
 * must run before helpAsked, versionAsked or argument are asked. EditorStartOf then maps that
 * argument to a content root and, for a picture, the picture's name.
 */
#include "editorstart.h"

#include "startup.h"

#include <QDir>
#include <QFileInfo>

namespace editor {

EditorCommandLine::EditorCommandLine()
{
    parser_.setApplicationDescription(QStringLiteral(
        "Editor de legendas do Tessaly: põe as legendas e suas linhas de chamada sobre as imagens "
        "e grava os arquivos de legendas como o programa os lê."));
    parser_.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                         QStringLiteral("Mostra esta ajuda e sai.")));
    parser_.addOption(QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                         QStringLiteral("Mostra o nome e a versão do programa e sai.")));
    parser_.addPositionalArgument(
        QStringLiteral("pasta"),
        QStringLiteral("Pasta de conteúdo a abrir (a pasta \"dados\" ou a pasta que a contém), ou uma imagem "
                       "img/NOME.jpg dessa pasta. Sem ela, o editor usa o conteúdo que o programa usaria."),
        QStringLiteral("[pasta | imagem]"));
}

bool EditorCommandLine::parse(const QStringList& arguments)
{
    error_.clear();
    // error_ is cleared first so that text from an earlier failed parse never survives a later
    // successful one.
    if (!parser_.parse(arguments)) {
        error_ = parser_.errorText();
        return false;
    }
    // The parser accepts any number of positional arguments, so the limit of one is enforced here.
    if (parser_.positionalArguments().size() > 1) {
        error_ = QStringLiteral("Só uma pasta de conteúdo ou imagem pode ser aberta por vez.");
        return false;
    }
    return true;
}

bool EditorCommandLine::helpAsked() const
{
    return parser_.isSet(QStringLiteral("help"));
}

bool EditorCommandLine::versionAsked() const
{
    return parser_.isSet(QStringLiteral("version"));
}

QString EditorCommandLine::argument() const
{
    const QStringList positional = parser_.positionalArguments();
    return positional.isEmpty() ? QString() : positional.first();
}

EditorStart EditorStartOf(const QString& argument)
{
    const QFileInfo given(argument);
    // An existing file must be a .jpg inside a folder named img, in any case, or it is refused.
    // Anything that is not an existing file is handed to ContentRootOfFolder as a folder.
    if (given.isFile()) {
        const QDir imageFolder = given.absoluteDir();
        if (given.suffix().compare(QStringLiteral("jpg"), Qt::CaseInsensitive) != 0
            || imageFolder.dirName().compare(QStringLiteral("img"), Qt::CaseInsensitive) != 0)
            throw ContentFolderError(QStringLiteral("\"%1\" não é uma imagem img/NOME.jpg de uma pasta de conteúdo.")
                                         .arg(argument)
                                         .toStdString());
        // The folder above img is the one passed on. For "/x/dados/img/Rio.jpg", imageFolder is
        // "/x/dados/img" and its parent "/x/dados" goes to ContentRootOfFolder. completeBaseName
        // drops only the last suffix, so "a.b.jpg" gives "a.b".
        return {ContentRootOfFolder(QFileInfo(imageFolder.absolutePath()).absolutePath()), given.completeBaseName()};
    }
    return {ContentRootOfFolder(argument), QString()};
}

}  // namespace editor
