#pragma once
// Files written for the user (exports, printing to a file). A file is put in
// place only once it is complete, through a temporary file beside it, so a
// failure leaves an existing file as it was and no partial file behind; and
// only a plain file is ever written over.

#include <QByteArray>
#include <QString>

namespace platform {

// Why a chosen name must not be written over, in Portuguese; empty for a new
// name or a plain file that may be written. Links are followed, as writing
// would follow them.
//   a folder                          -> "é uma pasta"
//   a FIFO, a device or a socket      -> "não é um arquivo comum"
//   a read-only file                  -> "o arquivo é somente para leitura"
// A FIFO would hold the program in its opening until something reads it, and
// a temporary file moved over a device would replace the device.
QString refusedOutputReason(const QString& path);

// Whether the name is that of something other than a plain file or a folder:
// a FIFO, a device or a socket (links followed).
bool isSpecialFile(const QString& path);

// What a file dialog says when such a name is chosen, before the dialog
// could open it.
QString specialFileMessage(const QString& path);

// Writes the bytes to path as described above. Throws FileCreateError when
// the name is refused or the temporary file cannot be made, FileWriteError
// with the system's reason when writing fails (a full disk), also when the
// disk took part of the bytes.
void writeOutputFile(const QString& path, const QByteArray& bytes);

// Puts the file `from` in the place of `to` in one step: whoever opens `to`
// finds the old file or the new one, whole, never neither. Both are in the
// same folder. Throws FileCreateError with the system's reason on failure.
void replaceFile(const QString& from, const QString& to);

}  // namespace platform
