#pragma once
// The content's index files and their look-ups, without any window.
//
// A section file ("textos.txt", "imagens.txt") is a sequence of sections, each
// a header "[" + title + "]" and a body that runs from the character after the
// "]" up to, not including, the next "[" (or the end). Look-ups search the
// whole file re-joined with CR LF after every line; the first header wins.
//   lines [A], <p>x</p>, [B]:  body of "A" -> "\r\n<p>x</p>\r\n"
//   body of "a" (case-sensitive look-up) -> ""

#include <QString>
#include <QStringList>
#include <vector>

// One topic of "topicos.txt". A title marked with "*" is shown as a single
// node without sub-items.
struct TopicEntry {
    QString title;
    bool marked = false;
};

// Empty lines and ";" comments are skipped; "*" is removed from a marked title;
// titles are otherwise unchanged (not trimmed).
std::vector<TopicEntry> ParseTopicList(const QStringList& lines);

class SectionFile {
public:
    SectionFile() = default;
    explicit SectionFile(const QStringList& lines);

    const QString& joined() const { return joined_; }

    // The body of "[" + title + "]", matched case-sensitively; untrimmed;
    // empty when the header does not occur.
    QString body(const QString& title) const;

    // The same with the header matched ignoring case (ANSI upper-casing,
    // accented letters included); the body comes from the text as written.
    QString bodyIgnoringCase(const QString& title) const;

private:
    QString joined_;
    // Built on the first case-ignoring look-up, so each look-up does not
    // upper-case the whole file again.
    mutable QString upper_;
    mutable bool upperReady_ = false;
};

// The picture names that a trimmed "imagens.txt" body stands for: its lines,
// unchanged, or for "*" the "*.jpg" files of imageFolder (see ListJpegNames).
QStringList PictureNamesOfBody(const QString& body, const QString& imageFolder);

// The plain "*.jpg" files of a folder (matched ignoring case, hidden files and
// folders left out), sorted alphabetically ignoring case, each name as stored
// with its last extension removed. Throws platform::Error when the folder
// cannot be read.
QStringList ListJpegNames(const QString& folder);
