#pragma once
// Line-oriented Windows-1252 text files, read and written the way the content
// was authored on Windows.
//
// Reading splits at CR LF, a lone LF and a lone CR; the first NUL ends the text:
//   "a\r\nb"   -> [a, b]        "a\n\rb"  -> [a, "", b]   (LF CR is two breaks)
//   "a\r\n"    -> [a]           "a\r\n\r\n" -> [a, ""]
//   "a\0b\r\nc" -> [a]
// Joining ends every line, the last included, with CR LF.

#include "contentfiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

QStringList splitLines(const QString& text);
QString joinLines(const QStringList& lines);

// Reads a whole file; a path that does not exist as written is looked up
// ignoring the case of its names. Throws FileOpenError with the path as given.
QStringList readLines(const QString& path);
QString readText(const QString& path);  // joinLines(readLines(path))

// joinLines(readLines(path)) still as Windows-1252 bytes, one byte per
// character: half the memory of the decoded text, and a file already written
// with CR LF throughout comes back as read, without a second copy.
// At most limit bytes are read (see readWholeContentFile).
QByteArray readJoinedBytes(const QString& path, qsizetype limit = kContentFileLimit);

// The same for bytes already in memory: joinLines(splitLines(text)) as
// Windows-1252 bytes, the text ending at the first NUL.
QByteArray joinedFormOf(const char* data, qsizetype size);
// The same, without a copy where the bytes are in that form already.
QByteArray joinedForm(QByteArray bytes);
// How many of the bytes are that form already, as written (every break a
// CR LF, the last line ended, up to the first NUL or the end); -1 when the
// joined form differs from them and joinedFormOf must make it.
//   "a\r\nb\r\n" -> 6   "a\r\n\0x" -> 3   "" -> 0   "a\nb\r\n" -> -1   "a\r\nb" -> -1
qsizetype lengthOfJoinedText(const char* data, qsizetype size);

// Writes the lines as Windows-1252, each ending with CR LF, with
// writeOutputFile: the file is put in place only when complete, a failure
// leaves an existing file untouched and no partial file behind. Throws
// FileCreateError or FileWriteError.
void writeLines(const QStringList& lines, const QString& path);

// The value of the first line whose text before its first "=" equals key,
// ignoring case (accents must match); no indentation, no blank before "=".
//   [" Text=a", "text=b", "Text=c"], "Text" -> "b"
// A key with no line gives the empty string.
QString valueOf(const QStringList& lines, const QString& key);
// The index of the line valueOf takes the value from; -1 when none.
//   [" Text=a", "text=b", "Text=c"], "Text" -> 1
int keyLine(const QStringList& lines, const QString& key);
// Whether a line carries the key by the rule above.
bool carriesKey(const QString& line, const QString& key);

}  // namespace platform
