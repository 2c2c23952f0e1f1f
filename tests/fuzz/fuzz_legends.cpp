// Feeds arbitrary bytes to the legend file parser as a legend file, draws the
// legends it finds on a canvas that only measures, and checks the integer
// conversion against an independent reading of the number format.

#include "ansi.h"
#include "canvas.h"
#include "textfile.h"
#include "vestro_uteis.h"

#include <QRegularExpression>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Prints the broken rule and aborts, which libFuzzer reports as a crash and keeps the input that
// caused it.
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_legends: %s\n", what);
    std::abort();
}

// No fonts are needed: text measures 7 pixels per character, 12 per line.
class MeasuringCanvas : public platform::Canvas {
public:
    void setPen(int, QColor) override {}
    void setBrushSolid(QColor) override {}
    void setBrushClear() override {}
    void setFont(const QString&, int) override {}
    void setFontPoints(const QString&, int) override {}
    // Word breaking is ignored: the box is 7 pixels per character of the longest CR LF line by 12
    // per line, so "ab\r\ncde" measures 21 by 24.
    QRect measureText(const QRect& start, const QString& text, bool) const override
    {
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        qsizetype longest = 0;
        for (const QString& line : lines)
            longest = std::max(longest, line.size());
        return QRect(start.left(), start.top(), int(longest) * 7, int(lines.size()) * 12);
    }
    void drawText(const QRect& rect, const QString& text, platform::TextAlign, bool) override
    {
        // Every text drawn must fit the legend text limit and go into a rectangle with no negative
        // side.
        if (text.size() > MaxLegendText || rect.width() < 0 || rect.height() < 0)
            fail("text drawn beyond its buffer or into a negative rectangle");
    }
    void rectangle(int, int, int, int) override {}
    // Counted per drawn legend, so the test can compare it with that legend's leader line count.
    void line(QPoint, QPoint) override { ++lines; }
    void stretchDraw(const QRect&, const QImage&) override {}
    int lines = 0;
};

// The number format read a second way, by patterns and Qt's own conversion.
bool referenceInteger(const QString& text, int& value)
{
    // Only leading spaces are allowed, and \z ends the match at the true end of the text, so a
    // trailing space or line break makes it fail.
    static const QRegularExpression decimal(QStringLiteral("^ *([+-]?[0-9]+)\\z"));
    static const QRegularExpression hex(QStringLiteral("^ *\\$([0-9A-Fa-f]{1,8})\\z"));
    if (const auto m = decimal.match(text); m.hasMatch()) {
        QString digits = m.captured(1);
        const bool negative = digits.startsWith(QLatin1Char('-'));
        if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+')))
            digits.remove(0, 1);
        // Leading zeros are dropped, keeping one digit, so "0007" counts as one digit; more than
        // ten digits are then surely too large, and ten fit in a 64-bit conversion.
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        if (digits.size() > 10)
            return false;
        const qint64 magnitude = digits.toLongLong();
        // The magnitude is checked before the sign, so "-2147483648" is refused here as well.
        if (magnitude > 2147483647)
            return false;
        value = int(negative ? -magnitude : magnitude);
        return true;
    }
    if (const auto m = hex.match(text); m.hasMatch()) {
        // At most eight hex digits fit the unsigned conversion; patterns above $7FFFFFFF wrap, so
        // $FFFFFFFF gives 4294967295 - 4294967296 = -1 and $80000000 gives -2147483648, which is
        // refused.
        const qint64 bits = qint64(m.captured(1).toUInt(nullptr, 16));
        const qint64 signedValue = bits > 0x7FFFFFFF ? bits - 0x100000000LL : bits;
        if (signedValue < -2147483647)
            return false;
        value = int(signedValue);
        return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One set for all runs, as the program has one: every parse must replace
    // whatever the last one left.
    static TLinks* const links = new TLinks;

    // Bytes from the first NUL on are dropped before decoding.
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const QStringList lines = platform::splitLines(platform::ansi::decode(bytes));
    ParseLinks(lines, *links);

    if (links->Count < 0 || links->Count > MaxLinks)
        fail("legend count outside the record");
    for (int i = 0; i < links->Count; ++i)
        if (links->Items[i].LineCount < 0 || links->Items[i].LineCount > MaxLines)
            fail("leader line count outside the record");
    // The set outlives each run, so slots past the count hold no text or lines only if the parse
    // clears what an earlier input left there.
    for (int i = links->Count; i < MaxLinks; ++i)
        if (!links->Items[i].Text.isEmpty() || links->Items[i].LineCount != 0)
            fail("a legend beyond the count kept old content");

    MeasuringCanvas canvas;
    // A screen, a rectangle that is offset and stretched, and a single pixel.
    const TRect targets[] = {{0, 0, 1024, 768}, {13, 2100, 4813, 4500}, {0, 0, 1, 1}};
    // At most 16 legends are drawn per input, each into every target.
    for (int i = 0; i < std::min(links->Count, 16); ++i) {
        for (const TRect& target : targets) {
            canvas.lines = 0;
            DrawLegend(canvas, target, *links, i);
            const TRect box = HitBoxes[i];
            // Without a positive base resolution the legend must leave NoHitBox; otherwise its box
            // must not be inverted and exactly one line must be drawn for each of its leader
            // lines.
            if (links->BaseRes.x() <= 0 || links->BaseRes.y() <= 0) {
                if (!(box == NoHitBox))
                    fail("an undrawable legend got a box");
            } else if (box.Left > box.Right || box.Top > box.Bottom ||
                       canvas.lines != links->Items[i].LineCount) {
                fail("inverted box or wrong number of leader lines");
            }
        }
    }

    // Each line, and each value after an "=", as a number and a point.
    for (int i = 0; i < std::min<qsizetype>(lines.size(), 8); ++i) {
        const QString& line = lines[i];
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        for (const QString& text : {line, equals >= 0 ? line.mid(equals + 1) : QString()}) {
            int value = 0, expected = 0;
            const bool ok = StrToIntStrict(text, value);
            if (ok != referenceInteger(text, expected) || (ok && value != expected))
                fail("integer conversion disagrees with the reference");
            (void)StrToPoint(text);
        }
    }
    return 0;
}
