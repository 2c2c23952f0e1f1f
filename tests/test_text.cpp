/*
 * Tests the Windows-1252 text layer and the line-file helpers built on it. The ansi functions map
 * each byte to one character and back, and their casing, trimming, comparison and sorting follow
 * that code page. The line functions split on any kind of break, join with CR LF and look up
 * "key=value" lines. The file readers are checked against each other: decoding readJoinedBytes and
 * calling readText must both give exactly joinLines of readLines. Writes must replace a file whole
 * or leave it as it was, and paths resolve ignoring the case of each name.
 */
#include "ansi.h"
#include "errors.h"
#include "paths.h"
#include "textfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QString u(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Holds each byte value 0 to 255 once, at its own index, so character b of the decoded text
// belongs to byte b.
QByteArray allBytes()
{
    QByteArray bytes(256, '\0');
    for (int b = 0; b < 256; ++b)
        bytes[b] = char(b);
    return bytes;
}

using testsupport::fileBytes;
using testsupport::FileSizeLimit;

}  // namespace

// ---------------------------------------------------------------------------
// Windows-1252

TEST(Ansi, decodesEveryByteToOneCharacterAndBack)
{
    const QByteArray bytes = allBytes();
    const QString text = ansi::decode(bytes);
    ASSERT_EQ(text.size(), 256);
    // Encoding the decoded text must give back all 256 bytes, the unassigned ones included.
    EXPECT_EQ(ansi::encode(text), bytes);
    // Positions found in the text must name the same byte in the file, so no
    // two bytes may share a character.
    for (int a = 0; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b)
            ASSERT_NE(text[a], text[b]) << a << " " << b;
}

TEST(Ansi, decodesLikeTheSystemCodecForEveryAssignedByte)
{
    // Qt's own codec, looked up by name, is the reference; the test is skipped on a Qt build that
    // lacks it.
    QStringDecoder system("windows-1252");
    if (!system.isValid())
        GTEST_SKIP() << "this Qt has no windows-1252 codec";
    const QByteArray bytes = allBytes();
    const QString expected = system.decode(bytes);
    ASSERT_EQ(expected.size(), 256);
    const QString text = ansi::decode(bytes);
    for (int b = 0; b < 256; ++b) {
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            continue;  // unassigned in Windows-1252; codecs differ
        EXPECT_EQ(text[b].unicode(), expected[b].unicode()) << "byte " << b;
    }
}

TEST(Ansi, decodesTheBytesThatLatin1GetsWrong)
{
    struct Case {
        unsigned char byte;
        char16_t expected;
    };
    // In 0x80–0x9F Windows-1252 has letters and punctuation where Latin-1 has control codes. The
    // unassigned 0x81 must still decode to U+0081, and bytes from 0xA0 up match Latin-1.
    const Case cases[] = {
        {0x80, u'€'}, {0x8A, u'Š'}, {0x8C, u'Œ'}, {0x93, u'“'}, {0x96, u'–'},
        {0x9A, u'š'}, {0x9C, u'œ'}, {0x9F, u'Ÿ'}, {0x81, 0x0081}, {0xA0, 0x00A0},
        {0xC1, u'Á'}, {0xE7, u'ç'}, {0xFF, u'ÿ'}, {'[', u'['},
    };
    for (const Case& c : cases) {
        const char byte = char(c.byte);
        EXPECT_EQ(ansi::decode(&byte, 1), QString(QChar(c.expected))) << int(c.byte);
    }
}

TEST(Ansi, encodesCharactersOutsideTheCodePageAsQuestionMarks)
{
    EXPECT_EQ(ansi::encode(u(u"Água €")), QByteArray("\xC1gua \x80"));
    EXPECT_EQ(ansi::encode(u(u"a\u0100b\u4E2D")), QByteArray("a?b?"));
}

TEST(Ansi, upperCasesByteForByteAsTheWindowsLocaleDoes)
{
    struct Case {
        char16_t small;
        char16_t capital;
    };
    // Capitals such as "Š", "Œ" and "Ÿ" lie outside Latin-1 but inside the code page, so they are
    // reached; "ß" and "µ" have no capital in the code page and stay as they are.
    const Case cases[] = {
        {u'a', u'A'}, {u'z', u'Z'}, {u'á', u'Á'}, {u'à', u'À'}, {u'â', u'Â'},
        {u'ã', u'Ã'}, {u'ç', u'Ç'}, {u'é', u'É'}, {u'ê', u'Ê'}, {u'í', u'Í'},
        {u'ó', u'Ó'}, {u'ô', u'Ô'}, {u'õ', u'Õ'}, {u'ú', u'Ú'}, {u'ü', u'Ü'},
        {u'ø', u'Ø'}, {u'þ', u'Þ'}, {u'š', u'Š'}, {u'œ', u'Œ'}, {u'ž', u'Ž'},
        {u'ÿ', u'Ÿ'},
        // No capital in the code page, or not a letter: unchanged.
        {u'ß', u'ß'}, {u'µ', u'µ'}, {u'÷', u'÷'}, {u'ª', u'ª'}, {u'º', u'º'},
        {u'1', u'1'}, {u'[', u'['}, {u']', u']'}, {u'@', u'@'}, {u'`', u'`'},
        {u'{', u'{'},
        // Capitals stay.
        {u'A', u'A'}, {u'Á', u'Á'}, {u'Š', u'Š'}, {u'Ÿ', u'Ÿ'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ansi::upperChar(QChar(c.small)), QChar(c.capital)) << QString(QChar(c.small)).toStdString();
}

TEST(Ansi, upperCasingKeepsLengthAndPositions)
{
    const QString text = ansi::decode(allBytes());
    // upperCase must agree with upperChar at every index of all 256 characters, so no character
    // may turn into two characters or vanish.
    const QString upper = ansi::upperCase(text);
    ASSERT_EQ(upper.size(), text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        EXPECT_EQ(upper[i], ansi::upperChar(text[i]));
    // Every capital is still a Windows-1252 character.
    EXPECT_EQ(ansi::decode(ansi::encode(upper)), upper);
    EXPECT_EQ(ansi::upperCase(u(u"água rasa, ß µ")), u(u"ÁGUA RASA, ß µ"));
}

TEST(Ansi, comparesIgnoringCaseButNotAccents)
{
    // Case is folded by the code page's rules, so "œuvre" matches "ŒUVRE"; accents and a trailing
    // space still make two texts differ.
    EXPECT_TRUE(ansi::sameTextIgnoringCase(u(u"Água"), u(u"ÁGUA")));
    EXPECT_TRUE(ansi::sameTextIgnoringCase(u(u"œuvre"), u(u"ŒUVRE")));
    EXPECT_FALSE(ansi::sameTextIgnoringCase(u(u"agua"), u(u"ÁGUA")));
    EXPECT_FALSE(ansi::sameTextIgnoringCase(u(u"Agua"), u(u"Agua ")));
}

TEST(Ansi, trimsCharactersUpToBlankOnly)
{
    struct Case {
        QString text;
        QString expected;
    };
    // Characters coded 0 to 32, from NUL and the control codes up to space, are stripped from both
    // ends only. Inner breaks and anything above 127, such as U+00A0 or U+0081, stay.
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral(" \t\r\n"), QString()},
        {QStringLiteral("\r\n  *  \r\n"), QStringLiteral("*")},
        {QStringLiteral("  a b  "), QStringLiteral("a b")},
        {QString(QChar(1)) + QStringLiteral("a") + QChar(31), QStringLiteral("a")},
        {QString(QChar(0)) + QStringLiteral("a") + QChar(0), QStringLiteral("a")},
        // A no-break space and other characters above 127 are kept.
        {u(u"\t x\u00A0 \r\n"), u(u"x\u00A0")},
        {u(u"\u00A0a\u00A0"), u(u"\u00A0a\u00A0")},
        {u(u"\u0081a"), u(u"\u0081a")},
        {QStringLiteral("a\r\n\r\nb"), QStringLiteral("a\r\n\r\nb")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ansi::trim(c.text), c.expected) << c.text.toStdString();
}

TEST(Ansi, sortsAlphabeticallyIgnoringCaseAndAccents)
{
    struct Case {
        QString a;
        QString b;
        int sign;
    };
    // Letters compare without case or accents, and the first real difference decides. "Água2" ties
    // with "agua1" up to the digit, where 2 > 1. Digits compare one at a time, so "img10" sorts
    // before "img2", and a prefix comes first.
    const Case cases[] = {
        {QStringLiteral("abc"), QStringLiteral("ABD"), -1},
        {QStringLiteral("B"), QStringLiteral("a"), 1},
        {QStringLiteral("Rio"), QStringLiteral("rio"), 0},
        {u(u"água"), QStringLiteral("agub"), -1},
        {u(u"Água2"), QStringLiteral("agua1"), 1},
        {QStringLiteral("img10"), QStringLiteral("img2"), -1},  // no number order
        {QStringLiteral("rio"), QStringLiteral("rios"), -1},
        {QStringLiteral("zebra"), u(u"Ébano"), 1},
    };
    for (const Case& c : cases) {
        const int order = ansi::compareTextForSorting(c.a, c.b);
        // Reduces any int to -1, 0 or 1, since only the sign of the comparison is checked.
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a.toStdString() << " vs " << c.b.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Lines

TEST(TextFile, splitsLinesAtEveryKindOfBreak)
{
    struct Case {
        const char* name;
        QString text;
        QStringList lines;
    };
    // A break is CR LF, a lone CR or a lone LF, so LF CR and CR CR LF are two breaks each. A final
    // break ends a line without starting a new one, so "a\r\n\r\n" gives "a" and one empty line. A
    // NUL ends the text, and everything after it is dropped.
    const Case cases[] = {
        {"empty", QString(), {}},
        {"CR LF", QStringLiteral("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {"lone LF", QStringLiteral("a\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {"lone CR", QStringLiteral("a\rb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {"LF CR is two breaks", QStringLiteral("a\n\rb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"CR CR LF is two breaks", QStringLiteral("a\r\r\nb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"trailing break adds no line", QStringLiteral("a\r\n"), {QStringLiteral("a")}},
        {"trailing lone CR", QStringLiteral("a\r"), {QStringLiteral("a")}},
        {"empty last line kept", QStringLiteral("a\r\n\r\n"), {QStringLiteral("a"), QString()}},
        {"only a break", QStringLiteral("\r\n"), {QString()}},
        {"empty inner lines kept", QStringLiteral("a\r\n\r\n\nb"), {QStringLiteral("a"), QString(), QString(), QStringLiteral("b")}},
        {"lines not trimmed", QStringLiteral("  a \t\r\n b"), {QStringLiteral("  a \t"), QStringLiteral(" b")}},
        {"NUL ends the text", QStringLiteral("a") + QChar(0) + QStringLiteral("b\r\nc"), {QStringLiteral("a")}},
        {"NUL first", QString(QChar(0)) + QStringLiteral("a"), {}},
        {"NUL after a break", QStringLiteral("a\r\n") + QChar(0) + QStringLiteral("b"), {QStringLiteral("a")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitLines(c.text), c.lines) << c.name;
}

TEST(TextFile, joinsWithCrLfAfterEveryLine)
{
    // Every line, the last one included, gets CR LF after it. No lines give an empty string, and
    // one empty line gives "\r\n".
    EXPECT_EQ(joinLines({}), QString());
    EXPECT_EQ(joinLines({QString()}), QStringLiteral("\r\n"));
    EXPECT_EQ(joinLines({QStringLiteral("a"), QString(), QStringLiteral("b")}), QStringLiteral("a\r\n\r\nb\r\n"));
}

TEST(TextFile, findsTheValueOfTheFirstMatchingKey)
{
    struct Case {
        QStringList lines;
        QString key;
        QString expected;
    };
    // The key is the text before the first "=", matched whole and without case by the code page's
    // rules, so " Text" and "Titulo " miss. The first hit wins and the rest after "=" is its
    // value. No hit, or a line with no "=", gives an empty QString.
    const Case cases[] = {
        {{QStringLiteral(" Text=a"), QStringLiteral("text=b"), QStringLiteral("Text=c")}, QStringLiteral("Text"), QStringLiteral("b")},
        {{QStringLiteral("Titulo=a=b")}, QStringLiteral("TITULO"), QStringLiteral("a=b")},
        {{QStringLiteral("Titulo =x"), QStringLiteral("Titulo=")}, QStringLiteral("Titulo"), QString()},
        {{u(u"TÍTULO=x")}, u(u"título"), QStringLiteral("x")},
        {{QStringLiteral("Titulo=x")}, u(u"Título"), QString()},
        {{QStringLiteral("LinkTo")}, QStringLiteral("LinkTo"), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueOf(c.lines, c.key), c.expected) << c.key.toStdString();
}

// ---------------------------------------------------------------------------
// Files

class TextFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(TextFiles, readsWindowsBytesAndBreaks)
{
    testsupport::writeFile(path(QStringLiteral("a.txt")), QByteArray("\xC1gua\r\nLF\nCR\rLFCR\n\r\x80 \x9C\r\n"));
    EXPECT_EQ(readLines(path(QStringLiteral("a.txt"))),
              (QStringList{u(u"Água"), QStringLiteral("LF"), QStringLiteral("CR"), QStringLiteral("LFCR"), QString(), u(u"€ œ")}));
}

TEST_F(TextFiles, stopsReadingAtTheFirstNul)
{
    // The length 11 is passed so that the embedded NUL and the bytes after it are written too.
    testsupport::writeFile(path(QStringLiteral("nul.txt")), QByteArray("a\r\nb\0c\r\nd\r\n", 11));
    EXPECT_EQ(readLines(path(QStringLiteral("nul.txt"))), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // readText gives the joined form: each kept line followed by CR LF, the last one too.
    EXPECT_EQ(readText(path(QStringLiteral("nul.txt"))), QStringLiteral("a\r\nb\r\n"));
}

TEST_F(TextFiles, missingFileFailsWithItsPath)
{
    const QString missing = path(QStringLiteral("dados/topicos.txt"));
    try {
        readLines(missing);
        FAIL() << "no error";
    } catch (const FileOpenError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + missing);
    }
    EXPECT_THROW(readJoinedBytes(missing), FileOpenError);
    EXPECT_THROW(readText(missing), FileOpenError);
}

TEST_F(TextFiles, aFolderIsNotAFileToRead)
{
    QDir(dir_.path()).mkdir(QStringLiteral("folder"));
    // Opening a folder as a file must fail with an Error rather than read as empty.
    EXPECT_THROW(readLines(path(QStringLiteral("folder"))), Error);
}

TEST_F(TextFiles, readsTheJoinedFormAsReadingLinesAndJoiningThemWould)
{
    const QByteArray files[] = {
        QByteArray(),
        QByteArray("\r\n"),
        QByteArray("a\r\nb\r\n"),
        QByteArray("a\r\nb"),
        QByteArray("a\nb\n"),
        QByteArray("a\rb\r"),
        QByteArray("a\n\rb\r\n"),
        QByteArray("a\r\r\n\n\n"),
        QByteArray("\n"),
        QByteArray("\r"),
        // Sized by the literal itself: a count written by hand once read a
        // byte past its end.
        QByteArrayLiteral("[A]\r\n<p>x</p>\r\n\0[B]\r\n"),
        QByteArrayLiteral("a\r\n\0"),
        QByteArray("\xC1gua \x80\r\n\xFF"),
    };
    int n = 0;
    for (const QByteArray& bytes : files) {
        const QString file = path(QStringLiteral("f%1.txt").arg(n++));
        testsupport::writeFile(file, bytes);
        // readLines followed by joinLines is the reference that both joined readers must match,
        // for empty files, lone breaks, NULs and high bytes alike.
        const QString expected = joinLines(readLines(file));
        EXPECT_EQ(ansi::decode(readJoinedBytes(file)), expected) << bytes.toStdString();
        EXPECT_EQ(readText(file), expected) << bytes.toStdString();
    }
}

// The joined form is found eight bytes at a time; a break, a NUL or a high
// byte may stand at any place in such a word.
TEST_F(TextFiles, readsTheJoinedFormWhereverABreakFallsInALongLine)
{
    // The last mark is two high bytes followed by CR LF, so bytes above 127 sit right before a
    // break.
    const QByteArray marks[] = {"\r\n", "\r", "\n", "\n\r", QByteArray("\0", 1), "\x8D\x8A\x0D\x0A"};
    int n = 0;
    for (const QByteArray& mark : marks) {
        // Offsets 0 to 23 move the mark through every position of three 8-byte words.
        for (int offset = 0; offset < 24; ++offset) {
            // A high byte leads. 17 bytes follow the mark, so the next line spans more than two
            // words, and 0 to 8 bytes after the final CR LF vary where the file ends within its
            // last word.
            const QByteArray bytes = "\xE1" + QByteArray(offset, 'x') + mark + QByteArray(17, 'y') + "\r\n" + QByteArray(offset % 9, 'z');
            const QString file = path(QStringLiteral("long%1.txt").arg(n++));
            testsupport::writeFile(file, bytes);
            EXPECT_EQ(ansi::decode(readJoinedBytes(file)), joinLines(readLines(file)))
                << "mark " << mark.toHex().toStdString() << " at " << offset;
        }
    }
}

TEST_F(TextFiles, findsAFileWhoseNamesDifferInCase)
{
    testsupport::writeFile(path(QStringLiteral("dados/img/Rio.txt")), QByteArray("ok\r\n"));
    // The file is written as "dados/img/Rio.txt" but read with backslashes and other cases, so the
    // read goes through case-blind resolution.
    EXPECT_EQ(readLines(dir_.path() + QStringLiteral("\\DADOS\\Img\\rio.TXT")), QStringList{QStringLiteral("ok")});
}

TEST_F(TextFiles, writesWindowsBytesWithCrLf)
{
    const QString file = path(QStringLiteral("out.txt"));
    writeLines({u(u"Água"), QString(), u(u"€\u0100")}, file);
    // U+0100 is outside the code page and is written as "?"; every line, the empty one and the
    // last included, ends in CR LF.
    EXPECT_EQ(fileBytes(file), QByteArray("\xC1gua\r\n\r\n\x80?\r\n"));
}

TEST_F(TextFiles, writingReplacesAFileWholeAndLeavesNoTemporaryFiles)
{
    const QString file = path(QStringLiteral("out.txt"));
    testsupport::writeFile(file, QByteArray("a much longer earlier content\r\nsecond line\r\n"));
    writeLines({QStringLiteral("new")}, file);
    EXPECT_EQ(fileBytes(file), QByteArray("new\r\n"));
    // Hidden entries are listed too, so a leftover dot-file from the write would be caught.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.txt")});
}

TEST_F(TextFiles, failedWriteLeavesNoFileBehind)
{
    const QString file = path(QStringLiteral("missing-folder/out.txt"));
    try {
        writeLines({QStringLiteral("x")}, file);
        FAIL() << "no error";
    } catch (const FileCreateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot create file ") + file);
    }
    // Neither the target nor any temporary file may remain, so the folder must be empty apart from
    // "." and "..".
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(TextFiles, writeThatFailsHalfwayLeavesTheEarlierFileUntouched)
{
    const QString file = path(QStringLiteral("out.txt"));
    testsupport::writeFile(file, QByteArray("earlier\r\n"));
    QStringList lines;
    // A thousand lines far exceed the 100-byte limit, so the write fails partway through.
    for (int i = 0; i < 1000; ++i)
        lines.append(QStringLiteral("line %1 of a file too long for the limit").arg(i));
    {
        // The system refuses to let any file grow past 100 bytes, as a full
        // disk would, once the write has begun.
        FileSizeLimit limit(100);
        EXPECT_THROW(writeLines(lines, file), Error);
    }
    // The limit is lifted at the end of the block; after that the old contents must be intact and
    // no partial file may remain.
    EXPECT_EQ(fileBytes(file), QByteArray("earlier\r\n"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.txt")});
}

// ---------------------------------------------------------------------------
// Paths

TEST_F(TextFiles, resolvesPathsIgnoringTheCaseOfEveryName)
{
    testsupport::writeFile(path(QStringLiteral("dados/img/Foz.jpg")), QByteArray("x"));
    testsupport::writeFile(path(QStringLiteral("dados/topicos.txt")), QByteArray("x"));
    const QString root = dir_.path();
    struct Case {
        QString wanted;
        QString expected;
    };
    // Each name is matched without case, and backslashes count as separators. A found path comes
    // back with its names spelt as on disk and "/" between them. When a name is absent, as in
    // "/DADOS\absent.jpg", the wanted path is returned exactly as given, case and backslash
    // included.
    const Case cases[] = {
        {root + QStringLiteral("/dados/img/Foz.jpg"), root + QStringLiteral("/dados/img/Foz.jpg")},
        {root + QStringLiteral("/Dados/IMG/foz.JPG"), root + QStringLiteral("/dados/img/Foz.jpg")},
        {root + QStringLiteral("/dados\\img\\FOZ.jpg"), root + QStringLiteral("/dados/img/Foz.jpg")},
        {root + QStringLiteral("/DADOS\\Topicos.TXT"), root + QStringLiteral("/dados/topicos.txt")},
        {root + QStringLiteral("/dados\\IMG"), root + QStringLiteral("/dados/img")},
        {root + QStringLiteral("/dados/img/absent.jpg"), root + QStringLiteral("/dados/img/absent.jpg")},
        {root + QStringLiteral("/DADOS\\absent.jpg"), root + QStringLiteral("/DADOS\\absent.jpg")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolvePath(c.wanted), c.expected) << c.wanted.toStdString();
}

TEST_F(TextFiles, resolvingPrefersTheNameAsWritten)
{
    // These are two folders that differ only in case, so this needs a file system that keeps them
    // apart.
    testsupport::writeFile(path(QStringLiteral("Dados/a.txt")), QByteArray("upper"));
    testsupport::writeFile(path(QStringLiteral("dados/a.txt")), QByteArray("lower"));
    // An exact match is taken before any case-blind one, so each spelling finds its own file.
    EXPECT_EQ(resolvePath(path(QStringLiteral("dados/a.txt"))), path(QStringLiteral("dados/a.txt")));
    EXPECT_EQ(resolvePath(path(QStringLiteral("Dados/a.txt"))), path(QStringLiteral("Dados/a.txt")));
}

TEST(Paths, executableFolderEndsWithASeparator)
{
    const QString folder = executableFolder();
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QDir(folder).exists());
}
