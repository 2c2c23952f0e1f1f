#pragma once
// A legend file open for editing: its bytes as they lie on disk, and the
// legend set the viewer reads from them.
//
// The bytes are the document. What the editor shows as legends is always
// ParseLinksOfFile of the current bytes, the viewer's own reading, so the two
// can never disagree. An edit rewrites only the value of the line it changes
// (or adds or removes that one line, or one block), keeps every other byte
// (comments, unknown keys, ignored lines, the file's own line breaks, what
// follows a NUL) and is refused unless reading the new bytes gives exactly
// the legend set intended, nothing more changed:
//   "TextCenter= 10, 20" moved to (11, 20)  -> "TextCenter=11, 20"
//   "Line0=$10,$20" moved to (16, 40)       -> "Line0=$10,40"
//   a point added to a legend without LineCount -> "LineCount=1" and "Line0=x,y"
//   a Text "a}b" (the "}" would end the block)  -> refused
//
// A picture without a legend file has a document that does not exist yet;
// its first edit makes one from "BaseRes=W,H" (the picture's size) and an
// empty "Titulo=".

#include "errors.h"
#include "legends.h"

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>
#include <memory>

namespace editor {

// An edit the document will not make, with the reason for the author.
class EditRefused : public platform::Error {
public:
    using platform::Error::Error;
};

class LegendDocument {
public:
    // No legend file: the first edit makes one with BaseRes = pictureSize.
    static LegendDocument missing(QSize pictureSize);
    // A legend file's bytes as read from disk.
    static LegendDocument fromBytes(const QByteArray& bytes);

    LegendDocument(const LegendDocument& other);
    LegendDocument& operator=(const LegendDocument& other);
    LegendDocument(LegendDocument&&) noexcept;
    LegendDocument& operator=(LegendDocument&&) noexcept;
    ~LegendDocument();

    bool exists() const { return exists_; }
    const QByteArray& bytes() const { return bytes_; }
    const TLinks& links() const { return *links_; }
    const TLinksSource& source() const { return source_; }
    // The size a new file's BaseRes takes.
    QSize pictureSize() const { return pictureSize_; }
    // The units the legends are placed in: BaseRes, or for a file not made
    // yet the picture's size it will get.
    QPoint referenceSize() const
    {
        return exists_ ? links_->BaseRes : QPoint(pictureSize_.width(), pictureSize_.height());
    }

    // Replaces the bytes (undo, redo, an edit made below) and reads them again.
    void setBytes(const QByteArray& bytes, bool exists);

    // The edits. Each gives the document after the edit and leaves this one
    // as it is; EditRefused says why an edit cannot be made. Coordinates are
    // in BaseRes units; texts hold line breaks as CR LF, as TLink::Text does.
    LegendDocument withTextCenter(int legend, QPoint centre) const;
    LegendDocument withPoint(int legend, int point, QPoint at) const;
    LegendDocument withPointAdded(int legend, QPoint at) const;  // as the last leader line
    LegendDocument withPointRemoved(int legend, int point) const;
    LegendDocument withText(int legend, const QString& text) const;
    LegendDocument withLinkTo(int legend, const QString& picture) const;
    LegendDocument withTitulo(const QString& title) const;
    LegendDocument withBaseRes(QSize size) const;
    // A new legend, the last of the file.
    LegendDocument withLegendAdded(const TLink& legend) const;
    LegendDocument withLegendRemoved(int legend) const;

private:
    LegendDocument();
    void parse();
    // The document an edit starts from: this one, or a new file's first lines.
    LegendDocument startingPoint() const;
    const TLinkBlockSource& block(int legend) const;
    void requireLegend(int legend) const;

    class Edit;

    QByteArray bytes_;
    bool exists_ = false;
    QSize pictureSize_;
    std::unique_ptr<TLinks> links_;
    TLinksSource source_;
};

// The value a coordinate pair is written with when it changes from `before`
// (read from `written`) to `after`: a side whose value stays keeps its text,
// a side that changes is written in plain decimal.
//   "10, 20", (10,20) -> (11,20): "11, 20"     "7", (7,7) -> (7,9): "7,9"
//   "$10,$20", (16,32) -> (16,40): "$10,40"
QString PointValue(const QString& written, QPoint before, QPoint after);

}  // namespace editor
