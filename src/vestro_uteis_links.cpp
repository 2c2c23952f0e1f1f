// The legend set: number conversions, the legend file parser and its loader.

#include "vestro_uteis.h"

#include "ansi.h"
#include "textfile.h"

#include <algorithm>
#include <cstdint>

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

// One block of a legend file (the lines between "{" and "}") as a legend.
void parseBlock(const QStringList& lines, TLink& link)
{
    using platform::valueOf;
    link.Text = valueOf(lines, QStringLiteral("Text"));
    link.Text.replace(QLatin1Char('|'), QLatin1String("\r\n"));
    link.LinkTo = valueOf(lines, QStringLiteral("LinkTo"));
    link.TextCenter = StrToPoint(valueOf(lines, QStringLiteral("TextCenter")));
    // The record holds 20 leader lines. A count beyond that keeps the first
    // 20 and a negative count means none, and the stored count says how many
    // are really there, so nobody reading the record can step outside it.
    const int count = std::clamp(StrToIntDef(valueOf(lines, QStringLiteral("LineCount")), 0), 0, MaxLines);
    link.LineCount = count;
    for (int b = 0; b < count; ++b)
        link.Lines[b] = StrToPoint(valueOf(lines, QStringLiteral("Line%1").arg(b)));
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
    ParseLinks(lines, links, nullptr);
}

void ParseLinks(const QStringList& lines, TLinks& links, TLinksSource* source)
{
    ClearLinks(links);
    links.BaseRes = StrToPoint(platform::valueOf(lines, QStringLiteral("BaseRes")));
    links.Titulo = platform::valueOf(lines, QStringLiteral("Titulo"));

    // The file is read as one string from which each block is cut in turn.
    // Instead of deleting the consumed text from its front, `from` marks where
    // the remaining text starts; the result is the same without copying.
    const QString rest = platform::joinLines(lines);
    // The line of a position in rest, where each line takes its length and CR LF.
    std::vector<qsizetype> lineStarts;
    const auto lineAt = [&lineStarts](qsizetype position) {
        return int(std::upper_bound(lineStarts.begin(), lineStarts.end(), position) - lineStarts.begin()) - 1;
    };
    if (source) {
        *source = TLinksSource();
        lineStarts.reserve(size_t(lines.size()));
        qsizetype start = 0;
        for (const QString& line : lines) {
            lineStarts.push_back(start);
            start += line.size() + 2;
        }
    }
    qsizetype from = 0;
    const QChar open = QLatin1Char('{');
    const QChar close = QLatin1Char('}');
    // The record has room for 513 legends; blocks beyond those are ignored.
    while (links.Count < MaxLinks && rest.indexOf(open, from) >= 0 && rest.indexOf(close, from) >= 0) {
        from = rest.indexOf(open, from) + 1;
        // A "}" that only occurs before the "{" ends nothing: the block is
        // empty and nothing more is consumed (the loop then stops, as no "}"
        // is left).
        const qsizetype end = rest.indexOf(close, from);
        QString block;
        TLinkBlockSource blockSource;
        if (source) {
            blockSource.OpenLine = lineAt(from - 1);
            if (end >= 0) {
                blockSource.CloseLine = lineAt(end);
                qsizetype first = from;
                while (first < end && rest[first].unicode() <= 32)
                    ++first;
                blockSource.FirstLine = lineAt(first);
            }
        }
        if (end >= 0) {
            block = rest.mid(from, end - from);
            from = end + 1;
        }
        const QStringList blockLines = platform::splitLines(platform::ansi::trim(block));
        parseBlock(blockLines, links.Items[links.Count]);
        ++links.Count;
        if (source) {
            blockSource.Lines = blockLines;
            source->Blocks.push_back(std::move(blockSource));
        }
    }
    if (source) {
        const qsizetype open_ = rest.indexOf(open, from);
        if (open_ >= 0) {
            source->BeyondLimit = links.Count == MaxLinks && rest.indexOf(close, open_) >= 0;
            if (source->BeyondLimit || rest.indexOf(close, open_) < 0)
                source->UnreadOpenLine = lineAt(open_);
        }
    }
}

TLinks Links;

void LoadLinks(const QString& fileName)
{
    ClearLinks();
    const QStringList lines = platform::readLines(fileName);
    ParseLinks(lines, Links);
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
