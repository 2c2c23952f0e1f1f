// Pictures that are links of their own in the HTML view (client-side image
// maps and ismap pictures), and link targets written in single quotes.

#include "htmlview.h"
#include "imagemaps.h"

#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

using platform::ImageMapArea;

// Builds a QString from a UTF-16 literal, so text such as "Região" can be written directly in the
// source.
QString u(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Makes an area with only shape and coords set, leaving href at its default.
ImageMapArea area(ImageMapArea::Shape shape, QList<int> coords)
{
    ImageMapArea made;
    made.shape = shape;
    made.coords = coords;
    return made;
}

TEST(ImageMapArea, containsPointsByItsShapeEdgesIncluded)
{
    using Shape = ImageMapArea::Shape;
    struct Case {
        ImageMapArea area;
        QPoint point;
        bool inside;
    };
    // Circle: (50,70) is exactly 20 from the centre and inside; (64,64) is about 19.8 away and
    // inside; (65,65) is about 21.2 away and outside. Poly: in the triangle (0,0),(10,0),(0,10),
    // point (2,2) is inside and (9,9) lies beyond the slanted edge, while two pairs make no
    // polygon at all.
    const Case cases[] = {
        {area(Shape::Rect, {10, 10, 20, 20}), {10, 10}, true},
        {area(Shape::Rect, {10, 10, 20, 20}), {20, 20}, true},
        {area(Shape::Rect, {10, 10, 20, 20}), {21, 15}, false},
        {area(Shape::Rect, {20, 20, 10, 10}), {15, 15}, true},  // corners given the other way round
        {area(Shape::Rect, {10, 10, 20}), {15, 15}, false},      // too few numbers
        {area(Shape::Circle, {50, 50, 20}), {50, 70}, true},
        {area(Shape::Circle, {50, 50, 20}), {50, 71}, false},
        {area(Shape::Circle, {50, 50, 20}), {64, 64}, true},
        {area(Shape::Circle, {50, 50, 20}), {65, 65}, false},
        {area(Shape::Poly, {0, 0, 10, 0, 0, 10}), {2, 2}, true},
        {area(Shape::Poly, {0, 0, 10, 0, 0, 10}), {9, 9}, false},
        {area(Shape::Poly, {0, 0, 10, 0}), {1, 0}, false},
        {area(Shape::Default, {}), {999, -5}, true},
    };
    for (const Case& c : cases) {
        // The trace tags each failure with the shape's number and the point, since every case
        // shares one assertion.
        SCOPED_TRACE(testing::Message() << int(c.area.shape) << " at " << c.point.x() << "," << c.point.y());
        EXPECT_EQ(platform::areaContains(c.area, c.point), c.inside);
    }
}

TEST(ImageMaps, readsImagesAndMapsFromTheText)
{
    // The picture inside the comment is not counted, and the usemap value "#Rios" loses its '#'
    // and comes out as "rios", the same key as the map. Values are entity-decoded in either kind
    // of quote, and the area outside the map is not put in it.
    const auto links = platform::scanImageLinks(QStringLiteral(
        "<!-- <img src=\"comentario.gif\"> --><p><IMG SRC='a&amp;b.gif' USEMAP=\"#Rios\">"
        "<a href=goto://x><img src=b.gif ismap></a></p>"
        "<MAP NAME=\"rios\"><area shape=circle coords=\"50, 50, 20\" href='goto://R&amp;S'>"
        "<area shape=\"polygon\" coords=\"0,0,10,0,0,10\" nohref><area href=\"goto://Resto\" shape=default></map>"
        "<area href=\"goto://Fora\" coords=\"0,0,1,1\">"));
    ASSERT_EQ(links.images.size(), 2);
    EXPECT_EQ(links.images[0].source, QStringLiteral("a&b.gif"));
    EXPECT_EQ(links.images[0].useMap, QStringLiteral("rios"));
    EXPECT_FALSE(links.images[0].isMap);
    EXPECT_EQ(links.images[1].source, QStringLiteral("b.gif"));
    EXPECT_TRUE(links.images[1].isMap);
    ASSERT_EQ(links.maps.size(), 1);
    const QList<ImageMapArea> map = links.maps.value(QStringLiteral("rios"));
    ASSERT_EQ(map.size(), 3);
    EXPECT_EQ(map[0].shape, ImageMapArea::Shape::Circle);
    EXPECT_EQ(map[0].coords, (QList<int>{50, 50, 20}));
    EXPECT_EQ(map[0].href, QStringLiteral("goto://R&S"));
    // The shape "polygon" is read as Poly, and nohref leaves href empty.
    EXPECT_EQ(map[1].shape, ImageMapArea::Shape::Poly);
    EXPECT_TRUE(map[1].href.isEmpty());
    EXPECT_EQ(map[2].shape, ImageMapArea::Shape::Default);
    EXPECT_EQ(map[2].href, QStringLiteral("goto://Resto"));
}

TEST(ImageMaps, singleQuotedValuesAreRewrittenInDoubleQuotes)
{
    struct Case {
        QString html;
        QString rewritten;
    };
    // Only attribute values inside tags change: a double quote inside the value becomes &quot;,
    // and a value left open is closed at the end of the input. Apostrophes in text, comments and
    // scripts stay as they are, and so do double-quoted values.
    const Case cases[] = {
        {QStringLiteral("<a href='R&amp;S'>x</a>"), QStringLiteral("<a href=\"R&amp;S\">x</a>")},
        {QStringLiteral("<a title='a \"b\"' href = 'c'>"), QStringLiteral("<a title=\"a &quot;b&quot;\" href = \"c\">")},
        {QStringLiteral("<p>it's 'quoted' text</p>"), QStringLiteral("<p>it's 'quoted' text</p>")},
        {QStringLiteral("<!-- <a href='x'> --><script>if (a<'b') {}</script><a href='y'>"),
         QStringLiteral("<!-- <a href='x'> --><script>if (a<'b') {}</script><a href=\"y\">")},
        {QStringLiteral("<a href=\"it's\">"), QStringLiteral("<a href=\"it's\">")},
        {QStringLiteral("<a href='open"), QStringLiteral("<a href=\"open\"")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::withDoubleQuotedAttributes(c.html), c.rewritten) << c.html.toStdString();
}

// ---------------------------------------------------------------------------
// In the view

class LinkedImages : public ::testing::Test {
protected:
    // The picture is written into a temporary folder that becomes both the current directory and
    // the view's content folder, so the relative src "mapa.jpg" is found; the handler records each
    // target it receives and sets handled.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The picture is 100 by 60 pixels, and the area coordinates in the tests are written for
        // that size.
        testsupport::writeFile(dir.filePath(QStringLiteral("mapa.jpg")), testsupport::jpegBytes(QSize(100, 60)));
        before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        view.setContentFolder(dir.path());
        view.resize(400, 300);
        view.show();
        view.setHotSpotHandler([this](const QString& src, bool& handled) {
            clicked << src;
            handled = true;
        });
    }

    // Restores the working directory that SetUp changed; the temporary folder is removed later,
    // when the members are destroyed.
    void TearDown() override { QDir::setCurrent(before); }

    void load(const QString& html)
    {
        view.loadFromString(html);
        // Pending events are processed so that loading and layout are handled before any position
        // is measured.
        QApplication::processEvents();
    }

    // The top left corner of the n-th picture, in viewport coordinates.
    QPoint pictureCorner(int n = 0)
    {
        // Each picture sits in the document as an object replacement character, so searching n+1
        // times, each search starting from the last match, lands on picture n, counted from 0.
        QTextCursor found;
        for (int i = 0; i <= n; ++i)
            found = view.document()->find(QString(QChar::ObjectReplacementCharacter), found);
        EXPECT_FALSE(found.isNull());
        QTextCursor before(view.document());
        // A cursor placed just before that character gives a rect at the picture's left edge.
        before.setPosition(found.selectionStart());
        return view.cursorRect(before).topLeft();
    }

    QStringList clickAt(QPoint at)
    {
        // clicked is cleared first so the list holds only targets from this click; an empty list
        // means the handler was not called.
        clicked.clear();
        testsupport::click(view.viewport(), at);
        return clicked;
    }

    QTemporaryDir dir;
    QString before;
    platform::HtmlView view;
    QStringList clicked;
};

// Maps raised no link event at all.
TEST_F(LinkedImages, aClickInAMapAreaGivesItsTarget)
{
    // On the 100 by 60 picture, the rect covers the left 40 columns, the circle is centred at
    // (70,30) with radius 12, and the poly is a thin triangle at the top right; default covers the
    // rest.
    load(u(u"<p>Mapa: <img src=\"mapa.jpg\" usemap=\"#regioes\"> fim</p>"
           "<map name=\"regioes\">"
           "<area shape=\"rect\" coords=\"0,0,39,59\" href=\"goto://Oeste\">"
           "<area shape=\"circle\" coords=\"70,30,12\" href=\"goto://Região Central\">"
           "<area shape=\"poly\" coords=\"40,0,99,0,99,14\" nohref>"
           "<area shape=\"default\" href='goto://R&amp;S'>"
           "</map>"));
    const QPoint corner = pictureCorner();
    struct Case {
        QPoint inPicture;
        QStringList clicked;
    };
    // (95,4) lies in the triangle that has no target, and (90,50) is about 28 from the circle's
    // centre and outside both earlier areas, so it falls to default.
    const Case cases[] = {
        {{10, 30}, {QStringLiteral("goto://Oeste")}},
        {{70, 30}, {u(u"goto://Região Central")}},
        {{95, 4}, {}},  // an area without a target hides the ones after it
        {{90, 50}, {QStringLiteral("goto://R&S")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inPicture.x() << "," << c.inPicture.y());
        EXPECT_EQ(clickAt(corner + c.inPicture), c.clicked);
    }
    // Outside the picture there is no link.
    EXPECT_EQ(clickAt(corner + QPoint(130, 30)), QStringList());
}

// An ismap picture in a link gave the link's target without the position.
TEST_F(LinkedImages, anIsmapPictureInALinkAddsTheClickPosition)
{
    load(QStringLiteral("<p>x <a href=\"goto://Mapa\"><img src=\"mapa.jpg\" ismap></a> "
                        "<a href=\"goto://Outro\"><img src=\"mapa.jpg\"></a></p>"));
    const QPoint corner = pictureCorner(0);
    // The target must be the link with the point in the picture appended as ?x,y; EXPECT_NEAR
    // allows one pixel of rounding between the viewport point and the picture position.
    const QStringList got = clickAt(corner + QPoint(30, 40));
    ASSERT_EQ(got.size(), 1);
    static const QRegularExpression form(QStringLiteral("^goto://Mapa\\?(\\d+),(\\d+)$"));
    const QRegularExpressionMatch match = form.match(got[0]);
    ASSERT_TRUE(match.hasMatch()) << got[0].toStdString();
    EXPECT_NEAR(match.captured(1).toInt(), 30, 1);
    EXPECT_NEAR(match.captured(2).toInt(), 40, 1);

    // A picture without ismap is an ordinary link.
    EXPECT_EQ(clickAt(pictureCorner(1) + QPoint(30, 40)), QStringList{QStringLiteral("goto://Outro")});
}

// Entities in a target written in single quotes arrived undecoded.
TEST_F(LinkedImages, singleQuotedTargetsHaveTheirEntitiesDecoded)
{
    // The same target is written in single quotes, in double quotes and without quotes, and every
    // form must reach the handler decoded.
    const struct {
        QString written;
        QString target;
    } cases[] = {
        {QStringLiteral("<a href='goto://R&amp;S'>"), QStringLiteral("goto://R&S")},
        {QStringLiteral("<a href='goto://Dito \"assim\"'>"), QStringLiteral("goto://Dito \"assim\"")},
        {QStringLiteral("<a href='goto://&#193;gua'>"), u(u"goto://Água")},
        {QStringLiteral("<a href=\"goto://R&amp;S\">"), QStringLiteral("goto://R&S")},
        {QStringLiteral("<a href=goto://R&amp;S>"), QStringLiteral("goto://R&S")},
    };
    for (const auto& c : cases) {
        load(QStringLiteral("<p>antes ") + c.written + QStringLiteral("ligação</a> depois</p>"));
        const QTextCursor found = view.document()->find(QStringLiteral("ligação"));
        ASSERT_FALSE(found.isNull());
        QTextCursor middle(view.document());
        // Clicking three characters into the linked word keeps the point inside the link and away
        // from its edges.
        middle.setPosition(found.selectionStart() + 3);
        EXPECT_EQ(clickAt(view.cursorRect(middle).center()), QStringList{c.target}) << c.written.toStdString();
    }
}

}  // namespace
