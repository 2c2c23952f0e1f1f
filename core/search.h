#pragma once
// Finding topics and pictures by the words of their texts, without any window.
//
// The words are looked up in a full-text index kept on disk (an SQLite FTS5
// database), made once for a version of the content and opened again at
// every start; what a query finds is checked against the content itself
// before it is shown.
//
// Everything works on Windows-1252 bytes, the content's own form. Searching
// ignores case and accents: every byte is folded to a small unaccented letter
// or digit, or to a blank for anything that is not part of a word, so the
// folded text has the length of the text and a position in one is the same
// position in the other:
//   foldText("Água, AÇÃO!") -> "agua  acao "      foldText("Ñandú 1º") -> "nandu 1o"
//
// A topic text is HTML. What a reader sees is what is searched: tags,
// comments, scripts and styles are left out, entities are decoded, and runs
// of white space become one blank:
//   "<p>Rio <b>Do</b>ce</p>"              -> "Rio Doce"   (inline tags don't split words)
//   "a<br>b"                              -> "a b"
//   "x<!-- nota -->y"                     -> "xy"
//   "<script>var rio;</script>Mar"        -> "Mar"
//   "&Aacute;gua &amp; sal&#233;"         -> "Água & salé"
//   "&#x41;&nbsp;B &bogus; 3 < 4"         -> "A\xA0B &bogus; 3 < 4"
//
// A query is a list of terms; a result must match every one of them. A word
// matches the start of a word of the text; a phrase in double quotes matches
// its words in a row, the last one again as the start of a word:
//   "agua"              -> [agua]             finds "Água", "aguaceiro"; not "ságua"
//   "Nasc  RIO"         -> [nasc, rio]
//   "\"rio doce\" mar"  -> ["rio doce", mar]  finds "Rio Doce", "rio, docemente"
//   "\"rio doce"        -> ["rio doce"]       (an open quote runs to the end)
//   "d'água"            -> [d, agua]          ("" and "  " -> no terms)

#include "content.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace search {

// The folded form of one Windows-1252 byte.
char foldByte(unsigned char byte);
QByteArray foldText(QByteArray text);
bool isWordByte(char folded);

// The text a reader sees in an HTML text, as Windows-1252 bytes; with a
// limit, no more than about that many bytes of it.
QByteArray htmlToText(const char* html, qsizetype length, qsizetype limit = -1);
inline QByteArray htmlToText(const QByteArray& html) { return htmlToText(html.constData(), html.size()); }

// One term of a query: its folded words; one word unless it was a phrase.
struct Term {
    std::vector<QByteArray> words;
    bool operator==(const Term& other) const { return words == other.words; }
};

class Query {
public:
    Query() = default;
    explicit Query(const QString& text);

    const std::vector<Term>& terms() const { return terms_; }
    bool isEmpty() const { return terms_.empty(); }

    // Where the terms match in a folded text: start and length of each match,
    // in order, overlapping matches dropped.
    struct Span {
        qsizetype start;
        qsizetype length;
    };
    std::vector<Span> matchesIn(const char* folded, qsizetype length) const;
    // Whether every term matches somewhere in the folded text.
    bool matchesAll(const char* folded, qsizetype length) const;
    // Where the first match of any term starts; -1 when none does.
    qsizetype firstMatch(const char* folded, qsizetype length) const;

private:
    std::vector<Term> terms_;
};

// Where a term matches at `at` (a word start) in a folded text: the length of
// the match, or 0.
qsizetype termMatchAt(const Term& term, const char* folded, qsizetype length, qsizetype at);
// Where the term first matches in a folded text, from `from`; -1 when nowhere.
qsizetype findTerm(const Term& term, const char* folded, qsizetype length, qsizetype from = 0);

// What the index is made from. The topic texts and the picture index stay
// Windows-1252 bytes as the files hold them; the legend files are read from
// imageFolder.
struct Sources {
    QStringList topicTitles;   // in tree order
    SectionFile topicTexts;    // "textos.txt", as a rule a file read in pieces
    QByteArray pictureIndex;   // "imagens.txt", joined with CR LF
    QString imageFolder;       // where "NAME.txt" legend files are

    // The sources of a content folder (the one holding "topicos.txt") as the
    // viewer reads them: its first kTopicLimit topics, the texts read in
    // pieces. Throws platform::Error when an index file cannot be read.
    static Sources fromFolder(const QString& folder);
};

// One thing found, read from the content when it was found. A topic is
// found in its title or its text; a picture in its title ("Titulo") or its
// legend texts.
struct Result {
    enum Kind { Topic, Picture };
    Kind kind = Topic;
    int topic = -1;     // index into Sources::topicTitles (for a picture: the first topic that lists it)
    bool inTitle = false;  // every term matches in the title
    int doc = -1;       // the index's own number for it
    QString title;      // the topic's title, or the picture's (its name when it has none)
    QString pictureName;  // empty for a topic
    QByteArray text;    // what was searched: title, "\n", text, Windows-1252
};

struct Results {
    // The best first, by how well they match (a match in the title counts
    // most), each kind up to the number asked for. A query without terms
    // finds nothing.
    std::vector<Result> topics;
    std::vector<Result> pictures;
    // How many the index holds of each kind, beyond those listed too.
    qsizetype topicCount = 0;
    qsizetype pictureCount = 0;
};

// A piece of a result's text and the places of the matches in it.
struct Snippet {
    QString text;
    std::vector<std::pair<int, int>> marks;  // start and length in text
};

class Index {
public:
    // Where the index of a content folder is looked for: beside the content,
    // made by the authors and shipped with it (read only), and in the user's
    // cache folder, where the viewer makes it when there is no valid one.
    static QString shippedFile(const QString& contentFolder);
    static QString cacheFile(const QString& contentFolder);

    // Writes an index of the sources to path: into a temporary file beside
    // it, renamed over it once complete, so a file at path is always whole.
    // Gives false when `stop` turned true first (nothing is left behind).
    // Throws platform::Error when the file cannot be written. A picture whose
    // legend file cannot be read has nothing to be found by (opening it
    // reports the error, as the gallery does).
    static bool write(const Sources& sources, const QString& path, const std::atomic<bool>* stop = nullptr);

    // The index in path when it is a whole index of exactly these sources;
    // nullptr when it is missing, damaged, garbage, made by another version
    // of the program or of other content (or content since changed).
    static std::shared_ptr<const Index> open(const Sources& sources, const QString& path);

    // The shipped index when valid, else the cached one, else a new one
    // written to the cache (nullptr only when stopped). Throws when it must be
    // written and cannot.
    enum class Origin { Shipped, Cached, Built };
    static std::shared_ptr<const Index> openOrBuild(const Sources& sources, const QString& shipped, const QString& cached,
                                                    const std::atomic<bool>* stop = nullptr, Origin* origin = nullptr);

    ~Index();
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

    // The best results of each kind, at most `limit` of each. Each is read
    // from the content and listed only when it really matches there. An
    // index that fails while it is read (a file damaged since it was opened)
    // throws platform::Error. Not for use from several threads at once.
    Results find(const Query& query, size_t limit = 50) const;

    QString title(const Result& result) const { return result.title; }
    QString pictureName(const Result& result) const { return result.pictureName; }

    // A short piece of the result's text around the first match, with "…"
    // where it was cut and the matches marked; empty when the match is in
    // the title alone.
    Snippet markedSnippet(const Result& result, const Query& query, int width = 70) const;
    QString snippet(const Result& result, const Query& query, int width = 70) const
    {
        return markedSnippet(result, query, width).text;
    }

    // The size of the text the index covers (the texts and legend files),
    // and of the index file.
    qsizetype textBytes() const { return textBytes_; }
    qsizetype fileBytes() const { return fileBytes_; }
    int topicCount() const { return int(topicTitles_.size()); }
    int pictureCount() const { return int(pictures_.size()); }

    // What the sources hold, as the index sees them: the pictures to index
    // and a key that changes when any file they come from changes.
    struct Picture {
        QString name;
        int topic = -1;
    };
    struct Catalog {
        std::vector<Picture> pictures;
        QByteArray key;
    };
    static Catalog catalog(const Sources& sources);

private:
    struct Database;
    Index();
    static bool writeWith(const Sources& sources, const Catalog& catalog, const QString& path, const std::atomic<bool>* stop);
    static std::shared_ptr<const Index> openWith(const Sources& sources, const Catalog& catalog, const QString& path);
    bool readDoc(qint64 doc, const Query& query, Result& result) const;

    QStringList topicTitles_;
    mutable SectionFile topicTexts_;
    QString imageFolder_;
    std::vector<Picture> pictures_;
    std::unique_ptr<Database> db_;
    qsizetype textBytes_ = 0;
    qsizetype fileBytes_ = 0;
};

}  // namespace search
