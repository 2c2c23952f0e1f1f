#pragma once
// Finding topics and pictures by the words of their texts, without any window.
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

// What the index is built from. Topic texts and the picture index stay
// Windows-1252 bytes as the files hold them (joined with CR LF); the legend
// files are read from imageFolder.
struct Sources {
    QStringList topicTitles;   // in tree order
    QByteArray topicTexts;     // "textos.txt"
    QByteArray pictureIndex;   // "imagens.txt"
    QString imageFolder;       // where "NAME.txt" legend files are
};

// One thing found. A topic is found in its title or its text; a picture in
// its title ("Titulo") or its legend texts. Small, since a short query finds
// thousands: the index gives its title and picture name when they are shown.
struct Result {
    enum Kind { Topic, Picture };
    Kind kind = Topic;
    int topic = -1;     // index into Sources::topicTitles (for a picture: the first topic that lists it)
    bool inTitle = false;
    int doc = -1;       // the index's own number for it
};

struct Results {
    // Topics matched in their title, then those matched in their text, each
    // group in tree order; then pictures likewise, in the order the topics
    // list them. A query without terms finds nothing.
    std::vector<Result> topics;
    std::vector<Result> pictures;
};

// The documents each term of the last query matched, so the next keystroke,
// which usually changes only the last term, looks up only that one.
class Index;
struct TermCache {
    const Index* index = nullptr;  // whose documents these are
    std::vector<std::pair<Term, std::vector<uint64_t>>> sets;
};

class Index {
public:
    // Reads every legend file the picture index names; a picture whose legend
    // file cannot be read has nothing to be found by (opening it reports the
    // error, as the gallery does). Gives nullptr when `stop` turns true
    // before it is done.
    static std::shared_ptr<const Index> build(const Sources& sources, const std::atomic<bool>* stop = nullptr);

    Results find(const Query& query, TermCache* cache = nullptr) const;

    // The topic's title, or the picture's title (its name when it has none,
    // trimmed as the gallery shows it).
    QString title(const Result& result) const;
    // The picture's name; empty for a topic.
    QString pictureName(const Result& result) const;

    // A short piece of the result's text around the first match, with "…"
    // where it was cut; empty when the match is in the title alone.
    QString snippet(const Result& result, const Query& query, int width = 70) const;

    // Bytes of memory the index holds beyond the sources (which the window
    // keeps anyway) and the size of the text searched.
    qsizetype memoryBytes() const;
    qsizetype textBytes() const { return textBytes_; }
    int topicCount() const { return topicCount_; }
    int pictureCount() const { return int(docs_.size()) - topicCount_; }

private:
    struct Doc {
        uint32_t start;      // into folded_
        uint32_t length;
        uint32_t titleLength;
        int32_t topic;       // first topic listing a picture, or the topic
        uint32_t bodyStart;  // topic: its text in sources_.topicTexts
        uint32_t bodyLength;
    };

    // A set of documents, one bit each.
    using DocSet = std::vector<uint64_t>;

    // The phases of build(), in order; each gives false when `stop` turned
    // true before it was done.
    bool addTopics(const std::atomic<bool>* stop);
    bool addPictures(const std::atomic<bool>* stop);
    bool addWords(const std::atomic<bool>* stop);
    void addPicture(const QString& name, int topic);
    // A document of text = title + "\n" + body, the body of a topic being
    // at bodyStart (-1 for none) in the topic texts.
    void addDoc(const QByteArray& text, qsizetype titleLength, int topic, qsizetype bodyStart, qsizetype bodyLength);

    DocSet docsWith(const Term& term) const;
    void addPostings(qsizetype word, DocSet& into) const;
    QByteArray docText(size_t doc, qsizetype limit = -1) const;  // title, "\n", text; unfolded

    Sources sources_;
    std::vector<Doc> docs_;
    int topicCount_ = 0;
    QByteArray folded_;               // folded title + "\n" + text of every doc
    std::vector<QString> pictureNames_;
    QByteArray pictureText_;          // unfolded picture titles and legends
    std::vector<uint32_t> pictureTextStart_;

    // The sorted distinct words and, for each, the documents holding it as
    // delta-coded varints.
    QByteArray words_;
    std::vector<uint32_t> wordStart_;      // one more than there are words
    QByteArray postings_;
    std::vector<uint32_t> postingStart_;   // one more than there are words
    qsizetype textBytes_ = 0;
};

}  // namespace search
