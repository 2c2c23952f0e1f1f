// The legend renderer and the painter canvas it draws on: geometry through a
// canvas that records its calls, colours and sizes through the pixels of
// rendered images, fonts on printer resolutions.

#include "canvas.h"
#include "testsupport.h"
#include "vestro_uteis.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// These overloads let the test framework print these values readably in failure messages. Points
// and rectangles show their numbers, and TRect shows its four edges.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
static void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << '(' << point.x() << ", " << point.y() << ')';
}
static void PrintTo(const QRect& r, std::ostream* out)
{
    *out << '(' << r.x() << ", " << r.y() << ' ' << r.width() << 'x' << r.height() << ')';
}
// TRect is printed as its four edges, Left, Top, Right and Bottom, not as position and size.
static void PrintTo(const TRect& r, std::ostream* out)
{
    *out << '(' << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ')';
}

namespace {

// ---- A canvas that records what is drawn -------------------------------------

struct PenCall {
    int width;
    QColor color;
};
struct BrushCall {
    std::optional<QColor> color;  // empty: clear
};
struct FontCall {
    QString face;
    // The font height in pixels as passed to setFont.
    int height;
};
struct MeasureCall {
    // The rectangle that measuring starts from; DrawLegend passes a zero-size one at the scaled
    // centre.
    QRect start;
    QString text;
};
struct TextCall {
    QRect rect;
    QString text;
    // The alignment the text was drawn with.
    platform::TextAlign align;
};
struct RectCall {
    // The four edges exactly as they were passed to rectangle.
    TRect box;
};
struct LineCall {
    QPoint from;
    QPoint to;
};
using Call = std::variant<PenCall, BrushCall, FontCall, MeasureCall, TextCall, RectCall, LineCall>;

// Text measures as charWidth per character of the longest line and
// lineHeight per line, so every position the renderer derives is known.
class RecordingCanvas : public platform::Canvas {
public:
    int charWidth = 10;
    int lineHeight = 12;
    // Every canvas call in the order it arrived, so tests can check both the values and the
    // sequence.
    std::vector<Call> calls;

    void setPen(int width, QColor color) override { calls.push_back(PenCall{width, color}); }
    void setBrushSolid(QColor color) override { calls.push_back(BrushCall{color}); }
    void setBrushClear() override { calls.push_back(BrushCall{std::nullopt}); }
    void setFont(const QString& face, int height) override { calls.push_back(FontCall{face, height}); }
    // Legends must ask for fonts in pixels, so a request in points fails the test.
    void setFontPoints(const QString&, int) override { ADD_FAILURE() << "legends are sized in pixels"; }
    // Text is split only at CR LF. The width is the longest line's character count times charWidth
    // and the height is the line count times lineHeight, from start's top-left. For example,
    // "abc\r\nde\r\nf" at 11 and 13 gives 33 x 39.
    QRect measureText(const QRect& start, const QString& text, bool wordBreak) const override
    {
        // Legends never ask for word breaking.
        EXPECT_FALSE(wordBreak);
        // measureText is const in the interface, but the recording still has to append the call.
        const_cast<RecordingCanvas*>(this)->calls.push_back(MeasureCall{start, text});
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        qsizetype longest = 0;
        for (const QString& line : lines)
            longest = std::max(longest, line.size());
        return QRect(start.left(), start.top(), int(longest) * charWidth, int(lines.size()) * lineHeight);
    }
    void drawText(const QRect& rect, const QString& text, platform::TextAlign align, bool wordBreak) override
    {
        EXPECT_FALSE(wordBreak);
        calls.push_back(TextCall{rect, text, align});
    }
    void rectangle(int l, int t, int r, int b) override { calls.push_back(RectCall{TRect{l, t, r, b}}); }
    void line(QPoint from, QPoint to) override { calls.push_back(LineCall{from, to}); }
    // Legends draw no pictures, so a picture drawn here fails the test.
    void stretchDraw(const QRect&, const QImage&) override { ADD_FAILURE() << "legends draw no pictures"; }

    // Collects the recorded calls of one kind, in the order they were made.
    template <typename T>
    std::vector<T> all() const
    {
        std::vector<T> found;
        for (const Call& call : calls)
            if (const T* c = std::get_if<T>(&call))
                found.push_back(*c);
        return found;
    }
    // Expects exactly one call of the kind. When there is none, it returns a default value so that
    // the test can carry on after reporting the failure.
    template <typename T>
    T only() const
    {
        const std::vector<T> found = all<T>();
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? T{} : found.front();
    }
};

// A set with one legend whose other fields keep their defaults. BaseRes is the reference size that
// coordinates are scaled from.
std::unique_ptr<TLinks> legendSet(QPoint baseRes)
{
    auto links = std::make_unique<TLinks>();
    links->BaseRes = baseRes;
    links->Count = 1;
    return links;
}

// Inclusive on all four edges, unlike the painter canvas's rectangle, which leaves out the right
// and bottom edges.
bool pointInBox(QPoint p, const TRect& box)
{
    return box.Left <= p.x() && p.x() <= box.Right && box.Top <= p.y() && p.y() <= box.Bottom;
}

class DrawLegendTest : public ::testing::Test {
protected:
    // HitBoxes is shared between tests. Filling it with a 111 marker lets each test see which
    // entries DrawLegend wrote.
    void SetUp() override { HitBoxes.fill(TRect{111, 111, 111, 111}); }
    RecordingCanvas canvas;
};

// ---- Geometry ----------------------------------------------------------------

TEST_F(DrawLegendTest, penMarginAndFontFollowTheTargetHeight)
{
    // In every case the pen is the height divided by 480, but never less than 1, and the margin is
    // twice the pen. For example, 4800 gives pen 10 and margin 20, and 30 gives pen 1.
    const struct {
        int width, height, pen, margin, font;
    } cases[] = {
        {640, 480, 1, 2, 12},
        {1024, 768, 1, 2, 20},
        {6400, 4800, 10, 20, 126},
        {4800, 2400, 5, 10, 63},
        {100, 30, 1, 2, 0},  // the canvas makes the smallest font of it
        {1280, 960, 2, 4, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        canvas.calls.clear();
        auto links = legendSet({c.width, c.height});
        links->Items[0].Text = QStringLiteral("ab");
        links->Items[0].TextCenter = {c.width / 2, c.height / 2};
        DrawLegend(canvas, TRect{0, 0, c.width, c.height}, *links, 0);

        const PenCall pen = canvas.only<PenCall>();
        EXPECT_EQ(pen.width, c.pen);
        EXPECT_EQ(pen.color, QColor(Qt::black));
        const FontCall font = canvas.only<FontCall>();
        EXPECT_EQ(font.face, QStringLiteral("Arial"));
        EXPECT_EQ(font.height, c.font);
        // The box is the text rectangle (20 x 12 here) grown by the margin.
        const TRect box = canvas.only<RectCall>().box;
        EXPECT_EQ(box.Right - box.Left, 20 + 2 * c.margin);
        EXPECT_EQ(box.Bottom - box.Top, 12 + 2 * c.margin);
        // The stored hit box is exactly the drawn rectangle.
        EXPECT_EQ(HitBoxes[0], box);
    }
}

TEST_F(DrawLegendTest, placesTheTextCentreByTheReferenceSize)
{
    // The reference is 800 x 600. A 400 x 300 target halves the centre (120, 80) to (60, 40), and
    // the corner (100, 50) is then added to give (160, 90).
    const struct {
        TRect target;
        QPoint center;
        QPoint expected;
    } cases[] = {
        {{0, 0, 400, 300}, {120, 80}, {60, 40}},
        {{100, 50, 500, 350}, {120, 80}, {160, 90}},  // the target's corner is added
        {{0, 0, 1600, 1200}, {120, 80}, {240, 160}},
        {{0, 0, 400, 300}, {-20, 900}, {-10, 450}},  // outside the picture is drawn as given
    };
    for (const auto& c : cases) {
        canvas.calls.clear();
        auto links = legendSet({800, 600});
        links->Items[0].TextCenter = c.center;
        DrawLegend(canvas, c.target, *links, 0);
        // Measuring starts from a zero-size rectangle at the scaled centre, before the text is
        // centred on it.
        EXPECT_EQ(canvas.only<MeasureCall>().start, QRect(c.expected, QSize(0, 0)));
    }
}

TEST_F(DrawLegendTest, roundsHalvesToTheEvenNeighbour)
{
    // A scale of one half makes every odd coordinate land on a half.
    const struct {
        int x;
        int expected;
    } cases[] = {{5, 2}, {7, 4}, {1, 0}, {3, 2}, {-5, -2}, {-7, -4}, {6, 3}};
    // Each pair is x halved and rounded to even: 2.5 gives 2, 3.5 gives 4, 0.5 gives 0, 1.5 gives
    // 2, -2.5 gives -2 and -3.5 gives -4. The text centre and the leader line's end follow the
    // same rule.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        canvas.calls.clear();
        auto links = legendSet({200, 200});
        links->Items[0].TextCenter = {c.x, c.x};
        links->Items[0].LineCount = 1;
        links->Items[0].Lines[0] = {c.x, c.x};
        DrawLegend(canvas, TRect{0, 0, 100, 100}, *links, 0);
        EXPECT_EQ(canvas.only<MeasureCall>().start.topLeft(), QPoint(c.expected, c.expected));
        EXPECT_EQ(canvas.only<LineCall>().to, QPoint(c.expected, c.expected));
    }
}

TEST_F(DrawLegendTest, centresTheMeasuredTextTruncatingOddSizes)
{
    auto links = legendSet({100, 100});
    links->Items[0].Text = QStringLiteral("abc\r\nde\r\nf");  // 30 x 36
    links->Items[0].TextCenter = {50, 50};
    canvas.charWidth = 11;                                    // 33 x 36
    canvas.lineHeight = 13;                                   // 33 x 39
    DrawLegend(canvas, TRect{0, 0, 480, 480}, *links, 0);
    // cx = cy = 240; left = 240 - 33 div 2 = 224, top = 240 - 39 div 2 = 221.
    const TextCall text = canvas.only<TextCall>();
    EXPECT_EQ(text.rect, QRect(224, 221, 33, 39));
    EXPECT_EQ(text.text, links->Items[0].Text);
    EXPECT_EQ(text.align, platform::TextAlign::Center);
    // The text rectangle runs from 224 to 257 across and from 221 to 260 down. With a 480 target
    // the margin is 2, which gives 222 to 259 and 219 to 262.
    EXPECT_EQ(HitBoxes[0], (TRect{222, 219, 259, 262}));
}

TEST_F(DrawLegendTest, boxColourTellsLinksFromPlainLegends)
{
    // The fill is aqua when LinkTo is non-empty and yellow when it is empty.
    for (const bool linked : {true, false}) {
        canvas.calls.clear();
        auto links = legendSet({10, 10});
        links->Items[0].LinkTo = linked ? QStringLiteral("torre") : QString();
        DrawLegend(canvas, TRect{0, 0, 100, 100}, *links, 0);
        const std::vector<BrushCall> brushes = canvas.all<BrushCall>();
        // Two brushes: the box's fill first, then a clear brush for the text.
        ASSERT_EQ(brushes.size(), 2u);
        EXPECT_EQ(brushes[0].color, linked ? QColor(0x00, 0xFF, 0xFF) : QColor(0xFF, 0xFF, 0x00));
        EXPECT_FALSE(brushes[1].color.has_value());  // the text goes on a clear brush
    }
}

TEST_F(DrawLegendTest, drawsBoxThenTextThenLeaderLines)
{
    auto links = legendSet({100, 100});
    links->Items[0].LineCount = 2;
    DrawLegend(canvas, TRect{0, 0, 100, 100}, *links, 0);
    std::vector<size_t> order;
    for (const Call& call : canvas.calls)
        if (!std::holds_alternative<PenCall>(call) && !std::holds_alternative<FontCall>(call) &&
            !std::holds_alternative<MeasureCall>(call))
            order.push_back(call.index());
    // The numbers are the alternatives' positions in Call: 1 is BrushCall, 4 TextCall, 5 RectCall
    // and 6 LineCall. Reordering Call's alternatives changes them.
    const std::vector<size_t> expected = {1, 5, 1, 4, 6, 6};  // brush, box, brush, text, line, line
    EXPECT_EQ(order, expected);
}

TEST_F(DrawLegendTest, leaderLinesLeaveTheBoxOnTheSideFacingTheirEnd)
{
    // Text "abcd" at (200, 100): rectangle (180, 94)-(220, 106), margin 2.
    const struct {
        const char* name;
        QPoint end;
        QPoint start;
    } cases[] = {
        {"right", {300, 100}, {222, 100}},
        {"right and above: right wins", {300, 10}, {222, 100}},
        {"left", {50, 150}, {178, 100}},
        {"above", {190, 20}, {200, 92}},
        {"below", {210, 180}, {200, 108}},
        {"inside", {185, 96}, {200, 100}},
        {"on the right edge counts as inside", {220, 106}, {200, 100}},
        {"one past the right edge", {221, 100}, {222, 100}},
        {"one above the top", {200, 93}, {200, 92}},
    };
    // The sides are tried horizontally first, so "right and above" starts on the right edge. An
    // end inside the text rectangle, edges included, starts at the centre. Otherwise the line
    // starts at the middle of the box edge facing the end, one margin out from the text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.calls.clear();
        auto links = legendSet({480, 480});
        links->Items[0].Text = QStringLiteral("abcd");
        links->Items[0].TextCenter = {200, 100};
        links->Items[0].LineCount = 1;
        links->Items[0].Lines[0] = c.end;
        DrawLegend(canvas, TRect{0, 0, 480, 480}, *links, 0);
        // At scale 1, four characters of 10 by 12 centred on (200, 100) give this rectangle, so
        // the line starts below are derived from it.
        ASSERT_EQ(canvas.only<TextCall>().rect, QRect(180, 94, 40, 12));
        const LineCall line = canvas.only<LineCall>();
        EXPECT_EQ(line.from, c.start);
        EXPECT_EQ(line.to, c.end);
    }
}

TEST_F(DrawLegendTest, lineCountDecidesHowManyLinesAreDrawn)
{
    const struct {
        int lineCount;
        size_t drawn;
    } cases[] = {{0, 0}, {1, 1}, {20, 20}, {21, 20}, {1000000, 20}, {-3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lineCount);
        canvas.calls.clear();
        auto links = legendSet({100, 100});
        links->Items[0].LineCount = c.lineCount;
        // Every slot holds an end point, so only the count decides how many are drawn.
        for (int i = 0; i < MaxLines; ++i)
            links->Items[0].Lines[i] = {i, 90};
        DrawLegend(canvas, TRect{0, 0, 100, 100}, *links, 0);
        EXPECT_EQ(canvas.all<LineCall>().size(), c.drawn);
        // The box and the text are drawn once whatever the count.
        EXPECT_EQ(canvas.all<RectCall>().size(), 1u);
        EXPECT_EQ(canvas.all<TextCall>().size(), 1u);
    }
}

TEST_F(DrawLegendTest, drawsTheFirst255CharactersOfALongerText)
{
    auto links = legendSet({100, 100});
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QChar(u'a' + i % 26);
    links->Items[0].Text = text;
    DrawLegend(canvas, TRect{0, 0, 100, 100}, *links, 0);
    // Only the first 255 characters are measured and drawn, and the stored text keeps all 300.
    EXPECT_EQ(canvas.only<MeasureCall>().text, text.left(255));
    EXPECT_EQ(canvas.only<TextCall>().text, text.left(255));
    EXPECT_EQ(links->Items[0].Text.size(), 300);

    canvas.calls.clear();
    // A text of exactly 255 characters is drawn whole.
    links->Items[0].Text = text.left(255);
    DrawLegend(canvas, TRect{0, 0, 100, 100}, *links, 0);
    EXPECT_EQ(canvas.only<TextCall>().text.size(), 255);
}

TEST_F(DrawLegendTest, withoutAPositiveReferenceSizeNothingIsDrawnOrHit)
{
    // Each reference size has a zero or a negative side, so no scale can be formed.
    const QPoint bad[] = {{0, 600}, {800, 0}, {0, 0}, {-800, 600}, {800, -600}};
    for (const QPoint& baseRes : bad) {
        SCOPED_TRACE(baseRes.x());
        canvas.calls.clear();
        auto links = legendSet(baseRes);
        links->Items[0].Text = QStringLiteral("x");
        links->Items[0].LinkTo = QStringLiteral("y");
        links->Items[0].LineCount = 2;
        DrawLegend(canvas, TRect{0, 0, 400, 300}, *links, 0);
        // Nothing at all reaches the canvas, not even a pen or a font.
        EXPECT_TRUE(canvas.calls.empty());
        EXPECT_EQ(HitBoxes[0], NoHitBox);
        // The hit box is set to NoHitBox, which takes in none of these points: the origin, (-1,
        // -1) and a point inside the target.
        for (const QPoint p : {QPoint(0, 0), QPoint(-1, -1), QPoint(0, -1), QPoint(200, 150)})
            EXPECT_FALSE(pointInBox(p, HitBoxes[0]));
    }
}

TEST_F(DrawLegendTest, anIndexOutsideTheSetDoesNothing)
{
    auto links = legendSet({100, 100});
    // -1, MaxLinks and a huge index are all outside the array, and none of them touches the canvas
    // or any hit box.
    for (const int index : {-1, MaxLinks, 100000}) {
        DrawLegend(canvas, TRect{0, 0, 100, 100}, *links, index);
        EXPECT_TRUE(canvas.calls.empty());
    }
    for (const TRect& box : HitBoxes)
        EXPECT_EQ(box, (TRect{111, 111, 111, 111}));
}

TEST_F(DrawLegendTest, writesOnlyItsOwnBoxAndNeverChangesTheSet)
{
    auto links = legendSet({100, 100});
    links->Count = 3;
    links->Items[2].TextCenter = {50, 50};
    DrawLegend(canvas, TRect{0, 0, 100, 100}, *links, 2);
    EXPECT_EQ(HitBoxes[1], (TRect{111, 111, 111, 111}));
    // Empty text measures 0 x 12 at (50, 50), giving the rectangle 50 to 50 across and 44 to 56
    // down. The margin of 2 for a 100-high target widens it to these edges.
    EXPECT_EQ(HitBoxes[2], (TRect{48, 42, 52, 58}));  // empty text: 0 x 12
    EXPECT_EQ(HitBoxes[3], (TRect{111, 111, 111, 111}));
    // Scaling works on copies; the item's own coordinates are left as they were.
    EXPECT_EQ(links->Items[2].TextCenter, QPoint(50, 50));
}

TEST_F(DrawLegendTest, absurdCoordinatesStayFinite)
{
    // A legend file may hold any 32-bit number; scaling up must not overflow.
    auto links = legendSet({1, 1});
    links->Items[0].TextCenter = {2147483647, -2147483647};
    links->Items[0].LineCount = 2;
    links->Items[0].Lines[0] = {-2147483647, 2147483647};
    links->Items[0].Lines[1] = {2147483647, 2147483647};
    // The reference is 1 x 1 and the target 5000 x 5000, so every coordinate is multiplied by 5000
    // before the corner at -1000 is added. Both lines must still be drawn, and the box must keep
    // its order.
    DrawLegend(canvas, TRect{-1000, -1000, 4000, 4000}, *links, 0);
    EXPECT_EQ(canvas.all<LineCall>().size(), 2u);
    EXPECT_LT(HitBoxes[0].Left, HitBoxes[0].Right);
    EXPECT_LT(HitBoxes[0].Top, HitBoxes[0].Bottom);
}

// ---- Pixels ------------------------------------------------------------------

QImage whiteImage(int w, int h, QImage::Format format)
{
    QImage image(w, h, format);
    image.fill(Qt::white);
    return image;
}

// The alpha byte is dropped, so pixels of every format compare with the 24-bit constants below.
QRgb rgb(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

// Colours as 24-bit values, to be compared with rgb().
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kAqua = 0x00FFFF;
constexpr QRgb kYellow = 0xFFFF00;

// The painter ends when it leaves scope, so everything is on the image before the caller reads any
// pixel.
void drawAll(QImage& image, const TLinks& links, const TRect& target)
{
    QPainter painter(&image);
    platform::PainterCanvas canvas(painter);
    for (int i = 0; i < links.Count; ++i)
        DrawLegend(canvas, target, links, i);
}

TEST(DrawLegendPixels, linkedBoxesAreAquaOthersYellowWithABlackOutline)
{
    // A 32-bit format and a packed 24-bit format must give the same colours.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888}) {
        QImage image = whiteImage(400, 300, format);
        auto links = legendSet({800, 600});
        // The first legend links somewhere and the second does not. At half scale the second's
        // centre (500, 400) lands at (250, 200).
        links->Count = 2;
        links->Items[0].Text = QStringLiteral("Torre");
        links->Items[0].LinkTo = QStringLiteral("torre");
        links->Items[0].TextCenter = {120, 80};
        links->Items[1].Text = QStringLiteral("Rio");
        links->Items[1].TextCenter = {500, 400};
        drawAll(image, *links, TRect{0, 0, 400, 300});

        const QRgb fills[] = {kAqua, kYellow};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            // The hit box is the drawn rectangle, so its edges locate the outline.
            const TRect b = HitBoxes[i];
            // Pen 1 and margin 2: the outline is the box's outer ring of
            // pixels, right and bottom excluded; one ring of fill follows.
            EXPECT_EQ(rgb(image, b.Left, b.Top), kBlack);
            EXPECT_EQ(rgb(image, b.Right - 1, b.Bottom - 1), kBlack);
            EXPECT_EQ(rgb(image, b.Right, b.Bottom), kWhite);
            EXPECT_EQ(rgb(image, b.Left - 1, b.Top), kWhite);
            EXPECT_EQ(rgb(image, b.Left + 1, b.Top + 1), fills[i]);
            EXPECT_EQ(rgb(image, b.Right - 2, b.Top + 1), fills[i]);
            EXPECT_EQ(rgb(image, b.Left + 1, b.Bottom - 2), fills[i]);
            EXPECT_EQ(rgb(image, b.Left + 1, (b.Top + b.Bottom) / 2), fills[i]);
            // Dark text inside (at 7 pixels high, mostly smoothed edges).
            int dark = 0;
            for (int y = b.Top + 2; y < b.Bottom - 2; ++y)
                for (int x = b.Left + 2; x < b.Right - 2; ++x)
                    dark += qGray(image.pixel(x, y)) < 100;
            // More than ten dark pixels inside the fill shows that text was drawn there.
            EXPECT_GT(dark, 10);
        }
        // TextCenter (120, 80) of 800x600 is (60, 40) here.
        EXPECT_NEAR((HitBoxes[0].Left + HitBoxes[0].Right) / 2.0, 60, 1);
        EXPECT_NEAR((HitBoxes[0].Top + HitBoxes[0].Bottom) / 2.0, 40, 1);
    }
}

TEST(DrawLegendPixels, boxHeightIsOneFontLinePerTextLine)
{
    const struct {
        int height;
        int font;
        int margin;
    } cases[] = {{480, 12, 2}, {768, 20, 2}, {4800, 126, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        QImage image = whiteImage(400, c.height, QImage::Format_RGB32);
        auto links = legendSet({400, c.height});
        links->Items[0].Text = QStringLiteral("Um\r\nDois");
        links->Items[0].TextCenter = {200, c.height / 2};
        drawAll(image, *links, TRect{0, 0, 400, c.height});
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(c.font);
        // The real line height of the font at that pixel size on this image sets the expectation.
        const int lineHeight = QFontMetrics(font, &image).height();
        // Two text lines, "Um" and "Dois", make the box two line heights tall plus a margin above
        // and below.
        EXPECT_EQ(HitBoxes[0].Bottom - HitBoxes[0].Top, 2 * lineHeight + 2 * c.margin);
    }
}

TEST(DrawLegendPixels, printerSizedLegendHasATenPixelOutlineAndFullSizeGlyphs)
{
    // A 4800-high target: pen 10, margin 20, characters 126 pixels high.
    QImage image = whiteImage(600, 4800, QImage::Format_RGB32);
    auto links = legendSet({600, 4800});
    links->Items[0].Text = QStringLiteral("H");
    links->Items[0].TextCenter = {300, 2400};
    drawAll(image, *links, TRect{0, 0, 600, 4800});
    const TRect b = HitBoxes[0];
    const int y = (b.Top + b.Bottom) / 2;
    // At mid-height the first ten columns are the pen and the next ten are fill, since the margin
    // of 20 is twice the pen.
    for (int x = b.Left; x < b.Left + 10; ++x)
        EXPECT_EQ(rgb(image, x, y), kBlack) << x;
    for (int x = b.Left + 10; x < b.Left + 20; ++x)
        EXPECT_EQ(rgb(image, x, y), kYellow) << x;
    // The ink of "H" spans the cap height, about 0.73 of the character height.
    int first = -1, last = -1;
    // The scan stays inside the margins and records the first and last rows that hold a pixel
    // darker than mid-grey.
    for (int yy = b.Top + 20; yy < b.Bottom - 20; ++yy) {
        bool ink = false;
        for (int x = b.Left + 20; x < b.Right - 20 && !ink; ++x)
            ink = qGray(image.pixel(x, yy)) < 128;
        if (ink) {
            if (first < 0)
                first = yy;
            last = yy;
        }
    }
    ASSERT_GE(first, 0);
    // With ±6 allowed, the span must lie between about 86 and 98 rows.
    EXPECT_NEAR(last - first + 1, 0.73 * 126, 6);
}

TEST(DrawLegendPixels, leaderLinesStartOnTheBoxOutline)
{
    QImage image = whiteImage(400, 300, QImage::Format_RGB32);
    auto links = legendSet({400, 300});
    links->Items[0].Text = QStringLiteral("Rio");
    links->Items[0].TextCenter = {200, 150};
    links->Items[0].LineCount = 3;
    links->Items[0].Lines[0] = {380, 150};  // right, level with the centre
    links->Items[0].Lines[1] = {200, 10};   // straight up
    links->Items[0].Lines[2] = {200, 150};  // the centre itself
    drawAll(image, *links, TRect{0, 0, 400, 300});
    const TRect b = HitBoxes[0];
    // The outline leaves out the right column, as the pixel test above shows, so black at b.Right
    // comes from the line and runs up to the end at 380.
    for (int x = b.Right; x <= 380; ++x)
        EXPECT_EQ(rgb(image, x, 150), kBlack) << x;
    for (int y = 10; y < b.Top; ++y)
        EXPECT_EQ(rgb(image, 200, y), kBlack) << y;
    // The lines stop at their end points, which are included.
    EXPECT_EQ(rgb(image, 381, 150), kWhite);
    EXPECT_EQ(rgb(image, 200, 9), kWhite);
    // Nothing leaves the box to the left or below.
    EXPECT_EQ(rgb(image, b.Left - 1, 150), kWhite);
    EXPECT_EQ(rgb(image, 200, b.Bottom), kWhite);
}

// LineCount keeps its default in this set, so the slot filled below is not drawn.
TEST(DrawLegendPixels, legendWithoutLinesDrawsOnlyItsBox)
{
    QImage image = whiteImage(200, 200, QImage::Format_RGB32);
    auto links = legendSet({200, 200});
    links->Items[0].Text = QStringLiteral("x");
    links->Items[0].TextCenter = {100, 100};
    links->Items[0].Lines[0] = {10, 10};  // present but not counted
    drawAll(image, *links, TRect{0, 0, 200, 200});
    const TRect b = HitBoxes[0];
    // The check stops at the first pixel that is not white outside the inclusive box.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (!pointInBox({x, y}, b) && rgb(image, x, y) != kWhite)
                FAIL() << "ink outside the box at " << x << "," << y;
}

// ---- The painter canvas ----------------------------------------------------------

TEST(PainterCanvas, rectangleCoversLeftTopUpToButNotIncludingRightBottom)
{
    // The pen widths are 1 and 3, with a solid red fill or a clear brush.
    const struct {
        int pen;
        bool solid;
    } cases[] = {{1, true}, {3, true}, {1, false}, {3, false}};
    for (const auto& c : cases) {
        // The trace numbers are 11, 31, 10 and 30: the pen times ten, plus 1 when the brush is
        // solid.
        SCOPED_TRACE(c.pen * 10 + c.solid);
        QImage image = whiteImage(40, 40, QImage::Format_RGB32);
        {
            QPainter painter(&image);
            platform::PainterCanvas canvas(painter);
            canvas.setPen(c.pen);
            if (c.solid)
                canvas.setBrushSolid(Qt::red);
            else
                canvas.setBrushClear();
            // Covers x from 10 to 29 and y from 10 to 24; the right and bottom values are left
            // out.
            canvas.rectangle(10, 10, 30, 25);
        }
        const QRgb inside = c.solid ? 0xFF0000 : kWhite;
        EXPECT_EQ(rgb(image, 9, 10), kWhite);
        EXPECT_EQ(rgb(image, 10, 9), kWhite);
        EXPECT_EQ(rgb(image, 10, 10), kBlack);
        EXPECT_EQ(rgb(image, 29, 24), kBlack);
        EXPECT_EQ(rgb(image, 30, 24), kWhite);
        EXPECT_EQ(rgb(image, 29, 25), kWhite);
        // The outline grows inward. With pen 3, columns 10 to 12 are black and the fill starts at
        // 13, and on the right 27 to 29 are black. The bottom rows 22 to 24 are outline.
        EXPECT_EQ(rgb(image, 10 + c.pen - 1, 17), kBlack);
        EXPECT_EQ(rgb(image, 10 + c.pen, 17), inside);
        EXPECT_EQ(rgb(image, 29 - c.pen, 17), inside);
        EXPECT_EQ(rgb(image, 30 - c.pen, 17), kBlack);
        EXPECT_EQ(rgb(image, 20, 24 - c.pen), inside);
        EXPECT_EQ(rgb(image, 20, 25 - c.pen), kBlack);
    }
}

class PainterCanvasText : public ::testing::Test {
protected:
    // Members are built in declaration order: the image first, then the painter on it, then the
    // canvas on the painter. The metrics use the same font at 20 pixels on the same image, to
    // compute the expected values.
    PainterCanvasText() : image(whiteImage(400, 300, QImage::Format_RGB32)), painter(&image), canvas(painter)
    {
        canvas.setFont(QStringLiteral("Arial"), 20);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(20);
        metrics = std::make_unique<QFontMetrics>(font, &image);
    }
    // The expected width of one line.
    int advance(const QString& text) const { return metrics->horizontalAdvance(text); }

    QImage image;
    QPainter painter;
    platform::PainterCanvas canvas;
    std::unique_ptr<QFontMetrics> metrics;
};

TEST_F(PainterCanvasText, measuresLinesLikeACalcRectCall)
{
    const int h = metrics->height();
    // The expectations take one line to be exactly ascent plus descent, with no extra leading.
    ASSERT_EQ(h, metrics->ascent() + metrics->descent());
    const struct {
        const char* text;
        int lines;
        const char* widest;
    } cases[] = {
        {"Torre", 1, "Torre"},
        {"Torre\r\nda igreja", 2, "da igreja"},
        {"a\r\n", 2, "a"},
        {"", 1, ""},
        {"ab\rabc\nx", 3, "abc"},  // lone CR and LF break too
        {"a\n\rb", 3, "a"},
        {"  blank  ", 1, "  blank  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Without word breaking, only the top-left of the start rectangle matters.
        const QRect r = canvas.measureText(QRect(50, 60, 0, 0), QString::fromLatin1(c.text));
        EXPECT_EQ(r.topLeft(), QPoint(50, 60));
        EXPECT_EQ(r.height(), c.lines * h);
        EXPECT_EQ(r.width(), advance(QString::fromLatin1(c.widest)));
    }
}

TEST_F(PainterCanvasText, wordBreakWrapsAtBlanksToTheWidth)
{
    const int h = metrics->height();
    // The width is one pixel more than "aaa bbb" needs, so each further word wraps to a new line.
    const int width = advance(QStringLiteral("aaa bbb")) + 1;
    const struct {
        const char* text;
        int lines;
    } cases[] = {
        {"aaa bbb", 1},
        {"aaa bbb ccc", 2},
        {"aaa bbb ccc ddd eee", 3},
        {"aaaaaaaaaaaaaaaaaaaaaaa", 1},  // a longer word is not cut
        {"a aaaaaaaaaaaaaaaaaaaaaaa b", 3},
        {" ", 1},
        {"", 1},
        {"aaa\r\nbbb ccc ddd", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The start rectangle's height of 1 does not limit the height that comes back.
        const QRect r = canvas.measureText(QRect(0, 7, width, 1), QString::fromLatin1(c.text), true);
        EXPECT_EQ(r.top(), 7);
        EXPECT_EQ(r.height(), c.lines * h);
    }
    const QRect longWord =
        canvas.measureText(QRect(0, 0, width, 1), QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaa"), true);
    // The unbroken word makes the measured width exceed the given one.
    EXPECT_GT(longWord.width(), width);
}

// Rows of the image that hold dark ink within the given columns.
std::pair<int, int> inkRows(const QImage& image, int x0, int x1)
{
    // Each row stops at its first dark pixel. Both values stay -1 when no row has ink.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < x1; ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

std::pair<int, int> inkColumns(const QImage& image)
{
    // The values start past both ends, so an image without ink gives first = width and last = -1.
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST_F(PainterCanvasText, drawsEachLineBelowTheLastCentredOrLeft)
{
    canvas.setBrushClear();
    const QRect rect(100, 50, 200, 100);
    canvas.drawText(rect, QStringLiteral("I\r\nI"), platform::TextAlign::Center);
    // Ends the painting so that the image holds every pixel before it is read.
    painter.end();
    const int h = metrics->height();
    // Two glyphs, the second exactly one line height below the first.
    const auto [first, last] = inkRows(image, 0, 400);
    const QRect glyph = metrics->boundingRect(QLatin1Char('I'));
    // glyph.top() is negative for ink above the baseline, so the first ink row sits at the line
    // top plus the ascent plus that offset.
    EXPECT_NEAR(first, 50 + metrics->ascent() + glyph.top(), 1);
    // The second "I" sits exactly one line height below the first.
    EXPECT_NEAR(last, 50 + h + metrics->ascent() + glyph.bottom(), 1);
    const auto [left, right] = inkColumns(image);
    // Centred text puts the ink's middle at 200, the middle of a 200-wide rectangle that starts at
    // 100.
    EXPECT_NEAR((left + right) / 2.0, 200, 2);

    QImage leftImage = whiteImage(400, 300, QImage::Format_RGB32);
    {
        QPainter p(&leftImage);
        platform::PainterCanvas c(p);
        c.setFont(QStringLiteral("Arial"), 20);
        c.setBrushClear();
        c.drawText(rect, QStringLiteral("I"), platform::TextAlign::Left);
    }
    // Left-aligned ink starts at the rectangle's left edge plus the glyph's left bearing.
    EXPECT_NEAR(inkColumns(leftImage).first, 100 + metrics->leftBearing(QLatin1Char('I')), 1);
}

TEST_F(PainterCanvasText, textIsBlackWhateverThePenColour)
{
    // A thick red pen is set before the text. Neither its colour nor its width may reach the
    // glyphs.
    canvas.setPen(3, Qt::red);
    canvas.setBrushClear();
    canvas.drawText(QRect(10, 10, 100, 40), QStringLiteral("MMM"), platform::TextAlign::Left);
    painter.end();
    bool red = false, black = false;
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 110; ++x) {
            red |= qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 50;
            black |= rgb(image, x, y) == kBlack;
        }
    EXPECT_FALSE(red);
    EXPECT_TRUE(black);
}

TEST_F(PainterCanvasText, solidBrushPaintsBehindEachLineClearBrushDoesNot)
{
    const QRect rect(10, 10, 300, 100);
    canvas.setBrushSolid(Qt::yellow);
    canvas.drawText(rect, QStringLiteral("ab\r\nabcd"), platform::TextAlign::Left);
    canvas.setBrushClear();
    canvas.drawText(QRect(10, 150, 300, 100), QStringLiteral("ab"), platform::TextAlign::Left);
    painter.end();
    const int h = metrics->height();
    // Each line's own width is painted, not the whole rectangle.
    EXPECT_EQ(rgb(image, 10, 10), kYellow);
    // The first line's background is painted only as far as the advance of "ab".
    EXPECT_EQ(rgb(image, 10 + advance(QStringLiteral("ab")) - 1, 10), kYellow);
    EXPECT_EQ(rgb(image, 10 + advance(QStringLiteral("ab")), 10), kWhite);
    // The second line, one line height lower, is painted as far as the advance of "abcd".
    EXPECT_EQ(rgb(image, 10 + advance(QStringLiteral("abcd")) - 1, 10 + h), kYellow);
    // Below the two lines the rectangle's remaining height stays white. The clear brush leaves
    // nothing behind its text either.
    EXPECT_EQ(rgb(image, 10, 10 + 2 * h), kWhite);
    EXPECT_EQ(rgb(image, 10, 150), kWhite);
}

TEST(PainterCanvasDevices, pixelFontsKeepTheirSizeOnPrintersAndPoinFontsScaleWithTheDpi)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image = whiteImage(10, 10, QImage::Format_RGB32);
    QFont reference(QStringLiteral("Arial"));
    reference.setPixelSize(126);
    // The height of a 126-pixel font on an ordinary image is what every device must match.
    const int expectedHeight = QFontMetrics(reference, &image).height();

    QPdfWriter pdf(dir.filePath(QStringLiteral("a.pdf")));
    pdf.setResolution(1200);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("b.pdf")));
    const struct {
        const char* name;
        QPaintDevice* device;
        int dpi;
    } devices[] = {{"image", &image, image.logicalDpiY()}, {"pdf", &pdf, 1200}, {"printer", &printer, 1200}};
    for (const auto& d : devices) {
        SCOPED_TRACE(d.name);
        QPainter painter;
        ASSERT_TRUE(painter.begin(d.device));
        ASSERT_EQ(d.device->logicalDpiY(), d.dpi);
        platform::PainterCanvas canvas(painter);
        canvas.setFont(QStringLiteral("Arial"), 126);
        // A pixel-sized font keeps its height on every device, within one pixel.
        EXPECT_NEAR(canvas.measureText(QRect(0, 0, 0, 0), QStringLiteral("Torre")).height(), expectedHeight, 1);

        canvas.setFontPoints(QStringLiteral("Times New Roman"), 11);
        // A point-sized font is converted through the device resolution: 11 points at 1200 dpi is
        // 11 × 1200 / 72 = 183.3, which rounds to 183 pixels.
        EXPECT_EQ(painter.font().pixelSize(), qRound(11 * d.dpi / 72.0));
        painter.end();
    }
}

TEST(PainterCanvasDevices, legendsScaleOnAHighResolutionPrinter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("page.pdf")));
    QPainter painter;
    ASSERT_TRUE(painter.begin(&printer));
    platform::PainterCanvas canvas(painter);
    auto links = legendSet({1000, 500});
    links->Items[0].Text = QStringLiteral("Torre");
    links->Items[0].TextCenter = {500, 250};
    links->Items[0].LineCount = 1;
    // The reference is 1000 x 500 and the target 4800 x 2400, so the scale is 4.8. The centre
    // (500, 250) lands 2400 across and 1200 down the target.
    links->Items[0].Lines[0] = {900, 250};
    // The printed picture: 4800 x 2400 printer pixels, 2100 from the top.
    DrawLegend(canvas, TRect{0, 2100, 4800, 4500}, *links, 0);
    // The metrics are read before the painting ends, while the legend's font is still set on the
    // painter.
    const QFontMetrics metrics = painter.fontMetrics();
    painter.end();
    QImage image(1, 1, QImage::Format_RGB32);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(63);
    EXPECT_NEAR(metrics.height(), QFontMetrics(font, &image).height(), 1);
    const TRect b = HitBoxes[0];
    // One line of text plus two margins of 10.
    EXPECT_EQ(b.Bottom - b.Top, metrics.height() + 20);
    EXPECT_NEAR((b.Top + b.Bottom) / 2.0, 2100 + 1200, 1);
    // A non-empty file shows that the printed page was written.
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("page.pdf"))).size(), 0);
}

TEST(PainterCanvasStretch, fillsExactlyTheTargetWithThePicture)
{
    const struct {
        QSize picture;
        QImage::Format format;
    } cases[] = {
        {{4000, 3000}, QImage::Format_RGB888},  // shrinking a lot
        {{4000, 3000}, QImage::Format_RGB32},
        {{500, 400}, QImage::Format_RGB888},    // shrinking a little
        {{100, 75}, QImage::Format_RGB32},      // enlarging
        {{200, 150}, QImage::Format_Grayscale8},  // the same size
        {{800, 100}, QImage::Format_RGB32},     // distorted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture.width());
        // The left half of each picture is white and the right half black, so the target's corners
        // show whether the picture was mapped edge to edge.
        QImage picture(c.picture, c.format);
        picture.fill(Qt::black);
        {
            QPainter p(&picture);
            p.fillRect(QRect(0, 0, c.picture.width() / 2, c.picture.height()), Qt::white);
        }
        QImage target = QImage(400, 300, QImage::Format_RGB32);
        target.fill(QColor(0x80, 0x80, 0xFF));
        {
            QPainter painter(&target);
            platform::PainterCanvas canvas(painter);
            canvas.stretchDraw(QRect(100, 50, 200, 150), picture);
        }
        // The column just left of the target and the rows and column just past it keep the
        // background. The target covers x 100 to 299 and y 50 to 199.
        EXPECT_EQ(rgb(target, 99, 100), 0x8080FFu);
        EXPECT_EQ(rgb(target, 300, 100), 0x8080FFu);
        EXPECT_EQ(rgb(target, 200, 49), 0x8080FFu);
        EXPECT_EQ(rgb(target, 200, 200), 0x8080FFu);
        // The top-left and bottom-middle-left pixels come from the white half, and the right side
        // comes from the black half, whatever the picture's size, format or proportions.
        EXPECT_EQ(rgb(target, 100, 50), kWhite);
        EXPECT_EQ(rgb(target, 150, 199), kWhite);
        EXPECT_EQ(rgb(target, 299, 50), kBlack);
        EXPECT_EQ(rgb(target, 250, 199), kBlack);
    }
}

}  // namespace
