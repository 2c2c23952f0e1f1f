#pragma once
// Reading content files whole, as cheaply as the system allows: a gallery
// reads two hundred small files at once, and on these machines each system
// call costs about as much as decoding a thumbnail's row of blocks. The one
// reader of whole files: text files, legends, thumbnails and pictures.

#include <QByteArray>
#include <QString>

namespace platform {

// The whole of a file. The name is tried as written first, which needs no
// look-up where the names match; only when that fails is it looked up
// ignoring case (resolvePath). Throws FileOpenError with the path as given
// when the file cannot be opened or read, or is a folder. The bytes have
// room for two more at their end (a text's missing last CR LF) without
// growing.
QByteArray readWholeContentFile(const QString& path);

}  // namespace platform
