// Search: folding, HTML to text, queries, what a query finds with snippets,
// and the main window's search panel opening each kind of result.

#include "search.h"

#include "sqlite.h"

#include "ansi.h"
#include "display.h"
#include "htmlview.h"
#include "testsupport.h"
#include "vestro_img.h"
#include "vestro_main.h"
#include "vestro_main_search.h"
#include "vestro_uteis.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QToolButton>
#include <QTextBlock>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString u(const char16_t* text)
{
    return QString::fromUtf16(text);
}

QByteArray ansi(const char16_t* text)
{
    QByteArray bytes;
    for (const QChar c : u(text))
        bytes += char(c.unicode() <= 0xFF ? c.unicode() : '?');
    return bytes;
}

// ---- Folding, HTML, queries ------------------------------------------------------

TEST(SearchText, foldsCaseAndAccentsByteForByte)
{
    const struct {
        const char16_t* text;
        const char* folded;
    } cases[] = {
        {u"Água, AÇÃO!", "agua  acao "},
        {u"Ñandú 1º", "nandu 1o"},
        {u"Éç ÕÜ ß", "ec ou s"},
        {u"a-b_c", "a b c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search::foldText(ansi(c.text)), QByteArray(c.folded)) << QString::fromUtf16(c.text).toStdString();
    // Windows-1252's own letters above 0x7F.
    EXPECT_EQ(search::foldByte(0x8A), 's');  // Š
    EXPECT_EQ(search::foldByte(0x9C), 'o');  // œ
    EXPECT_EQ(search::foldByte(0xA0), ' ');  // no-break space
}

TEST(SearchText, htmlBecomesTheTextAReaderSees)
{
    const struct {
        const char16_t* html;
        const char16_t* text;
    } cases[] = {
        {u"<p>Rio <b>Do</b>ce</p>", u"Rio Doce"},
        {u"a<br>b", u"a b"},
        {u"x<!-- nota -->y", u"xy"},
        {u"<script>var rio;</script>Mar", u"Mar"},
        {u"<STYLE type=\"text/css\">p { color: red }</STYLE>Mar", u"Mar"},
        {u"&Aacute;gua &amp; sal&#233;", u"Água & salé"},
        {u"&#x41;&nbsp;B &bogus; 3 < 4", u"A\u00A0B &bogus; 3 < 4"},
        {u"<a href=\"goto://x>y\" title='a>b'>link</a>", u"link"},
        {u"  <p>\r\n um \t dois </p>\r\n", u"um dois"},
        {u"fim <!-- sem fechar", u"fim"},
        {u"&eacute", u"é"},
        {u"&mdash;", u"\u2014"},
        // as the text view reads references: a blank before the ";" makes none
        {u"caf&eacute com", u"caf&eacute com"},
        {u"&AMP; &Amp;", u"& &Amp;"},
    };
    for (const auto& c : cases) {
        const QString html = u(c.html);
        EXPECT_EQ(platform::ansi::decode(search::htmlToText(platform::ansi::encode(html))), u(c.text))
            << html.toStdString();
    }
}

std::vector<std::vector<QByteArray>> termsOf(const QString& text)
{
    std::vector<std::vector<QByteArray>> terms;
    const search::Query query(text);
    for (const search::Term& term : query.terms())
        terms.push_back(term.words);
    return terms;
}

TEST(SearchText, queryIsWordsAndQuotedPhrases)
{
    using W = std::vector<QByteArray>;
    EXPECT_EQ(termsOf(u(u"agua")), (std::vector<W>{{"agua"}}));
    EXPECT_EQ(termsOf(u(u"Nasc  RIO")), (std::vector<W>{{"nasc"}, {"rio"}}));
    EXPECT_EQ(termsOf(u(u"\"rio doce\" mar")), (std::vector<W>{{"rio", "doce"}, {"mar"}}));
    EXPECT_EQ(termsOf(u(u"\"rio doce")), (std::vector<W>{{"rio", "doce"}}));
    EXPECT_EQ(termsOf(u(u"d'água")), (std::vector<W>{{"d"}, {"agua"}}));
    EXPECT_EQ(termsOf(u(u"“Água Rasa”")), (std::vector<W>{{"agua", "rasa"}}));
    EXPECT_TRUE(termsOf(QString()).empty());
    EXPECT_TRUE(termsOf(u(u"  \"\" - ")).empty());
}

TEST(SearchText, matchesAreWordStartsAndPhrasesInARow)
{
    const QByteArray text = search::foldText(ansi(u"O Rio, doce-mente; águas do RIO DOCE"));
    const auto spans = [&](const char16_t* query) {
        QByteArrayList found;
        const search::Query q(u(query));
        for (const auto& span : q.matchesIn(text.constData(), text.size()))
            found << text.mid(span.start, span.length);
        return found;
    };
    EXPECT_EQ(spans(u"agua"), QByteArrayList{"agua"});
    EXPECT_EQ(spans(u"gua"), QByteArrayList());
    EXPECT_EQ(spans(u"\"rio doce\""), (QByteArrayList{"rio  doce", "rio doce"}));
    EXPECT_EQ(spans(u"\"rio do\""), (QByteArrayList{"rio  do", "rio do"}));
    EXPECT_EQ(spans(u"\"doce mente aguas\""), QByteArrayList{"doce mente  aguas"});
    EXPECT_EQ(spans(u"do"), (QByteArrayList{"do", "do", "do"}));  // doce, do, DOCE
}

// ---- What queries find ------------------------------------------------------------

// Writes an index of the sources to path and opens it.
std::shared_ptr<const search::Index> writeAndOpen(const search::Sources& sources, const QString& path)
{
    EXPECT_TRUE(search::Index::write(sources, path));
    return search::Index::open(sources, path);
}

class SearchIndex : public ::testing::Test {
protected:
    void SetUp() override
    {
        content.topics({u(u"Água"), u(u"Ação Social"), u(u"Rios"), u(u"Clima"), u(u"*Mapas"), u(u"Solo")});
        content.texts({
            u(u"[Água]"),
            u(u"<p>A nascente do rio.</p>"),
            u(u"[Ação Social]"),
            u(u"<p>Programa de <b>ação</b> comunitária.</p>"),
            u(u"[Rios]"),
            u(u"<p>O <i>Rio</i> Doce &eacute; largo.<!-- segredo --><script>var escondido;</script></p>"),
            u(u"<p><a href=\"goto://Clima\">Veja a água</a></p>"),
            u(u"[Clima]"),
            u(u"<p>Chuva &amp; sol; o rio doce-mente corre.</p>"),
            u(u"[Solo]"),
            u(u"<p>Terra. Tudo sobre a terra, a areia e a argila, palavras e mais palavras até o fim "
              u"do texto longo: aqui está a rocha e depois vem muito mais texto para cortar.</p>"),
        });
        content.images({u(u"[Rios]"), u(u"rio1"), u(u"rio2"), u(u"[MAPAS]"), u(u"mapa1"), u(u"rio1")});
        content.write(QStringLiteral("img/rio1.txt"),
                      {QStringLiteral("BaseRes=320,240"), u(u"Titulo=Rio Um"), QStringLiteral("{"),
                       QStringLiteral("Text=Cachoeira|do Norte"), QStringLiteral("}"), QStringLiteral("{"),
                       QStringLiteral("TEXT=Ponte"), QStringLiteral("}")});
        content.write(QStringLiteral("img/rio2.txt"), {u(u"Titulo= Rio Dois "), QStringLiteral("{"),
                                                       QStringLiteral("Text=Foz"), QStringLiteral("}")});
        content.write(QStringLiteral("img/mapa1.txt"),
                      {u(u"Titulo=Mapa"), QStringLiteral("Text=fora de bloco"), QStringLiteral("{"),
                       u(u"Text=Serra da Mantiqueira"), QStringLiteral("}")});
        rebuild();
    }

    // The sources as the viewer reads the folder.
    search::Sources sources() const { return search::Sources::fromFolder(content.path(QString())); }

    QString indexFile() const { return cache.filePath(QStringLiteral("busca.db")); }

    void rebuild() { index = writeAndOpen(sources(), indexFile()); }

    // Topics by title, pictures as "img:" + name, in result order.
    QStringList found(const QString& query) const
    {
        const search::Results results = index->find(search::Query(query));
        QStringList names;
        for (const search::Result& r : results.topics)
            names << index->title(r);
        for (const search::Result& r : results.pictures)
            names << QStringLiteral("img:") + index->pictureName(r);
        return names;
    }

    testsupport::ContentFolder content;
    QTemporaryDir cache;
    std::shared_ptr<const search::Index> index;
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

TEST_F(SearchIndex, queriesFindTopicsAndPictures)
{
    ASSERT_TRUE(index);
    const struct {
        const char16_t* query;
        QStringList expected;  // in any order: the order is ranking's, below
    } cases[] = {
        // case and accents
        {u"agua", {u(u"Água"), u(u"Rios")}},
        {u"ÁGUA", {u(u"Água"), u(u"Rios")}},
        {u"acao", {u(u"Ação Social")}},
        {u"COMUNITARIA", {u(u"Ação Social")}},
        // prefixes of words, not inner parts
        {u"nasc", {u(u"Água")}},
        {u"ascente", {}},
        // every word must match, anywhere in the title or text
        {u"chuva sol", {u(u"Clima")}},
        {u"chuva neve", {}},
        {u"social programa", {u(u"Ação Social")}},
        // titles and texts; pictures by title and by legend
        {u"rio", {u(u"Rios"), u(u"Água"), u(u"Clima"), QStringLiteral("img:rio1"), QStringLiteral("img:rio2")}},
        // phrases
        {u"\"rio doce\"", {u(u"Rios"), u(u"Clima")}},
        {u"\"doce rio\"", {}},
        {u"\"doce e largo\"", {u(u"Rios")}},
        // markup, comments and scripts are not searched; entities are
        {u"segredo", {}},
        {u"escondido", {}},
        {u"href", {}},
        {u"goto", {}},
        {u"amp", {}},
        {u"\"doce é\"", {u(u"Rios")}},
        // legend texts find their picture, "|" breaks are blanks, every block counts
        {u"cachoeira", {QStringLiteral("img:rio1")}},
        {u"\"cachoeira do norte\"", {QStringLiteral("img:rio1")}},
        {u"ponte", {QStringLiteral("img:rio1")}},
        {u"mantiqueira", {QStringLiteral("img:mapa1")}},
        {u"serra mapa", {QStringLiteral("img:mapa1")}},
        {u"fora", {}},
        {u"dois foz", {QStringLiteral("img:rio2")}},
        // nothing to look for
        {u"", {}},
        {u"\"\"", {}},
        // what the index's own query syntax would read otherwise is plain words
        {u"\"", {}},
        {u"rio*", {u(u"Rios"), u(u"Água"), u(u"Clima"), QStringLiteral("img:rio1"), QStringLiteral("img:rio2")}},
        {u"-chuva", {u(u"Clima")}},
        {u"chuva -sol", {u(u"Clima")}},
        {u"NEAR(chuva sol)", {}},  // "near" is a word like any other
        {u"(chuva) sol", {u(u"Clima")}},
        {u"chuva OR neve", {}},
        {u"chuva AND sol", {}},
        {u"chuva NOT sol", {}},
        {u"programa de", {u(u"Ação Social")}},
        {u"\"chuva", {u(u"Clima")}},
        {u"sol\"", {u(u"Clima"), u(u"Solo")}},
        {u"title:rio", {}},
        {u"{title}: rio", {}},
        {u"rio^", {u(u"Rios"), u(u"Água"), u(u"Clima"), QStringLiteral("img:rio1"), QStringLiteral("img:rio2")}},
        {u"+ - * ^ : ( )", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sorted(found(u(c.query))), sorted(c.expected)) << u(c.query).toStdString();
}

// Results come best first: a match in the title before one in the text only,
// more matches before fewer, a short text's match before a long one's; each
// kind on its own.
TEST_F(SearchIndex, resultsAreRankedByRelevance)
{
    content.topics({QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gama"), QStringLiteral("Delta"),
                    QStringLiteral("Vento Norte"), QStringLiteral("Epsilon")});
    content.texts({
        QStringLiteral("[Alfa]"), QStringLiteral("<p>Um vento passa por aqui, entre muitas outras palavras que nada dizem.</p>"),
        QStringLiteral("[Beta]"), QStringLiteral("<p>Vento, vento e mais vento: o vento sopra, outras palavras que nada dizem.</p>"),
        QStringLiteral("[Gama]"), QStringLiteral("<p>Nada aqui.</p>"),
        QStringLiteral("[Delta]"), QStringLiteral("<p>Vento forte.</p>"),
        QStringLiteral("[Vento Norte]"), QStringLiteral("<p>Texto sem a palavra, com outras palavras que nada dizem.</p>"),
        QStringLiteral("[Epsilon]"), QStringLiteral("<p>O norte e o sul, outras palavras que nada dizem, e o vento.</p>"),
    });
    content.images({QStringLiteral("[Alfa]"), QStringLiteral("p1"), QStringLiteral("p2")});
    content.write(QStringLiteral("img/p1.txt"), {QStringLiteral("Titulo=Ponte"), QStringLiteral("{"),
                                                 QStringLiteral("Text=vento na ponte, e mais coisas"), QStringLiteral("}")});
    content.write(QStringLiteral("img/p2.txt"), {QStringLiteral("Titulo=Vento"), QStringLiteral("{"),
                                                 QStringLiteral("Text=Folhas"), QStringLiteral("}")});
    rebuild();
    ASSERT_TRUE(index);
    const struct {
        const char* query;
        QStringList expected;
    } cases[] = {
        // the title first; then many matches before one; a short text before a long one
        {"vento", {QStringLiteral("Vento Norte"), QStringLiteral("Beta"), QStringLiteral("Delta"), QStringLiteral("Alfa"),
                   QStringLiteral("Epsilon"), QStringLiteral("img:p2"), QStringLiteral("img:p1")}},
        // both words in the title first
        {"vento norte", {QStringLiteral("Vento Norte"), QStringLiteral("Epsilon")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(QString::fromUtf8(c.query)), c.expected) << c.query;
    const search::Results results = index->find(search::Query(QStringLiteral("vento")));
    ASSERT_FALSE(results.topics.empty());
    EXPECT_TRUE(results.topics.front().inTitle);
    EXPECT_FALSE(results.topics.back().inTitle);
}

TEST_F(SearchIndex, resultsKnowWhereTheyWereFound)
{
    const search::Results results = index->find(search::Query(QStringLiteral("rio")));
    ASSERT_EQ(results.topics.size(), 3u);
    EXPECT_EQ(results.topicCount, 3);
    EXPECT_TRUE(results.topics[0].inTitle);
    EXPECT_FALSE(results.topics[1].inTitle);
    EXPECT_EQ(results.topics[1].topic, 0);  // Água: the shorter text of the two
    ASSERT_EQ(results.pictures.size(), 2u);
    EXPECT_EQ(results.pictureCount, 2);
    // Both by a title of the same length, which alone counts: a tie, kept
    // in the order the topics list them.
    EXPECT_EQ(index->title(results.pictures[0]), QStringLiteral("Rio Um"));
    EXPECT_EQ(index->pictureName(results.pictures[0]), QStringLiteral("rio1"));
    EXPECT_EQ(index->title(results.pictures[1]), QStringLiteral("Rio Dois"));  // trimmed, as the gallery shows it
    EXPECT_EQ(index->pictureName(results.topics[0]), QString());
    EXPECT_EQ(results.pictures[0].topic, 2);  // listed first by "Rios"
    EXPECT_EQ(index->topicCount(), 6);
    EXPECT_EQ(index->pictureCount(), 3);  // rio1 listed twice, indexed once

    // A limit lists the best ones and still counts them all.
    const search::Results first = index->find(search::Query(QStringLiteral("rio")), 1);
    ASSERT_EQ(first.topics.size(), 1u);
    EXPECT_EQ(first.topics[0].title, QStringLiteral("Rios"));
    EXPECT_EQ(first.topicCount, 3);
    ASSERT_EQ(first.pictures.size(), 1u);
    EXPECT_EQ(first.pictures[0].pictureName, QStringLiteral("rio1"));
    EXPECT_EQ(first.pictureCount, 2);
}

TEST_F(SearchIndex, snippetsShowTheMatchInContextWithTheMatchesMarked)
{
    const auto snippetOf = [this](const QString& query, size_t row = 0) {
        const search::Query q(query);
        const search::Results results = index->find(q);
        const std::vector<search::Result>& all = results.topics.empty() ? results.pictures : results.topics;
        return row < all.size() ? index->markedSnippet(all[row], q, 40) : search::Snippet{QStringLiteral("(none)"), {}};
    };
    const auto marked = [](const search::Snippet& snippet) {
        QStringList words;
        for (const auto& [start, length] : snippet.marks)
            words << snippet.text.mid(start, length);
        return words;
    };
    EXPECT_EQ(snippetOf(QStringLiteral("nasc")).text, QStringLiteral("A nascente do rio."));
    EXPECT_EQ(marked(snippetOf(QStringLiteral("nasc"))), QStringList{QStringLiteral("nasc")});
    EXPECT_EQ(snippetOf(QStringLiteral("cachoeira")).text, QStringLiteral("Cachoeira do Norte Ponte"));
    EXPECT_EQ(marked(snippetOf(QStringLiteral("\"cachoeira do\" pon"))),
              (QStringList{QStringLiteral("Cachoeira do"), QStringLiteral("Pon")}));
    // A title match whose text holds no match has no snippet.
    EXPECT_EQ(snippetOf(QStringLiteral("social")).text, QString());
    // A long text is cut at blanks on both sides of the match.
    const search::Snippet cut = snippetOf(QStringLiteral("rocha"));
    EXPECT_TRUE(cut.text.startsWith(QChar(0x2026))) << cut.text.toStdString();
    EXPECT_TRUE(cut.text.endsWith(QChar(0x2026))) << cut.text.toStdString();
    EXPECT_TRUE(cut.text.contains(QStringLiteral("a rocha e"))) << cut.text.toStdString();
    EXPECT_LT(cut.text.size(), 70);
    EXPECT_EQ(marked(cut), QStringList{QStringLiteral("rocha")});
}

// The search once read legend files with a reader of its own that took every
// block of a file: a picture was listed for a word of its 514th legend, which
// the viewer (which loads the first 513) never shows.
TEST_F(SearchIndex, findsPicturesOnlyByTheLegendsTheViewerLoads)
{
    QStringList legend{QStringLiteral("BaseRes=320,240"), u(u"Titulo=Rio Um")};
    for (int i = 0; i < 514; ++i) {
        const QString text = i == 512 ? QStringLiteral("Girafa") : i == 513 ? QStringLiteral("Zebra") : QStringLiteral("x");
        legend << QStringLiteral("{") << QStringLiteral("Text=") + text << QStringLiteral("}");
    }
    content.write(QStringLiteral("img/rio1.txt"), legend);
    rebuild();
    EXPECT_EQ(found(QStringLiteral("girafa")), QStringList{QStringLiteral("img:rio1")});
    EXPECT_EQ(found(QStringLiteral("zebra")), QStringList());
}

// A picture whose legend file is missing has nothing to be found by; the
// other pictures and the topics are indexed all the same.
TEST_F(SearchIndex, missingLegendFile_keepsThePictureAndTheRest)
{
    content.remove(QStringLiteral("img/rio2.txt"));
    rebuild();
    EXPECT_EQ(found(QStringLiteral("foz")), QStringList());
    EXPECT_EQ(found(QStringLiteral("cachoeira")), QStringList{QStringLiteral("img:rio1")});
    EXPECT_EQ(index->pictureCount(), 3);
}

// ---- The index on disk ------------------------------------------------------------

// An index is made for one version of the content: a change to any file it
// was made from makes it no longer open, and one made again finds the new
// words.
TEST_F(SearchIndex, anIndexOpensOnlyForTheContentItWasMadeOf)
{
    const struct {
        const char* name;
        std::function<void(testsupport::ContentFolder&)> change;
    } changes[] = {
        {"a text", [](testsupport::ContentFolder& c) {
             c.texts({QStringLiteral("[Rios]"), QStringLiteral("<p>Piracema.</p>")});
         }},
        {"a legend file", [](testsupport::ContentFolder& c) {
             c.write(QStringLiteral("img/rio2.txt"), {QStringLiteral("Titulo=Rio Dois"), QStringLiteral("{"),
                                                      QStringLiteral("Text=Piracema"), QStringLiteral("}")});
         }},
        {"the picture lists", [](testsupport::ContentFolder& c) {
             c.images({QStringLiteral("[Rios]"), QStringLiteral("rio1"), QStringLiteral("[Solo]"), QStringLiteral("peixe")});
             c.write(QStringLiteral("img/peixe.txt"), {QStringLiteral("Titulo=Piracema")});
         }},
        {"the topic list", [](testsupport::ContentFolder& c) {
             c.topics({QStringLiteral("Rios"), QStringLiteral("Piracema")});
             c.texts({QStringLiteral("[Piracema]"), QStringLiteral("<p>x</p>")});
         }},
    };
    for (const auto& c : changes) {
        SetUp();
        ASSERT_TRUE(index) << c.name;
        EXPECT_TRUE(found(QStringLiteral("piracema")).isEmpty()) << c.name;
        // A file rewritten at its old size has another time of last write.
        QThread::msleep(20);
        c.change(content);
        EXPECT_FALSE(search::Index::open(sources(), indexFile())) << c.name;
        const auto made = search::Index::openOrBuild(sources(), QString(), indexFile());
        ASSERT_TRUE(made) << c.name;
        const search::Results results = made->find(search::Query(QStringLiteral("piracema")));
        EXPECT_EQ(results.topics.size() + results.pictures.size(), 1u) << c.name;
        // and opens again as it is
        EXPECT_TRUE(search::Index::open(sources(), indexFile())) << c.name;
    }
}

// The viewer looks for an index shipped with the content first, then in its
// cache, and makes one in the cache when neither is of this content.
TEST_F(SearchIndex, theShippedIndexIsUsedFirstAndTheCacheFillsIn)
{
    const QString shipped = search::Index::shippedFile(content.path(QString()));
    const QString cached = cache.filePath(QStringLiteral("sub/cache.db"));
    search::Index::Origin origin{};
    ASSERT_TRUE(search::Index::openOrBuild(sources(), shipped, cached, nullptr, &origin));
    EXPECT_EQ(origin, search::Index::Origin::Built);
    ASSERT_TRUE(search::Index::openOrBuild(sources(), shipped, cached, nullptr, &origin));
    EXPECT_EQ(origin, search::Index::Origin::Cached);
    ASSERT_TRUE(search::Index::write(sources(), shipped));
    const auto index = search::Index::openOrBuild(sources(), shipped, cached, nullptr, &origin);
    EXPECT_EQ(origin, search::Index::Origin::Shipped);
    EXPECT_EQ(index->find(search::Query(QStringLiteral("cachoeira"))).pictures.size(), 1u);
    // No temporary file is left beside either.
    EXPECT_EQ(QDir(cache.filePath(QStringLiteral("sub"))).entryList(QDir::Files), QStringList{QStringLiteral("cache.db")});
    // Stopped, writing leaves nothing behind and the old file as it was.
    std::atomic<bool> stop{true};
    EXPECT_FALSE(search::Index::write(sources(), cached, &stop));
    EXPECT_EQ(QDir(cache.filePath(QStringLiteral("sub"))).entryList(QDir::Files), QStringList{QStringLiteral("cache.db")});
    EXPECT_TRUE(search::Index::open(sources(), cached));
}

// A file in the index's place is read as input like any other: cut short,
// overwritten with garbage, of the right kind but made of other content, or
// with a table or trigger of its own, it is never trusted and never crashes
// the program; the viewer makes a good one in its place.
TEST_F(SearchIndex, aDamagedOrForeignIndexFileIsReplacedNotTrusted)
{
    const QByteArray good = testsupport::fileBytes(indexFile());
    ASSERT_GT(good.size(), 8192);
    testsupport::ContentFolder other;
    other.topics({QStringLiteral("Rios")});
    other.texts({QStringLiteral("[Rios]"), QStringLiteral("<p>Piracema.</p>")});
    other.images({});
    const QString otherIndex = cache.filePath(QStringLiteral("other.db"));
    ASSERT_TRUE(search::Index::write(search::Sources::fromFolder(other.path(QString())), otherIndex));

    const auto makeSchemaOf = [&](const char* extra) {
        QFile::remove(cache.filePath(QStringLiteral("extra.db")));
        QFile::copy(indexFile(), cache.filePath(QStringLiteral("extra.db")));
        platform::sqlite::Database db(cache.filePath(QStringLiteral("extra.db")), platform::sqlite::Database::Mode::Create);
        db.exec(extra);
        return testsupport::fileBytes(cache.filePath(QStringLiteral("extra.db")));
    };
    QByteArray flipped = good;
    for (qsizetype i = 4096; i < flipped.size(); i += 97)
        flipped[i] = char(flipped[i] ^ 0x5A);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"cut short", good.left(good.size() / 2)},
        {"only its header", good.left(100)},
        {"garbage", QByteArray(50000, '\x5A')},
        {"garbage behind the header", good.left(16) + QByteArray(50000, '\x01')},
        {"pages scrambled", flipped},
        {"another content's", testsupport::fileBytes(otherIndex)},
        {"with a table of its own", makeSchemaOf("CREATE TABLE extra(x)")},
        {"with a trigger", makeSchemaOf("CREATE TRIGGER t AFTER INSERT ON meta BEGIN DELETE FROM meta; END")},
        {"another version's", makeSchemaOf("UPDATE meta SET value = '0' WHERE name = 'schema'")},
        // the lengths the ranking reads by document number
        {"without its field lengths", makeSchemaOf("DELETE FROM meta WHERE name = 'lengths'")},
        {"with too few field lengths", makeSchemaOf("UPDATE meta SET value = substr(value, 1, 8) WHERE name = 'lengths'")},
    };
    for (const auto& c : cases) {
        QFile::remove(indexFile());
        {
            QFile file(indexFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        EXPECT_FALSE(search::Index::open(sources(), indexFile())) << c.name;
        search::Index::Origin origin{};
        const auto made = search::Index::openOrBuild(sources(), QString(), indexFile(), nullptr, &origin);
        ASSERT_TRUE(made) << c.name;
        EXPECT_EQ(origin, search::Index::Origin::Built) << c.name;
        EXPECT_EQ(made->find(search::Query(QStringLiteral("cachoeira"))).pictures.size(), 1u) << c.name;
    }
}

// What an index lists is checked against the content: an index that says
// a topic matches where its text does not (made of other texts, under this
// content's key) lists nothing the content does not bear out.
TEST_F(SearchIndex, resultsAreCheckedAgainstTheContent)
{
    testsupport::ContentFolder other;
    other.topics({u(u"Água"), u(u"Ação Social"), u(u"Rios"), u(u"Clima"), u(u"*Mapas"), u(u"Solo")});
    other.texts({QStringLiteral("[Solo]"), QStringLiteral("<p>Piracema.</p>")});
    other.images({u(u"[Rios]"), u(u"rio1"), u(u"rio2"), u(u"[MAPAS]"), u(u"mapa1")});
    ASSERT_TRUE(search::Index::write(search::Sources::fromFolder(other.path(QString())), indexFile()));
    {
        platform::sqlite::Database db(indexFile(), platform::sqlite::Database::Mode::Create);
        platform::sqlite::Statement set(db, "UPDATE meta SET value = ?1 WHERE name = 'content'");
        set.bind(1, search::Index::catalog(sources()).key).run();
    }
    const auto opened = search::Index::open(sources(), indexFile());
    ASSERT_TRUE(opened);
    const search::Results results = opened->find(search::Query(QStringLiteral("piracema")));
    EXPECT_TRUE(results.topics.empty());
    EXPECT_EQ(results.topicCount, 1);  // the index's word, which no listed result bears out
}

// The index is asked for the best few and some to spare; when the content
// bears out too few of them, for all. Here twenty topics the index ranks
// above the one that really matches (past the spare rows) are not borne out.
TEST(SearchIndexChecked, aMatchRankedBelowTheSpareRowsIsStillFound)
{
    const auto make = [](testsupport::ContentFolder& folder, const std::function<QString(int)>& text) {
        QStringList titles;
        QStringList texts;
        for (int t = 0; t < 21; ++t) {
            titles << QStringLiteral("Tema %1").arg(t);
            texts << QStringLiteral("[Tema %1]").arg(t) << QStringLiteral("<p>%1</p>").arg(text(t));
        }
        folder.topics(titles);
        folder.texts(texts);
        folder.images({});
    };
    testsupport::ContentFolder content;
    make(content, [](int t) { return t == 20 ? QStringLiteral("piracema e rio") : QStringLiteral("rio"); });
    testsupport::ContentFolder other;
    make(other, [](int t) { return t == 20 ? QStringLiteral("piracema e rio") : QStringLiteral("piracema piracema"); });
    const search::Sources sources = search::Sources::fromFolder(content.path(QString()));
    QTemporaryDir cache;
    const QString file = cache.filePath(QStringLiteral("busca.db"));
    ASSERT_TRUE(search::Index::write(search::Sources::fromFolder(other.path(QString())), file));
    {
        platform::sqlite::Database db(file, platform::sqlite::Database::Mode::Create);
        platform::sqlite::Statement set(db, "UPDATE meta SET value = ?1 WHERE name = 'content'");
        set.bind(1, search::Index::catalog(sources).key).run();
    }
    const auto index = search::Index::open(sources, file);
    ASSERT_TRUE(index);
    for (const size_t limit : {size_t(1), size_t(3), size_t(50)}) {
        const search::Results results = index->find(search::Query(QStringLiteral("piracema")), limit);
        ASSERT_EQ(results.topics.size(), 1u) << limit;
        EXPECT_EQ(results.topics[0].title, QStringLiteral("Tema 20")) << limit;
        EXPECT_EQ(results.topicCount, 21) << limit;  // as the index counts them
    }
}

// ---- The main window's search panel -------------------------------------------------

class SearchPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setDisplayColorsOverride(platform::DisplayColors{24, 0});
        content.topics({u(u"Rios"), u(u"Água"), u(u"*Mapas"), u(u"Clima")});
        content.texts({
            u(u"[Rios]"),
            u(u"<p>O rio nasce na serra.</p>"),
            u(u"[Água]"),
            u(u"<p>A <b>NASCENTE</b> do rio.</p><p>Outra nascente.</p>"),
            u(u"[Clima]"),
            u(u"<p>Chuva.</p>"),
        });
        content.images({u(u"[Rios]"), u(u"rio1"), u(u"rio2"), u(u"[Mapas]"), u(u"mapa1")});
        content.picture(QStringLiteral("rio1"), QStringLiteral("Rio Um"));
        content.picture(QStringLiteral("rio2"), QStringLiteral("Rio Dois"));
        content.picture(QStringLiteral("mapa1"), QStringLiteral("Mapa"));
        content.write(QStringLiteral("img/rio2.txt"),
                      {u(u"Titulo=Rio Dois"), QStringLiteral("{"), u(u"Text=Cachoeira|do Norte"), QStringLiteral("}")});
    }

    void TearDown() override
    {
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::setDisplayColorsOverride(std::nullopt);
    }

    TformVestro& open(bool shown = true)
    {
        form = std::make_unique<TformVestro>();
        form->OpenViewer = [this](const QString& name) { viewed << name; };
        if (shown) {
            form->show();
            QApplication::processEvents();
        }
        return *form;
    }

    // The index is built on a thread of its own; a generous limit, since the
    // machine may be busy.
    bool waitForIndex()
    {
        QElapsedTimer timer;
        timer.start();
        while (!form->Search->indexReady() && timer.elapsed() < 30000) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
        return form->Search->indexReady();
    }

    void type(const QString& text)
    {
        form->Search->Open();
        ASSERT_TRUE(waitForIndex());
        form->Search->eBusca->setText(text);
    }

    void key(QWidget* target, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < form->Search->lResultados->count(); ++i)
            texts << form->Search->lResultados->item(i)->text().section(QLatin1Char('\n'), 0, 0);
        return texts;
    }

    testsupport::ContentFolder content;
    testsupport::FakeDialogs dialogs;
    std::unique_ptr<TformVestro> form;
    QStringList viewed;
};

TEST_F(SearchPanelTest, atRestOnlyTheBuscarLabelIsAddedToTheCaption)
{
    open();
    SearchPanel& search = *form->Search;
    EXPECT_EQ(search.bBuscar->parentWidget(), form->pTopicos);
    EXPECT_TRUE(search.bBuscar->isVisible());
    EXPECT_EQ(search.bBuscar->text(), QStringLiteral("Buscar"));
    EXPECT_EQ(form->pTopicos->height(), 25);
    EXPECT_EQ(form->pTopicos->text(), u(u"Tópicos"));
    EXPECT_EQ(form->pLeft->width(), 177);
    EXPECT_TRUE(form->Topicos->isVisible());
    EXPECT_EQ(form->Topicos->geometry().top(), form->pTopicos->geometry().bottom() + 1);
    EXPECT_FALSE(search.eBusca->isVisible());
    EXPECT_FALSE(search.lResultados->isVisible());
    EXPECT_FALSE(search.eBusca->accessibleName().isEmpty());
    EXPECT_FALSE(search.lResultados->accessibleName().isEmpty());
    // The index follows the first paint by itself.
    EXPECT_TRUE(waitForIndex());

    testsupport::click(search.bBuscar);
    EXPECT_TRUE(search.isOpen());
    EXPECT_TRUE(search.eBusca->isVisible());
    EXPECT_FALSE(form->Topicos->isVisible());
    key(search.lResultados, Qt::Key_Escape);  // from the list as from the field
    EXPECT_FALSE(search.isOpen());
    EXPECT_TRUE(form->Topicos->isVisible());
}

// A mouse user had no way back to the tree: "Buscar" only opened, the
// field had only its clear button, and Escape worked only in the field and
// the list.
TEST_F(SearchPanelTest, buscarAgainTheCloseButtonOrEscapeAnywhereGiveTheTreeBack)
{
    open();
    form->activateWindow();
    QApplication::setActiveWindow(form.get());
    SearchPanel& search = *form->Search;
    const auto reopen = [&] {
        testsupport::click(search.bBuscar);
        ASSERT_TRUE(search.isOpen());
        search.eBusca->setText(QStringLiteral("rio"));
    };

    reopen();
    testsupport::click(search.bBuscar);
    EXPECT_FALSE(search.isOpen());
    EXPECT_TRUE(form->Topicos->isVisible());

    reopen();
    QToolButton* closeButton = nullptr;
    for (QToolButton* button : search.eBusca->findChildren<QToolButton*>())
        if (button->defaultAction() == search.bFechar)
            closeButton = button;
    ASSERT_NE(closeButton, nullptr);
    EXPECT_TRUE(closeButton->isVisible());
    EXPECT_FALSE(search.bFechar->toolTip().isEmpty());
    testsupport::click(closeButton);
    EXPECT_FALSE(search.isOpen());
    EXPECT_TRUE(form->Topicos->isVisible());

    // Escape with the focus in the topic's text, away from the panel.
    reopen();
    form->html->setFocus();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form->html, &escape);
    EXPECT_FALSE(search.isOpen());
    EXPECT_TRUE(form->Topicos->isVisible());
    // Closed, Escape is left to whoever has the focus.
    const auto escapes = form->findChildren<QShortcut*>();
    for (QShortcut* shortcut : escapes) {
        if (shortcut->key() == QKeySequence(Qt::Key_Escape)) {
            EXPECT_FALSE(shortcut->isEnabled());
        }
    }
}

TEST_F(SearchPanelTest, typingShowsLiveResultsAndEscapeGivesTheTreeBackAsItWas)
{
    open();
    QTreeWidgetItem* rios = form->Topicos->topLevelItem(0);
    form->Topicos->setCurrentItem(form->Topicos->topLevelItem(3));
    rios->setExpanded(true);
    QTreeWidgetItem* before = form->Topicos->currentItem();

    QMetaObject::invokeMethod(form->findChild<QShortcut*>(), "activated");  // Ctrl+F
    ASSERT_TRUE(form->Search->isOpen());
    EXPECT_TRUE(form->Search->eBusca->hasFocus() || !QApplication::focusWindow());
    EXPECT_FALSE(form->Topicos->isVisible());
    ASSERT_TRUE(waitForIndex());

    form->Search->eBusca->setText(QStringLiteral("rio"));
    EXPECT_EQ(rows(), (QStringList{u(u"Tópicos"), u(u"Rios"), u(u"Água"), QStringLiteral("Imagens"),
                                   QStringLiteral("Rio Um"), QStringLiteral("Rio Dois")}));
    EXPECT_EQ(form->Search->lBusca->text(), u(u"2 tópicos, 2 imagens"));
    EXPECT_EQ(form->Search->lResultados->accessibleDescription(), u(u"2 tópicos, 2 imagens"));

    form->Search->eBusca->setText(QStringLiteral("rioz"));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(form->Search->lResultados->accessibleDescription(), QStringLiteral("Nenhum resultado"));

    key(form->Search->eBusca, Qt::Key_Escape);
    EXPECT_FALSE(form->Search->isOpen());
    EXPECT_TRUE(form->Topicos->isVisible());
    EXPECT_FALSE(form->Search->lResultados->isVisible());
    EXPECT_EQ(form->Topicos->currentItem(), before);
    EXPECT_TRUE(rios->isExpanded());
}

TEST_F(SearchPanelTest, keysMoveThroughTheResultsAndEnterOpensATopicWithItsMatchesMarked)
{
    open();
    type(QStringLiteral("nasc"));
    // Both by their text, the one with more matches first.
    ASSERT_EQ(rows(), (QStringList{u(u"Tópicos"), u(u"Água"), u(u"Rios")}));
    QLineEdit* field = form->Search->eBusca;
    key(field, Qt::Key_Down);  // the heading is passed over
    EXPECT_EQ(form->Search->lResultados->currentRow(), 1);
    key(field, Qt::Key_Up);  // and stays passed over
    EXPECT_EQ(form->Search->lResultados->currentRow(), 1);
    key(field, Qt::Key_Down);
    key(field, Qt::Key_Down);  // stays on the last
    EXPECT_EQ(form->Search->lResultados->currentRow(), 2);
    key(field, Qt::Key_Up);

    form->TopicHistory << QStringLiteral("Clima");
    key(field, Qt::Key_Return);
    EXPECT_EQ(form->Topicos->currentItem(), form->Topicos->topLevelItem(1));
    EXPECT_EQ(form->pTitulo->text(), u(u"Água"));
    EXPECT_TRUE(form->html->isVisible());
    EXPECT_TRUE(form->TopicHistory.isEmpty());  // as a click in the tree
    QStringList marked;
    for (const QTextEdit::ExtraSelection& mark : form->html->extraSelections())
        marked << mark.cursor.selectedText();
    // Whole words are marked, not only the part typed.
    EXPECT_EQ(marked, (QStringList{QStringLiteral("NASCENTE"), QStringLiteral("nascente")}));
    // The results stay for the next choice; another topic drops the marks.
    EXPECT_TRUE(form->Search->isOpen());
    form->Topicos->setCurrentItem(form->Topicos->topLevelItem(3));
    EXPECT_TRUE(form->html->extraSelections().isEmpty());
}

// Only the typed part of a word was marked ("Água" inside "Águas"), and no
// key led from one match to the next.
TEST_F(SearchPanelTest, f3AndEnterAgainStepThroughTheWholeWordsMarked)
{
    content.texts({u(u"[Rios]"), u(u"<p>As Águas do rio.</p><p>Mais água aqui.</p><p>E águas, enfim.</p>"),
                   u(u"[Água]"), u(u"<p>Nada.</p>"), u(u"[Clima]"), u(u"<p>Chuva.</p>")});
    open();
    form->activateWindow();
    QApplication::setActiveWindow(form.get());
    type(u(u"agua"));
    ASSERT_TRUE(rows().contains(QStringLiteral("Rios")));
    QLineEdit* field = form->Search->eBusca;
    form->Search->lResultados->setCurrentRow(int(rows().indexOf(QStringLiteral("Rios"))));
    key(field, Qt::Key_Return);
    ASSERT_EQ(form->pTitulo->text(), QStringLiteral("Rios"));
    const auto marked = [this] {
        QStringList words;
        for (const QTextEdit::ExtraSelection& mark : form->html->extraSelections())
            words << mark.cursor.selectedText();
        return words;
    };
    EXPECT_EQ(marked(), (QStringList{u(u"Águas"), u(u"água"), u(u"águas")}));
    const auto current = [this] {
        // The current match is the one the text's cursor stands at.
        return form->html->textCursor().position();
    };
    const int first = current();
    EXPECT_EQ(form->Search->currentMatch(), 0);

    // Enter again on the result shown goes to the next match, Shift+Enter back.
    key(field, Qt::Key_Return);
    EXPECT_EQ(form->Search->currentMatch(), 1);
    EXPECT_GT(current(), first);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
    QApplication::sendEvent(field, &back);
    EXPECT_EQ(form->Search->currentMatch(), 0);
    EXPECT_EQ(current(), first);

    // F3 and Shift+F3 from anywhere in the window, round the ends.
    form->html->setFocus();
    const auto press = [this](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(form->html, &event);
    };
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(form->Search->currentMatch(), 2);
    press(Qt::Key_F3, Qt::NoModifier);
    EXPECT_EQ(form->Search->currentMatch(), 0);
    press(Qt::Key_F3, Qt::NoModifier);
    EXPECT_EQ(form->Search->currentMatch(), 1);
    EXPECT_EQ(form->html->extraSelections().size(), 3);

    // Another topic drops the marks, and F3 finds none to go to.
    form->Topicos->setCurrentItem(form->Topicos->topLevelItem(3));
    EXPECT_TRUE(form->html->extraSelections().isEmpty());
    EXPECT_FALSE(form->Search->StepMatch(true));
    EXPECT_TRUE(form->html->extraSelections().isEmpty());
}

TEST_F(SearchPanelTest, aLegendTextFindsItsPictureAndEnterOpensTheViewerOnIt)
{
    open();
    type(u(u"cachoeira norte"));
    ASSERT_EQ(rows(), (QStringList{QStringLiteral("Imagens"), QStringLiteral("Rio Dois")}));
    EXPECT_EQ(form->Search->lResultados->item(1)->text().section(QLatin1Char('\n'), 1), QStringLiteral("Cachoeira do Norte"));
    key(form->Search->eBusca, Qt::Key_Return);  // the first result without moving
    EXPECT_EQ(viewed, QStringList{QStringLiteral("rio2")});

    form->Search->OpenResult(1);
    EXPECT_EQ(viewed, (QStringList{QStringLiteral("rio2"), QStringLiteral("rio2")}));
}

// Without a stand-in the real viewer opens, modally, on the picture found.
TEST_F(SearchPanelTest, aPictureResultOpensTheRealViewerModally)
{
    open();
    type(QStringLiteral("mapa"));
    ASSERT_EQ(rows(), (QStringList{u(u"Tópicos"), QStringLiteral("Mapas"), QStringLiteral("Imagens"), QStringLiteral("Mapa")}));
    const auto showing = testsupport::showInRealViewer(*form, [&] { form->Search->OpenResult(3); });
    EXPECT_EQ(showing.imageName, QStringLiteral("mapa1"));
    EXPECT_TRUE(showing.modal);
}

TEST(SearchSnippet, matchedWordsAreEmphasisedAndTheRestEscaped)
{
    const struct {
        const char16_t* text;
        std::vector<std::pair<int, int>> spans;
        const char16_t* html;
    } cases[] = {
        {u"Rio e rios", {{0, 3}, {6, 10}}, u"<b>Rio</b> e <b>rios</b>"},
        {u"a < b & \"c\"", {{0, 1}}, u"<b>a</b> &lt; b &amp; &quot;c&quot;"},
        {u"Águas", {}, u"Águas"},
        // Spans out of order or past the text are left out, never cut the text.
        {u"um dois", {{3, 7}, {0, 2}, {5, 40}}, u"um <b>dois</b>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmphasisedHtml(QString::fromUtf16(c.text), c.spans), QString::fromUtf16(c.html))
            << QString::fromUtf16(c.text).toStdString();
}

TEST_F(SearchPanelTest, snippetsShowTheWordsFoundInBold)
{
    open();
    type(u(u"cachoeira nor"));
    ASSERT_EQ(rows(), (QStringList{QStringLiteral("Imagens"), QStringLiteral("Rio Dois")}));
    const QString snippet = form->Search->lResultados->item(1)->text().section(QLatin1Char('\n'), 1);
    ASSERT_EQ(snippet, QStringLiteral("Cachoeira do Norte"));
    EXPECT_EQ(EmphasisedHtml(snippet, form->Search->MatchesIn(snippet)),
              QStringLiteral("<b>Cachoeira</b> do <b>Norte</b>"));
    // The row is drawn by the list's own delegate, tall enough for title and snippet.
    QAbstractItemView* list = form->Search->lResultados;
    const QModelIndex row = list->model()->index(1, 0);
    EXPECT_GE(list->visualRect(row).height(), 2 * QFontMetrics(list->font()).height());
    // The row's text stays plain for screen readers.
    EXPECT_FALSE(form->Search->lResultados->item(1)->text().contains(QLatin1Char('<')));
}

// A picture found by a legend opened with nothing showing which legend it was.
TEST_F(SearchPanelTest, aPictureFoundByALegendOpensWithThatLegendMarkedUntilTheNextClick)
{
    content.write(QStringLiteral("img/rio2.txt"),
                  {u(u"BaseRes=120,90"), u(u"Titulo=Rio Dois"), QStringLiteral("{"), u(u"Text=Ponte"),
                   u(u"TextCenter=30,20"), QStringLiteral("}"), QStringLiteral("{"), u(u"Text=Cachoeira|do Norte"),
                   u(u"TextCenter=80,60"), QStringLiteral("}")});
    open();
    type(u(u"cachoeira"));
    ASSERT_EQ(rows(), (QStringList{QStringLiteral("Imagens"), QStringLiteral("Rio Dois")}));
    form->OpenViewer = nullptr;
    TformImg viewer;
    formImg = &viewer;
    std::vector<int> markedOnOpening;
    std::vector<int> markedAfterClick{-1};
    bool framed = false;
    QTimer::singleShot(0, &viewer, [&] {
        markedOnOpening = viewer.iFigura->markedLegends();
        const QImage shown = viewer.iFigura->grab().toImage();
        const QRect box = viewer.iFigura->legendBox(1).adjusted(-4, -4, 4, 4);
        framed = shown.pixelColor(box.center().x(), box.top()) == QColor(0xFF, 0x9A, 0x3C);
        testsupport::click(viewer.iFigura, QPoint(2, 2));
        markedAfterClick = viewer.iFigura->markedLegends();
        viewer.reject();
    });
    form->Search->OpenResult(1);
    EXPECT_EQ(markedOnOpening, std::vector<int>{1});
    EXPECT_TRUE(framed);
    EXPECT_TRUE(markedAfterClick.empty());

    // Opened otherwise afterwards, the picture shows no marks.
    EXPECT_FALSE(viewer.LegendFound);
    viewer.ImageName = QStringLiteral("rio2");
    viewer.FormShow();
    EXPECT_TRUE(viewer.iFigura->markedLegends().empty());
    formImg = nullptr;
}

// Searching before the window was ever painted builds the index then, and the
// query typed meanwhile is answered when it is ready.
TEST_F(SearchPanelTest, aSearchBeforeTheIndexIsAnsweredWhenItIsReady)
{
    open(false);
    EXPECT_FALSE(form->Search->indexReady());
    form->Search->Open();
    form->Search->eBusca->setText(QStringLiteral("chuva"));
    if (!form->Search->indexReady()) {
        EXPECT_EQ(form->Search->lBusca->text(), u(u"Preparando a busca…"));
    }
    ASSERT_TRUE(waitForIndex());
    EXPECT_EQ(rows(), (QStringList{u(u"Tópicos"), QStringLiteral("Clima")}));
}

}  // namespace
