// The legend set: number conversions, the legend file parser and its loader.

#include "legends.h"

#include "ansi.h"
#include "textfile.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr std::int64_t kLargestNumber = 2147483647;

int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

void clearLink(TLink& link)
{
    link.Text.clear();
    link.LinkTo.clear();
    link.TextCenter = QPoint();
    link.LineCount = 0;
    link.Lines.fill(QPoint());
}

// The keys a block may carry, in the order of their slots.
enum Slot {
    SlotText = KeyText,
    SlotLinkTo = KeyLinkTo,
    SlotTextCenter = KeyTextCenter,
    SlotLineCount = KeyLineCount,
    SlotLine0 = KeyLine0,
    SlotCount = KeyCountOfBlock
};

bool isBlank(char c)
{
    return uchar(c) <= 32;
}

// Keys are plain ASCII and no Windows-1252 letter outside ASCII upper-cases
// into ASCII, so comparing ignoring case byte by byte agrees with the code
// page's rules.
bool sameKey(const char* text, qsizetype length, const char* key)
{
    return qsizetype(std::strlen(key)) == length && qstrnicmp(text, key, uint(length)) == 0;
}

// Calls visit(keyStart, keyLength, valueStart, valueEnd) for every line of
// [p, end) that holds a "=", lines broken at CR LF, a lone CR or a lone LF.
// Each byte is looked at once.
template <typename Visit>
void forEachKeyLine(const char* p, const char* const end, Visit&& visit)
{
    while (p < end) {
        const char* const lineEnd = std::find_if(p, end, [](char c) { return c == '\r' || c == '\n'; });
        const char* const equals = std::find(p, lineEnd, '=');
        if (equals != lineEnd)
            visit(p, equals - p, equals + 1, lineEnd);
        p = lineEnd + 1;
    }
}

QString decoded(const char* begin, const char* end)
{
    return platform::ansi::decode(begin, end - begin);
}

// A legend text with every "|" as a line break, made in one piece: a long
// text is never copied twice.
QString legendText(const char* begin, const char* end)
{
    const qsizetype bars = std::count(begin, end, '|');
    if (bars == 0)
        return decoded(begin, end);
    QString text;
    text.reserve((end - begin) + bars);
    for (const char* p = begin; p < end;) {
        const char* const bar = std::find(p, end, '|');
        text += decoded(p, bar);
        if (bar == end)
            break;
        text += QLatin1String("\r\n");
        p = bar + 1;
    }
    return text;
}

// The slot of a block key, or -1: "Text", "LinkTo", "TextCenter",
// "LineCount" and "Line0" .. "Line19" in plain decimal.
int slotOf(const char* key, qsizetype length)
{
    if (sameKey(key, length, "Text"))
        return SlotText;
    if (sameKey(key, length, "LinkTo"))
        return SlotLinkTo;
    if (sameKey(key, length, "TextCenter"))
        return SlotTextCenter;
    if (sameKey(key, length, "LineCount"))
        return SlotLineCount;
    if (length < 5 || length > 6 || qstrnicmp(key, "Line", 4) != 0)
        return -1;
    const char* digits = key + 4;
    const qsizetype count = length - 4;
    if (!std::all_of(digits, digits + count, [](char c) { return c >= '0' && c <= '9'; }) || (count == 2 && digits[0] == '0'))
        return -1;
    const int index = count == 1 ? digits[0] - '0' : (digits[0] - '0') * 10 + (digits[1] - '0');
    return index < MaxLines ? SlotLine0 + index : -1;
}

// A key line found: where its key starts and where its value runs.
struct KeyLine {
    const char* key = nullptr;
    const char* value = nullptr;
    const char* valueEnd = nullptr;
};

TKeySpan spanOf(const KeyLine& line, const char* base)
{
    if (!line.key)
        return TKeySpan();
    return TKeySpan{line.key - base, line.value - base, line.valueEnd - base};
}

// One block of a legend file (the bytes between "{" and "}") as a legend.
// The first line of each key wins; only the values used are decoded. With
// spans, where each key's line lies, as offsets from base.
void parseBlock(const char* begin, const char* end, TLink& link, TLinkKeySpans* spans, const char* base)
{
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
    std::array<KeyLine, SlotCount> values{};
    forEachKeyLine(begin, end, [&](const char* key, qsizetype length, const char* value, const char* valueEnd) {
        const int slot = slotOf(key, length);
        if (slot >= 0 && !values[size_t(slot)].key)
            values[size_t(slot)] = {key, value, valueEnd};
    });
    if (spans) {
        for (size_t slot = 0; slot < values.size(); ++slot)
            (*spans)[slot] = spanOf(values[slot], base);
    }
    const auto valueAt = [&](int slot) {
        const KeyLine& value = values[size_t(slot)];
        return value.key ? decoded(value.value, value.valueEnd) : QString();
    };
    if (values[SlotText].key)
        link.Text = legendText(values[SlotText].value, values[SlotText].valueEnd);
    else
        link.Text.clear();
    link.LinkTo = valueAt(SlotLinkTo);
    link.TextCenter = StrToPoint(valueAt(SlotTextCenter));
    // The record holds 20 leader lines. A count beyond that keeps the first
    // 20 and a negative count means none, and the stored count says how many
    // are really there, so nobody reading the record can step outside it.
    const int count = std::clamp(StrToIntDef(valueAt(SlotLineCount), 0), 0, MaxLines);
    link.LineCount = count;
    for (int b = 0; b < count; ++b)
        link.Lines[size_t(b)] = StrToPoint(valueAt(SlotLine0 + b));
}

// The top-level keys of a legend text, each the first line of its kind
// anywhere in it.
struct TopLevelKeys {
    KeyLine baseRes;
    KeyLine titulo;
};

TopLevelKeys readTopLevelKeys(const char* begin, const char* end, TLinks& links)
{
    TopLevelKeys keys;
    forEachKeyLine(begin, end, [&](const char* key, qsizetype length, const char* value, const char* valueEnd) {
        if (!keys.baseRes.key && sameKey(key, length, "BaseRes"))
            keys.baseRes = {key, value, valueEnd};
        else if (!keys.titulo.key && sameKey(key, length, "Titulo"))
            keys.titulo = {key, value, valueEnd};
    });
    links.BaseRes = StrToPoint(keys.baseRes.key ? decoded(keys.baseRes.value, keys.baseRes.valueEnd) : QString());
    links.Titulo = keys.titulo.key ? decoded(keys.titulo.value, keys.titulo.valueEnd) : QString();
    return keys;
}

// The line of a position in a text, for a source, with the lines split as
// platform::splitLines splits them.
class LineIndex {
public:
    LineIndex(const char* begin, const char* end)
    {
        starts_.push_back(begin);
        for (const char* p = begin; p < end; ++p) {
            if (*p == '\r' && p + 1 < end && p[1] == '\n')
                ++p;
            if (*p == '\r' || *p == '\n')
                starts_.push_back(p + 1);
        }
    }
    int lineAt(const char* position) const
    {
        return int(std::upper_bound(starts_.begin(), starts_.end(), position) - starts_.begin()) - 1;
    }

private:
    std::vector<const char*> starts_;
};

// Where a block was found: its "{" at `open`, its text from `from` to its
// "}" at `close` (`end` when none follows), as lines and as offsets from
// `begin`.
void describeBlock(TLinkBlockSource& block, const LineIndex& lines, const char* begin, const char* open,
                   const char* from, const char* close, const char* end)
{
    block.OpenLine = lines.lineAt(open);
    block.OpenAt = open - begin;
    if (close != end) {
        block.CloseLine = lines.lineAt(close);
        block.CloseAt = close - begin;
        const QString text = platform::ansi::trim(decoded(from, close));
        const char* first = from;
        while (first < close && static_cast<unsigned char>(*first) <= 32)
            ++first;
        block.FirstLine = lines.lineAt(first);
        block.Lines = platform::splitLines(text);
    }
}

// The legend set of a text's bytes (lines broken at CR LF, a lone CR or a
// lone LF, as the text ends at its first NUL; the joined form a file is read
// into, or the file's own bytes, which give the same); with a source, where
// each key and block was found.
void parseLinksOfBytes(const QByteArray& bytes, TLinks& links, TLinksSource* source)
{
    ClearLinks(links);
    const char* const begin = bytes.constData();
    const char* const end = std::find(begin, begin + bytes.size(), '\0');
    const TopLevelKeys keys = readTopLevelKeys(begin, end, links);

    // Each block runs from a "{" to the next "}"; `from` marks where the
    // rest of the text starts, so nothing is ever copied or deleted. The
    // record has room for 513 legends; blocks beyond those are ignored.
    std::optional<LineIndex> lines;
    if (source) {
        *source = TLinksSource();
        source->BaseRes = spanOf(keys.baseRes, begin);
        source->Titulo = spanOf(keys.titulo, begin);
        source->TextEnd = end - begin;
        lines.emplace(begin, end);
    }
    const char* from = begin;
    while (links.Count < MaxLinks) {
        const char* const open = std::find(from, end, '{');
        if (open == end || std::find(from, end, '}') == end)
            break;
        from = open + 1;
        // A "}" that only occurs before the "{" ends nothing: the block is
        // empty and nothing more is consumed (the loop then stops, as no "}"
        // is left).
        const char* const close = std::find(from, end, '}');
        TLinkBlockSource* block = nullptr;
        if (source) {
            block = &source->Blocks.emplace_back();
            describeBlock(*block, *lines, begin, open, from, close, end);
        }
        if (close != end) {
            parseBlock(from, close, links.Items[size_t(links.Count)], block ? &block->Keys : nullptr, begin);
            from = close + 1;
        } else {
            clearLink(links.Items[size_t(links.Count)]);
        }
        ++links.Count;
    }
    if (source) {
        const char* const open = std::find(from, end, '{');
        if (open != end) {
            const bool closed = std::find(open, end, '}') != end;
            source->BeyondLimit = links.Count == MaxLinks && closed;
            if (source->BeyondLimit || !closed) {
                source->UnreadOpenLine = lines->lineAt(open);
                source->UnreadOpenAt = open - begin;
            }
        }
    }
}
}  // namespace

bool StrToIntStrict(const QString& text, int& value)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = p + text.size();
    while (p != end && *p == u' ')
        ++p;
    if (p == end)
        return false;

    if (*p == u'$') {
        ++p;
        const qsizetype digits = end - p;
        if (digits < 1 || digits > 8)
            return false;
        std::uint32_t bits = 0;
        for (; p != end; ++p) {
            const int d = hexDigitValue(*p);
            if (d < 0)
                return false;
            bits = (bits << 4) | std::uint32_t(d);
        }
        // The eight digits are the 32-bit pattern ($FFFFFFFF is -1); the one
        // pattern outside the accepted range, $80000000, is refused like
        // its decimal form.
        const std::int64_t signedValue = bits > 0x7FFFFFFFu ? std::int64_t(bits) - 0x100000000LL : std::int64_t(bits);
        if (signedValue < -kLargestNumber)
            return false;
        value = int(signedValue);
        return true;
    }

    bool negative = false;
    if (*p == u'+' || *p == u'-') {
        negative = *p == u'-';
        ++p;
    }
    if (p == end)
        return false;
    std::int64_t magnitude = 0;
    for (; p != end; ++p) {
        if (*p < u'0' || *p > u'9')
            return false;
        magnitude = magnitude * 10 + (*p - u'0');
        // Leading zeros may make the text long, never the value.
        if (magnitude > kLargestNumber)
            return false;
    }
    value = int(negative ? -magnitude : magnitude);
    return true;
}

int StrToIntDef(const QString& text, int fallback)
{
    int value = 0;
    return StrToIntStrict(text, value) ? value : fallback;
}

QPoint StrToPoint(const QString& text, bool& valid)
{
    int x = 0;
    int y = 0;
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0) {
        valid = StrToIntStrict(text, x);
        if (!valid)
            x = 0;
        return QPoint(x, x);
    }
    const bool xValid = StrToIntStrict(text.left(comma), x);
    const bool yValid = StrToIntStrict(text.mid(comma + 1), y);
    valid = xValid && yValid;
    return QPoint(xValid ? x : 0, yValid ? y : 0);
}

QPoint StrToPoint(const QString& text)
{
    bool valid = false;
    return StrToPoint(text, valid);
}

void ClearLinks(TLinks& links)
{
    links.Count = 0;
    links.Titulo.clear();
    links.BaseRes = QPoint();
    for (TLink& link : links.Items)
        clearLink(link);
}

void ClearLinks()
{
    ClearLinks(Links);
}

void ParseLinks(const QStringList& lines, TLinks& links)
{
    parseLinksOfBytes(platform::ansi::encode(platform::joinLines(lines)), links, nullptr);
}

void ParseLinks(const QStringList& lines, TLinks& links, TLinksSource* source)
{
    parseLinksOfBytes(platform::ansi::encode(platform::joinLines(lines)), links, source);
}

void ParseLinksOfFile(const QByteArray& fileBytes, TLinks& links, TLinksSource* source)
{
    parseLinksOfBytes(fileBytes, links, source);
}

TLinks Links;

void LoadLinks(const QString& fileName)
{
    ClearLinks();
    parseLinksOfBytes(platform::readJoinedBytes(fileName, MaxLegendFileBytes), Links, nullptr);
}

QString LegendTitle(const QByteArray& legendFile)
{
    static const QString key = QStringLiteral("Titulo");
    // The text ends at its first NUL. A key's line is the same whichever way
    // the lines are broken (CR LF, CR or LF), and the empty lines that
    // splitting at every CR and LF adds never carry a key.
    const char* const begin = legendFile.constData();
    const char* const end = std::find(begin, begin + legendFile.size(), '\0');
    for (const char* line = begin; line < end;) {
        const char* const lineEnd = std::find_if(line, end, [](char c) { return c == '\r' || c == '\n'; });
        const char* const equals = std::find(line, lineEnd, '=');
        if (equals != lineEnd && equals - line == key.size()
            && platform::ansi::sameTextIgnoringCase(platform::ansi::decode(line, key.size()), key))
            return platform::ansi::decode(equals + 1, lineEnd - equals - 1);
        if (lineEnd == end)
            break;
        line = lineEnd + 1;
    }
    return QString();
}
