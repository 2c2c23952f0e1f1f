#pragma once
// The content's index files and their look-ups, without any window.
//
// A section file ("textos.txt", "imagens.txt") is a sequence of sections, each
// a header "[" + title + "]" and a body that runs from the character after the
// "]" up to, not including, the next "[" (or the end). Look-ups search the
// whole file re-joined with CR LF after every line; the first header wins.
//   lines [A], <p>x</p>, [B]:  body of "A" -> "\r\n<p>x</p>\r\n"
//   body of "a" (case-sensitive look-up) -> ""
//   lines [Rios do Sul], x, [Rios], y:  body of "Rios" -> "\r\ny\r\n"
//   lines <p>[A]</p>:  body of "A" -> "</p>\r\n"   (a header may stand anywhere)

#include "contentfiles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One topic of "topicos.txt". A title marked with "*" is shown as a single
// node without sub-items.
struct TopicEntry {
    QString title;
    bool marked = false;
    int line = -1;  // index of its line in the list
};

// Empty lines and ";" comments are skipped; "*" is removed from a marked title;
// titles are otherwise unchanged (not trimmed).
//   ";x" -> skipped    "" -> skipped    "*Mapa" -> (Mapa, marked)    " Rios" -> (" Rios")
std::vector<TopicEntry> ParseTopicList(const QStringList& lines);

// The topics of a list file's bytes, as ParseTopicList finds them in the
// file's lines (split as platform::readLines splits them), read a number at
// a time: the first screens of a list of tens of thousands of topics are
// ready without decoding the rest.
class TopicListReader {
public:
    TopicListReader() = default;
    explicit TopicListReader(QByteArray bytes);

    // The next topics, `count` of them or as many as are left.
    std::vector<TopicEntry> next(size_t count);
    bool atEnd() const { return at_ >= end_; }

private:
    QByteArray bytes_;
    qsizetype end_ = 0;  // where the text ends: the bytes' end, or a NUL once met
    qsizetype at_ = 0;   // where the next line starts
    int line_ = 0;       // its index
};

class SectionFile {
public:
    SectionFile() = default;
    // The lines are Windows-1252 text, as readLines gives them; a character
    // outside that code page is kept as "?", as a file would keep it.
    explicit SectionFile(const QStringList& lines);

    // The same as SectionFile(platform::readLines(path)), read without
    // splitting the file into lines and joining them again. Throws
    // platform::FileOpenError when the file cannot be opened.
    static SectionFile fromFile(const QString& path);
    // The same again over the file kept open and read in pieces (up to
    // platform::kStreamedFileLimit bytes), never held whole in memory:
    // opening costs nothing whatever the size, a look-up reads only as far
    // as it must, and what is kept is an index of the headers. A look-up
    // made once the file has changed on disk throws
    // platform::ContentChangedError rather than mix two versions of it.
    // `pieceBytes` is the size of the pieces read (small in tests, to cross
    // every boundary between pieces).
    static SectionFile openFile(const QString& path, qsizetype limit = platform::kStreamedFileLimit,
                                qsizetype pieceBytes = 64 * 1024);
    // Over text already joined, as joinedBytes() gives it.
    static SectionFile fromJoinedBytes(QByteArray joinedBytes);

    // The whole text as Windows-1252 bytes, every line ending with CR LF.
    // A file read in pieces is read whole for this, once.
    const QByteArray& joinedBytes() const;

    // The whole text, every line ending with CR LF.
    const QString& joined() const;

    // The same text held in memory: for a file read in pieces, read whole
    // now (as it was opened, or platform::ContentChangedError), so that
    // many look-ups to come need no reads; otherwise this object.
    SectionFile inMemory() const;
    // Which version of the text this is, as a short text: for a file read
    // in pieces the version of the file opened (OpenContentFile::version),
    // otherwise a hash of the text. Two equal versions hold the same text.
    QByteArray version() const;
    // Whether the text holds the byte anywhere (a file read in pieces is
    // scanned, not kept).
    bool textContains(char byte) const;

    // The body of "[" + title + "]", matched case-sensitively; untrimmed;
    // empty when the header does not occur.
    QString body(const QString& title) const;

    // The same with the header matched ignoring case (ANSI upper-casing,
    // accented letters included); the body comes from the text as written.
    QString bodyIgnoringCase(const QString& title) const;

    // Either of those still as Windows-1252 bytes.
    QByteArray bodyBytes(const QString& title, bool ignoringCase) const;
    // That body without the bytes up to space at either end, seen in place
    // rather than copied (its inner breaks as stored); valid while this
    // object lives, or for a file read in pieces until its next look-up.
    // Enough to tell a blank body or a given word.
    QByteArrayView trimmedBodyView(const QString& title, bool ignoringCase) const;

    // The titles, upper-cased, whose body ignoring case (the one
    // bodyIgnoringCase finds) is "*" once trimmed; titles with brackets
    // left out. Each title once, in the order of their headers.
    //   "[A]\r\n * \r\n[b]\r\nx\r\n[a]\r\n*\r\n[C]*" -> [A, C]
    //   ("[a]" is A's second header, which no look-up finds)
    // A file read in pieces is scanned, and its index made on the way,
    // without being held whole.
    std::vector<QByteArray> titlesWithStarBody() const;

    // Where body(title) lies in joinedBytes(): start and length; (-1, 0)
    // when the header does not occur.
    struct Range {
        qsizetype start = -1;
        qsizetype length = 0;
    };
    Range bodyRange(const QString& title) const;
    // Where the body of that look-up starts in joined(), just after the
    // header's "]"; -1 when the header does not occur.
    qsizetype bodyStart(const QString& title, bool ignoringCase) const;

private:
    // Where each header's title starts, keyed by the text between a "[" and
    // the first bracket after it when that bracket is "]"; the first
    // occurrence of each key is kept. Built when look-ups have read as much
    // as the index would, so that a start-up that looks up every topic scans
    // the file once, not once per topic, while one that looks up a few near
    // the start reads no further than they are. It is fed the text a piece
    // at a time, in order, so a file need not be in memory to be indexed.
    class HeaderIndex {
    public:
        HeaderIndex() = default;
        explicit HeaderIndex(bool upperCase) : upperCase_(upperCase) {}
        // The headers of the text's next piece, which starts at `offset`.
        void add(const char* data, qsizetype length, qsizetype offset);
        // After the last piece: a header still open at the end is none.
        void finish();
        // Where the title of the first header keyed `wanted` (upper-cased
        // for an upper-case index) starts; -1 when none. isTitleAt(start,
        // fold) tells whether the text at start, folded by `fold` when
        // given, is `wanted`: the index keeps hashes, not titles.
        using TitleCheck = std::function<bool(qsizetype start, const std::array<char, 256>* fold)>;
        qsizetype find(const QByteArray& wanted, const TitleCheck& isTitleAt) const;
        // Where the titles start, and how long they are, of the headers
        // whose body is "*" once trimmed, in the order of the text.
        std::vector<std::pair<qsizetype, qsizetype>> starBodies() const;

    private:
        struct Entry {
            quint64 hash;
            qsizetype start;
            qsizetype length;
            bool starBody;
        };
        // What the body after the last header closed has shown so far:
        // blanks only, blanks and a "*" and blanks, or anything else.
        enum class Body { Blank, Star, Other };
        void seeBody(char byte);
        std::vector<Entry> entries_;  // by hash, then by position
        bool upperCase_ = false;
        // A header whose title runs on past the piece fed last.
        bool open_ = false;
        qsizetype titleStart_ = 0;
        quint64 hash_ = 0;
        Body body_ = Body::Other;
    };

    // A body found: its range in the text, and for a file read in pieces
    // its bytes as written and whether it runs to the text's end.
    struct Found {
        qsizetype start = -1;
        qsizetype end = -1;
        QByteArray asWritten;
        bool runsToTextEnd = false;
    };

    explicit SectionFile(QByteArray joinedBytes);
    Found find(const QString& title, bool ignoringCase) const;
    Found findInJoined(const QByteArray& wanted, bool ignoringCase, bool copyBody) const;
    const QByteArray& upperBytes() const;
    HeaderIndex& headerIndex(bool ignoringCase) const;

    // The same over a file read in pieces, as written.
    Found findInFile(const QByteArray& wanted, bool ignoringCase) const;
    qsizetype headerEndInFile(const QByteArray& wanted, bool ignoringCase) const;
    qsizetype searchFile(const QByteArray& pattern, bool ignoringCase) const;
    QByteArray readText(qsizetype at, qsizetype length) const;
    qsizetype textEnd() const;

    // Kept as Windows-1252 bytes: a large "textos.txt" costs half the memory,
    // and so half the start-up time, of the decoded text. In the joined
    // form, unless the text is a file read in pieces.
    QByteArray bytes_;
    // A file read in pieces: its bytes as written, so its breaks may be
    // other than CR LF and a NUL ends its text.
    std::shared_ptr<const platform::OpenContentFile> file_;
    qsizetype pieceBytes_ = 0;
    // No NUL lies before nulFreeUpTo_; textEnd_ is the first NUL (or the
    // file's end) once known, -1 before.
    mutable qsizetype nulFreeUpTo_ = 0;
    mutable qsizetype textEnd_ = -1;
    // The last body looked up in a file read in pieces, for trimmedBodyView,
    // and the last piece read, with where it starts.
    mutable QByteArray lastBody_;
    mutable QByteArray lastPiece_;
    mutable qsizetype lastPieceAt_ = 0;
    // Bytes read by look-ups made without the index.
    mutable qsizetype searchedWithoutIndex_ = 0;
    mutable HeaderIndex exactHeaders_;
    mutable bool exactHeadersReady_ = false;
    mutable HeaderIndex upperHeaders_;
    mutable bool upperHeadersReady_ = false;
    // The whole text upper-cased, needed only for titles with brackets.
    mutable QByteArray upperBytes_;
    mutable bool upperBytesReady_ = false;
    mutable QByteArray joinedBytes_;
    mutable bool joinedBytesReady_ = false;
    mutable QString joined_;
    mutable bool joinedReady_ = false;
};

// The most topics a list may have. Tens of thousands make a long tree; a list
// many times longer is a mistake or made to exhaust memory, and the tree
// gets only its first kTopicLimit topics.
constexpr int kTopicLimit = 100000;

// Cuts a topic list's bytes after its first `count` topics (its lines that
// are topics: not blank, not comments); true when there were more.
//   "a\r\n;x\r\nb\r\nc\r\n", 2 -> "a\r\n;x\r\nb", true      "a\r\nb\r\n;x\r\n", 2 -> unchanged, false
bool CutAfterTopics(QByteArray& topicList, int count);

// What making the tree from a topic list leaves behind that a later step
// can see, found from the list's bytes and the picture lists without
// looking every topic up: the nodes of a long list are made after the
// window is first painted, but the program must be as if all were made at
// the start.
struct TopicListSummary {
    // The last topic's title: its pictures are the ones looked up last.
    std::optional<QString> lastTitle;
    // The first topic (counting topics, not lines, from 0) whose picture
    // list is "*": looking it up lists the image folder, which may fail and
    // makes that folder the current one; -1 when none.
    int firstListingFolder = -1;
};
TopicListSummary SummarizeTopicList(const QByteArray& topicList, const SectionFile& pictureLists);

// The picture names that an "imagens.txt" body stands for, once trimmed: its
// lines, unchanged, or for "*" the "*.jpg" files of imageFolder (see
// ListJpegNames).
//   "\r\nagua1\r\nagua2\r\n" -> [agua1, agua2]      "\r\n a\r\n\r\nb \r\n" -> [a, "", "b"]
//   "\r\n  *  \r\n"          -> ListJpegNames(imageFolder)
QStringList PictureNamesOfBody(const QString& body, const QString& imageFolder);

// The plain "*.jpg" files of a folder (matched ignoring case, hidden files and
// folders left out), sorted alphabetically ignoring case, each name as stored
// with its last extension removed. Throws platform::Error when the folder
// cannot be read.
QStringList ListJpegNames(const QString& folder);

// Whether ListJpegNames(folder) is not empty, failing as it fails.
bool FolderHasJpegs(const QString& folder);

// ---- The topic tree and its links --------------------------------------------

inline const QString kTextoExplicativo = QStringLiteral("Texto Explicativo");
inline const QString kImagensDeReferencia = QStringLiteral("Imagens de Refer\u00eancia");

// Whether a topic's node gets the two sub-items "Texto Explicativo" and
// "Imagens de Referência": it has pictures and is not marked with "*".
bool HasSubItems(const TopicEntry& topic, const QStringList& pictureNames);
bool HasSubItems(const TopicEntry& topic, bool hasPictures);

// The topic a link jumps to when the link is a "GOTO://" one (the prefix in
// any case); nothing for any other link, which goes to the desktop.
//   "GOTO://Rios" -> "Rios"   "goto://rios do sul" -> "rios do sul"   "GOTO://" -> ""
//   "http://x.org" -> nothing
std::optional<QString> GotoTarget(const QString& src);

// Whether a node's text is the one a jump or the topic history names: equal
// ignoring case (ANSI upper-casing, accented letters included). The tree is
// searched in fully expanded order, sub-items included, and the first node
// that matches wins.
class NodeTextMatcher {
public:
    explicit NodeTextMatcher(const QString& wanted);
    bool matches(const QString& nodeText) const;

private:
    QString wanted_;
};
