#pragma once
// Windows-1252 ("ANSI") text as the content files hold it.
//
// Text is kept as QString with exactly one QChar per byte of the file, so a
// position found in a decoded string is the position of the same byte in the
// file, and upper-casing never changes a length:
//   decode("\xC1gua")            -> "Água"
//   upperCase("água rasa")      -> "ÁGUA RASA"
//   upperCase("ß µ")            -> "ß µ"      (no single-byte capital)
//   trim("\t x\xA0 \r\n")        -> "x\u00A0"  (bytes 0..32 go, a no-break space stays)

#include <QByteArray>
#include <QString>

namespace platform::ansi {

QString decode(const QByteArray& bytes);
QString decode(const char* bytes, qsizetype length);
// Characters with no Windows-1252 byte become '?'.
QByteArray encode(const QString& text);
// The characters of text that have no Windows-1252 byte, each once, in the
// order met; empty when encode() keeps every character:
//   "Água → mar ✓" -> "→✓"     "Água, € 5" -> ""
QString charactersWithoutByte(const QString& text);

QChar upperChar(QChar c);
QString upperCase(const QString& text);
bool sameTextIgnoringCase(const QString& a, const QString& b);

// Removes every character from U+0000 to U+0020 at both ends.
QString trim(const QString& text);

// Alphabetical order ignoring case by the Portuguese (Brazil) rules, the
// order a sorted file list shows: negative, zero or positive.
int compareTextForSorting(const QString& a, const QString& b);

}  // namespace platform::ansi
