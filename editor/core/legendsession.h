#pragma once
// One picture's legend file open in the editor: the document, its undo
// history, the checker's findings on it, and saving it back.
//
// Every change is one step of the undo stack, stored as the one range of
// bytes it replaced, so undoing back to the start gives the file's bytes as
// they were read. A drag shows its changes as the mouse moves and becomes a
// single step when the button is released.

#include "contentcheck.h"
#include "legenddocument.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QUndoStack>
#include <optional>
#include <vector>

namespace editor {

class LegendSession : public QObject {
    Q_OBJECT
public:
    // Reads "img/NAME.txt" of the content folder (the "dados" folder); a
    // picture without one gets a document that does not exist yet, with
    // BaseRes = pictureSize for when it is made. Throws platform::Error when
    // the file exists but cannot be read, or the name leads outside the folder.
    LegendSession(const QString& folder, const QString& name, QSize pictureSize, QObject* parent = nullptr);

    const QString& folder() const { return folder_; }
    const QString& name() const { return name_; }
    // "img/NAME.txt" as it lies in the folder, for messages.
    QString relativeFile() const;
    const LegendDocument& document() const { return document_; }
    QUndoStack& undoStack() { return undo_; }
    bool modified() const { return !undo_.isClean(); }

    // Makes an edit one undo step, named `description` ("Mover legenda").
    void apply(const LegendDocument& after, const QString& description);

    // A change that follows the mouse: shown at once, one step when it ends.
    void beginLiveChange();
    void liveChange(const LegendDocument& after);
    void endLiveChange(const QString& description);
    // Puts the document back as it was before the live change (Escape).
    void cancelLiveChange();
    bool inLiveChange() const { return live_.has_value(); }

    // Writes the document to its file: atomically (a
    // failure leaves the file as it was), its bytes exactly. Refused with a
    // platform::Error whose message says what to do and that nothing was
    // lost; the edits stay. Unless `overwrite`, a file changed on disk since
    // it was read (or last saved) is left alone and false comes back.
    bool save(bool overwrite = false);

    // The checker's legend rules on the document as it is now; nothing for
    // a document that does not exist yet.
    const std::vector<contentcheck::Problem>& problems() const;

signals:
    // The document changed (an edit, undo, redo, a live change).
    void changed();

private:
    friend class ReplaceBytes;
    void setDocumentState(const QByteArray& bytes, bool exists);
    bool changedOnDisk() const;

    QString folder_;
    QString name_;
    QString path_;
    QSize pictureSize_;
    LegendDocument document_;
    QUndoStack undo_;
    // What the file holds as far as this session knows: read or last saved.
    QByteArray onDisk_;
    bool existsOnDisk_ = false;
    // The document before a live change began.
    std::optional<LegendDocument> live_;
    mutable std::optional<std::vector<contentcheck::Problem>> problems_;
};

}  // namespace editor
