#pragma once
// Converting the generator's UTF-8 sources into the content's file format:
// Windows-1252 bytes and CR LF after every line, the last one included.
//   "Água\n"        -> "\xC1gua\r\n"
//   "a\r\nb"        -> "a\r\nb\r\n"
//   "\u2013"        -> "\x96"        (en dash has a Windows-1252 byte)
//   "\u0101"        -> error        (no byte for it)

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ansitext {

// Throws std::runtime_error naming the first character without a byte.
QByteArray encode(const QString& text);

// The lines of text (LF, CR LF or CR separated; a final break adds no line),
// each encoded and followed by CR LF.
QByteArray encodeLines(const QString& text);
QByteArray encodeLines(const QStringList& lines);

}  // namespace ansitext
