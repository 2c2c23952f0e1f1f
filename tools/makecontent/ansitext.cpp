/*
 * Converts text to Windows-1252 bytes one UTF-16 unit at a time: byteOf maps each unit to a byte
 * or -1, encode throws on the first unit with no byte, and encodeLines splits text into lines and
 * ends each with CR LF. A surrogate pair never maps, so any character outside the Basic
 * Multilingual Plane is rejected.
 */
#include "ansitext.h"

#include <QRegularExpression>
#include <array>
#include <stdexcept>

namespace ansitext {
namespace {

// Unicode of bytes 0x80..0x9F; zero where Windows-1252 leaves the byte unassigned.
constexpr std::array<char16_t, 32> kHighBytes = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Units below 0x80 and 0xA0..0xFF keep their value; any other unit is looked up in kHighBytes,
// where index i stands for byte 0x80 + i, so a match at index 3 gives 0x83.
int byteOf(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    for (int i = 0; i < int(kHighBytes.size()); ++i)
        if (kHighBytes[i] != 0 && kHighBytes[i] == unit)
            return 0x80 + i;
    return -1;
}

}  // namespace

QByteArray encode(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = byteOf(text[i].unicode());
        // U+0000 is refused along with unmapped units.
        if (b < 0 || b == 0) {
            // The message quotes up to 40 units starting 20 before the bad one, or from the start
            // when i is under 20.
            const qsizetype from = qMax<qsizetype>(0, i - 20);
            throw std::runtime_error(
                QStringLiteral("no Windows-1252 byte for U+%1 in \"%2\"")
                    .arg(text[i].unicode(), 4, 16, QLatin1Char('0'))
                    .arg(text.mid(from, 40))
                    .toStdString());
        }
        bytes.append(char(b));
    }
    return bytes;
}

QByteArray encodeLines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encode(line);
        bytes += "\r\n";
    }
    return bytes;
}

QByteArray encodeLines(const QString& text)
{
    // CR LF comes first in the alternation so it counts as one break rather than two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // "a\n\n" splits into "a", "", ""; dropping the last empty piece leaves two lines,
    // "a\r\n\r\n". An empty text becomes no lines and no bytes.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return encodeLines(lines);
}

}  // namespace ansitext
