#include "textfile.h"

#include "ansi.h"
#include "contentfiles.h"
#include "errors.h"

#include <QSaveFile>
#include <cstring>

namespace platform {

QStringList splitLines(const QString& text)
{
    QStringList lines;
    const QChar* p = text.constData();
    const QChar* const end = p + text.size();
    // A line runs to the next CR or LF; CR LF is one break, LF CR is two.
    while (p != end && p->unicode() != 0) {
        const QChar* start = p;
        while (p != end && p->unicode() != 0 && p->unicode() != '\r' && p->unicode() != '\n')
            ++p;
        lines.append(QString(start, p - start));
        if (p != end && p->unicode() == '\r')
            ++p;
        if (p != end && p->unicode() == '\n')
            ++p;
    }
    return lines;
}

QString joinLines(const QStringList& lines)
{
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

namespace {

// The file's bytes up to its first NUL.
QByteArray readBytes(const QString& path)
{
    QByteArray bytes = readWholeContentFile(path);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return bytes;
}

// The first CR, LF or NUL from p on, or end. Breaks are some 80 bytes apart,
// so eight bytes are tested at a time: a word holds the byte b exactly when
// w = word ^ (b * 0x0101...) holds a zero byte, which is exactly when
// (w - 0x0101...) & ~w & 0x8080... is not zero.
const char* nextBreakOrNul(const char* p, const char* const end)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    const auto hasZeroByte = [](quint64 w) { return (w - ones) & ~w & highs; };
    while (end - p >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if (hasZeroByte(word) | hasZeroByte(word ^ (ones * '\r')) | hasZeroByte(word ^ (ones * '\n')))
            break;
        p += 8;
    }
    while (p != end && *p != '\0' && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

// What splitLines and joinLines make of the bytes: every line ending with
// CR LF, a lone CR or LF counting as one break (so LF CR is two).
QByteArray joinedForm(const char* p, const char* const end)
{
    QByteArray joined;
    joined.reserve((end - p) * 2 + 2);
    while (p != end) {
        const char* start = p;
        while (p != end && *p != '\r' && *p != '\n')
            ++p;
        joined.append(start, p - start);
        joined.append("\r\n", 2);
        if (p != end && *p == '\r')
            ++p;
        if (p != end && *p == '\n')
            ++p;
    }
    return joined;
}

}  // namespace

QStringList readLines(const QString& path)
{
    return splitLines(ansi::decode(readBytes(path)));
}

QString readText(const QString& path)
{
    return ansi::decode(readJoinedBytes(path));
}

QByteArray readJoinedBytes(const QString& path, qsizetype limit)
{
    QByteArray bytes = readWholeContentFile(path, limit);
    // Content written on Windows is normally in the joined form already; one
    // pass over it, from break to break, finds whether it is and where a NUL
    // ends it.
    const char* const data = bytes.constData();
    const char* const end = data + bytes.size();
    const char* p = data;
    for (;;) {
        p = nextBreakOrNul(p, end);
        if (p == end || *p == '\0')
            break;
        if (*p != '\r' || p + 1 == end || p[1] != '\n') {
            const qsizetype nul = bytes.indexOf('\0', p - data);
            return joinedForm(data, nul < 0 ? end : data + nul);
        }
        p += 2;
    }
    // Every break up to here was CR LF; only the last line may lack one.
    bytes.truncate(p - data);
    if (!bytes.isEmpty() && !bytes.endsWith("\r\n"))
        bytes.append("\r\n", 2);
    return bytes;
}

void writeLines(const QStringList& lines, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileCreateError(path);
    const QByteArray bytes = ansi::encode(joinLines(lines));
    // flush() before commit(): Qt 6.4's commit() still succeeds when the
    // buffered write fails on closing (a full disk), keeping a cut-off file.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        throw Error(QStringLiteral("Cannot write file ") + path + QStringLiteral(": ") + file.errorString());
}

bool carriesKey(const QString& line, const QString& key)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals == key.size() && ansi::sameTextIgnoringCase(QStringView(line).left(equals).toString(), key);
}

int keyLine(const QStringList& lines, const QString& key)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (carriesKey(lines[i], key))
            return i;
    }
    return -1;
}

QString valueOf(const QStringList& lines, const QString& key)
{
    const int line = keyLine(lines, key);
    return line < 0 ? QString() : lines[line].mid(key.size() + 1);
}

}  // namespace platform
