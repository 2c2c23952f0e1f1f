#pragma once
// File-system paths of the content, which was authored on a file system that
// ignores the case of names.

#include <QString>
#include <QStringList>

class QUrl;

namespace platform {

// The running executable's folder, ending with "/".
QString executableFolder();

// The user's and then the system's data folders, most important first (on
// Linux $XDG_DATA_HOME, then each of $XDG_DATA_DIRS).
QStringList dataFolders();

enum class UserFolder { Pictures, Documents };

// Where a save dialog should start: `folder` when the user may write there
// (empty stands for the dialog's own choice, the current folder, and is
// returned as it is); otherwise the user's own folder of that kind, or the
// home folder when the system names none that exists.
QString writableStartFolder(const QString& folder, UserFolder fallback);

// The path itself when it exists as written; otherwise the existing path whose
// names match it ignoring case, name by name ("/x/Dados/IMG/a.JPG" finds
// "/x/dados/img/a.jpg"); otherwise the path as written. Backslashes in the
// relative tail are folder separators.
QString resolvePath(const QString& path);

// The file that an image reference of a text names, resolved against folder
// as every content name is (ignoring case, "\" as a folder separator); empty
// for a reference that would need the network:
//   "gota.jpg", "/d/img"          -> "/d/img/gota.jpg"
//   "..\img\Bacia.JPG", "/d/img" -> "/d/img/../img/bacia.jpg" (as stored)
//   "http://x.org/a.gif"          -> ""
QString imageReferenceFile(const QUrl& reference, const QString& folder);

}  // namespace platform
