/*
 * Keeps one legend file open for editing: the current LegendDocument, an undo stack of byte-range
 * replacements, and the bytes last read or written, used to tell whether the file changed outside.
 * An edit reaches the document through apply, as one undo step. A drag goes through
 * beginLiveChange, liveChange and then endLiveChange or cancelLiveChange, showing each
 * intermediate document and recording only one step at the end. Every change of state clears the
 * cached problem list and emits changed.
 */
#include "legendsession.h"

#include "contentfiles.h"
#include "editorfolder.h"
#include "errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUndoCommand>

namespace editor {

// One undo step: the range of bytes a change replaced, and whether the file
// existed before and after (the first edit of a picture without one makes it).
class ReplaceBytes : public QUndoCommand {
public:
    ReplaceBytes(LegendSession& session, const LegendDocument& before, const LegendDocument& after,
                 const QString& description)
        : QUndoCommand(description), session_(session), existedBefore_(before.exists()), existsAfter_(after.exists())
    {
        const QByteArray& a = before.bytes();
        const QByteArray& b = after.bytes();
        // The common prefix and suffix are cut off, so the step stores only the differing middle.
        // "Line0=10,20" to "Line0=11,20" gives prefix 7 and suffix 3: at 7, "0" is removed and "1"
        // inserted.
        qsizetype prefix = 0;
        const qsizetype shorter = std::min(a.size(), b.size());
        while (prefix < shorter && a[prefix] == b[prefix])
            ++prefix;
        qsizetype suffix = 0;
        // The suffix is limited to what the prefix left, so the two never overlap: "aa" to "aaa"
        // gives prefix 2, suffix 0, inserted "a".
        while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
            ++suffix;
        at_ = prefix;
        removed_ = a.mid(prefix, a.size() - prefix - suffix);
        inserted_ = b.mid(prefix, b.size() - prefix - suffix);
    }

    void undo() override { step(inserted_, removed_, existedBefore_); }
    void redo() override { step(removed_, inserted_, existsAfter_); }

private:
    void step(const QByteArray& out, const QByteArray& in, bool exists)
    {
        // The replacement is made at at_ in the current bytes, so document_ must hold exactly this
        // step's starting bytes when undo or redo runs.
        QByteArray bytes = session_.document_.bytes();
        bytes.replace(at_, out.size(), in);
        session_.setDocumentState(bytes, exists);
    }

    LegendSession& session_;
    bool existedBefore_;
    bool existsAfter_;
    qsizetype at_ = 0;
    QByteArray removed_;
    QByteArray inserted_;
};

namespace {

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

}  // namespace

LegendSession::LegendSession(const QString& folder, const QString& name, QSize pictureSize, QObject* parent)
    : QObject(parent), folder_(QDir::cleanPath(QFileInfo(folder).absoluteFilePath())), name_(name), pictureSize_(pictureSize),
      document_(LegendDocument::missing(pictureSize))
{
    // A read error here is not caught and leaves the constructor.
    path_ = LegendFile(folder_, name_);
    if (QFileInfo::exists(path_)) {
        onDisk_ = platform::readWholeContentFile(path_, MaxLegendFileBytes);
        existsOnDisk_ = true;
        document_ = LegendDocument::fromBytes(onDisk_);
    }
}

QString LegendSession::relativeFile() const
{
    return QDir(folder_).relativeFilePath(path_);
}

void LegendSession::setDocumentState(const QByteArray& bytes, bool exists)
{
    document_.setBytes(bytes, exists);
    problems_.reset();
    emit changed();
}

void LegendSession::apply(const LegendDocument& after, const QString& description)
{
    // An edit that changes nothing makes no undo step.
    if (after.bytes() == document_.bytes() && after.exists() == document_.exists())
        return;
    // QUndoStack::push calls redo(), which puts the new bytes into document_.
    undo_.push(new ReplaceBytes(*this, document_, after, description));
}

void LegendSession::beginLiveChange()
{
    live_ = document_;
}

void LegendSession::liveChange(const LegendDocument& after)
{
    if (!live_)
        beginLiveChange();
    // Live changes bypass the undo stack; only the snapshot in live_ remembers the start.
    document_ = after;
    problems_.reset();
    emit changed();
}

void LegendSession::cancelLiveChange()
{
    if (!live_)
        return;
    document_ = std::move(*live_);
    live_.reset();
    problems_.reset();
    emit changed();
}

void LegendSession::endLiveChange(const QString& description)
{
    if (!live_)
        return;
    const LegendDocument before = std::move(*live_);
    live_.reset();
    const LegendDocument after = document_;
    if (after.bytes() == before.bytes())
        return;
    // The step starts from the document as it was before the change.
    document_ = before;
    // document_ was just set back to before, so the redo() run by push rebuilds the final bytes
    // from the stored range.
    undo_.push(new ReplaceBytes(*this, before, after, description));
}

// A missing file counts as changed only if it existed when last read or saved; a read error counts
// as changed.
bool LegendSession::changedOnDisk() const
{
    const QFileInfo file(path_);
    if (!file.exists())
        return existsOnDisk_;
    if (!existsOnDisk_)
        return true;
    try {
        return platform::readWholeContentFile(path_, MaxLegendFileBytes) != onDisk_;
    } catch (const platform::Error&) {
        return true;
    }
}

bool LegendSession::save(bool overwrite)
{
    // Returns false without writing, leaving it to the caller to call again with overwrite.
    if (!overwrite && changedOnDisk())
        return false;
    const QString shown = relativeFile();
    const QString kept = QStringLiteral(" Nada foi perdido: as mudanças continuam abertas no editor.");
    if (!document_.exists()) {
        // Undone back to before the file was made, after it was saved.
        if (existsOnDisk_ && !QFile::remove(path_))
            throw platform::Error(QStringLiteral("Não foi possível apagar %1, que o editor criou.%2").arg(shown, kept));
        onDisk_.clear();
        existsOnDisk_ = false;
        undo_.setClean();
        return true;
    }
    const QFileInfo file(path_);
    QSaveFile out(path_);
    if (!out.open(QIODevice::WriteOnly)) {
        QString reason;
        if (file.exists() && !file.isWritable())
            reason = QStringLiteral("o arquivo é somente leitura");
        else if (!QFileInfo(folderOf(path_)).isWritable())
            reason = QStringLiteral("a pasta %1 não permite gravar").arg(QDir(folder_).relativeFilePath(folderOf(path_)));
        else
            reason = out.errorString();
        throw platform::Error(QStringLiteral("Não foi possível salvar %1: %2.%3").arg(shown, reason, kept));
    }
    const QByteArray& bytes = document_.bytes();
    // flush() before commit(): commit() alone may keep a file cut short by a
    // failed write on closing (a full disk).
    if (out.write(bytes) != bytes.size() || !out.flush() || !out.commit())
        throw platform::Error(
            QStringLiteral("Não foi possível salvar %1: %2. O arquivo ficou como estava.%3").arg(shown, out.errorString(), kept));
    // These become the bytes changedOnDisk compares against, and the undo stack is marked clean at
    // this state.
    onDisk_ = bytes;
    existsOnDisk_ = true;
    undo_.setClean();
    return true;
}

const std::vector<contentcheck::Problem>& LegendSession::problems() const
{
    // The list is worked out once per state; a document not made yet has no problems.
    if (!problems_) {
        problems_.emplace();
        if (document_.exists())
            *problems_ = contentcheck::checkLegendFile(folder_, relativeFile(), document_.bytes(), pictureSize_);
    }
    return *problems_;
}

}  // namespace editor
