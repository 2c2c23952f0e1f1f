#include "vestro_main_gallery.h"

#include "ansi.h"
#include "contentfiles.h"
#include "cursors.h"
#include "dialogs.h"
#include "errors.h"
#include "gallerylayout.h"
#include "jpeg.h"
#include "vestro_uteis.h"
#include "widgets.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QLayout>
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

void ThumbnailGallery::showPictures(const QStringList& pictureNames)
{
    names_ = pictureNames;
    // Each gallery gets a page of its own, so freeing it is one deletion
    // rather than one per control.
    if (!pane_->widget()) {
        auto* page = new QWidget;
        page->setPalette(pane_->viewport()->palette());
        page->setAutoFillBackground(true);
        // The captions' font, given once for all of them.
        page->setFont(captionFont());
        // Arrow keys a thumbnail leaves alone come up to the page.
        page->installEventFilter(this);
        pane_->setWidget(page);
    }
    thumbs_.reserve(thumbs_.size() + names_.size());
    try {
        addThumbnails(pane_->widget());
    } catch (const std::exception&) {
        // The gallery is built in order and stops at its first failure; a
        // thumbnail made before it whose pixels were left for later would
        // have failed first, and its error is the one to report.
        decodeThumbnailsUpTo(thumbs_.size());
        throw;
    }
    // Tab reaches the thumbnails where the text would be, in gallery order.
    QWidget* previous = tabAfter_;
    for (const TThumb& thumb : thumbs_) {
        if (thumb.Image) {
            QWidget::setTabOrder(previous, thumb.Image);
            previous = thumb.Image;
        }
    }
    // The pane was hidden while the window may have changed size, so it is
    // shown and laid out first: the flow needs the width it will have. Nothing
    // is painted before the thumbnails are in place.
    hint_->show();
    pane_->show();
    if (QLayout* layout = pane_->parentWidget()->layout())
        layout->activate();
    arrange();
    try {
        decodeThumbnailsInView();
    } catch (...) {
        // As for a file that fails to open: the pane stays empty.
        hidePane();
        throw;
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

void ThumbnailGallery::addThumbnails(QWidget* gallery)
{
    const auto bindClick = [this](platform::ClickableControl* control) {
        platform::cursors::useCursor(control, platform::cursors::Hand);
        connect(control, &platform::ClickableControl::clicked, this, &ThumbnailGallery::thumbnailClicked);
    };
    for (int i = 0; i < names_.size(); ++i) {
        const QString& name = names_[i];
        thumbs_.push_back({});

        auto* image = new platform::ClickableImage(gallery);
        image->tag = i;
        image->setFocusPolicy(Qt::TabFocus);
        bindClick(image);
        thumbs_.back().Image = image;
        const QString thumbnailFile = ContentPath(QStringLiteral("prev/") + name + QStringLiteral(".jpg"));
        const QByteArray bytes = platform::readWholeContentFile(thumbnailFile);
        // Only the header is read here: it gives the size the layout needs,
        // and a file that is no picture at all is refused now, in gallery
        // order. The pixels come when the thumbnail is first in view, or in
        // the background after the first paint.
        const QSize size = platform::jpegDecodedSize(bytes);
        thumbnailPixels_.admit(size);
        image->setDeferredImage(size, [this, image, bytes, gallery = gallery_] { decodeThumbnail(image, bytes, gallery); });
        image->show();

        auto* caption = new platform::ClickableCaption(gallery);
        caption->tag = i;
        bindClick(caption);
        caption->resize(image->width(), kCaptionHeight);
        thumbs_.back().Caption = caption;
        const QString legendFile = ContentPath(QStringLiteral("img/") + name + QStringLiteral(".txt"));
        caption->setText(platform::ansi::trim(LegendTitle(platform::readWholeContentFile(legendFile))));
        image->setAccessibleName(caption->text());
        caption->show();
    }
}

void ThumbnailGallery::decodeThumbnailsUpTo(size_t count)
{
    decodingInView_ = true;
    const auto reset = qScopeGuard([this] { decodingInView_ = false; });
    for (size_t i = 0; i < count && i < thumbs_.size(); ++i) {
        if (thumbs_[i].Image && thumbs_[i].Image->hasDeferredImage())
            thumbs_[i].Image->image();
    }
}

void ThumbnailGallery::decodeThumbnail(platform::ClickableImage* image, const QByteArray& bytes, int gallery)
{
    try {
        // Counted before the decode allocates: the gallery's thumbnails
        // together hold no more than their budget (see PictureBudget).
        if (!thumbnailPixels_.makeRoom(image)) {
            image->deferAgain();
            return;
        }
        decoder_.loadFromMemory(bytes);
        image->setImage(decoder_.bitmap());
        thumbnailPixels_.hold(image);
    } catch (const std::exception& error) {
        // The thumbnail stays blank at its size.
        if (decodingInView_)
            throw;
        thumbnailFailed(error, gallery);
    }
}

void ThumbnailGallery::decodeThumbnailsInView()
{
    const QRect inView(-pane_->widget()->pos(), pane_->viewport()->size());
    decodingInView_ = true;
    try {
        for (const TThumb& thumb : thumbs_) {
            if (thumb.Image && thumb.Image->hasDeferredImage() && thumb.Image->geometry().intersects(inView))
                thumb.Image->image();
        }
    } catch (...) {
        decodingInView_ = false;
        throw;
    }
    decodingInView_ = false;
}

void ThumbnailGallery::decodeSomeThumbnails()
{
    // A few milliseconds at a time, so that a click or a scroll waits no longer.
    constexpr qint64 kSliceNs = 3'000'000;
    QElapsedTimer clock;
    clock.start();
    while (nextThumbnail_ < thumbs_.size() && !galleryFailed_ && clock.nsecsElapsed() < kSliceNs) {
        platform::ClickableImage* image = thumbs_[nextThumbnail_++].Image;
        if (image && image->hasDeferredImage())
            image->image();
    }
    if (nextThumbnail_ >= thumbs_.size() || galleryFailed_)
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
    if (!pane_->widget())
        return;
    std::vector<QSize> sizes;
    sizes.reserve(thumbs_.size());
    for (const TThumb& thumb : thumbs_) {
        if (thumb.Image)
            sizes.push_back(thumb.Image->size());
    }
    const std::vector<ThumbnailSpot> spots = LayoutThumbnails(sizes, kCaptionHeight, pane_->width());
    // One repaint of the page for all the moves, not one for each control.
    QWidget* page = pane_->widget();
    const bool updates = page->updatesEnabled();
    page->setUpdatesEnabled(false);

    int right = 0;
    int bottom = 0;
    size_t spot = 0;
    for (const TThumb& thumb : thumbs_) {
        if (!thumb.Image)
            continue;
        thumb.Image->move(spots[spot].image);
        right = std::max(right, thumb.Image->geometry().right() + 1);
        bottom = std::max(bottom, thumb.Image->geometry().bottom() + 1);
        if (thumb.Caption) {
            thumb.Caption->move(spots[spot].caption);
            bottom = std::max(bottom, thumb.Caption->geometry().bottom() + 1);
        }
        ++spot;
    }
    // The gallery is as wide as the visible pane, or as its widest row where
    // a thumbnail is wider than the pane, and as high as its lowest caption.
    // The pane's width is the one it has once the scroll bars are shown
    // that the page is about to need, not the one it has now.
    const int barExtent = pane_->verticalScrollBar()->sizeHint().width();
    page->resize(GalleryPageWidth(QSize(right, bottom), pane_->maximumViewportSize(), barExtent), bottom);
    page->setUpdatesEnabled(updates);
}

bool ThumbnailGallery::moveFocus(int key)
{
    static const std::pair<int, ThumbnailStep> steps[] = {{Qt::Key_Left, ThumbnailStep::Previous},
                                                          {Qt::Key_Right, ThumbnailStep::Next},
                                                          {Qt::Key_Up, ThumbnailStep::RowAbove},
                                                          {Qt::Key_Down, ThumbnailStep::RowBelow}};
    const auto step = std::find_if(std::begin(steps), std::end(steps), [key](const auto& s) { return s.first == key; });
    if (step == std::end(steps))
        return false;
    std::vector<ThumbnailSpot> spots;
    std::vector<const TThumb*> shown;
    int current = -1;
    for (const TThumb& thumb : thumbs_) {
        if (!thumb.Image)
            continue;
        if (thumb.Image->hasFocus())
            current = int(shown.size());
        shown.push_back(&thumb);
        spots.push_back({thumb.Image->pos(), thumb.Caption ? thumb.Caption->pos() : thumb.Image->pos()});
    }
    if (current < 0)
        return false;
    const TThumb& next = *shown[size_t(NeighbourThumbnail(spots, current, step->second))];
    next.Image->setFocus(Qt::TabFocusReason);
    // The caption first, then the thumbnail: both in view when they fit.
    if (next.Caption)
        pane_->ensureWidgetVisible(next.Caption, 0, 5);
    pane_->ensureWidgetVisible(next.Image, 0, 5);
    return true;
}

void ThumbnailGallery::clear()
{
    // Whatever is still to be decoded, or to be reported, was this gallery's.
    if (thumbnailTimer_)
        thumbnailTimer_->stop();
    nextThumbnail_ = 0;
    ++gallery_;
    galleryFailed_ = false;
    thumbs_.clear();
    names_.clear();
    // Hidden at once, deleted when control is back in the event loop: the
    // click that led here may have come from one of these very controls.
    if (QWidget* page = pane_->takeWidget()) {
        page->hide();
        page->deleteLater();
    }
}

void ThumbnailGallery::thumbnailClicked()
{
    choose(sender());
}

void ThumbnailGallery::choose(QObject* control)
{
    const auto* thumbnail = qobject_cast<const platform::ClickableControl*>(control);
    if (!thumbnail || thumbnail->tag < 0 || thumbnail->tag >= names_.size())
        return;
    emit pictureChosen(names_[thumbnail->tag]);
}

bool ThumbnailGallery::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pane_->widget() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && moveFocus(key->key()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
