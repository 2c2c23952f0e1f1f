#include "textfile.h"

#include "ansi.h"
#include "contentfiles.h"
#include "errors.h"
#include "outputfile.h"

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

namespace {

// Where the text ends (its first NUL, or end) when every break before that is
// a CR LF; nullptr at the first break that is not. Content written on Windows
// is normally so; one pass over it, from break to break, finds whether it is.
const char* endOfCrLfText(const char* p, const char* const end)
{
    for (;;) {
        p = nextBreakOrNul(p, end);
        if (p == end || *p == '\0')
            return p;
        if (*p != '\r' || p + 1 == end || p[1] != '\n')
            return nullptr;
        p += 2;
    }
}

bool endsWithCrLf(const char* begin, const char* end)
{
    return end - begin >= 2 && end[-2] == '\r' && end[-1] == '\n';
}

}  // namespace

qsizetype lengthOfJoinedText(const char* data, qsizetype size)
{
    const char* const end = endOfCrLfText(data, data + size);
    if (!end || (end != data && !endsWithCrLf(data, end)))
        return -1;
    return end - data;
}

QByteArray joinedFormOf(const char* data, qsizetype size)
{
    const qsizetype joined = lengthOfJoinedText(data, size);
    if (joined >= 0)
        return QByteArray(data, joined);
    const char* const nul = static_cast<const char*>(std::memchr(data, '\0', size_t(size)));
    return joinedForm(data, nul ? nul : data + size);
}

QByteArray readJoinedBytes(const QString& path, qsizetype limit)
{
    return joinedForm(readWholeContentFile(path, limit));
}

QByteArray joinedForm(QByteArray bytes)
{
    const char* const data = bytes.constData();
    const char* const end = endOfCrLfText(data, data + bytes.size());
    if (!end)
        return joinedFormOf(data, bytes.size());
    // Already joined but for the last line's CR LF: the bytes as read,
    // without a second copy (there is room for the CR LF).
    bytes.truncate(end - data);
    if (!bytes.isEmpty() && !endsWithCrLf(bytes.constBegin(), bytes.constEnd()))
        bytes.append("\r\n", 2);
    return bytes;
}

void writeLines(const QStringList& lines, const QString& path)
{
    writeOutputFile(path, ansi::encode(joinLines(lines)));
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
