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
    // The file mapped, not read: only the pages of the topics taken are
    // brought in. Refused as platform::readWholeContentFile(path, limit) refuses.
    static TopicListReader mapFile(const QString& path, qsizetype limit);

    // The next topics, `count` of them or as many as are left.
    std::vector<TopicEntry> next(size_t count);
    bool atEnd() const { return at_ >= end_; }

private:
    std::shared_ptr<const platform::MappedContentFile> mapped_;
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
    // The same again over the file mapped rather than read (up to
    // platform::kMappedFileLimit bytes): opening costs nothing whatever the
    // size, and a look-up reads only as far as it must; a body is brought to
    // the joined form when it is looked up.
    static SectionFile mapFile(const QString& path, qsizetype limit = platform::kMappedFileLimit);
    // Over text already joined, as joinedBytes() gives it.
    static SectionFile fromJoinedBytes(QByteArray joinedBytes);

    // The whole text as Windows-1252 bytes, every line ending with CR LF.
    // For a mapped file these may be the file's own bytes, which live as long
    // as storage() (held by this object and its copies).
    const QByteArray& joinedBytes() const;
    std::shared_ptr<const void> storage() const { return mapped_; }

    // The whole text, every line ending with CR LF.
    const QString& joined() const;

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
    // object lives. Enough to tell a blank body or a given word.
    QByteArrayView trimmedBodyView(const QString& title, bool ignoringCase) const;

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
    // the start reads no further than they are.
    class HeaderIndex {
    public:
        HeaderIndex() = default;
        HeaderIndex(const QByteArray& text, bool upperCase);
        // Where in `text` the title of the first header keyed `wanted`
        // (upper-cased for an upper-case index) starts; -1 when none.
        qsizetype find(const QByteArray& text, const QByteArray& wanted) const;

    private:
        struct Entry {
            quint64 hash;
            qsizetype start;
            qsizetype length;
        };
        std::vector<Entry> entries_;  // by hash, then by position
        bool upperCase_ = false;
    };

    // A body found: its range in *text, and whether it is still as written.
    struct Found {
        const QByteArray* text = nullptr;
        qsizetype start = -1;
        qsizetype end = -1;
        bool asWritten = false;
    };

    explicit SectionFile(QByteArray joinedBytes);
    Found find(const QString& title, bool ignoringCase) const;
    qsizetype headerEnd(const QByteArray& wanted, bool ignoringCase) const;
    qsizetype textEndBefore(qsizetype upTo) const;
    const QByteArray& upperBytes() const;

    // Kept as Windows-1252 bytes: a large "textos.txt" costs half the memory,
    // and so half the start-up time, of the decoded text. For a mapped file,
    // the file's bytes as written: its breaks may be other than CR LF and a
    // NUL ends its text.
    QByteArray bytes_;
    std::shared_ptr<const platform::MappedContentFile> mapped_;
    bool asWritten_ = false;
    // As written: no NUL lies before nulFreeUpTo_; textEnd_ is the first NUL
    // (or the size) once known, -1 before.
    mutable qsizetype nulFreeUpTo_ = 0;
    mutable qsizetype textEnd_ = -1;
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
