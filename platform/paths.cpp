/*
 * Resolves paths of content and of files the user picks. resolvePath finds an existing file whose
 * names match the given path ignoring case, with backslashes taken as separators, and falls back
 * to the path as written. imageReferenceFile turns a text's image reference into a local path and
 * resolves it against a folder. writableStartFolder and executableFolder choose starting folders.
 */
#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

QString executableFolder()
{
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QStringList dataFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
}

QString writableStartFolder(const QString& folder, UserFolder fallback)
{
    // An empty folder is checked as the current folder but returned still empty.
    const QFileInfo info(folder.isEmpty() ? QDir::currentPath() : folder);
    if (info.isDir() && info.isWritable())
        return folder;
    const QString own = QStandardPaths::writableLocation(
        fallback == UserFolder::Pictures ? QStandardPaths::PicturesLocation : QStandardPaths::DocumentsLocation);
    if (!own.isEmpty() && QFileInfo(own).isDir())
        return own;
    return QDir::homePath();
}

QString resolvePath(const QString& path)
{
    // A path found as written, or with backslashes turned to slashes, is taken without walking its
    // names.
    if (QFileInfo::exists(path))
        return path;
    QString wanted = path;
    wanted.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo::exists(wanted))
        return wanted;

    // Walk the names one by one; each one that does not exist as written is
    // matched against the folder's entries ignoring case.
    const bool absolute = wanted.startsWith(QLatin1Char('/'));
    const QStringList names = wanted.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // While walking, resolved ends with '/' after each name, so the chop below removes exactly
    // that separator; a relative path starts from nothing.
    QString resolved = absolute ? QStringLiteral("/") : QString();
    for (const QString& name : names) {
        const QString candidate = resolved + name;
        // "." and ".." are kept as written and never matched against entries.
        if (name == QLatin1String(".") || name == QLatin1String("..") || QFileInfo::exists(candidate)) {
            resolved = candidate + QLatin1Char('/');
            continue;
        }
        // An empty resolved means the first name of a relative path, looked up in the current
        // folder.
        const QDir folder(resolved.isEmpty() ? QStringLiteral(".") : resolved);
        const QStringList entries = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QString match;
        for (const QString& entry : entries) {
            if (entry.compare(name, Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        }
        // One name with no match gives back the whole original path, not a partly resolved one.
        if (match.isEmpty())
            return path;
        resolved += match + QLatin1Char('/');
    }
    resolved.chop(1);
    return resolved;
}

QString imageReferenceFile(const QUrl& reference, const QString& folder)
{
    QString path;
    if (reference.isLocalFile()) {
        path = reference.toLocalFile();
    } else {
        // A scheme of two or more letters other than file (http, say) needs the network, so there
        // is no file.
        if (!reference.scheme().isEmpty() && reference.scheme().size() > 1)
            return QString();
        // A one-letter "scheme" is a drive letter of a Windows path; what
        // follows it cannot be found here either, but its file name may.
        path = reference.scheme().isEmpty() ? reference.path(QUrl::FullyDecoded)
                                            : reference.toString(QUrl::PrettyDecoded);
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    if (path.isEmpty())
        return QString();
    // QDir::filePath keeps an absolute path as it is and joins a relative one to folder.
    return resolvePath(QDir(folder).filePath(path));
}

}  // namespace platform
