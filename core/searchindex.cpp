// The search index on disk: an SQLite FTS5 table of the folded words of every
// topic (title and text) and picture (title and legends), with no copy of
// the texts themselves. What a query finds is read back from the content
// and checked there before it is listed, and the piece of text shown around
// a match comes from the content too.

#include "search.h"

#include "ansi.h"
#include "content.h"
#include "contentfiles.h"
#include "errors.h"
#include "legends.h"
#include "outputfile.h"
#include "paths.h"
#include "sqlite.h"
#include "textfile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <optional>

namespace search {

namespace sql = platform::sqlite;

namespace {

// Changed whenever what is indexed, or how, changes: an index made by
// another version of the program is then made again.
constexpr int kSchemaVersion = 2;

// How a result is ranked: BM25 over the two fields, each normalised by its
// own length, a match in a title weighing this many times one in a text.
constexpr double kTitleWeight = 10.0;
constexpr double kSaturation = 1.2;      // BM25's k1
constexpr double kLengthWeight = 0.75;   // BM25's b
// Added to the score of a result that every term matches in the title, so
// those come first whatever their texts hold.
constexpr double kAllInTitle = 1e6;

// The words go in folded (small unaccented letters and digits, blanks
// between), so the index splits them exactly where a query's words are
// split; the tokenizer's own folding then has nothing left to do. Prefix
// indexes keep a query of one or two letters, which finds nearly every
// document, from merging the lists of thousands of words at each keystroke.
// The fields' lengths are kept apart (see RankingData), not per row by FTS5.
const char* const kSchema[] = {
    "CREATE TABLE meta(name TEXT PRIMARY KEY, value NOT NULL)",
    "CREATE VIRTUAL TABLE words USING fts5(title, body, content='', columnsize=0, "
    "tokenize='unicode61 remove_diacritics 2', prefix='1 2')",
};

// A legend file's title, then a "\n", then the texts of its legends,
// blank-separated: the legends the viewer loads, read by the viewer's own
// parser, so that a picture is found by no word the viewer never shows.
QByteArray legendText(const QByteArray& file)
{
    // The legend record is large; one per thread serves every file.
    thread_local TLinks links;
    ParseLinks(platform::splitLines(platform::ansi::decode(file)), links);
    QByteArray text = platform::ansi::encode(platform::ansi::trim(links.Titulo));
    text += '\n';
    for (int i = 0; i < links.Count; ++i) {
        const QString& legend = links.Items[size_t(i)].Text;
        if (legend.isEmpty())
            continue;
        if (!text.endsWith('\n'))
            text += ' ';
        text += platform::ansi::encode(legend);
    }
    // The line breaks a "|" stood for.
    text.replace("\r\n", " ");
    return text;
}

QString legendPath(const QString& imageFolder, const QString& name)
{
    return imageFolder + QLatin1Char('/') + name + QStringLiteral(".txt");
}

// The text of a picture as searched; "\n" alone when its legend file cannot
// be read. Adds the file's size to `bytes`.
QByteArray pictureText(const QString& imageFolder, const QString& name, qsizetype* bytes = nullptr)
{
    try {
        const QByteArray file = platform::readWholeContentFile(legendPath(imageFolder, name));
        if (bytes)
            *bytes += file.size();
        return legendText(file);
    } catch (const platform::Error&) {
        return QByteArrayLiteral("\n");
    }
}

// The text of a topic as searched: title, "\n", the text a reader sees.
// Adds the size of its HTML to `bytes`.
QByteArray topicText(const SectionFile& texts, const QString& title, qsizetype* bytes = nullptr)
{
    QByteArray text = platform::ansi::encode(title);
    text += '\n';
    const QByteArray html = texts.bodyBytes(title, false);
    if (bytes)
        *bytes += html.size();
    text += htmlToText(html);
    return text;
}

// The schema's own description of itself, as SQLite keeps it: an index file
// must hold exactly these tables (FTS5's own included), nothing more.
QByteArray schemaOf(const sql::Database& db)
{
    sql::Statement rows(db, "SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_schema ORDER BY name");
    QByteArray all;
    while (rows.step())
        for (int column = 0; column < 4; ++column)
            all += rows.bytesAt(column) + '\0';
    return all;
}

const QByteArray& expectedSchema()
{
    static const QByteArray schema = [] {
        sql::Database db = sql::Database::inMemory();
        for (const char* statement : kSchema)
            db.exec(statement);
        return schemaOf(db);
    }();
    return schema;
}

std::optional<QByteArray> metaValue(const sql::Database& db, const char* name)
{
    sql::Statement row(db, "SELECT value FROM meta WHERE name = ?1");
    row.bind(1, QByteArray(name));
    if (!row.step())
        return std::nullopt;
    return row.bytesAt(0);
}

// The query in the index's own syntax: every term a quoted string of folded
// words (only letters and digits, so nothing in it can be read as syntax),
// the last word a prefix; the terms all required.
//   agua "rio doce" -> "agua"* "rio doce"*
QByteArray matchExpression(const Query& query)
{
    QByteArray expression;
    for (const Term& term : query.terms()) {
        if (!expression.isEmpty())
            expression += ' ';
        expression += '"';
        for (size_t k = 0; k < term.words.size(); ++k) {
            if (k)
                expression += ' ';
            expression += term.words[k];
        }
        expression += "\"*";
    }
    return expression;
}

// The number of words in a folded text.
quint32 wordCount(const QByteArray& folded)
{
    quint32 count = 0;
    bool inWord = false;
    for (const char c : folded) {
        const bool word = isWordByte(c);
        count += word && !inWord;
        inWord = word;
    }
    return count;
}

// ---- Ranking ----------------------------------------------------------------------

// What the ranking knows of the index: the length in words of every
// document's two fields, by document number, and their averages.
struct RankingData {
    std::vector<quint32> lengths;  // title, text, title, text... from document 1
    double averageTitle = 1;
    double averageText = 1;
};

// A document's relevance to the query (higher is better): BM25 over the two
// fields, each normalised by its own length, a match in the title weighing
// kTitleWeight times one in the text; plus kAllInTitle when every term
// matches in the title. Nothing for a document the index should not hold.
std::optional<double> relevance(const RankingData& data, qint64 doc, qint64 documents,
                                const std::vector<sql::Database::PhraseHits>& terms)
{
    if (doc < 1 || size_t(doc) * 2 > data.lengths.size())
        return std::nullopt;
    const double titleNorm = 1 - kLengthWeight + kLengthWeight * data.lengths[size_t(doc - 1) * 2] / data.averageTitle;
    const double textNorm = 1 - kLengthWeight + kLengthWeight * data.lengths[size_t(doc - 1) * 2 + 1] / data.averageText;
    double score = 0;
    bool allInTitle = true;
    for (const sql::Database::PhraseHits& term : terms) {
        const int inTitle = term.inColumn.size() > 0 ? term.inColumn[0] : 0;
        const int inText = term.inColumn.size() > 1 ? term.inColumn[1] : 0;
        allInTitle = allInTitle && inTitle > 0;
        // Rarer terms weigh more.
        const double holding = double(term.rowsWith);
        const double weight = std::log(1.0 + (double(documents) - holding + 0.5) / (holding + 0.5));
        const double frequency = kTitleWeight * inTitle / titleNorm + inText / textNorm;
        score += weight * frequency * (kSaturation + 1) / (frequency + kSaturation);
    }
    return score + (allInTitle ? kAllInTitle : 0);
}

}  // namespace

// ---- Sources ----------------------------------------------------------------------

Sources Sources::fromFolder(const QString& folder)
{
    Sources sources;
    QByteArray topicList = platform::readWholeContentFile(folder + QStringLiteral("/topicos.txt"));
    CutAfterTopics(topicList, kTopicLimit);
    TopicListReader reader(std::move(topicList));
    for (const TopicEntry& topic : reader.next(size_t(kTopicLimit)))
        sources.topicTitles << topic.title;
    sources.topicTexts = SectionFile::openFile(folder + QStringLiteral("/textos.txt"));
    sources.pictureIndex =
        SectionFile::openFile(folder + QStringLiteral("/imagens.txt"), platform::kContentFileLimit).joinedBytes();
    sources.imageFolder = folder + QStringLiteral("/img");
    return sources;
}

// ---- Catalog --------------------------------------------------------------------------

Index::Catalog Index::catalog(const Sources& sources)
{
    Catalog catalog;
    QCryptographicHash key(QCryptographicHash::Sha256);
    key.addData("tessaly search " + QByteArray::number(kSchemaVersion) + '\n');
    key.addData(QByteArray::number(sources.topicTitles.size()) + '\n');
    for (const QString& title : sources.topicTitles)
        key.addData(title.toUtf8() + '\0');
    key.addData(QCryptographicHash::hash(sources.pictureIndex, QCryptographicHash::Sha256));
    key.addData(sources.topicTexts.version() + '\n');

    // Pictures in the order the topics list them, each once.
    const SectionFile pictureLists = SectionFile::fromJoinedBytes(sources.pictureIndex);
    QSet<QString> seen;
    std::optional<QStringList> folderPictures;
    for (int t = 0; t < sources.topicTitles.size(); ++t) {
        const QString body = pictureLists.bodyIgnoringCase(sources.topicTitles[t]);
        const QString trimmed = platform::ansi::trim(body);
        if (trimmed.isEmpty())
            continue;
        QStringList names;
        if (trimmed == QLatin1String("*")) {
            if (!folderPictures) {
                try {
                    folderPictures = ListJpegNames(sources.imageFolder);
                } catch (const platform::Error&) {
                    // Opening the topic reports the missing folder.
                    folderPictures = QStringList();
                }
            }
            names = *folderPictures;
        } else {
            names = PictureNamesOfBody(body, sources.imageFolder);
        }
        for (const QString& name : names) {
            const QString upper = platform::ansi::upperCase(name);
            if (name.isEmpty() || seen.contains(upper))
                continue;
            seen.insert(upper);
            catalog.pictures.push_back({name, t});
            // Each legend file by its size and last write, where the viewer
            // finds it (the name ignoring case when it differs).
            QFileInfo file(legendPath(sources.imageFolder, name));
            if (!file.exists())
                file = QFileInfo(platform::resolvePath(file.filePath()));
            key.addData(name.toUtf8() + '\0');
            key.addData(file.isFile() ? QByteArray::number(file.size()) + ' '
                                            + QByteArray::number(file.lastModified().toMSecsSinceEpoch())
                                      : QByteArrayLiteral("-"));
            key.addData("\n");
        }
    }
    catalog.key = key.result().toHex();
    return catalog;
}

// ---- Where ----------------------------------------------------------------------------

QString Index::shippedFile(const QString& contentFolder)
{
    return contentFolder + QStringLiteral("/indice.db");
}

QString Index::cacheFile(const QString& contentFolder)
{
    // One file per content folder, named after where the folder is.
    const QString where = QFileInfo(contentFolder).absoluteFilePath();
    const QByteArray name = QCryptographicHash::hash(where.toUtf8(), QCryptographicHash::Sha256).toHex().left(20);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return cache + QStringLiteral("/tessaly/busca-") + QString::fromLatin1(name) + QStringLiteral(".db");
}

// ---- Writing ------------------------------------------------------------------------

namespace {

bool writeInto(const Sources& sources, const Index::Catalog& catalog, const QString& path, const std::atomic<bool>* stop)
{
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    sql::Database db(path, sql::Database::Mode::Create);
    // A file made from scratch and put in place only when whole needs no
    // journal, and no waiting for the disk at every step.
    db.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA page_size=4096; PRAGMA cache_size=-2048;"
            "PRAGMA locking_mode=EXCLUSIVE");
    db.exec("BEGIN");
    for (const char* statement : kSchema)
        db.exec(statement);
    sql::Statement insert(db, "INSERT INTO words(rowid, title, body) VALUES(?1, ?2, ?3)");
    QByteArray lengths;
    const auto add = [&insert, &lengths](qint64 doc, const QByteArray& text) {
        // Title and text apart, so no phrase runs from one into the other.
        const qsizetype titleEnd = text.indexOf('\n');
        const QByteArray title = foldText(text.left(titleEnd));
        const QByteArray body = foldText(text.mid(titleEnd + 1));
        insert.bind(1, doc).bind(2, title).bind(3, body);
        insert.run();
        insert.reset();
        for (const quint32 length : {wordCount(title), wordCount(body)}) {
            char bytes[4];
            qToLittleEndian(length, bytes);
            lengths.append(bytes, 4);
        }
    };

    qsizetype textBytes = 0;
    // Each text read through a copy of its own: the copy's look-ups are this
    // thread's alone.
    const SectionFile texts = sources.topicTexts;
    const int topicCount = int(sources.topicTitles.size());
    for (int t = 0; t < topicCount; ++t) {
        if (stopped())
            return false;
        add(1 + t, topicText(texts, sources.topicTitles[t], &textBytes));
    }
    for (size_t p = 0; p < catalog.pictures.size(); ++p) {
        if (p % 64 == 0 && stopped())
            return false;
        add(1 + topicCount + qint64(p), pictureText(sources.imageFolder, catalog.pictures[p].name, &textBytes));
    }
    if (stopped())
        return false;
    // One segment: the quickest look-ups.
    db.exec("INSERT INTO words(words) VALUES('optimize')");
    sql::Statement meta(db, "INSERT INTO meta(name, value) VALUES(?1, ?2)");
    const std::pair<const char*, QByteArray> values[] = {
        {"schema", QByteArray::number(kSchemaVersion)},
        {"content", catalog.key},
        {"topics", QByteArray::number(topicCount)},
        {"pictures", QByteArray::number(qsizetype(catalog.pictures.size()))},
        {"text_bytes", QByteArray::number(textBytes)},
    };
    for (const auto& [name, value] : values) {
        meta.bind(1, QByteArray(name)).bind(2, value);
        meta.run();
        meta.reset();
    }
    sql::Statement blob(db, "INSERT INTO meta(name, value) VALUES('lengths', ?1)");
    blob.bindBlob(1, lengths);
    blob.run();
    db.exec("COMMIT");
    return true;
}

}  // namespace

bool Index::write(const Sources& sources, const QString& path, const std::atomic<bool>* stop)
{
    return writeWith(sources, catalog(sources), path, stop);
}

bool Index::writeWith(const Sources& sources, const Catalog& made, const QString& path, const std::atomic<bool>* stop)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw platform::FileCreateError(path);
    QTemporaryFile temporary(path + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        throw platform::FileCreateError(path, temporary.errorString());
    temporary.close();
    try {
        if (!writeInto(sources, made, temporary.fileName(), stop))
            return false;
    } catch (const sql::DatabaseError& error) {
        throw platform::FileCreateError(path, error.message());
    }
    platform::replaceFile(temporary.fileName(), path);
    temporary.setAutoRemove(false);
    return true;
}

// ---- Opening ------------------------------------------------------------------------

struct Index::Database {
    sql::Database db;
    std::optional<sql::Statement> ranked;
    std::optional<sql::Statement> counted;
};

Index::Index() = default;
Index::~Index() = default;

namespace {

// Whether the database is a whole index of the content the catalog
// describes. A damaged file gives an error on the way, which says no too.
bool isIndexOf(const sql::Database& db, const Index::Catalog& catalog, int topicCount)
{
    if (schemaOf(db) != expectedSchema())
        return false;
    sql::Statement check(db, "PRAGMA quick_check");
    if (!check.step() || check.bytesAt(0) != "ok")
        return false;
    return metaValue(db, "schema") == QByteArray::number(kSchemaVersion) && metaValue(db, "content") == catalog.key
           && metaValue(db, "topics") == QByteArray::number(topicCount)
           && metaValue(db, "pictures") == QByteArray::number(qsizetype(catalog.pictures.size()));
}

// The lengths of the documents' fields as written, when there are as many as
// documents.
bool readLengths(const QByteArray& bytes, size_t documents, RankingData& into)
{
    if (size_t(bytes.size()) != documents * 8)
        return false;
    into.lengths.resize(documents * 2);
    double titles = 0;
    double texts = 0;
    for (size_t i = 0; i < into.lengths.size(); ++i) {
        into.lengths[i] = qFromLittleEndian<quint32>(bytes.constData() + i * 4);
        (i % 2 ? texts : titles) += into.lengths[i];
    }
    into.averageTitle = std::max(1.0, titles / std::max<double>(1, double(documents)));
    into.averageText = std::max(1.0, texts / std::max<double>(1, double(documents)));
    return true;
}

}  // namespace

std::shared_ptr<const Index> Index::open(const Sources& sources, const QString& path)
{
    if (!sql::looksLikeDatabase(path))
        return nullptr;
    return openWith(sources, catalog(sources), path);
}

std::shared_ptr<const Index> Index::openWith(const Sources& sources, const Index::Catalog& catalog, const QString& path)
{
    if (!sql::looksLikeDatabase(path))
        return nullptr;
    std::shared_ptr<Index> index(new Index);
    try {
        auto database = std::make_unique<Database>(Database{sql::Database(path, sql::Database::Mode::ReadOnly), {}, {}});
        if (!isIndexOf(database->db, catalog, int(sources.topicTitles.size())))
            return nullptr;
        index->textBytes_ = metaValue(database->db, "text_bytes").value_or(QByteArray()).toLongLong();
        RankingData ranking;
        if (!readLengths(metaValue(database->db, "lengths").value_or(QByteArray()),
                         size_t(sources.topicTitles.size()) + catalog.pictures.size(), ranking))
            return nullptr;
        database->db.addRanking("relevance", [ranking = std::move(ranking)](qint64 doc, qint64 documents,
                                                                              const auto& terms) {
            return relevance(ranking, doc, documents, terms);
        });
        database->db.exec("PRAGMA cache_size=-2048");
        index->db_ = std::move(database);
    } catch (const sql::DatabaseError&) {
        // Not a database, or a damaged one.
        return nullptr;
    }
    index->topicTitles_ = sources.topicTitles;
    index->topicTexts_ = sources.topicTexts;
    index->imageFolder_ = sources.imageFolder;
    index->pictures_ = catalog.pictures;
    index->fileBytes_ = QFileInfo(path).size();
    return index;
}

std::shared_ptr<const Index> Index::openOrBuild(const Sources& sources, const QString& shipped, const QString& cached,
                                                const std::atomic<bool>* stop, Origin* origin)
{
    const Catalog made = catalog(sources);
    const auto from = [origin](Origin o) {
        if (origin)
            *origin = o;
    };
    if (!shipped.isEmpty()) {
        if (auto index = openWith(sources, made, shipped)) {
            from(Origin::Shipped);
            return index;
        }
    }
    if (auto index = openWith(sources, made, cached)) {
        from(Origin::Cached);
        return index;
    }
    if (!writeWith(sources, made, cached, stop))
        return nullptr;
    from(Origin::Built);
    auto index = openWith(sources, made, cached);
    if (!index)
        throw platform::Error(QStringLiteral("O índice de busca %1 foi feito, mas não pôde ser lido").arg(cached));
    return index;
}

// ---- Finding ------------------------------------------------------------------------

bool Index::readDoc(qint64 doc, const Query& query, Result& result) const
{
    const qint64 topicCount = topicTitles_.size();
    if (doc >= 1 && doc <= topicCount) {
        result.kind = Result::Topic;
        result.topic = int(doc - 1);
        result.title = topicTitles_[result.topic];
        try {
            result.text = topicText(topicTexts_, result.title);
        } catch (const platform::Error&) {
            // The texts changed on disk since they were opened: showing the
            // topic says so; here it cannot be told whether it matches.
            return false;
        }
    } else if (doc > topicCount && doc <= topicCount + qint64(pictures_.size())) {
        const Picture& picture = pictures_[size_t(doc - topicCount - 1)];
        result.kind = Result::Picture;
        result.topic = picture.topic;
        result.pictureName = picture.name;
        result.text = pictureText(imageFolder_, picture.name);
        const qsizetype titleEnd = result.text.indexOf('\n');
        result.title = titleEnd > 0 ? platform::ansi::decode(result.text.constData(), titleEnd) : picture.name;
    } else {
        return false;
    }
    result.doc = int(doc);
    // What the index found is listed only when the content says the same.
    const QByteArray folded = foldText(result.text);
    const qsizetype titleEnd = result.text.indexOf('\n');
    if (!query.matchesAll(folded.constData(), folded.size()))
        return false;
    result.inTitle = query.matchesAll(folded.constData(), titleEnd);
    return true;
}

Results Index::find(const Query& query, size_t limit) const
{
    Results results;
    if (query.isEmpty())
        return results;
    if (!db_->ranked) {
        db_->ranked.emplace(db_->db, "SELECT rowid FROM words WHERE words MATCH ?1 AND rowid BETWEEN ?2 AND ?3 "
                                     "ORDER BY relevance(words) DESC, rowid LIMIT ?4");
        db_->counted.emplace(db_->db, "SELECT count(*) FROM words WHERE words MATCH ?1 AND rowid BETWEEN ?2 AND ?3");
    }
    sql::Statement& ranked = *db_->ranked;
    sql::Statement& counted = *db_->counted;
    const QByteArray expression = matchExpression(query);
    const qint64 topicCount = topicTitles_.size();
    const auto findKind = [&](qint64 first, qint64 last, std::vector<Result>& listed, qsizetype& count) {
        counted.bind(1, expression).bind(2, first).bind(3, last);
        count = counted.step() ? qsizetype(counted.intAt(0)) : 0;
        counted.reset();
        // The best few and some to spare, in case the content does not bear
        // one out; all of them when that is not enough.
        for (qint64 fetch = qint64(limit) + 16; limit > 0 && fetch != 0;) {
            listed.clear();
            ranked.bind(1, expression).bind(2, first).bind(3, last).bind(4, fetch);
            qint64 rows = 0;
            while (listed.size() < limit && ranked.step()) {
                ++rows;
                Result result;
                if (readDoc(ranked.intAt(0), query, result))
                    listed.push_back(std::move(result));
            }
            ranked.reset();
            fetch = listed.size() < limit && rows == fetch ? -1 : 0;
        }
    };
    try {
        findKind(1, topicCount, results.topics, results.topicCount);
        findKind(topicCount + 1, topicCount + qint64(pictures_.size()), results.pictures, results.pictureCount);
    } catch (const sql::DatabaseError& error) {
        ranked.reset();
        counted.reset();
        throw platform::Error(QStringLiteral("O índice de busca está danificado: ") + error.message());
    }
    return results;
}

Snippet Index::markedSnippet(const Result& result, const Query& query, int width) const
{
    const qsizetype bodyStart = result.text.indexOf('\n') + 1;
    if (bodyStart <= 0)
        return {};
    const QByteArray text = result.text.mid(bodyStart);
    const QByteArray folded = foldText(text);
    const qsizetype match = query.firstMatch(folded.constData(), folded.size());
    if (match < 0)
        return {};
    qsizetype matchLength = 1;
    for (const Term& term : query.terms())
        matchLength = std::max(matchLength, termMatchAt(term, folded.constData(), folded.size(), match));
    // Some words before the match, the rest after it, cut at blanks.
    qsizetype from = std::max<qsizetype>(0, match - width / 3);
    while (from > 0 && text[from - 1] != ' ' && match - from < width / 2)
        --from;
    qsizetype to = std::min<qsizetype>(text.size(), from + std::max<qsizetype>(width, matchLength));
    while (to < text.size() && text[to] != ' ' && to - from < width + 15)
        ++to;
    const bool cutAtEnd = to < text.size();
    // Blanks at either end of the piece go.
    while (from < to && static_cast<unsigned char>(text[from]) <= ' ')
        ++from;
    while (to > from && static_cast<unsigned char>(text[to - 1]) <= ' ')
        --to;
    Snippet snippet;
    const int shift = from > 0 ? 1 : 0;
    snippet.text = platform::ansi::decode(text.constData() + from, to - from);
    for (const Query::Span& span : query.matchesIn(folded.constData() + from, to - from))
        snippet.marks.emplace_back(int(span.start) + shift, int(span.length));
    if (from > 0)
        snippet.text.prepend(QChar(0x2026));
    if (cutAtEnd)
        snippet.text.append(QChar(0x2026));
    return snippet;
}

}  // namespace search
