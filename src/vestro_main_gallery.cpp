#include "vestro_main_gallery.h"

#include "ansi.h"
#include "contentfiles.h"
#include "dialogs.h"
#include "errors.h"
#include "gallerylayout.h"
#include "jpeg.h"
#include "vestro_uteis.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <utility>

namespace {

constexpr int kCaptionHeight = 42;

QFont captionFont()
{
    // Arial 8 points as the design's 96-dpi screen drew it: 11 pixels.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    return font;
}

// Scrolls `pane` so that `box` (in its page's coordinates) is in view, with
// the margins around it where it did not fit already.
void bringIntoView(QScrollArea* pane, QRect box, int xMargin, int yMargin)
{
    const QSize view = pane->viewport()->size();
    const QRect visible(-pane->widget()->pos(), view);
    if (visible.contains(box))
        return;
    box.adjust(-xMargin, -yMargin, xMargin, yMargin);
    QScrollBar* across = pane->horizontalScrollBar();
    if (box.width() > visible.width())
        across->setValue(box.center().x() - view.width() / 2);
    else if (box.right() > visible.right())
        across->setValue(box.right() - view.width() + 1);
    else if (box.left() < visible.left())
        across->setValue(box.left());
    QScrollBar* down = pane->verticalScrollBar();
    if (box.height() > visible.height())
        down->setValue(box.center().y() - view.height() / 2);
    else if (box.bottom() > visible.bottom())
        down->setValue(box.bottom() - view.height() + 1);
    else if (box.top() < visible.top())
        down->setValue(box.top());
}

}  // namespace

ThumbnailGallery::ThumbnailGallery(QScrollArea* pane, QWidget* hint, platform::JpegImage& decoder, QWidget* tabAfter,
                                   QObject* parent)
    : QObject(parent)
    , pane_(pane)
    , hint_(hint)
    , decoder_(decoder)
    , tabAfter_(tabAfter)
{
}

platform::ThumbnailSheet* ThumbnailGallery::makeSheet()
{
    auto* sheet = new platform::ThumbnailSheet;
    sheet->setPalette(pane_->viewport()->palette());
    sheet->setAutoFillBackground(true);
    // The captions' font.
    sheet->setFont(captionFont());
    // The arrow keys move between thumbnails here.
    sheet->installEventFilter(this);
    connect(sheet, &platform::ThumbnailSheet::chosen, this, &ThumbnailGallery::choose);
    connect(sheet, &platform::ThumbnailSheet::currentChanged, this, &ThumbnailGallery::showThumbnail);
    sheet->setPictureSource([this, gallery = gallery_](int index) { decodeThumbnail(index, gallery); });
    return sheet;
}

void ThumbnailGallery::showPictures(const QStringList& pictureNames)
{
    names_ = pictureNames;
    // Each gallery gets a control of its own, so freeing it is one deletion.
    if (!sheet_) {
        sheet_ = makeSheet();
        pane_->setWidget(sheet_);
        // Tab reaches the thumbnails where the text would be.
        QWidget::setTabOrder(tabAfter_, sheet_);
    }
    std::vector<TThumb>& items = sheet_->items();
    items.assign(size_t(names_.size()), TThumb{});
    for (TThumb& item : items)
        item.pending = true;
    sources_.assign(size_t(names_.size()), Source{});

    // The pane was hidden while the window may have changed size, so it is
    // shown and laid out first: the flow needs the width it will have.
    // Nothing is painted before the thumbnails in view are in place.
    hint_->show();
    pane_->show();
    if (QLayout* layout = pane_->parentWidget()->layout())
        layout->activate();
    {
        // On a failure the pane stays empty.
        auto hide = qScopeGuard([this] { hidePane(); });
        try {
            readFilesInView();
        } catch (const std::exception&) {
            // The gallery is read in order and stops at its first failure;
            // a thumbnail read before it whose pixels were left for later
            // would have failed first, and its error is the one to report.
            decodeThumbnailsUpTo(sheet_->items().size());
            // What was made is laid out, as it was when made.
            arrange();
            throw;
        }
        arrange();
        decodeThumbnailsInView();
        hide.dismiss();
    }
    if (!thumbnailTimer_) {
        thumbnailTimer_ = new QTimer(this);
        thumbnailTimer_->setInterval(0);
        connect(thumbnailTimer_, &QTimer::timeout, this, &ThumbnailGallery::decodeSomeThumbnails);
    }
    nextThumbnail_ = 0;
    thumbnailTimer_->start();
}

void ThumbnailGallery::hidePane()
{
    hint_->hide();
    pane_->hide();
}

const std::vector<TThumb>& ThumbnailGallery::thumbs() const
{
    static const std::vector<TThumb> none;
    return sheet_ ? sheet_->items() : none;
}

void ThumbnailGallery::readFilesInView()
{
    // The pane's room before any scroll bar: at least what is in view.
    const int viewBottom = pane_->maximumViewportSize().height();
    std::vector<QSize> sizes;
    for (int i = 0; i < int(sources_.size()); ++i) {
        if (i > 0) {
            // Where this one goes when it has the size of the one before.
            sizes.push_back(sizes.back());
            const std::vector<ThumbnailSpot> spots = LayoutThumbnails(sizes, kCaptionHeight, pane_->width());
            sizes.pop_back();
            if (spots.back().image.y() >= viewBottom)
                return;
        }
        try {
            readFiles(i);
        } catch (...) {
            stopAt(i);
            throw;
        }
        sizes.push_back(sources_[size_t(i)].size);
    }
}

bool ThumbnailGallery::readFiles(int index)
{
    Source& source = sources_[size_t(index)];
    const QString& name = names_[index];
    const QSize assumed = sheet_->items()[size_t(index)].image.size();
    try {
        source.thumbnail = platform::readWholeContentFile(ContentPath(QStringLiteral("prev/") + name + QStringLiteral(".jpg")));
        // Only the header is read here: it gives the size the layout needs,
        // and a file that is no picture at all is refused now, in gallery
        // order. The pixels come when the thumbnail is first in view, or in
        // the background after the first paint.
        source.size = platform::jpegDecodedSize(source.thumbnail);
        thumbnailPixels_.admit(source.size);
    } catch (...) {
        source.thumbnail.clear();
        source.sized = false;
        throw;
    }
    source.sized = true;
    TThumb& item = sheet_->items()[size_t(index)];
    // Its pixels come from what was read now.
    item.picture = QImage();
    item.pending = true;
    if (source.size == assumed) {
        // Laid out at its own size already: its caption goes under it.
        item.caption = QRect(CaptionSpot(item.image.topLeft(), assumed), QSize(assumed.width(), kCaptionHeight));
    }
    const QString legendFile = ContentPath(QStringLiteral("img/") + name + QStringLiteral(".txt"));
    item.title = platform::ansi::trim(LegendTitle(platform::readWholeContentFile(legendFile)));
    source.read = true;
    return source.size != assumed;
}

void ThumbnailGallery::stopAt(int index)
{
    sources_.resize(size_t(index) + 1);
    sheet_->items().resize(size_t(index) + 1);
}

void ThumbnailGallery::decodeThumbnailsUpTo(size_t count)
{
    decodingInView_ = true;
    const auto reset = qScopeGuard([this] { decodingInView_ = false; });
    for (size_t i = 0; i < count && i < sources_.size(); ++i) {
        if (sources_[i].sized && sheet_->items()[i].pending)
            decodeThumbnail(int(i), gallery_);
    }
}

bool ThumbnailGallery::inView(int index) const
{
    return sheet_ && !sheet_->visiblePart(index).isEmpty();
}

void ThumbnailGallery::decodeThumbnail(int index, int gallery)
{
    if (gallery != gallery_ || !sheet_ || index >= int(sources_.size()))
        return;
    TThumb& item = sheet_->items()[size_t(index)];
    if (!sources_[size_t(index)].sized) {
        // Painted before the background reading reached it: read now. A
        // failure leaves it blank, and is reported when the reading reaches
        // it in gallery order.
        try {
            if (readFiles(index))
                QTimer::singleShot(0, this, [this, gallery] {
                    if (gallery == gallery_)
                        arrange();
                });
        } catch (const std::exception&) {
            item.pending = false;
            return;
        }
    }
    const Source& source = sources_[size_t(index)];
    try {
        // Counted before the decode allocates: the gallery's thumbnails
        // together hold no more than their budget (see PictureBudget).
        if (!thumbnailPixels_.makeRoom(source.size, inView(index)))
            return;  // still pending: decoded when it comes into view
        decoder_.loadFromMemory(source.thumbnail);
        sheet_->setPicture(index, decoder_.bitmap());
        const QPointer<platform::ThumbnailSheet> sheet(sheet_);
        thumbnailPixels_.hold(source.size, {[sheet] { return sheet && sheet->isVisible(); },
                                            [sheet, index] { return sheet && !sheet->visiblePart(index).isEmpty(); },
                                            [sheet, index] {
                                                if (sheet && index < int(sheet->items().size())) {
                                                    TThumb& held = sheet->items()[size_t(index)];
                                                    held.picture = QImage();
                                                    held.pending = true;
                                                }
                                            }});
    } catch (const std::exception& error) {
        // The thumbnail stays blank at its size.
        item.pending = false;
        item.picture = QImage();
        if (decodingInView_)
            throw;
        thumbnailFailed(error, gallery);
    }
}

QImage ThumbnailGallery::picture(int index)
{
    if (!sheet_ || index < 0 || index >= int(sheet_->items().size()))
        return QImage();
    if (sheet_->items()[size_t(index)].pending)
        decodeThumbnail(index, gallery_);
    return sheet_->items()[size_t(index)].picture;
}

void ThumbnailGallery::decodeThumbnailsInView()
{
    const QRect view(-sheet_->pos(), pane_->viewport()->size());
    decodingInView_ = true;
    const auto reset = qScopeGuard([this] { decodingInView_ = false; });
    for (int i = 0; i < int(sources_.size()); ++i) {
        if (sheet_->items()[size_t(i)].pending && sheet_->items()[size_t(i)].image.intersects(view))
            decodeThumbnail(i, gallery_);
    }
}

void ThumbnailGallery::decodeSomeThumbnails()
{
    // A few milliseconds at a time, so that a click or a scroll waits no longer.
    constexpr qint64 kSliceNs = 3'000'000;
    QElapsedTimer clock;
    clock.start();
    bool moved = false;
    while (nextThumbnail_ < sources_.size() && !galleryFailed_ && clock.nsecsElapsed() < kSliceNs) {
        const int index = int(nextThumbnail_++);
        if (!sources_[size_t(index)].read) {
            try {
                moved = readFiles(index) || moved;
            } catch (const std::exception& error) {
                stopAt(index);
                thumbnailFailed(error, gallery_);
                break;
            }
        }
        if (sheet_->items()[size_t(index)].pending)
            decodeThumbnail(index, gallery_);
    }
    if (moved)
        arrange();
    if (nextThumbnail_ >= sources_.size() || galleryFailed_)
        thumbnailTimer_->stop();
}

void ThumbnailGallery::thumbnailFailed(const std::exception& error, int gallery)
{
    if (gallery != gallery_ || galleryFailed_)
        return;
    galleryFailed_ = true;
    if (thumbnailTimer_)
        thumbnailTimer_->stop();
    // Reported as a failure while building the gallery is: the error box,
    // and the pane left empty until the next selection. Once control is back
    // in the event loop, since this may run while the thumbnail is painted.
    const QString message = platform::messageOf(error);
    QTimer::singleShot(0, this, [this, gallery, message] {
        if (gallery != gallery_)
            return;
        hidePane();
        platform::showErrorBox(message);
    });
}

bool ThumbnailGallery::decodePending() const
{
    return thumbnailTimer_ && thumbnailTimer_->isActive();
}

void ThumbnailGallery::finishDecoding()
{
    while (decodePending())
        decodeSomeThumbnails();
}

void ThumbnailGallery::arrange()
{
    if (!sheet_)
        return;
    // A thumbnail not read yet is taken to have the size of the one before.
    std::vector<QSize> sizes;
    sizes.reserve(sources_.size());
    QSize carried;
    for (const Source& source : sources_) {
        carried = source.sized ? source.size : carried;
        sizes.push_back(carried);
    }
    const std::vector<ThumbnailSpot> spots = LayoutThumbnails(sizes, kCaptionHeight, pane_->width());
    std::vector<TThumb>& items = sheet_->items();
    int right = 0;
    int bottom = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].image = QRect(spots[i].image, sizes[i]);
        const QRect caption(spots[i].caption, QSize(sizes[i].width(), kCaptionHeight));
        items[i].caption = sources_[i].sized ? caption : QRect();
        right = std::max(right, items[i].image.right() + 1);
        bottom = std::max(bottom, caption.bottom() + 1);
    }
    // The gallery is as wide as the visible pane, or as its widest row where
    // a thumbnail is wider than the pane, and as high as its lowest caption.
    // The pane's width is the one it has once the scroll bars are shown
    // that the page is about to need, not the one it has now.
    const int barExtent = pane_->verticalScrollBar()->sizeHint().width();
    sheet_->resize(GalleryPageWidth(QSize(right, bottom), pane_->maximumViewportSize(), barExtent), bottom);
    sheet_->update();
}

int ThumbnailGallery::focusedThumbnail() const
{
    return sheet_ && sheet_->hasFocus() ? sheet_->current() : -1;
}

bool ThumbnailGallery::moveFocus(int key)
{
    static const std::pair<int, ThumbnailStep> steps[] = {{Qt::Key_Left, ThumbnailStep::Previous},
                                                          {Qt::Key_Right, ThumbnailStep::Next},
                                                          {Qt::Key_Up, ThumbnailStep::RowAbove},
                                                          {Qt::Key_Down, ThumbnailStep::RowBelow}};
    const auto step = std::find_if(std::begin(steps), std::end(steps), [key](const auto& s) { return s.first == key; });
    const int current = focusedThumbnail();
    if (step == std::end(steps) || current < 0)
        return false;
    std::vector<ThumbnailSpot> spots;
    for (const TThumb& item : sheet_->items())
        spots.push_back({item.image.topLeft(), item.caption.isNull() ? item.image.topLeft() : item.caption.topLeft()});
    const int next = NeighbourThumbnail(spots, current, step->second);
    sheet_->setCurrent(next);
    // Moving nowhere still brings the thumbnail into view.
    showThumbnail(next);
    return true;
}

void ThumbnailGallery::showThumbnail(int index)
{
    if (!sheet_ || index < 0 || index >= int(sheet_->items().size()))
        return;
    const TThumb& item = sheet_->items()[size_t(index)];
    // The caption first, then the thumbnail: both in view when they fit.
    if (!item.caption.isNull())
        bringIntoView(pane_, item.caption, 0, 5);
    bringIntoView(pane_, item.image, 0, 5);
}

void ThumbnailGallery::clear()
{
    // Whatever is still to be read, decoded or reported was this gallery's.
    if (thumbnailTimer_)
        thumbnailTimer_->stop();
    nextThumbnail_ = 0;
    ++gallery_;
    galleryFailed_ = false;
    sources_.clear();
    names_.clear();
    // Hidden at once, deleted when control is back in the event loop: the
    // click that led here may have come from this very control.
    if (sheet_) {
        pane_->takeWidget();
        sheet_->hide();
        sheet_->deleteLater();
        sheet_ = nullptr;
    }
}

void ThumbnailGallery::choose(int index)
{
    if (index < 0 || index >= names_.size())
        return;
    emit pictureChosen(names_[index]);
}

bool ThumbnailGallery::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sheet_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && moveFocus(key->key()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
