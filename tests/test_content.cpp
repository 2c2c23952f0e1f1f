#include "content.h"

#include "ansi.h"
#include "errors.h"
#include "textfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <random>

using platform::ansi::upperCase;

namespace {

QString u(const char16_t* text)
{
    return QString::fromUtf16(text);
}

QStringList lines(std::initializer_list<const char16_t*> texts)
{
    QStringList result;
    for (const char16_t* text : texts)
        result.append(u(text));
    return result;
}

// The look-up as plainly stated: the first occurrence of the whole header,
// anywhere in the joined text, the body cut at the next "[".
QString plainBody(const QString& joined, const QString& title, bool ignoringCase)
{
    const QString header = QLatin1Char('[') + (ignoringCase ? upperCase(title) : title) + QLatin1Char(']');
    const qsizetype at = (ignoringCase ? upperCase(joined) : joined).indexOf(header);
    if (at < 0)
        return QString();
    const qsizetype start = at + header.size();
    const qsizetype next = joined.indexOf(QLatin1Char('['), start);
    return joined.mid(start, next < 0 ? -1 : next - start);
}

std::string show(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r"), QLatin1String("\\r")).replace(QLatin1String("\n"), QLatin1String("\\n"));
    return shown.toStdString();
}

}  // namespace

// ---------------------------------------------------------------------------
// Topic list

TEST(TopicList, keepsTitlesInOrderAndSkipsEmptyAndCommentLines)
{
    const std::vector<TopicEntry> topics = ParseTopicList(lines({
        u"; comentário",
        u"",
        u"Rios",
        u"*Mapa do Brasil",
        u" Serra",
        u"Água",
        u";",
        u"*",
        u"**Duas",
        u"Rios; e lagos",
        u"  ",
        u"A*",
    }));
    struct Expected {
        const char16_t* title;
        bool marked;
    };
    const Expected expected[] = {
        {u"Rios", false},
        {u"Mapa do Brasil", true},
        {u" Serra", false},  // not trimmed
        {u"Água", false},
        {u"", true},  // a lone "*" still names a topic
        {u"*Duas", true},  // only the first "*" is a mark
        {u"Rios; e lagos", false},
        {u"  ", false},  // blanks are not an empty line
        {u"A*", false},
    };
    ASSERT_EQ(topics.size(), std::size(expected));
    for (size_t i = 0; i < topics.size(); ++i) {
        EXPECT_EQ(topics[i].title, u(expected[i].title)) << i;
        EXPECT_EQ(topics[i].marked, expected[i].marked) << i;
    }
}

TEST(TopicList, onlyCommentsGiveNoTopics)
{
    EXPECT_TRUE(ParseTopicList(lines({u"; um", u";dois", u"", u";"})).empty());
    EXPECT_TRUE(ParseTopicList({}).empty());
}

// The list read from its bytes a few topics at a time gives what the file's
// lines give, whatever the breaks and however it is taken.
TEST(TopicList, readFromBytesInStepsAsFromTheFileLines)
{
    const QByteArray files[] = {
        QByteArrayLiteral("; lista\r\n\r\nRios\r\n*Mapa do Brasil\r\n \xC1gua\r\n;x\r\nClima"),
        QByteArrayLiteral("Rios\nSerra\rSolo\n\rMar\r\n\r\n"),  // lone LF and CR; LF CR is two breaks
        QByteArrayLiteral("Rios\r\nSerra\0Solo\r\n"),             // the text ends at the NUL
        QByteArrayLiteral("Rios\r\n\0Solo\r\n"),
        QByteArrayLiteral("Rios\r\0\nSolo"),
        QByteArrayLiteral("*\r\n**Duas\r\n;\r\n"),
        QByteArray(),
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("topicos.txt"));
    for (const QByteArray& file : files) {
        const std::vector<TopicEntry> wanted = ParseTopicList(platform::splitLines(platform::ansi::decode(file)));
        testsupport::writeFile(path, file);
        for (const size_t step : {size_t(1), size_t(2), size_t(100)}) {
            SCOPED_TRACE(file.toStdString() + " by " + std::to_string(step));
            TopicListReader reader(platform::readWholeContentFile(path));
            std::vector<TopicEntry> read;
            for (int turns = 0; !reader.atEnd() && turns < 100; ++turns) {
                const std::vector<TopicEntry> some = reader.next(step);
                EXPECT_LE(some.size(), step);
                read.insert(read.end(), some.begin(), some.end());
            }
            EXPECT_TRUE(reader.atEnd());
            EXPECT_TRUE(reader.next(step).empty());
            ASSERT_EQ(read.size(), wanted.size());
            for (size_t i = 0; i < read.size(); ++i) {
                EXPECT_EQ(read[i].title, wanted[i].title) << i;
                EXPECT_EQ(read[i].marked, wanted[i].marked) << i;
                EXPECT_EQ(read[i].line, wanted[i].line) << i;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Section look-ups on lines in memory

TEST(SectionFile, findsBodiesCaseSensitively)
{
    const SectionFile texts(lines({u"[A]", u"<p>x</p>", u"[B]", u"<p>y</p>"}));
    struct Case {
        const char16_t* title;
        const char16_t* body;
    };
    const Case cases[] = {
        {u"A", u"\r\n<p>x</p>\r\n"},
        {u"B", u"\r\n<p>y</p>\r\n"},  // the last line ends with CR LF too
        {u"a", u""},                    // case-sensitive
        {u"C", u""},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts.body(u(c.title)), u(c.body)) << show(u(c.title));
    EXPECT_EQ(texts.joined(), u(u"[A]\r\n<p>x</p>\r\n[B]\r\n<p>y</p>\r\n"));
}

TEST(SectionFile, findsHeadersAsSubstringsFirstOccurrenceFirst)
{
    const SectionFile file(lines({
        u"[Rios do Sul]", u"sul",
        u"[Rios]", u"rios",
        u"intro [Serra] <b>x</b>", u"serra",
        u"[Rios]", u"again",
        u"[Vale]",
        u"[Mar]  ",
        u"[ Lago ]", u"lago",
    }));
    struct Case {
        const char16_t* title;
        const char16_t* body;
    };
    const Case cases[] = {
        {u"Rios", u"\r\nrios\r\nintro "},        // not "[Rios do Sul]"; the first "[Rios]"; cut at the next "["
        {u"Rios do Sul", u"\r\nsul\r\n"},
        {u"Serra", u" <b>x</b>\r\nserra\r\n"},  // not at line start; the body runs on in the line
        {u"Vale", u"\r\n"},                      // an empty section
        {u"Mar", u"  \r\n"},
        {u"Lago", u""},
        {u" Lago ", u"\r\nlago\r\n"},
        {u"Rios do", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file.body(u(c.title)), u(c.body)) << show(u(c.title));
        EXPECT_EQ(file.bodyIgnoringCase(u(c.title)), u(c.body)) << show(u(c.title));
    }
}

TEST(SectionFile, ignoringCaseMatchesAccentedCapitalsAndKeepsTheBodyAsWritten)
{
    const SectionFile images(lines({u"[Água]", u"Agua1", u"agua2", u"[ÁGUA]", u"outra", u"[Œuvre Š]", u"obra"}));
    struct Case {
        const char16_t* title;
        const char16_t* body;
    };
    const Case cases[] = {
        {u"ÁGUA", u"\r\nAgua1\r\nagua2\r\n"},
        {u"água", u"\r\nAgua1\r\nagua2\r\n"},  // the first of the two headers
        {u"AGUA", u""},                         // an accent is not a case
        {u"œuvre š", u"\r\nobra\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(images.bodyIgnoringCase(u(c.title)), u(c.body)) << show(u(c.title));
    EXPECT_EQ(images.body(u(u"ÁGUA")), u(u"\r\noutra\r\n"));
}

// Titles are expected to hold no brackets, but a title that does must still
// find what a plain search for its header finds.
TEST(SectionFile, titlesWithBracketsFindWhatAPlainSearchFinds)
{
    const SectionFile file(lines({u"[A[B]", u"x", u"[B]", u"y", u"[C]]", u"z", u"[]", u"empty", u"[D]", u"[", u"w"}));
    struct Case {
        const char16_t* title;
        const char16_t* body;
    };
    const Case cases[] = {
        {u"A[B", u"\r\nx\r\n"},
        {u"a[b", u"\r\nx\r\n"},
        {u"B", u"\r\nx\r\n"},  // "[B]" first occurs inside "[A[B]"
        {u"C]", u"\r\nz\r\n"},
        {u"C", u"]\r\nz\r\n"},
        {u"", u"\r\nempty\r\n"},
        {u"]", u""},
        {u"D]\r\n", u""},
        {u"D", u"\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(file.bodyIgnoringCase(u(c.title)), u(c.body)) << show(u(c.title));
    EXPECT_EQ(file.body(u(u"A[B")), u(u"\r\nx\r\n"));
    EXPECT_EQ(file.body(u(u"a[b")), QString());
}

// The look-ups answer from an index built once; whatever the text, they must
// answer as the plain search does, also when called in any order.
TEST(SectionFile, indexedLookUpsAgreeWithThePlainSearch)
{
    const QString alphabet = u(u"[[]]aAáÁbB \r\n");
    std::mt19937 random(20240611);
    auto pick = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += alphabet[int(random() % alphabet.size())];
        return text;
    };
    const QStringList titles = lines({u"a", u"A", u"á", u"Á", u"ab", u"aB", u"Ab", u"a b", u"", u"b", u"áb", u"a[", u"]a", u"[a]", u"a\r\n"});
    for (int round = 0; round < 300; ++round) {
        const SectionFile file(platform::splitLines(pick(int(random() % 60))));
        const QString joined = file.joined();
        for (int k = 0; k < 20; ++k) {
            const QString title = random() % 2 ? titles[int(random() % titles.size())] : pick(int(random() % 4));
            ASSERT_EQ(file.body(title), plainBody(joined, title, false)) << show(joined) << " / " << show(title);
            ASSERT_EQ(file.bodyIgnoringCase(title), plainBody(joined, title, true)) << show(joined) << " / " << show(title);
        }
    }
}

TEST(SectionFile, aTitleWithACharacterOutsideTheCodePageIsNotFound)
{
    // Written to a file, "Ā" would become "?"; it must not find "[a?]".
    const SectionFile file(lines({u"[a?]", u"x"}));
    EXPECT_EQ(file.body(u(u"a?")), u(u"\r\nx\r\n"));
    EXPECT_EQ(file.body(u(u"aĀ")), QString());
    EXPECT_EQ(file.bodyIgnoringCase(u(u"aĀ")), QString());
}

TEST(SectionFile, emptyFileHasNoSections)
{
    const SectionFile file;
    EXPECT_EQ(file.body(QString()), QString());
    EXPECT_EQ(file.bodyIgnoringCase(QStringLiteral("A")), QString());
    EXPECT_EQ(file.joined(), QString());
}

// ---------------------------------------------------------------------------
// Picture names

class PictureFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        for (const char16_t* name : {u"b.jpg", u"A.JPG", u"c.Jpg", u"Água.jpg", u"foto.2.jpg", u".oculta.jpg",
                                     u"notas.txt", u"x.jpeg", u"semjpg", u"b.jpg.txt"})
            testsupport::writeFile(imageFolder() + QLatin1Char('/') + u(name), QByteArray("x"));
        QDir(imageFolder()).mkdir(QStringLiteral("pasta.jpg"));
    }
    QString imageFolder() const { return dir_.path() + QStringLiteral("/dados/img"); }

    QTemporaryDir dir_;
};

TEST_F(PictureFolder, listsPlainJpegFilesSortedIgnoringCaseWithoutExtension)
{
    EXPECT_EQ(ListJpegNames(imageFolder()), lines({u"A", u"Água", u"b", u"c", u"foto.2"}));
}

TEST_F(PictureFolder, findsTheFolderWrittenWithBackslashesAndOtherCase)
{
    EXPECT_EQ(ListJpegNames(dir_.path() + QStringLiteral("/DADOS\\Img")), lines({u"A", u"Água", u"b", u"c", u"foto.2"}));
}

TEST_F(PictureFolder, anEmptyFolderListsNothing)
{
    QDir(dir_.path()).mkdir(QStringLiteral("vazia"));
    EXPECT_TRUE(ListJpegNames(dir_.path() + QStringLiteral("/vazia")).isEmpty());
    EXPECT_FALSE(FolderHasJpegs(dir_.path() + QStringLiteral("/vazia")));
    EXPECT_TRUE(FolderHasJpegs(dir_.path() + QStringLiteral("/DADOS\\Img")));
    // Only plain "*.jpg" files count, as in the list.
    QDir(dir_.path()).mkpath(QStringLiteral("outra/pasta.jpg"));
    testsupport::writeFile(dir_.path() + QStringLiteral("/outra/x.jpeg"), QByteArray("x"));
    testsupport::writeFile(dir_.path() + QStringLiteral("/outra/.oculta.jpg"), QByteArray("x"));
    EXPECT_FALSE(FolderHasJpegs(dir_.path() + QStringLiteral("/outra")));
}

TEST_F(PictureFolder, aMissingFolderFailsWithItsPath)
{
    const QString missing = dir_.path() + QStringLiteral("/dados/nada");
    try {
        PictureNamesOfBody(QStringLiteral("\r\n*\r\n"), missing);
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open folder ") + missing);
    }
    EXPECT_THROW(FolderHasJpegs(missing), platform::Error);
    // A file is not a folder to list either.
    EXPECT_THROW(ListJpegNames(imageFolder() + QStringLiteral("/b.jpg")), platform::Error);
}

TEST_F(PictureFolder, bodyNamesItsLinesOrWithAStarTheWholeFolder)
{
    const QStringList folder = ListJpegNames(imageFolder());
    struct Case {
        const char* name;
        const char16_t* body;
        QStringList names;
    };
    const Case cases[] = {
        {"lines", u"\r\nagua1\r\nagua2\r\n", lines({u"agua1", u"agua2"})},
        {"inner lines unchanged", u"\r\n a \r\n\r\nb\t\r\n", lines({u"a ", u"", u"b"})},
        {"no-break space kept", u"\r\n\u00A0a\r\n", lines({u"\u00A0a"})},
        {"empty body", u"", {}},
        {"only breaks", u"\r\n\r\n  \r\n", {}},
        {"star alone", u"*", folder},
        {"star among blanks and breaks", u"\r\n \t*  \r\n\r\n", folder},
        {"star with a name is a name", u"\r\n*\r\nx\r\n", lines({u"*", u"x"})},
        {"two stars", u"\r\n**\r\n", lines({u"**"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureNamesOfBody(u(c.body), imageFolder()), c.names) << c.name;
}

// ---------------------------------------------------------------------------
// Index files read from disk, both ways the program can read them

enum class Reading { ByLines, Whole, InPieces };

class ContentFiles : public ::testing::TestWithParam<Reading> {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.path() + QStringLiteral("/dados/") + name;
        testsupport::writeFile(path, bytes);
        return path;
    }
    SectionFile read(const QString& path) const
    {
        switch (GetParam()) {
        case Reading::ByLines:
            return SectionFile(platform::readLines(path));
        case Reading::Whole:
            return SectionFile::fromFile(path);
        case Reading::InPieces:
            return SectionFile::openFile(path, platform::kStreamedFileLimit, 3);
        }
        return SectionFile();
    }

    QTemporaryDir dir_;
};

INSTANTIATE_TEST_SUITE_P(ReadingFiles, ContentFiles, ::testing::Values(Reading::ByLines, Reading::Whole, Reading::InPieces),
                         [](const ::testing::TestParamInfo<Reading>& info) {
                             return info.param == Reading::ByLines ? "byLines" : info.param == Reading::Whole ? "whole" : "inPieces";
                         });

TEST_P(ContentFiles, textsOfTopicsComeOutAsWritten)
{
    const SectionFile texts = read(write(QStringLiteral("textos.txt"),
        testsupport::windowsText(lines({u"[A]", u"<p>x</p>", u"[B]", u"<p>y</p>", u"[Ação]", u"<p>€ – “aspas”</p>"}))));
    EXPECT_EQ(texts.body(QStringLiteral("A")), QStringLiteral("\r\n<p>x</p>\r\n"));
    EXPECT_EQ(texts.body(QStringLiteral("B")), QStringLiteral("\r\n<p>y</p>\r\n"));
    EXPECT_EQ(texts.body(QStringLiteral("a")), QString());
    EXPECT_EQ(texts.body(u(u"Ação")), u(u"\r\n<p>€ – “aspas”</p>\r\n"));
}

TEST_P(ContentFiles, picturesOfATopicAreFoundIgnoringCase)
{
    const SectionFile images = read(write(QStringLiteral("imagens.txt"), testsupport::windowsText(lines({u"[Água]", u"agua1", u"agua2"}))));
    EXPECT_EQ(PictureNamesOfBody(images.bodyIgnoringCase(u(u"ÁGUA")), QString()), lines({u"agua1", u"agua2"}));
}

TEST_P(ContentFiles, aStarSectionListsTheImageFolder)
{
    testsupport::writeFile(dir_.path() + QStringLiteral("/dados/img/Rio.JPG"), QByteArray("x"));
    testsupport::writeFile(dir_.path() + QStringLiteral("/dados/img/mar.jpg"), QByteArray("x"));
    const SectionFile images = read(write(QStringLiteral("imagens.txt"), QByteArray("[Todas]\r\n  *  \r\n\r\n[Outra]\r\nx\r\n")));
    EXPECT_EQ(PictureNamesOfBody(images.bodyIgnoringCase(QStringLiteral("todas")), dir_.path() + QStringLiteral("/dados/img")),
              lines({u"mar", u"Rio"}));
}

TEST_P(ContentFiles, lineBreaksOfEveryKindBecomeCrLf)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char16_t* bodyOfA;
        const char16_t* bodyOfB;
    };
    const Case cases[] = {
        {"first NUL ends the file", QByteArray("[A]\r\nx\r\n\0[B]\r\ny\r\n", 18), u"\r\nx\r\n", u""},
        {"LF CR is two breaks", QByteArray("[A]\n\rx\n[B]\ry"), u"\r\n\r\nx\r\n", u"\r\ny\r\n"},
        {"no break at the end", QByteArray("[A]\r\nx\r\n[B]"), u"\r\nx\r\n", u"\r\n"},
        {"header inside a line", QByteArray("<p>[A]x</p>\n[B]\n"), u"x</p>\r\n", u"\r\n"},
        {"Windows bytes", QByteArray("[A]\r\n\xC1gua \x80\x9C\r\n[b]\r\n"), u"\r\nÁgua €œ\r\n", u"\r\n"},
    };
    for (const Case& c : cases) {
        const SectionFile file = read(write(QStringLiteral("f.txt"), c.bytes));
        EXPECT_EQ(file.body(QStringLiteral("A")), u(c.bodyOfA)) << c.name;
        EXPECT_EQ(file.bodyIgnoringCase(QStringLiteral("B")), u(c.bodyOfB)) << c.name;
    }
}

namespace {

// `length` bytes drawn from `alphabet`.
QByteArray randomBytes(const QByteArray& alphabet, int length, std::mt19937& random)
{
    QByteArray text;
    for (int i = 0; i < length; ++i)
        text += alphabet[int(random() % alphabet.size())];
    return text;
}

}  // namespace

// A file read in pieces is searched as written, its bodies joined one by
// one; it must answer as the file read whole and joined does, whatever its
// breaks, NULs and brackets, however small its pieces (a header, a body or a
// NUL across two pieces), and in whatever order the look-ups come (the first
// ones search the file directly, later ones use an index).
TEST(SectionFileInPieces, answersAsTheFileReadWhole)
{
    const QByteArray alphabet("[[]]aA\xE1\xC1" "b \r\n\r\n\0", 15);
    std::mt19937 random(20261215);
    auto pick = [&](int length) { return randomBytes(alphabet, length, random); };
    const QStringList titles = lines({u"a", u"A", u"á", u"Á", u"ab", u"a b", u"", u"b", u"a[", u"]a", u"a\r\n", u"a\n", u"\r"});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("textos.txt"));
    // Bytes at random, or sections of the titles looked up with bodies at
    // random, so that look-ups find bodies near the start after others
    // have read far into the file.
    const auto text = [&] {
        if (random() % 2)
            return pick(int(random() % 60));
        QByteArray sections;
        for (int k = int(random() % 6); k >= 0; --k)
            sections += '[' + platform::ansi::encode(titles[int(random() % titles.size())]) + ']' + pick(int(random() % 12));
        return sections;
    };
    for (int round = 0; round < 800; ++round) {
        const QByteArray bytes = text();
        testsupport::writeFile(path, bytes);
        const SectionFile whole = SectionFile::fromFile(path);
        const qsizetype piece = qsizetype(1 + random() % 8);
        const SectionFile inPieces = SectionFile::openFile(path, platform::kStreamedFileLimit, piece);
        const std::string shown = show(platform::ansi::decode(bytes)) + " in pieces of " + std::to_string(piece);
        std::vector<std::pair<QString, bool>> lookUps;
        for (int k = 0; k < 12; ++k) {
            const QString title = random() % 2 ? titles[int(random() % titles.size())] : platform::ansi::decode(pick(int(random() % 4)));
            lookUps.emplace_back(title, random() % 3 == 0);
        }
        // The bodies first: positions and the joined text read the whole file.
        for (const auto& [title, ignoringCase] : lookUps)
            ASSERT_EQ(inPieces.bodyBytes(title, ignoringCase), whole.bodyBytes(title, ignoringCase)) << shown << " / " << show(title);
        for (const auto& [title, ignoringCase] : lookUps) {
            ASSERT_EQ(inPieces.bodyStart(title, ignoringCase), whole.bodyStart(title, ignoringCase)) << shown << " / " << show(title);
            const SectionFile::Range a = inPieces.bodyRange(title);
            const SectionFile::Range b = whole.bodyRange(title);
            ASSERT_EQ(a.start, b.start) << shown << " / " << show(title);
            ASSERT_EQ(a.length, b.length) << shown << " / " << show(title);
        }
        ASSERT_EQ(inPieces.joinedBytes(), whole.joinedBytes()) << shown;
    }
}

// The trimmed view is what a trimmed copy of the body would be: the same
// bytes for a file read whole, and blank or not alike for one read in pieces
// (whose inner breaks stay as stored).
TEST(SectionFile, trimmedBodyViewIsTheBodyTrimmedWithoutCopying)
{
    const QByteArray alphabet("[[]]*aA\xE1\xC1 \t\r\n\r\n", 15);
    std::mt19937 random(20261216);
    auto pick = [&](int length) { return randomBytes(alphabet, length, random); };
    const auto trimmed = [](const QByteArray& body) {
        qsizetype begin = 0;
        qsizetype end = body.size();
        while (begin < end && static_cast<unsigned char>(body[begin]) <= 32)
            ++begin;
        while (end > begin && static_cast<unsigned char>(body[end - 1]) <= 32)
            --end;
        return body.mid(begin, end - begin);
    };
    const QStringList titles = lines({u"a", u"A", u"á", u"Á", u"", u"*", u"a a"});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("imagens.txt"));
    for (int round = 0; round < 400; ++round) {
        const QByteArray bytes = pick(int(random() % 40));
        testsupport::writeFile(path, bytes);
        const SectionFile whole = SectionFile::fromFile(path);
        const SectionFile inPieces = SectionFile::openFile(path, platform::kStreamedFileLimit, 4);
        const std::string shown = show(platform::ansi::decode(bytes));
        for (const QString& title : titles) {
            for (const bool ignoringCase : {false, true}) {
                const QByteArray expected = trimmed(whole.bodyBytes(title, ignoringCase));
                ASSERT_EQ(whole.trimmedBodyView(title, ignoringCase).toByteArray(), expected) << shown << " / " << show(title);
                const QByteArrayView view = inPieces.trimmedBodyView(title, ignoringCase);
                ASSERT_EQ(view.isEmpty(), expected.isEmpty()) << shown << " / " << show(title);
                ASSERT_EQ(view == "*", expected == "*") << shown << " / " << show(title);
            }
        }
    }
}

// The summary of a topic list must say what looking every topic up in turn
// would: the last topic, and the first whose picture list is "*" (the first
// header of its title ignoring case, brackets, accents and all).
TEST(TopicListSummary, tellsWhatLookingEveryTopicUpWould)
{
    const QStringList titles = lines({u"a", u"A", u"á", u"Á", u"b", u"", u"a b", u"a]", u"[a", u"x"});
    const QByteArray bodies[] = {"*", " * ", "\r\n*\r\n", "x", "", "**", "\r\n", "]*", "* x"};
    std::mt19937 random(20261217);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("imagens.txt"));
    for (int round = 0; round < 600; ++round) {
        QByteArray list;
        for (int k = int(random() % 8); k > 0; --k) {
            const int kind = int(random() % 10);
            const QByteArray title = platform::ansi::encode(titles[int(random() % titles.size())]);
            list += kind == 0 ? QByteArray(";") + title : kind == 1 ? QByteArray("*") + title : kind == 2 ? QByteArray() : title;
            list += random() % 4 ? "\r\n" : random() % 2 ? "\n" : "\r";
        }
        if (random() % 8 == 0)
            list.insert(qsizetype(random() % (list.size() + 1)), '\0');
        QByteArray pictures;
        // Up to a few sections, or many (past the few searched for one by one).
        for (int k = int(random() % (round % 2 ? 6 : 30)); k > 0; --k)
            pictures += '[' + platform::ansi::encode(titles[int(random() % titles.size())]) + ']' + bodies[random() % 9]
                        + (random() % 3 ? "\r\n" : "");
        const SectionFile pictureLists = SectionFile::fromJoinedBytes(pictures);

        const std::vector<TopicEntry> topics = ParseTopicList(platform::splitLines(platform::ansi::decode(list)));
        int firstListing = -1;
        for (size_t t = 0; t < topics.size() && firstListing < 0; ++t) {
            if (platform::ansi::trim(pictureLists.bodyIgnoringCase(topics[t].title)) == QLatin1String("*"))
                firstListing = int(t);
        }
        // The picture lists in memory, and read in pieces (as the window
        // reads them before the tree is made).
        testsupport::writeFile(path, pictures);
        const qsizetype piece = qsizetype(1 + random() % 9);
        for (const SectionFile& lists : {SectionFile::fromJoinedBytes(pictures), SectionFile::openFile(path, platform::kContentFileLimit, piece)}) {
            const TopicListSummary summary = SummarizeTopicList(list, lists);
            const std::string shown = show(platform::ansi::decode(list)) + " / " + show(platform::ansi::decode(pictures))
                                      + " in pieces of " + std::to_string(piece);
            ASSERT_EQ(summary.firstListingFolder, firstListing) << shown;
            ASSERT_EQ(summary.lastTitle.has_value(), !topics.empty()) << shown;
            if (!topics.empty())
                ASSERT_EQ(*summary.lastTitle, topics.back().title) << shown;
        }
    }
}

// A file read in pieces that changes on disk after it was opened: a look-up
// gives the text as it was or says the file changed, never a crash nor bytes
// of the new version taken for the old. A file replaced by another under
// its name (as editors save) still reads as it was: the open file is the
// one the program started with.
TEST(SectionFileInPieces, aFileChangedOnDiskIsReadAsItWasOrSaysSo)
{
    const QByteArray original("[A]\r\n<p>a</p>\r\n[B]\r\n<p>b</p>\r\n[C]\r\n<p>c</p>\r\n");
    struct Case {
        const char* change;
        std::function<void(const QString& path)> make;
        bool readsAsItWas;
    };
    const auto rewriteInPlace = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        // Written within the same tick of the clock, a file keeps its time;
        // a real edit comes later than that.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(5), QFileDevice::FileModificationTime));
    };
    const Case cases[] = {
        {"cut short in place", [&](const QString& path) { rewriteInPlace(path, original.left(12)); }, false},
        {"emptied in place", [&](const QString& path) { rewriteInPlace(path, QByteArray()); }, false},
        {"rewritten in place, same size", [&](const QString& path) { rewriteInPlace(path, QByteArray(original).replace('b', 'x')); }, false},
        {"grown in place", [&](const QString& path) { rewriteInPlace(path, original + "[D]\r\n"); }, false},
        {"replaced under its name",
         [&](const QString& path) {
             testsupport::writeFile(path + QStringLiteral(".new"), QByteArray(original).replace('b', 'x'));
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QFile::rename(path + QStringLiteral(".new"), path));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("textos.txt"));
        testsupport::writeFile(path, original);
        const SectionFile texts = SectionFile::openFile(path, platform::kStreamedFileLimit, 8);
        ASSERT_EQ(texts.body(QStringLiteral("A")), QStringLiteral("\r\n<p>a</p>\r\n"));
        c.make(path);
        // What was read before may still be given as it was; whatever is
        // read from the file now is checked.
        int told = 0;
        for (const QString& title : {QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}) {
            try {
                EXPECT_EQ(texts.body(title), QStringLiteral("\r\n<p>%1</p>\r\n").arg(title.toLower()));
            } catch (const platform::ContentChangedError& e) {
                ++told;
                EXPECT_EQ(e.message(), QStringLiteral("O arquivo %1 mudou no disco depois que o programa foi aberto. "
                                                      "Feche o programa e abra-o de novo para ver o novo conteúdo").arg(path));
            }
        }
        if (c.readsAsItWas)
            EXPECT_EQ(told, 0);
        else
            EXPECT_GT(told, 0);
    }
}

TEST(SectionFileInPieces, aCopyReadsTheFileAfterTheOriginalGoes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("textos.txt"));
    testsupport::writeFile(path, QByteArray("[A]\r\nx\r\n[B]\r\ny\r\n"));
    std::optional<SectionFile> copy;
    {
        const SectionFile original = SectionFile::openFile(path);
        EXPECT_EQ(original.body(QStringLiteral("A")), QStringLiteral("\r\nx\r\n"));
        copy = original;
    }
    EXPECT_EQ(copy->body(QStringLiteral("B")), QStringLiteral("\r\ny\r\n"));
    EXPECT_EQ(copy->joinedBytes(), QByteArray("[A]\r\nx\r\n[B]\r\ny\r\n"));
}

TEST_P(ContentFiles, aMissingIndexFileFailsWithItsPath)
{
    const QString missing = dir_.path() + QStringLiteral("/dados/textos.txt");
    try {
        read(missing);
        FAIL() << "no error";
    } catch (const platform::FileOpenError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + missing);
    }
}

TEST_P(ContentFiles, topicFileReadsWithEveryKindOfLine)
{
    const QString path = write(QStringLiteral("topicos.txt"),
        testsupport::windowsText(lines({u"; Tópicos", u"", u"*Mapa", u"Rios", u" Água", u";x"})));
    const std::vector<TopicEntry> topics = ParseTopicList(platform::readLines(path));
    ASSERT_EQ(topics.size(), 3u);
    EXPECT_EQ(topics[0].title, QStringLiteral("Mapa"));
    EXPECT_TRUE(topics[0].marked);
    EXPECT_EQ(topics[1].title, QStringLiteral("Rios"));
    EXPECT_FALSE(topics[1].marked);
    EXPECT_EQ(topics[2].title, u(u" Água"));
    // The title found in the topic file finds its section in the others.
    const SectionFile images = read(write(QStringLiteral("imagens.txt"), testsupport::windowsText(lines({u"[ ÁGUA]", u"foz"}))));
    EXPECT_EQ(PictureNamesOfBody(images.bodyIgnoringCase(topics[2].title), QString()), lines({u"foz"}));
}
