// The bounds on what a topic's text may ask of the layout: the HTML cut at
// its limits before parsing, the parsed document's sizes held to what a page
// can show and cut where its layout would pass a limit.

#include "errors.h"
#include "textbounds.h"
#include "textdocument.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using platform::boundDocument;
using platform::boundHtml;
using platform::BoundedHtml;
using platform::TextBound;

const QString kNoteHtml = QStringLiteral("<p>") + platform::textCutNote() + QStringLiteral("</p>");

QString nested(const QString& open, const QString& inner, const QString& close, int levels)
{
    return open.repeated(levels) + inner + close.repeated(levels);
}

QStringList codesOf(const std::vector<TextBound>& bounds)
{
    QStringList codes;
    for (const TextBound& bound : bounds)
        codes << bound.code;
    return codes;
}

// ---- The HTML before parsing --------------------------------------------------

TEST(BoundHtml, htmlWithinTheLimitsComesBackUnchanged)
{
    const QString html = QStringLiteral(
        "<h2>Rios</h2><p style=\"font-size:12pt\">texto</p><ul><li>a<li>b<ul><li>c</ul></ul>"
        "<table border=1 cellpadding=4><tr><td colspan=2 rowspan=3>x</td><td>y</td></tr></table>"
        "<!-- <p><p><p> --><img src=\"gota.jpg\" width=160>");
    const BoundedHtml bounded = boundHtml(html);
    EXPECT_EQ(bounded.html, html);
    EXPECT_TRUE(bounded.bounds.empty());
}

// colspan and rowspan make the parser build the whole grid of cells, so a
// few tags asked for millions of them.
TEST(BoundHtml, spansAreHeldToTheirLimitAsTheParserReadsThem)
{
    struct Case {
        QString html;
        QString bounded;  // empty: unchanged
    };
    const Case cases[] = {
        {QStringLiteral("<td colspan=100000>x"), QStringLiteral("<td colspan=64>x")},
        {QStringLiteral("<TD ROWSPAN=\"70\" colspan=' 999 '>x"), QStringLiteral("<TD ROWSPAN=\"64\" colspan='64'>x")},
        // A quoted ">" does not end the tag, for the parser nor here.
        {QStringLiteral("<td title=\"a>b\" colspan=500>x"), QStringLiteral("<td title=\"a>b\" colspan=64>x")},
        // The parser decodes entities first; no real text writes a span so.
        {QStringLiteral("<td colspan=\"&#49;00000\">x"), QStringLiteral("<td colspan=\"1\">x")},
        {QStringLiteral("<td colspan=64 rowspan=-5>x"), QString()},
        {QStringLiteral("<td colspan=x>y"), QString()},
        {QStringLiteral("<p colspan=100000>x"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html.toStdString());
        const BoundedHtml bounded = boundHtml(c.html);
        EXPECT_EQ(bounded.html, c.bounded.isEmpty() ? c.html : c.bounded);
        EXPECT_EQ(codesOf(bounded.bounds), c.bounded.isEmpty() ? QStringList() : QStringList{QStringLiteral("colspan")});
    }
}

// Each case is cut at the first tag or character past its limit, its open
// elements closed, the note after them.
TEST(BoundHtml, aTextPastALimitIsCutThereWithTheNote)
{
    struct Case {
        const char* name;
        QString html;
        const char* code;
        QString piece;  // counted in what is kept
        qsizetype kept;
    };
    const QString table = QStringLiteral("<table><tr><td>");
    const QString tableEnd = QStringLiteral("</td></tr></table>");
    const Case cases[] = {
        {"paragraphs", QStringLiteral("<p>x").repeated(20005), "texto-longo", QStringLiteral("<p>x"), 20000},
        {"line breaks and pictures", QStringLiteral("x<br><img src=a.jpg>").repeated(10005), "texto-longo",
         QStringLiteral("<img"), 10000},
        // Each item of a list costs the items before it: the 2001st passes
        // two million.
        {"a long list", QStringLiteral("<ul>") + QStringLiteral("<li>x").repeated(3000), "lista-longa",
         QStringLiteral("<li>"), 2000},
        {"paragraphs inside a list's items count in it",
         QStringLiteral("<ol>") + QStringLiteral("<li><p>x").repeated(3000), "lista-longa", QStringLiteral("<p>"), 1000},
        {"lists nested nine deep", nested(QStringLiteral("<ul><li>"), QStringLiteral("x"), QStringLiteral("</ul>"), 9),
         "listas-aninhadas", QStringLiteral("<ul>"), 8},
        // A table's grid has as many columns in every row as its widest.
        {"short rows under a wide one",
         QStringLiteral("<table><tr>") + QStringLiteral("<td>x").repeated(64) + QStringLiteral("<tr><td>y").repeated(400),
         "texto-longo", QStringLiteral("<tr>"), 312},
        {"cells under a rowspan",
         QStringLiteral("<table><tr><td rowspan=64>x") + QStringLiteral("<td>y").repeated(320), "texto-longo",
         QStringLiteral("<td>y"), 311},
        // Each level of nesting doubles the weight of the text inside.
        {"text in a table", table + QString(600000, QLatin1Char('x')) + tableEnd, "tabelas-pesadas",
         QStringLiteral("x"), 500000},
        {"text in three nested tables", nested(table, QString(200000, QLatin1Char('x')), tableEnd, 3),
         "tabelas-pesadas", QStringLiteral("x"), 125000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BoundedHtml bounded = boundHtml(c.html);
        ASSERT_EQ(codesOf(bounded.bounds), QStringList{QString::fromLatin1(c.code)});
        EXPECT_TRUE(bounded.bounds[0].cut);
        ASSERT_TRUE(bounded.html.endsWith(kNoteHtml));
        const QString kept = bounded.html.left(bounded.bounds[0].at);
        EXPECT_EQ(c.html.left(bounded.bounds[0].at), kept);
        EXPECT_EQ(kept.count(c.piece), c.kept);
    }
}

TEST(BoundHtml, theCutClosesTheElementsOpenThere)
{
    const QString html = QStringLiteral("<div><b><a href=\"x\"><ul>") + QStringLiteral("<li>x").repeated(2100);
    const BoundedHtml bounded = boundHtml(html);
    EXPECT_TRUE(bounded.html.endsWith(QStringLiteral("<li>x</ul></a></b></div>") + kNoteHtml));
    // Comments hold nothing that counts.
    EXPECT_EQ(boundHtml(QStringLiteral("<!--") + QStringLiteral("<p>").repeated(30000) + QStringLiteral("-->")).html,
              QStringLiteral("<!--") + QStringLiteral("<p>").repeated(30000) + QStringLiteral("-->"));
}

// ---- The parsed document ----------------------------------------------------------

QTextDocument* parsed(const QString& html)
{
    auto* document = new QTextDocument;
    document->setDefaultFont(platform::textFont());
    document->setHtml(html);
    return document;
}

TEST(BoundDocument, sizesPastWhatAPageShowsAreHeldAndOrdinaryOnesKept)
{
    struct Case {
        const char* html;
        const char* code;  // nullptr: nothing held
        std::function<bool(QTextDocument&)> holds;
    };
    const auto firstChar = [](QTextDocument& d) { return QTextCursor(d.findBlockByNumber(0)).charFormat(); };
    const auto firstCharAfter = [](QTextDocument& d) {
        QTextCursor cursor(d.findBlockByNumber(0));
        cursor.movePosition(QTextCursor::NextCharacter);
        return cursor.charFormat();
    };
    const auto firstBlock = [](QTextDocument& d) { return d.findBlockByNumber(0).blockFormat(); };
    const auto firstTable = [](QTextDocument& d) {
        return qobject_cast<QTextTable*>(d.rootFrame()->childFrames().value(0));
    };
    const Case cases[] = {
        {"<p style='font-size:9000pt'>x", "fonte", [&](QTextDocument& d) { return firstCharAfter(d).fontPointSize() == 72; }},
        {"<p style='font-size:5000px'>x", "fonte", [&](QTextDocument& d) { return firstCharAfter(d).intProperty(QTextFormat::FontPixelSize) == 96; }},
        {"<p style='font-size:14pt'>x", nullptr, [&](QTextDocument& d) { return firstCharAfter(d).fontPointSize() == 14; }},
        {"<p style='letter-spacing:1000px'>x", "espacamento",
         [&](QTextDocument& d) { return firstCharAfter(d).fontLetterSpacing() == 100; }},
        {"<p style='line-height:100000%'>x", "altura-de-linha", [&](QTextDocument& d) { return firstBlock(d).lineHeight() == 1000; }},
        {"<p style='line-height:150%'>x", nullptr, [&](QTextDocument& d) { return firstBlock(d).lineHeight() == 150; }},
        {"<p style='margin-top:100000px; text-indent:-5000px'>x", "margem",
         [&](QTextDocument& d) { return firstBlock(d).topMargin() == 256 && firstBlock(d).textIndent() == -256; }},
        {"<p style='-qt-block-indent:1000'>x", "recuo", [&](QTextDocument& d) { return firstBlock(d).indent() == 10; }},
        {"<p style='margin:10px'>x", nullptr, [&](QTextDocument& d) { return firstBlock(d).topMargin() == 10; }},
        {"<table border=100000 cellpadding=100000 cellspacing=5><tr><td>x</td></tr></table>", "margem",
         [&](QTextDocument& d) {
             const QTextTableFormat f = firstTable(d)->format();
             return f.border() == 256 && f.cellPadding() == 256 && f.cellSpacing() == 5;
         }},
        {"<table width=100000><tr><td width=900%>x</td></tr></table>", "largura",
         [&](QTextDocument& d) {
             const QTextTableFormat f = firstTable(d)->format();
             return f.width() == QTextLength(QTextLength::FixedLength, 4096)
                    && f.columnWidthConstraints().value(0) == QTextLength(QTextLength::PercentageLength, 100);
         }},
        {"<table width=500 border=1 cellpadding=4><tr><td width=160>x</td></tr></table>", nullptr,
         [&](QTextDocument& d) { return firstTable(d)->format().width() == QTextLength(QTextLength::FixedLength, 500); }},
        {"<img src=x.jpg width=100000 height=50000>", "largura",
         [&](QTextDocument& d) {
             const QTextImageFormat f = firstCharAfter(d).toImageFormat();
             return f.width() == 4096 && f.height() == 2048;
         }},
        {"<img src=x.jpg width=160 height=120>", nullptr,
         [&](QTextDocument& d) { return firstCharAfter(d).toImageFormat().width() == 160; }},
    };
    Q_UNUSED(firstChar);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        std::unique_ptr<QTextDocument> document(parsed(QString::fromUtf8(c.html)));
        const QString before = document->toHtml();
        const std::vector<TextBound> bounds = boundDocument(*document, {});
        EXPECT_EQ(codesOf(bounds), c.code ? QStringList{QString::fromLatin1(c.code)} : QStringList());
        EXPECT_TRUE(c.holds(*document));
        if (!c.code)
            EXPECT_EQ(document->toHtml(), before);
        for (const TextBound& bound : bounds)
            EXPECT_FALSE(bound.cut);
    }
}

// What the layout could never finish, or only after minutes, is cut where it
// would pass the limit; what comes before stays.
TEST(BoundDocument, aTextTooTallOrWithAWordTooLongIsCutWithTheNote)
{
    struct Case {
        const char* name;
        QString html;
        const char* code;
        QString keptStart;  // the plain text kept starts so
    };
    const QString note = platform::textCutNote();
    const Case cases[] = {
        // Each word on a line of its own, seven million pixels down.
        {"a column one word wide",
         QStringLiteral("<p>antes</p><table><tr><td width=1>") + QStringLiteral("x ").repeated(500000)
             + QStringLiteral("</td></tr></table><p>depois</p>"),
         "texto-alto", QStringLiteral("antes\n") + note},
        // Breaking a word longer than a line takes the layout the square of its length.
        {"a word too long to break",
         QStringLiteral("<p>um dois ") + QString(1500, QLatin1Char('x')) + QStringLiteral(" fim</p><p>depois</p>"), "palavra-longa",
         QStringLiteral("um dois \n") + note},
        {"a paragraph too tall",
         QStringLiteral("<p>antes</p><p style='font-size:72pt'>") + QStringLiteral("palavra ").repeated(100000) + QStringLiteral("</p>"),
         "texto-alto", QStringLiteral("antes\npalavra palavra")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QTextDocument> document(parsed(c.html));
        const std::vector<TextBound> bounds = boundDocument(*document, {});
        ASSERT_EQ(codesOf(bounds), QStringList{QString::fromLatin1(c.code)});
        EXPECT_TRUE(bounds[0].cut);
        const QString text = document->toPlainText();
        EXPECT_TRUE(text.startsWith(c.keptStart)) << text.left(60).toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\n") + note)) << text.right(60).toStdString();
        EXPECT_LT(text.size(), c.html.size());
        // The note is a plain paragraph of its own, in no list or table.
        const QTextBlock last = document->lastBlock();
        EXPECT_EQ(last.text(), note);
        EXPECT_EQ(last.textList(), nullptr);
        EXPECT_EQ(document->frameAt(last.position()), document->rootFrame());
        document->setTextWidth(platform::kEstimateWidth);
        EXPECT_LT(document->size().height(), platform::kLayoutHeightLimit);
    }
}

// ---- The document of a text ---------------------------------------------------------

// The whole path: refused beyond the hard limits, bounded within them, and
// nothing laid out before the bounds: a text that never finished laying out
// now loads at once.
TEST(TextDocument, loadsBoundedAndRefusesWhatIsBeyondTheHardLimits)
{
    platform::TextDocument document;
    document.setDefaultFont(platform::textFont());
    const platform::TextDocument::Loaded loaded = document.load(
        QStringLiteral("<p style='line-height:100000%'>") + QStringLiteral("linha<br>").repeated(600)
        + QStringLiteral("</p><p><span style='font-size:12pt'>x</span>"));
    EXPECT_EQ(codesOf(loaded.bounds), QStringList{QStringLiteral("altura-de-linha")});
    // Written point sizes scale by 9/12.
    QTextCursor x = document.find(QStringLiteral("x"));
    EXPECT_EQ(x.charFormat().fontPointSize(), 9);

    EXPECT_THROW(document.load(nested(QStringLiteral("<div>"), QStringLiteral("x"), QStringLiteral("</div>"), 200)),
                 platform::Error);
    EXPECT_TRUE(document.isEmpty());
}

}  // namespace
