/*
 * Tests for printing a topic's lines through a recording print job and for exporting a topic as
 * HTML lines. The recorder keeps each canvas call ("text", "fontPoints") with its rectangle and
 * page. The tests trace where each line lands: title then a blank line, wrapping, moving to a new
 * page, lines taller than a page, the page limit with its cut note, and printer failures thrown as
 * platform::Error. The export tests check how the heading and the topic's line breaks become
 * lines.
 */
#include "textoutput.h"

#include "fakeprinting.h"
#include "textbounds.h"

#include <gtest/gtest.h>

namespace {

using testsupport::CanvasCall;
using testsupport::RecordingPrintJob;

// Keeps only the strings of the "text" calls, in the order they were drawn, so a test can compare
// what was printed without looking at rectangles.
QStringList printedTexts(const RecordingPrintJob& job)
{
    QStringList texts;
    for (const CanvasCall& call : job.recorder.callsOf(QStringLiteral("text")))
        texts << call.text;
    return texts;
}

// The recording canvas: 1000x1000 pages, 100 characters per line, lines 100
// high, so ten one-line lines fill a page.
TEST(PrintText, titleThenBlankLineThenBody)
{
    RecordingPrintJob job;
    PrintTextLines(job, PrintedLines(QStringLiteral("Rios"), {QStringLiteral("A"), QStringLiteral("B")}));

    EXPECT_EQ(printedTexts(job), (QStringList{QStringLiteral("Rios"), QStringLiteral(" "), QStringLiteral("A"),
                                              QStringLiteral("B")}));
    const auto texts = job.recorder.callsOf(QStringLiteral("text"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(texts[i].rect, QRect(0, 100 * i, 1000, 100)) << i;
    EXPECT_EQ(job.title, QStringLiteral("Tessaly"));
    EXPECT_TRUE(job.ended);
    EXPECT_EQ(job.pages, 1);
    const auto fonts = job.recorder.callsOf(QStringLiteral("fontPoints"));
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].text, QStringLiteral("Times New Roman"));
    EXPECT_EQ(fonts[0].number, 11);
}

TEST(PrintText, longLine_wrapsAndAdvancesByItsWholeHeight)
{
    RecordingPrintJob job;
    // 250 characters at 100 per line wrap into 3 lines, a rectangle 300 high. The next line starts
    // at y=300 on the same page.
    PrintTextLines(job, {QString(250, QLatin1Char('x')), QStringLiteral("next")});

    const auto texts = job.recorder.callsOf(QStringLiteral("text"));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rect, QRect(0, 0, 1000, 300));
    EXPECT_EQ(texts[1].rect, QRect(0, 300, 1000, 100));
    EXPECT_EQ(texts[1].page, 0);
}

TEST(PrintText, lineThatDoesNotFit_startsTheNextPageAtTheTop)
{
    RecordingPrintJob job;
    // Eight one-line lines fill y 0–800. The 300-high line would end at 1100, past the 1000-high
    // page, so it starts page 1 at y=0.
    QStringList lines(8, QStringLiteral("a"));
    lines << QString(250, QLatin1Char('x')) << QStringLiteral("b");
    PrintTextLines(job, lines);

    const auto texts = job.recorder.callsOf(QStringLiteral("text"));
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[7].rect, QRect(0, 700, 1000, 100));
    EXPECT_EQ(texts[7].page, 0);
    EXPECT_EQ(texts[8].rect, QRect(0, 0, 1000, 300));
    EXPECT_EQ(texts[8].page, 1);
    EXPECT_EQ(texts[9].rect, QRect(0, 300, 1000, 100));
    EXPECT_EQ(job.pages, 2);
}

TEST(PrintText, lineThatExactlyFillsThePage_staysOnIt)
{
    RecordingPrintJob job;
    // The tenth line ends exactly at 1000, the page height, so it stays on page 0. Only the
    // eleventh moves to page 1.
    PrintTextLines(job, QStringList(10, QStringLiteral("a")) << QStringLiteral("b"));

    const auto texts = job.recorder.callsOf(QStringLiteral("text"));
    EXPECT_EQ(texts[9].rect, QRect(0, 900, 1000, 100));
    EXPECT_EQ(texts[9].page, 0);
    EXPECT_EQ(texts[10].rect, QRect(0, 0, 1000, 100));
    EXPECT_EQ(texts[10].page, 1);
}

// A line taller than a page never fits anywhere; it used to start new pages
// without end. It gets a page of its own, cut at the page's end.
TEST(PrintText, lineTallerThanAPage_getsItsOwnPageAndPrintingEnds)
{
    // 1500 characters make 15 lines, 1500 high, which no page holds. With nothing before, it takes
    // page 0. With three lines before, it takes page 1. Either way it is clipped to 1000, and
    // "after" goes on the page that follows.
    for (const int before : {0, 3}) {
        RecordingPrintJob job;
        QStringList lines(before, QStringLiteral("a"));
        lines << QString(1500, QLatin1Char('x')) << QStringLiteral("after");
        PrintTextLines(job, lines);

        const auto texts = job.recorder.callsOf(QStringLiteral("text"));
        ASSERT_EQ(texts.size(), size_t(before + 2));
        const CanvasCall& oversize = texts[before];
        EXPECT_EQ(oversize.rect, QRect(0, 0, 1000, 1000)) << before;
        EXPECT_EQ(oversize.page, before == 0 ? 0 : 1);
        EXPECT_EQ(texts.back().rect, QRect(0, 0, 1000, 100));
        EXPECT_EQ(texts.back().page, oversize.page + 1);
        EXPECT_TRUE(job.ended);
    }
}

// A text of a 1.8-million-character paragraph once held the window for 15 s
// while it printed hundreds of pages. Past the limit one more page holds the note.
TEST(PrintText, pastThePageLimit_aLastPageHoldsTheNote)
{
    RecordingPrintJob job;
    // 500 lines more than the limited pages hold, at ten per page: every full page is printed,
    // then one extra page at index kPrintedPageLimit carries the note alone at its top.
    PrintTextLines(job, QStringList(10 * kPrintedPageLimit + 500, QStringLiteral("a")));

    const QStringList texts = printedTexts(job);
    ASSERT_EQ(texts.size(), qsizetype(10 * kPrintedPageLimit + 1));
    EXPECT_EQ(texts.back(), platform::textCutNote());
    const auto calls = job.recorder.callsOf(QStringLiteral("text"));
    EXPECT_EQ(calls.back().page, kPrintedPageLimit);
    EXPECT_EQ(calls.back().rect.topLeft(), QPoint(0, 0));
    EXPECT_EQ(job.pages, kPrintedPageLimit + 1);
    EXPECT_TRUE(job.ended);

    // A text that just fills the pages ends without it.
    RecordingPrintJob full;
    // Exactly ten lines per page for every page leaves nothing over, so no note page is added.
    PrintTextLines(full, QStringList(10 * kPrintedPageLimit, QStringLiteral("a")));
    EXPECT_EQ(full.pages, kPrintedPageLimit);
    EXPECT_NE(printedTexts(full).back(), platform::textCutNote());
}

TEST(PrintText, printerFailure_throws)
{
    // 25 lines need three pages, so each named failing step (begin, newPage, end) is actually
    // reached.
    for (const char* step : {"begin", "newPage", "end"}) {
        RecordingPrintJob job;
        job.failAt = QString::fromLatin1(step);
        EXPECT_THROW(PrintTextLines(job, QStringList(25, QStringLiteral("a"))), platform::Error) << step;
    }
}

TEST(ExportText, htmlFile_holdsHeadingAndTopicTextLineByLine)
{
    // The text's first piece is joined to the heading line and its last to the closing tags; empty
    // pieces from leading or trailing breaks add no line. With "a\nb\rc" that gives heading+"a",
    // "b", "c"+closing.
    EXPECT_EQ(ExportedHtmlLines(QStringLiteral("Rios"), QStringLiteral("\r\n<p>Água</p>\r\n<p>b</p>\r\n")),
              (QStringList{QStringLiteral("<html><body><h2><b>Rios</b></h2>"), QStringLiteral("<p>Água</p>"),
                           QStringLiteral("<p>b</p>"), QStringLiteral("</body></html>")}));
    // Every kind of line break becomes a line of its own.
    EXPECT_EQ(ExportedHtmlLines(QStringLiteral("T"), QStringLiteral("a\nb\rc")),
              (QStringList{QStringLiteral("<html><body><h2><b>T</b></h2>a"), QStringLiteral("b"),
                           QStringLiteral("c</body></html>")}));
}

TEST(ExportText, topicWithoutText_exportsTheHeadingAlone)
{
    // An empty text leaves the heading and the closing tags together on one line.
    EXPECT_EQ(ExportedHtmlLines(QStringLiteral("Mapa"), QString()),
              QStringList{QStringLiteral("<html><body><h2><b>Mapa</b></h2></body></html>")});
}

}  // namespace
