#include "htmlview.h"

#include "cursors.h"
#include "htmltext.h"
#include "textdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr int kSideMargin = 10;
constexpr int kTopBottomMargin = 5;

// Where the document has drawn the picture at a position, in document
// coordinates: as wide as the character, standing on the line's baseline (or
// placed by its vertical alignment).
std::optional<QRectF> imageBoxAt(const QTextDocument& document, int position)
{
    const QTextBlock block = document.findBlock(position);
    const QTextLayout* layout = block.layout();
    if (!block.isValid() || !layout)
        return std::nullopt;
    const int inBlock = position - block.position();
    const QTextLine line = layout->lineForTextPosition(inBlock);
    if (!line.isValid())
        return std::nullopt;
    QTextImageFormat image;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position))
            image = fragment.charFormat().toImageFormat();
    }
    if (!image.isValid())
        return std::nullopt;
    const qreal width = line.cursorToX(inBlock + 1) - line.cursorToX(inBlock);
    QSizeF size(width, image.height());
    if (size.height() <= 0) {
        const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(image.name()));
        QSizeF natural = resource.value<QImage>().size();
        if (natural.isEmpty())
            natural = resource.value<QPixmap>().size();
        size.setHeight(natural.width() > 0 ? natural.height() * width / natural.width() : line.ascent());
    }
    // The block's box starts where its layout does, in document coordinates.
    const QPointF origin = document.documentLayout()->blockBoundingRect(block).topLeft();
    const qreal lineTop = origin.y() + line.y();
    qreal top = lineTop + line.ascent() - size.height();
    switch (image.verticalAlignment()) {
    case QTextCharFormat::AlignMiddle:
        top = lineTop + line.ascent() - (size.height() + QFontMetricsF(image.font()).xHeight() / 2) / 2;
        break;
    case QTextCharFormat::AlignTop:
        top = lineTop;
        break;
    case QTextCharFormat::AlignBottom:
        top = lineTop + line.height() - size.height();
        break;
    default:
        break;
    }
    return QRectF(QPointF(origin.x() + line.cursorToX(inBlock), top), size);
}

}  // namespace

HtmlView::HtmlView(QWidget* parent)
    : QTextBrowser(parent)
    , text_(new TextDocument(this))
    , sideMargin_(kSideMargin)
{
    setDocument(text_);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // Links are found by the view's own mouse handling (see mouseReleaseEvent),
    // so for the mouse the text control only selects; Tab and Shift+Tab walk
    // the links, framing the one reached, and Enter follows it
    // (keyPressEvent).
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByKeyboard);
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

    setFont(textFont());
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
    links_.clear();
    linksFound_ = false;
    ++linksGeneration_;
    linkedImages_.clear();
    imageMaps_.clear();
    const TextDocument::Loaded loaded = text_->load(html, [this](const QString& bounded) {
        setHtml(bounded);
        applyPageFormat();
    });
    findLinkedImages(loaded.html);
    QTextCursor start(document());
    setTextCursor(start);
    verticalScrollBar()->setValue(0);
}

void HtmlView::setContentFolder(const QString& folder)
{
    text_->setContentFolder(folder);
}

void HtmlView::setSideMargins(int pixels)
{
    sideMargin_ = pixels;
    applyPageFormat();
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

void HtmlView::mousePressEvent(QMouseEvent* event)
{
    hotSpotJustClicked_ = false;
    pressedAnchor_ = event->button() == Qt::LeftButton ? hotSpotAt(event->position().toPoint()).target : QString();
    QTextBrowser::mousePressEvent(event);
}

void HtmlView::mouseReleaseEvent(QMouseEvent* event)
{
    QTextBrowser::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QString target = std::exchange(pressedAnchor_, QString());
    const HotSpot released = hotSpotAt(event->position().toPoint());
    // A drag that selected text is a selection, not a click on the link.
    if (target.isEmpty() || textCursor().hasSelection() || released.target != target)
        return;
    target += released.position;
    // A target wrapped inside its quotes is one target.
    target.remove(QLatin1Char('\r'));
    target.remove(QLatin1Char('\n'));
    hotSpotJustClicked_ = true;
    bool handled = false;
    if (hotSpotHandler_)
        hotSpotHandler_(target, handled);
}

QString HtmlView::focusedLink() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return QString();
    // The format after the selection's first character: that of the link.
    QTextCursor inside(document());
    inside.setPosition(cursor.selectionStart() + 1);
    const QString target = inside.charFormat().anchorHref();
    inside.setPosition(cursor.selectionEnd());
    return inside.charFormat().anchorHref() == target ? target : QString();
}

void HtmlView::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
        const QString target = focusedLink();
        if (!target.isEmpty()) {
            if (!event->isAutoRepeat())
                followLink(target);
            return;
        }
    }
    QTextBrowser::keyPressEvent(event);
}

// Followed as a click is: the target as the text writes it, with the line
// breaks inside its quotes removed.
void HtmlView::followLink(QString target)
{
    target.remove(QLatin1Char('\r'));
    target.remove(QLatin1Char('\n'));
    bool handled = false;
    if (hotSpotHandler_)
        hotSpotHandler_(target, handled);
}

const std::vector<HtmlView::TextLink>& HtmlView::textLinks() const
{
    if (linksFound_)
        return links_;
    linksFound_ = true;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            const int end = fragment.position() + fragment.length();
            // A link whose words change their look is one link in several fragments.
            if (!links_.empty() && links_.back().end == fragment.position() && links_.back().target == format.anchorHref())
                links_.back().end = end;
            else
                links_.push_back({fragment.position(), end, format.anchorHref()});
        }
    }
    return links_;
}

int HtmlView::linkCount() const
{
    return int(textLinks().size());
}

QString HtmlView::linkName(int link) const
{
    if (link < 0 || link >= linkCount())
        return QString();
    const TextLink& found = textLinks()[size_t(link)];
    QTextCursor words(document());
    words.setPosition(found.start);
    words.setPosition(found.end, QTextCursor::KeepAnchor);
    const QString name = words.selectedText().replace(QChar::ObjectReplacementCharacter, QLatin1Char(' ')).simplified();
    return name.isEmpty() ? found.target : name;
}

QRect HtmlView::linkBox(int link) const
{
    if (link < 0 || link >= linkCount())
        return QRect();
    const TextLink& found = textLinks()[size_t(link)];
    QTextCursor at(document());
    at.setPosition(found.start);
    QRect box = cursorRect(at);
    at.setPosition(found.end);
    return box.united(cursorRect(at));
}

bool HtmlView::linkHasFocus(int link) const
{
    if (!hasFocus() || link < 0 || link >= linkCount())
        return false;
    const QTextCursor cursor = textCursor();
    const TextLink& found = textLinks()[size_t(link)];
    return cursor.hasSelection() && cursor.selectionStart() == found.start && cursor.selectionEnd() == found.end;
}

void HtmlView::pressLink(int link)
{
    if (link >= 0 && link < linkCount())
        followLink(textLinks()[size_t(link)].target);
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
    const bool overLink = !hotSpotAt(event->position().toPoint()).target.isEmpty();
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

HtmlView::HotSpot HtmlView::hotSpotAt(QPoint point) const
{
    if (const std::optional<HotSpot> image = linkedImageAt(point))
        return *image;
    return HotSpot{anchorAt(point), QString()};
}

// The document keeps neither maps nor the attributes that use them, so the
// pictures are paired with the <img> tags of the text: the pictures come in
// the order of the text, each with the next tag of the same source (a tag
// the document left out is passed over).
void HtmlView::findLinkedImages(const QString& html)
{
    linkedImages_.clear();
    imageMaps_.clear();
    if (!html.contains(QLatin1String("usemap"), Qt::CaseInsensitive)
        && !html.contains(QLatin1String("ismap"), Qt::CaseInsensitive))
        return;
    const HtmlImageLinks links = scanImageLinks(html);
    imageMaps_ = links.maps;
    qsizetype next = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            const QString source = fragment.charFormat().toImageFormat().name();
            for (int k = 0; k < fragment.length(); ++k) {
                qsizetype match = next;
                while (match < links.images.size() && links.images[match].source != source)
                    ++match;
                if (match == links.images.size())
                    continue;
                next = match + 1;
                const HtmlImageTag& tag = links.images[match];
                if (tag.isMap || !tag.useMap.isEmpty())
                    linkedImages_.emplace(fragment.position() + k, tag);
            }
        }
    }
}

std::optional<HtmlView::HotSpot> HtmlView::linkedImageAt(QPoint point) const
{
    if (linkedImages_.empty())
        return std::nullopt;
    const QPointF at = QPointF(point) + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int hit = document()->documentLayout()->hitTest(at, Qt::ExactHit);
    if (hit < 0)
        return std::nullopt;
    // The hit is the nearer edge of the character, so the picture may start there or just before.
    for (const int position : {hit, hit - 1}) {
        const auto found = linkedImages_.find(position);
        if (found == linkedImages_.end())
            continue;
        const std::optional<QRectF> box = imageBoxAt(*document(), position);
        if (!box || !box->contains(at))
            continue;
        const QPoint inside((at - box->topLeft()).toPoint());
        const HtmlImageTag& image = found->second;
        const auto map = imageMaps_.constFind(image.useMap);
        if (!image.useMap.isEmpty() && map != imageMaps_.constEnd()) {
            // Outside every area the picture is what it is without its map.
            if (const ImageMapArea* area = areaAt(*map, inside))
                return HotSpot{area->href, QString()};
        }
        if (image.isMap) {
            const QString target = anchorAt(point);
            if (!target.isEmpty())
                return HotSpot{target, QStringLiteral("?%1,%2").arg(inside.x()).arg(inside.y())};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

void HtmlView::applyPageFormat()
{
    QTextFrame* root = document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    format.setLeftMargin(sideMargin_);
    format.setRightMargin(sideMargin_);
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
