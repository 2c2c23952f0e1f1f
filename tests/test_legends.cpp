// Legend files: number and coordinate conversions, the block parser and the
// loader of the global legend set.

#include "ansi.h"
#include "errors.h"
#include "testsupport.h"
#include "textfile.h"
#include "vestro_uteis.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

// Writes the string in double quotes, so an expectation on a QString shows readable text when it
// fails; the QPoint overload below prints the point as (x, y).
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
static void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << '(' << point.x() << ", " << point.y() << ')';
}

namespace {

// A legend set is large (513 legends); tests keep theirs on the heap.
std::unique_ptr<TLinks> parse(const QStringList& lines)
{
    auto links = std::make_unique<TLinks>();
    // ParseLinks fills a set that already exists. replacesEverythingOfThePreviousSet shows it
    // first resets every earlier field, so the set does not have to be fresh.
    ParseLinks(lines, *links);
    return links;
}

// Each argument becomes one line of the file, read as Latin-1. The lines arrive already split, so
// no line-ending handling happens here, unlike with LoadLinks.
std::unique_ptr<TLinks> parseLines(std::initializer_list<const char*> lines)
{
    QStringList list;
    for (const char* line : lines)
        list << QString::fromLatin1(line);
    return parse(list);
}

// ---- Integer conversion ----------------------------------------------------

struct IntCase {
    const char* text;
    // An empty value means StrToIntStrict must refuse the text and StrToIntDef must return its
    // default.
    std::optional<int> value;  // empty: invalid
};

// Each case checks three things: the flag StrToIntStrict returns, the value it writes when it
// succeeds, and that StrToIntDef gives the same number or its default.
TEST(StrToIntStrict, convertsOnlyTheWrittenNumberForms)
{
    // The accepted range is symmetric, -2147483647 to 2147483647. Eight hex digits are taken as a
    // 32-bit pattern, so $FFFFFFFF wraps to -1. $80000000 would be -2147483648, and it is refused
    // just like the decimal form.
    const IntCase cases[] = {
        {"12", 12},
        {"0", 0},
        {"-0", 0},
        {"+3", 3},
        {"  -7", -7},
        {"   42", 42},
        {"0000000000000000000012", 12},  // leading zeros never overflow
        {"2147483647", 2147483647},
        {"-2147483647", -2147483647},
        {"-2147483648", std::nullopt},
        {"2147483648", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"$1F", 31},
        {"$1f", 31},
        {"$10", 16},
        {"  $10", 16},
        {"$00000010", 16},
        {"$7FFFFFFF", 2147483647},
        {"$FFFFFFFF", -1},
        {"$FFFFFFFE", -2},
        {"$80000001", -2147483647},
        {"$80000000", std::nullopt},   // -2147483648, outside the range
        {"$123456789", std::nullopt},  // nine digits
        {"$000000010", std::nullopt},  // nine digits, even with a small value
        {"$", std::nullopt},
        {"$G", std::nullopt},
        {"$ 10", std::nullopt},
        {"$10 ", std::nullopt},
        {"-$10", std::nullopt},
        {"+$10", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"3 ", std::nullopt},   // a trailing blank
        {"- 3", std::nullopt},  // sign not directly followed by digits
        {"+-3", std::nullopt},
        {"--3", std::nullopt},
        {"\t3", std::nullopt},  // only the space counts as a blank
        {"\xA0" "3", std::nullopt},  // nor does a no-break space
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const IntCase& c : cases) {
        // The ANSI decode turns the raw bytes into text. This lets the "\xA0" case reach the
        // parser as one non-ASCII character followed by "3".
        const QString text = platform::ansi::decode(QByteArray(c.text));
        SCOPED_TRACE(text.toStdString());
        // No passing case expects 12345. Starting from it shows that a successful call really
        // writes the value rather than leaving it untouched.
        int value = 12345;
        const bool ok = StrToIntStrict(text, value);
        EXPECT_EQ(ok, c.value.has_value());
        if (c.value) {
            EXPECT_EQ(value, *c.value);
        }
        // StrToIntDef must agree on every valid text and give the default -99 on every invalid
        // one. For example, "3 " gives -99.
        EXPECT_EQ(StrToIntDef(text, -99), c.value.value_or(-99));
    }
}

TEST(StrToIntStrict, refusesDigitsOfOtherScripts)
{
    int value = 0;
    // Unicode classes these characters as digits, yet only ASCII digits, and ASCII letters after
    // "$", may convert.
    EXPECT_FALSE(StrToIntStrict(QString(QChar(0x0663)), value));  // Arabic-Indic three
    EXPECT_FALSE(StrToIntStrict(QString(QChar(0xFF11)), value));  // full-width one
    EXPECT_FALSE(StrToIntStrict(QStringLiteral("$") + QChar(0xFF21), value));  // full-width A
}

// ---- Coordinate pairs ------------------------------------------------------

TEST(StrToPoint, splitsAtTheFirstCommaAndZeroesWhatDoesNotConvert)
{
    // The text before the first comma becomes x and the rest becomes y. Each half is converted
    // strictly, and a half that fails becomes 0. With no comma, the one value fills both
    // coordinates, so "7" gives (7, 7). In "1,2,3" the y text is "2,3", which fails, giving (1,
    // 0).
    const struct {
        const char* text;
        QPoint point;
    } cases[] = {
        {"10,20", {10, 20}},
        {"10, 20", {10, 20}},
        {"10 ,20", {0, 20}},
        {"10,20 ", {10, 0}},
        {"$10,$20", {16, 32}},
        {"-5,-6", {-5, -6}},
        {"7", {7, 7}},
        {"15", {15, 15}},
        {"", {0, 0}},
        {",", {0, 0}},
        {"x", {0, 0}},
        {"1,2,3", {1, 0}},
        {",5", {0, 5}},
        {"5,", {5, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToPoint(QString::fromLatin1(c.text)), c.point);
    }
}

// ---- Legend blocks ---------------------------------------------------------

struct BlockCase {
    const char* name;
    // Only these lines go between the braces; the test adds the "{" and "}" itself.
    std::vector<const char*> block;  // the lines between "{" and "}"
    // The expected text, with each "|" of the block already turned into "\r\n".
    const char* text;
    const char* linkTo;
    // Left as {} when the case expects (0, 0).
    QPoint center;
    // 0 also covers a count that fails to convert, whatever Line keys the block holds.
    int lineCount;
};

TEST(ParseLinks, readsEachKeyOfABlockAsWritten)
{
    // In "TextCenter trailing blank", "10,20 " is not the block's last line, so y fails and
    // becomes 0. When the same line comes last, the block trim removes the blank and gives (10,
    // 20).
    const BlockCase cases[] = {
        {"bar becomes a line break", {"Text=Torre|da igreja"}, "Torre\r\nda igreja", "", {}, 0},
        {"bars at the ends", {"Text=|a|"}, "\r\na\r\n", "", {}, 0},
        {"blanks and '=' kept in the value", {"Text= a=b ", "LinkTo=x"}, " a=b ", "x", {}, 0},
        {"the first line of a key wins", {"Text=first", "Text=second"}, "first", "", {}, 0},
        {"keys ignore case", {"text=abc", "LINKTO=x"}, "abc", "x", {}, 0},
        {"an indented line is not found", {"Text=a", " LinkTo=x", "  TextCenter=5,5"}, "a", "", {}, 0},
        {"a blank before '=' is not found", {"Text =a", "LinkTo=x"}, "", "x", {}, 0},
        {"LineCount not a number", {"LineCount=abc", "Line0=1,1"}, "", "", {}, 0},
        {"LineCount negative", {"LineCount=-3", "Line0=1,1"}, "", "", {}, 0},
        {"LineCount with a trailing blank", {"LineCount=3 ", "Line0=1,1"}, "", "", {}, 0},
        {"TextCenter single value", {"TextCenter=15"}, "", "", {15, 15}, 0},
        {"TextCenter empty", {"TextCenter="}, "", "", {0, 0}, 0},
        {"TextCenter missing", {"Text=a"}, "a", "", {0, 0}, 0},
        {"TextCenter blank after comma", {"TextCenter=10, 20"}, "", "", {10, 20}, 0},
        {"TextCenter blank before comma", {"TextCenter=10 ,20"}, "", "", {0, 20}, 0},
        {"TextCenter trailing blank", {"TextCenter=10,20 ", "Text=a"}, "a", "", {10, 0}, 0},
        // The block is trimmed as a whole, so its last line loses its blanks.
        {"trailing blank at the block's end", {"Text=a", "TextCenter=10,20 "}, "a", "", {10, 20}, 0},
        {"trailing blanks of the last text", {"LinkTo=x", "Text=a  "}, "a", "x", {}, 0},
        {"TextCenter hexadecimal", {"TextCenter=$10,$20"}, "", "", {16, 32}, 0},
        {"LineCount in hexadecimal", {"LineCount=$2", "Line0=1,2", "Line1=3,4"}, "", "", {}, 2},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The BaseRes line in front gives each case a top-level key, so the block is read as part
        // of a whole file.
        QStringList file = {u"BaseRes=800,600"_s, u"{"_s};
        for (const char* line : c.block)
            file << QString::fromLatin1(line);
        file << u"}"_s;
        const auto links = parse(file);
        // Stops the case before Items[0] is read if the block was not taken as a legend.
        ASSERT_EQ(links->Count, 1);
        const TLink& item = links->Items[0];
        EXPECT_EQ(item.Text, QString::fromLatin1(c.text));
        EXPECT_EQ(item.LinkTo, QString::fromLatin1(c.linkTo));
        EXPECT_EQ(item.TextCenter, c.center);
        EXPECT_EQ(item.LineCount, c.lineCount);
        // A count that does not convert reads no line, whatever the file has.
        if (c.lineCount == 0) {
            // Lines[0] must stay a null point even though most of these blocks write "Line0=1,1".
            EXPECT_EQ(item.Lines[0], QPoint());
        }
    }
}

TEST(ParseLinks, readsTheExampleFile)
{
    const auto links = parseLines({"BaseRes=800,600", "Titulo=Vista geral", "{", "Text=Torre", "LinkTo=torre",
                              "TextCenter=120,80", "LineCount=2", "Line0=200,140", "Line1=210,160", "}"});
    EXPECT_EQ(links->BaseRes, QPoint(800, 600));
    EXPECT_EQ(links->Titulo, u"Vista geral"_s);
    ASSERT_EQ(links->Count, 1);
    const TLink& item = links->Items[0];
    EXPECT_EQ(item.Text, u"Torre"_s);
    EXPECT_EQ(item.LinkTo, u"torre"_s);
    EXPECT_EQ(item.TextCenter, QPoint(120, 80));
    EXPECT_EQ(item.LineCount, 2);
    EXPECT_EQ(item.Lines[0], QPoint(200, 140));
    EXPECT_EQ(item.Lines[1], QPoint(210, 160));
    // A line beyond LineCount stays a null point.
    EXPECT_EQ(item.Lines[2], QPoint());
}

TEST(ParseLinks, fileWithoutBlocksStillHasTitleAndReferenceSize)
{
    // "Text=" outside any block is not stored anywhere; Items[0] keeps its empty text.
    const auto links = parseLines({"Titulo=Mapa", "BaseRes=1024,768", "Text=outside any block"});
    EXPECT_EQ(links->Count, 0);
    EXPECT_EQ(links->Titulo, u"Mapa"_s);
    EXPECT_EQ(links->BaseRes, QPoint(1024, 768));
    EXPECT_TRUE(links->Items[0].Text.isEmpty());
}

TEST(ParseLinks, keysOfOneBlockNeverReachAnother)
{
    // "Text=outside" and "LinkTo=between" lie outside both blocks, so neither legend may pick them
    // up.
    const auto links = parseLines({"Text=outside", "{", "Text=a", "LinkTo=x", "LineCount=1", "Line0=5,6", "}",
                              "LinkTo=between", "{", "Text=b", "}"});
    ASSERT_EQ(links->Count, 2);
    EXPECT_EQ(links->Items[0].Text, u"a"_s);
    EXPECT_EQ(links->Items[0].LinkTo, u"x"_s);
    EXPECT_EQ(links->Items[1].Text, u"b"_s);
    EXPECT_EQ(links->Items[1].LinkTo, u""_s);
    EXPECT_EQ(links->Items[1].LineCount, 0);
}

TEST(ParseLinks, topLevelKeysAreSearchedInTheWholeFile)
{
    // The first "Titulo" line wins even inside a block, and the block keeps it
    // too; content is expected not to do this, but it must read the same.
    const auto links = parseLines({"{", "Titulo=from block", "Text=a", "}", "Titulo=late", "BaseRes=10,20"});
    EXPECT_EQ(links->Titulo, u"from block"_s);
    EXPECT_EQ(links->BaseRes, QPoint(10, 20));
    EXPECT_EQ(links->Count, 1);
}

TEST(ParseLinks, lineKeysArePlainDecimalIndices)
{
    // Line keys match the written name exactly, ignoring case, so "line11" counts while "Line00"
    // and "Line01" do not. Indices 2 to 9 have no key and stay null, even though LineCount is 12.
    const auto links = parseLines({"{", "LineCount=12", "Line00=9,9", "Line1=1,1", "Line01=8,8", "Line10=10,10",
                              "line11=11,11", "}"});
    const TLink& item = links->Items[0];
    EXPECT_EQ(item.LineCount, 12);
    EXPECT_EQ(item.Lines[0], QPoint());  // "Line00" is not "Line0"
    EXPECT_EQ(item.Lines[1], QPoint(1, 1));
    EXPECT_EQ(item.Lines[10], QPoint(10, 10));
    EXPECT_EQ(item.Lines[11], QPoint(11, 11));
}

TEST(ParseLinks, bracesAnywhereOnALineDelimitBlocks)
{
    // The block's own text is trimmed before it is split, so a key written
    // right after "{" counts even after blanks, while an indented inner line
    // does not.
    const auto links = parseLines({"before {  Text=a", " LinkTo=no", "}{Text=b}", "{", "}", "{Text=c|d}after"});
    // The four blocks are "{  Text=a / LinkTo=no }", "{Text=b}", "{ }" and "{Text=c|d}". The
    // second line of the first block is indented, so its LinkTo is not found.
    ASSERT_EQ(links->Count, 4);
    EXPECT_EQ(links->Items[0].Text, u"a"_s);
    EXPECT_EQ(links->Items[0].LinkTo, u""_s);
    EXPECT_EQ(links->Items[1].Text, u"b"_s);
    EXPECT_EQ(links->Items[2].Text, u""_s);
    EXPECT_EQ(links->Items[3].Text, u"c\r\nd"_s);
}

TEST(ParseLinks, unclosedBlocks)
{
    // A "{" with no "}" anywhere after the last block is not a legend.
    EXPECT_EQ(parseLines({"{", "Text=a", "}", "{", "Text=b"})->Count, 1);
    // A lone "{" with nothing to close it yields no legend at all.
    EXPECT_EQ(parseLines({"{", "Text=a"})->Count, 0);
    // A "}" that comes only before the "{" still lets the loop take the
    // "{": the legend is empty and nothing after it is read.
    const auto links = parseLines({"}", "{", "Text=a"});
    ASSERT_EQ(links->Count, 1);
    EXPECT_EQ(links->Items[0].Text, u""_s);
    // Nested braces: the block ends at the first "}", the rest is outside.
    const auto nested = parseLines({"{", "Text=a", "{", "Text=b", "}", "Text=c", "}"});
    ASSERT_EQ(nested->Count, 1);
    EXPECT_EQ(nested->Items[0].Text, u"a"_s);
}

TEST(ParseLinks, keepsTheFirst513BlocksOfALongerFile)
{
    // 600 blocks, with texts 0 to 599, are more than the set holds.
    QStringList file = {u"BaseRes=10,10"_s};
    for (int i = 0; i < 600; ++i)
        file << u"{"_s << u"Text=%1"_s.arg(i) << u"}"_s;
    const auto links = parse(file);
    EXPECT_EQ(links->Count, MaxLinks);
    EXPECT_EQ(links->Items[0].Text, u"0"_s);
    // The text "512" in the last slot shows the blocks are kept in file order and every later
    // block is dropped.
    EXPECT_EQ(links->Items[MaxLinks - 1].Text, u"512"_s);
}

TEST(ParseLinks, readsAtMostTwentyLeaderLines)
{
    QStringList block = {u"{"_s, u"LineCount=25"_s};
    for (int i = 0; i < 25; ++i)
        block << u"Line%1=%1,%2"_s.arg(i).arg(i * 2);
    block << u"}"_s;
    const auto links = parse(block);
    const TLink& item = links->Items[0];
    // The written count of 25 is capped at MaxLines, which is also the number of slots.
    EXPECT_EQ(item.LineCount, MaxLines);
    EXPECT_EQ(item.Lines[19], QPoint(19, 38));

    // The largest count reads no more (and takes no longer) than 20.
    EXPECT_EQ(parseLines({"{", "LineCount=2147483647", "}"})->Items[0].LineCount, MaxLines);
}

TEST(ParseLinks, keepsALongTextWhole)
{
    // A 300-character text checks that a value has no length limit.
    const QString text(300, QLatin1Char('x'));
    const auto links = parse({u"{"_s, u"Text="_s + text, u"}"_s});
    EXPECT_EQ(links->Items[0].Text, text);
}

TEST(ParseLinks, replacesEverythingOfThePreviousSet)
{
    // The first parse sets every field: title, size, both legends, link, centre and three lines.
    // The second parse must clear all of them, not just overwrite what it reads.
    auto links = parseLines({"BaseRes=1,2", "Titulo=old", "{", "Text=a", "LinkTo=x", "TextCenter=3,4", "LineCount=3",
                        "Line0=1,1", "Line1=2,2", "Line2=3,3", "}", "{", "Text=b", "}"});
    ParseLinks({u"{"_s, u"Text=new"_s, u"LineCount=1"_s, u"Line0=7,7"_s, u"}"_s}, *links);
    EXPECT_EQ(links->Count, 1);
    EXPECT_EQ(links->Titulo, u""_s);
    EXPECT_EQ(links->BaseRes, QPoint());
    EXPECT_EQ(links->Items[0].LinkTo, u""_s);
    EXPECT_EQ(links->Items[0].TextCenter, QPoint());
    EXPECT_EQ(links->Items[0].Lines[0], QPoint(7, 7));
    EXPECT_EQ(links->Items[0].Lines[1], QPoint());
    EXPECT_EQ(links->Items[1].Text, u""_s);
}

// ---- Loading the global set ------------------------------------------------

class LoadLinksTest : public ::testing::Test {
protected:
    // Links is a global set shared by every test. Clearing it here and in TearDown keeps one
    // test's legends from reaching another.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ClearLinks();
    }
    void TearDown() override { ClearLinks(); }

    // Returns the full path inside the temporary directory, which is removed along with the
    // fixture.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        testsupport::writeFile(path, bytes);
        return path;
    }

    QTemporaryDir dir_;
};

TEST_F(LoadLinksTest, readsAWindowsFile)
{
    // The bytes are in a single-byte ANSI code page with CRLF endings. The loader must decode them
    // to the accented text and split at each CRLF.
    const QString path = write(u"torre.txt"_s, "BaseRes=800,600\r\nTitulo=Vista da \xe1rea\r\n{\r\nText=Igreja|S\xe3o "
                                            "Jos\xe9\r\nLinkTo=igreja\r\nTextCenter=120,80\r\n}\r\n");
    LoadLinks(path);
    EXPECT_EQ(Links.Titulo, QString::fromUtf8("Vista da área"));
    EXPECT_EQ(Links.BaseRes, QPoint(800, 600));
    ASSERT_EQ(Links.Count, 1);
    EXPECT_EQ(Links.Items[0].Text, QString::fromUtf8("Igreja\r\nSão José"));
    EXPECT_EQ(Links.Items[0].LinkTo, u"igreja"_s);
}

TEST_F(LoadLinksTest, anyLineEndingAndTheFirstNulEndTheText)
{
    static const char bytes[] = "Titulo=T\n{\rText=a\r\n}\n{\nText=b\n}\0{\nText=c\n}\n";
    // sizeof - 1 drops only the literal's own terminator, so the embedded NUL stays in the file.
    const QString path = write(u"mixed.txt"_s, QByteArray(bytes, sizeof bytes - 1));
    LoadLinks(path);
    EXPECT_EQ(Links.Titulo, u"T"_s);
    // "\n", "\r" and "\r\n" all end a line. Everything after the NUL is ignored, so the "c" block
    // is never seen.
    ASSERT_EQ(Links.Count, 2);
    EXPECT_EQ(Links.Items[1].Text, u"b"_s);
}

TEST_F(LoadLinksTest, missingFileThrowsAfterClearingTheSet)
{
    // A first load fills the set, so the failed load that follows can be seen to clear it.
    LoadLinks(write(u"a.txt"_s, "BaseRes=8,6\r\nTitulo=A\r\n{\r\nText=x\r\nLineCount=1\r\nLine0=2,2\r\n}\r\n"));
    ASSERT_EQ(Links.Count, 1);

    const QString missing = dir_.filePath(u"nao-existe.txt"_s);
    // LoadLinks throws platform::FileOpenError with a message naming the path. FAIL() only runs if
    // no exception comes.
    try {
        LoadLinks(missing);
        FAIL() << "no error for a missing file";
    } catch (const platform::FileOpenError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + missing);
    }
    // The set is cleared even though the load threw: count, title, size and each checked item
    // field.
    EXPECT_EQ(Links.Count, 0);
    EXPECT_EQ(Links.Titulo, u""_s);
    EXPECT_EQ(Links.BaseRes, QPoint());
    EXPECT_EQ(Links.Items[0].Text, u""_s);
    EXPECT_EQ(Links.Items[0].LineCount, 0);
    EXPECT_EQ(Links.Items[0].Lines[0], QPoint());
}

TEST_F(LoadLinksTest, anEmptyFileGivesAnEmptySet)
{
    // An empty file is not an error; the load ends with an empty set and a null reference size.
    LoadLinks(write(u"empty.txt"_s, ""));
    EXPECT_EQ(Links.Count, 0);
    EXPECT_EQ(Links.BaseRes, QPoint());
}

}  // namespace
