#include "textfile.h"

#include "ansi.h"
#include "errors.h"
#include "paths.h"

#include <QFile>
#include <QSaveFile>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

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

// A large file goes into fresh memory, and on virtual machines the first
// touch of every page costs a fault of its own, more than copying the bytes
// in; asking for the whole range at once costs a fraction of that.
void prepareFreshMemory(char* data, qsizetype size)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr qsizetype kWorthIt = 256 * 1024;
    if (size < kWorthIt)
        return;
    const long page = sysconf(_SC_PAGESIZE);
    const auto begin = (reinterpret_cast<quintptr>(data) + page - 1) & ~quintptr(page - 1);
    const auto end = (reinterpret_cast<quintptr>(data) + size) & ~quintptr(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);  // only advice
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

// The whole file as it is on disk, with room for two more bytes (a missing
// last break).
QByteArray readWholeFile(const QString& path)
{
    QFile file(resolvePath(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileOpenError(path);
    const qsizetype expected = qsizetype(file.size());
    QByteArray bytes;
    bytes.reserve(expected + 2);
    bytes.resize(expected);
    prepareFreshMemory(bytes.data(), expected);
    qsizetype got = 0;
    while (got < expected) {
        const qint64 n = file.read(bytes.data() + got, expected - got);
        if (n <= 0)
            break;
        got += qsizetype(n);
    }
    bytes.truncate(got);
    // A file that reports no size, or grew meanwhile, is read to its end.
    if (file.error() == QFileDevice::NoError && got == expected)
        bytes += file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read file ") + path);
    return bytes;
}

// The file's bytes up to its first NUL.
QByteArray readBytes(const QString& path)
{
    QByteArray bytes = readWholeFile(path);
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

QByteArray readJoinedBytes(const QString& path)
{
    QByteArray bytes = readWholeFile(path);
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

QString valueOf(const QStringList& lines, const QString& key)
{
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals == key.size() && ansi::sameTextIgnoringCase(QStringView(line).left(equals).toString(), key))
            return line.mid(equals + 1);
    }
    return QString();
}

}  // namespace platform
