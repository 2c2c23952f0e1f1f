#include "ansi.h"

#include <QCollator>
#include <QLocale>
#include <array>

namespace platform::ansi {
namespace {

// Bytes 0x80..0x9F; the five bytes Windows leaves unassigned map to the C1
// control of the same value, so every byte still has a character of its own.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t toUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

int toByte(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    for (int i = 0; i < int(kHighControls.size()); ++i)
        if (kHighControls[i] == unit)
            return 0x80 + i;
    return -1;
}

}  // namespace

QString decode(const char* bytes, qsizetype length)
{
    // A table keeps the loop free of branches; whole index files go through here.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[b] = toUnicode(static_cast<unsigned char>(b));
        return t;
    }();
    QString text(length, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    for (qsizetype i = 0; i < length; ++i)
        out[i] = table[in[i]];
    return text;
}

QString decode(const QByteArray& bytes)
{
    return decode(bytes.constData(), bytes.size());
}

QByteArray encode(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = toByte(text[i].unicode());
        bytes[i] = b < 0 ? '?' : char(b);
    }
    return bytes;
}

QString charactersWithoutByte(const QString& text)
{
    QString missing;
    for (const QChar c : text) {
        if (toByte(c.unicode()) < 0 && !missing.contains(c))
            missing += c;
    }
    return missing;
}

QChar upperChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'z')
        return QChar(char16_t(u - 0x20));
    // à..þ except the division sign; ß and ÿ have no capital of the same form here.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
        return QChar(char16_t(u - 0x20));
    switch (u) {
    case 0x0161: return QChar(char16_t(0x0160));  // š
    case 0x0153: return QChar(char16_t(0x0152));  // œ
    case 0x017E: return QChar(char16_t(0x017D));  // ž
    case 0x00FF: return QChar(char16_t(0x0178));  // ÿ
    default: return c;
    }
}

QString upperCase(const QString& text)
{
    QString result = text;
    QChar* data = result.data();
    for (qsizetype i = 0; i < result.size(); ++i)
        data[i] = upperChar(data[i]);
    return result;
}

bool sameTextIgnoringCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (upperChar(a[i]) != upperChar(b[i]))
            return false;
    return true;
}

QString trim(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

int compareTextForSorting(const QString& a, const QString& b)
{
    // A collator is not to be shared between threads (it sets itself up on
    // first use), and the search index lists "*" folders off the UI thread.
    static thread_local const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Portuguese, QLocale::Brazil)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int order = collator.compare(a, b);
    if (order != 0)
        return order;
    return upperCase(a).compare(upperCase(b));
}

}  // namespace platform::ansi
