#pragma once
// File-system paths of the content, which was authored on a file system that
// ignores the case of names.

#include <QString>

namespace platform {

// The running executable's folder, ending with "/".
QString executableFolder();

// The path itself when it exists as written; otherwise the existing path whose
// names match it ignoring case, name by name ("/x/Dados/IMG/a.JPG" finds
// "/x/dados/img/a.jpg"); otherwise the path as written. Backslashes in the
// relative tail are folder separators.
QString resolvePath(const QString& path);

}  // namespace platform
