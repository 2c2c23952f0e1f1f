#pragma once
// The search engine the program had before its index moved to disk: every
// word of the content held in memory, made again at every start. Kept for
// the benchmarks alone, which set it against the index on disk on the same
// content and queries.

#include "search.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace inmemory {

using search::Query;
using search::Term;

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

}  // namespace inmemory
