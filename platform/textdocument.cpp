#include "textdocument.h"

#include "errors.h"
#include "htmltext.h"
#include "imagemaps.h"

#include <QFont>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

namespace platform {
namespace {

constexpr int kDefaultPointSize = 9;
// Sizes written in a text were meant for a view whose default was 12 points.
constexpr double kWrittenSizeScale = 9.0 / 12.0;

// Explicit point sizes in the text scale by 9/12, like the default did.
void scaleWrittenFontSizes(QTextDocument& document)
{
    struct Run {
        int start;
        int length;
        qreal points;
    };
    std::vector<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.hasProperty(QTextFormat::FontPointSize))
                runs.push_back({fragment.position(), fragment.length(), format.fontPointSize()});
        }
    }
    QTextCursor cursor(&document);
    for (const Run& run : runs) {
        cursor.setPosition(run.start);
        cursor.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
        QTextCharFormat scaled;
        scaled.setFontPointSize(run.points * kWrittenSizeScale);
        cursor.mergeCharFormat(scaled);
    }
}

}  // namespace

QFont textFont()
{
    return QFont(QStringLiteral("Arial"), kDefaultPointSize);
}

TextDocument::TextDocument(QObject* parent)
    : QTextDocument(parent)
{
    setUndoRedoEnabled(false);
}

void TextDocument::setContentFolder(const QString& folder, const QString& relativeTo)
{
    pictures_.setContentFolder(folder, relativeTo);
}

TextDocument::Loaded TextDocument::load(const QString& html, const std::function<void(const QString&)>& parse)
{
    Loaded loaded;
    // Single-quoted attribute values have their entities decoded like the
    // other forms only once they are written in double quotes.
    loaded.html = withDoubleQuotedAttributes(html);
    // Form controls are left out: the document keeps nothing that would let
    // its plain-text form leave them out later.
    loaded.prepared = withoutFormControls(loaded.html);
    const QString& prepared = loaded.prepared;
    const QString reason = htmlBeyondLimits(prepared);
    if (!reason.isEmpty()) {
        // A text beyond the limits is not shown at all, as a file that
        // cannot be read.
        clear();
        throw Error(reason);
    }
    BoundedHtml bounded = boundHtml(prepared);
    loaded.bounds = std::move(bounded.bounds);
    pictures_.startText();

    // Nothing is laid out before the text is bounded: a document without a
    // page size is not laid out. The parsing is one edit of its own, at
    // whose end the document knows its tables.
    const QSizeF pageSize = this->pageSize();
    setPageSize(QSizeF(0, 0));
    const auto layOutOnce = qScopeGuard([&] { setPageSize(pageSize); });
    {
        QTextCursor edit(this);
        edit.beginEditBlock();
        if (parse)
            parse(bounded.html);
        else
            setHtml(bounded.html);
        // A cursor moved outside an edit block lays out the block it lands in.
        scaleWrittenFontSizes(*this);
        edit.endEditBlock();
    }
    std::vector<TextBound> more = boundDocument(*this, [this](const QString& name) { return pictures_.ownSize(name); });
    loaded.bounds.insert(loaded.bounds.end(), more.begin(), more.end());
    {
        QTextCursor edit(this);
        edit.beginEditBlock();
        preparePictures();
        edit.endEditBlock();
    }
    return loaded;
}

// Tells the pictures the sizes they are shown at; a picture decoded smaller
// than its own size is given that size in the text, which it is laid out at.
void TextDocument::preparePictures()
{
    struct Run {
        int start;
        int length;
        QTextImageFormat format;
    };
    std::vector<Run> sized;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QSize written(qRound(image.width()), qRound(image.height()));
            pictures_.showAt(image.name(), written);
            if ((written.width() > 0 && written.height() > 0) || !pictures_.decodedReduced(image.name()))
                continue;
            const QSize own = pictures_.ownSize(image.name());
            QSizeF size = own;
            if (written.width() > 0)
                size = QSizeF(written.width(), own.height() * qreal(written.width()) / own.width());
            else if (written.height() > 0)
                size = QSizeF(own.width() * qreal(written.height()) / own.height(), written.height());
            if (size.width() > kWidthLimit || size.height() > kWidthLimit)
                size.scale(kWidthLimit, kWidthLimit, Qt::KeepAspectRatio);
            image.setWidth(std::floor(size.width()));
            image.setHeight(std::floor(size.height()));
            sized.push_back({fragment.position(), fragment.length(), image});
        }
    }
    QTextCursor cursor(this);
    for (const Run& run : sized) {
        cursor.setPosition(run.start);
        cursor.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(run.format);
    }
}

QVariant TextDocument::loadResource(int type, const QUrl& name)
{
    // Only pictures are read; any other resource (a style sheet) is empty,
    // so that the document never reads a file itself.
    if (type != QTextDocument::ImageResource)
        return QVariant(QByteArray(""));
    return pictures_.resource(name);
}

}  // namespace platform
