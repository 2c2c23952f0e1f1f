#include "htmlview.h"

#include "contentfiles.h"
#include "cursors.h"
#include "errors.h"
#include "htmltext.h"
#include "paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr int kDefaultPointSize = 9;
// Sizes written in a text were meant for a view whose default was 12 points.
constexpr double kWrittenSizeScale = 9.0 / 12.0;
constexpr int kSideMargin = 10;
constexpr int kTopBottomMargin = 5;

// The file a relative or file: image reference names, or empty for anything
// that would need the network.
QString localPathOf(const QUrl& reference)
{
    if (reference.isLocalFile())
        return reference.toLocalFile();
    if (!reference.scheme().isEmpty() && reference.scheme().size() > 1)
        return QString();
    // A one-letter "scheme" is a drive letter of a Windows path; what follows
    // it cannot be found here either, but its file name may.
    QString path = reference.scheme().isEmpty() ? reference.path(QUrl::FullyDecoded)
                                                : reference.toString(QUrl::PrettyDecoded);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

// A picture in a text is read like any content file, so within the size
// limit and only from a regular file, and decoded within this much memory.
constexpr qsizetype kTextPictureFileLimit = qsizetype(16) << 20;
constexpr int kTextPictureMegabytes = 128;

// What a picture that is not loaded shows: the small broken-image picture,
// as encoded bytes. Given no picture, the document tries to read the file
// by its name itself, wherever it is and whatever it is (a FIFO blocks it);
// so a name under which something exists gets this instead. A name under
// which nothing exists gets no picture, which shows the same.
QVariant brokenPicture()
{
    static const QByteArray bytes = [] {
        QFile icon(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
        if (icon.open(QIODevice::ReadOnly))
            return icon.readAll();
        QImage blank(16, 16, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        blank.save(&buffer, "PNG");
        return png;
    }();
    return QVariant(bytes);
}

// Whether the document's own reader would find a file under the name as
// written, relative to the process's current folder.
bool namesAFileAsWritten(const QUrl& name)
{
    for (const QString& written : {name.toString(), name.path(QUrl::FullyDecoded), name.toLocalFile()}) {
        const QFileInfo info(written);
        if (!written.isEmpty() && (info.exists() || info.isSymLink()))
            return true;
    }
    return false;
}

// A resource of the text: only pictures, and only from inside the content
// folder, the image folder's parent ("../prev/x.jpg" is a thumbnail). Any
// other resource is empty, so that the document never reads a file itself.
QVariant contentResource(int type, const QUrl& name)
{
    if (type != QTextDocument::ImageResource)
        return QVariant(QByteArray(""));
    const QVariant nothing = namesAFileAsWritten(name) ? brokenPicture() : QVariant();
    const QString reference = localPathOf(name);
    if (reference.isEmpty())
        return nothing;
    const QString path = resolvePath(QDir::current().filePath(reference));
    QDir contentFolder = QDir::current();
    contentFolder.cdUp();
    if (!liesInsideFolder(contentFolder.path(), path))
        return nothing;
    QByteArray bytes;
    try {
        bytes = readWholeContentFile(path, kTextPictureFileLimit);
    } catch (const Error&) {
        return nothing;
    }
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kTextPictureMegabytes);
    const QImage image = reader.read();
    return image.isNull() ? nothing : QVariant(image);
}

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

HtmlView::HtmlView(QWidget* parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // Links are found by the view's own mouse handling (see mouseReleaseEvent),
    // so the text control only selects.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    QPalette colors = palette();
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window})
        colors.setColor(role, Qt::white);
    colors.setColor(QPalette::Text, Qt::black);
    colors.setColor(QPalette::Link, Qt::blue);
    colors.setColor(QPalette::LinkVisited, Qt::blue);
    setPalette(colors);
    setAutoFillBackground(true);

    setFont(QFont(QStringLiteral("Arial"), kDefaultPointSize));
    document()->setDefaultStyleSheet(QStringLiteral(
        "a[href] { color: #0000ff; text-decoration: underline; }"
        "pre, code, tt, kbd, samp { font-family: \"Courier New\"; }"));
    applyPageFormat();

    viewport()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &HtmlView::reserveScrollBarWidth);
    reserveScrollBarWidth();
}

void HtmlView::setHotSpotHandler(HotSpotHandler handler)
{
    hotSpotHandler_ = std::move(handler);
}

void HtmlView::loadFromString(const QString& html)
{
    pressedAnchor_.clear();
    // Form controls are left out: the document keeps nothing that would let
    // its plain-text form leave them out later.
    const QString prepared = withoutFormControls(html);
    refuseBeyondLimits(prepared);
    {
        // Loading, the font sizes and the margins change the document in
        // one edit, which is laid out once, at its end; each change on its
        // own would lay out again what it touched.
        QTextCursor edit(document());
        edit.beginEditBlock();
        setHtml(prepared);
        scaleWrittenFontSizes(*document());
        applyPageFormat();
        edit.endEditBlock();
    }
    QTextCursor start(document());
    setTextCursor(start);
    verticalScrollBar()->setValue(0);
}

// A text beyond the limits is not shown at all: the view is emptied and the
// reason reported, as for a file that cannot be read.
void HtmlView::refuseBeyondLimits(const QString& html)
{
    const QString reason = htmlBeyondLimits(html);
    if (reason.isEmpty())
        return;
    clear();
    throw Error(reason);
}

int HtmlView::selLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void HtmlView::setSelLength(int length)
{
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int last = document()->characterCount() - 1;
    cursor.setPosition(start);
    cursor.setPosition(qBound(start, start + length, last), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QString HtmlView::selectedPlainText() const
{
    return plainTextOf(*document(), textCursor());
}

QVariant HtmlView::loadResource(int type, const QUrl& name)
{
    return contentResource(type, name);
}

void HtmlView::mousePressEvent(QMouseEvent* event)
{
    hotSpotJustClicked_ = false;
    pressedAnchor_ = event->button() == Qt::LeftButton ? anchorAt(event->position().toPoint()) : QString();
    QTextBrowser::mousePressEvent(event);
}

void HtmlView::mouseReleaseEvent(QMouseEvent* event)
{
    QTextBrowser::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QString target = std::exchange(pressedAnchor_, QString());
    // A drag that selected text is a selection, not a click on the link.
    if (target.isEmpty() || textCursor().hasSelection() || anchorAt(event->position().toPoint()) != target)
        return;
    // A target wrapped inside its quotes is one target.
    target.remove(QLatin1Char('\r'));
    target.remove(QLatin1Char('\n'));
    hotSpotJustClicked_ = true;
    bool handled = false;
    if (hotSpotHandler_)
        hotSpotHandler_(target, handled);
}

void HtmlView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first click of a double click on a link already followed it; the
    // second must not select a word of whatever the link put on display.
    if (std::exchange(hotSpotJustClicked_, false))
        return;
    QTextBrowser::mouseDoubleClickEvent(event);
}

void HtmlView::mouseMoveEvent(QMouseEvent* event)
{
    QTextBrowser::mouseMoveEvent(event);
    const bool overLink = !anchorAt(event->position().toPoint()).isEmpty();
    if (overLink != overLink_) {
        overLink_ = overLink;
        viewport()->setCursor(overLink ? cursors::cursorOf(cursors::Hand) : QCursor(Qt::ArrowCursor));
    }
}

bool HtmlView::eventFilter(QObject* watched, QEvent* event)
{
    // The text scrolls by its scroll bar and the keyboard only.
    if (event->type() == QEvent::Wheel)
        return true;
    return QTextBrowser::eventFilter(watched, event);
}

void HtmlView::applyPageFormat()
{
    QTextFrame* root = document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    format.setLeftMargin(kSideMargin);
    format.setRightMargin(kSideMargin);
    format.setTopMargin(kTopBottomMargin);
    format.setBottomMargin(kTopBottomMargin);
    root->setFrameFormat(format);
}

// The scroll bar appears only for a long text, but its width is always kept
// free, so the text wraps the same whether or not the bar is there.
void HtmlView::reserveScrollBarWidth()
{
    const QScrollBar* bar = verticalScrollBar();
    const int reserved = bar->maximum() > bar->minimum() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    if (viewportMargins().right() != reserved)
        setViewportMargins(0, 0, reserved, 0);
}

}  // namespace platform
