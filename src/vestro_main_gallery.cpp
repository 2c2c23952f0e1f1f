// The main window's gallery: a thumbnail with its title for each picture of
// the topic, flowing in rows; a click opens the viewer.

#include "vestro_main.h"

#include "ansi.h"
#include "contentfiles.h"
#include "cursors.h"
#include "dialogs.h"
#include "errors.h"
#include "gallerylayout.h"
#include "htmlview.h"
#include "vestro_img.h"
#include "vestro_uteis.h"
#include "widgets.h"

#include <QElapsedTimer>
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

QString TformVestro::ThumbnailTitle(const QByteArray& legendFile)
{
    return LegendTitle(legendFile);
}

void TformVestro::ShowThumbnails()
{
    setOutputLabelsVisible(false);
    // Each gallery gets a page of its own, so freeing it is one deletion
    // rather than one per control.
    if (!scroll->widget()) {
        auto* page = new QWidget;
        page->setPalette(scroll->viewport()->palette());
        page->setAutoFillBackground(true);
        // The captions' font, given once for all of them.
        page->setFont(captionFont());
        // Arrow keys a thumbnail leaves alone come up to the page.
        page->installEventFilter(this);
        scroll->setWidget(page);
    }
    Thumbs.reserve(Thumbs.size() + ImageNames.size());
    try {
        addThumbnails(scroll->widget());
    } catch (const std::exception&) {
        // The gallery is built in order and stops at its first failure; a
        // thumbnail made before it whose pixels were left for later would
        // have failed first, and its error is the one to report.
        decodeThumbnailsUpTo(Thumbs.size());
        throw;
    }
    // Tab reaches the thumbnails where the text would be, in gallery order.
    QWidget* previous = html;
    for (const TThumb& thumb : Thumbs) {
        if (thumb.Image) {
            setTabOrder(previous, thumb.Image);
            previous = thumb.Image;
        }
    }
    // The pane was hidden while the window may have changed size, so it is
    // shown and laid out first: the flow needs the width it will have. Nothing
    // is painted before the thumbnails are in place.
    lTitulo->show();
    scroll->show();
    if (QLayout* layout = pItems->layout())
        layout->activate();
    ArrangeThumbnails();
    try {
        decodeThumbnailsInView();
    } catch (...) {
        // As for a file that fails to open: the pane stays empty.
        lTitulo->hide();
        scroll->hide();
        throw;
    }
    if (!thumbnailTimer_) {
        thumbnailTimer_ = new QTimer(this);
        thumbnailTimer_->setInterval(0);
        connect(thumbnailTimer_, &QTimer::timeout, this, &TformVestro::decodeSomeThumbnails);
    }
    nextThumbnail_ = 0;
    thumbnailTimer_->start();
}

void TformVestro::addThumbnails(QWidget* gallery)
{
    const auto bindClick = [this](platform::ClickableControl* control) {
        platform::cursors::useCursor(control, platform::cursors::Hand);
        connect(control, &platform::ClickableControl::clicked, this, &TformVestro::thumbnailClicked);
    };
    for (int i = 0; i < ImageNames.size(); ++i) {
        const QString& name = ImageNames[i];
        Thumbs.push_back({});

        auto* image = new platform::ClickableImage(gallery);
        image->tag = i;
        image->setFocusPolicy(Qt::TabFocus);
        bindClick(image);
        Thumbs.back().Image = image;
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
        Thumbs.back().Caption = caption;
        const QString legendFile = ContentPath(QStringLiteral("img/") + name + QStringLiteral(".txt"));
        caption->setText(platform::ansi::trim(ThumbnailTitle(platform::readWholeContentFile(legendFile))));
        image->setAccessibleName(caption->text());
        caption->show();
    }
}

void TformVestro::decodeThumbnailsUpTo(size_t count)
{
    decodingInView_ = true;
    const auto reset = qScopeGuard([this] { decodingInView_ = false; });
    for (size_t i = 0; i < count && i < Thumbs.size(); ++i) {
        if (Thumbs[i].Image && Thumbs[i].Image->hasDeferredImage())
            Thumbs[i].Image->image();
    }
}

void TformVestro::decodeThumbnail(platform::ClickableImage* image, const QByteArray& bytes, int gallery)
{
    try {
        // Counted before the decode allocates: the gallery's thumbnails
        // together hold no more than their budget (see PictureBudget).
        if (!thumbnailPixels_.makeRoom(image)) {
            image->deferAgain();
            return;
        }
        JPEGImage.loadFromMemory(bytes);
        image->setImage(JPEGImage.bitmap());
        thumbnailPixels_.hold(image);
    } catch (const std::exception& error) {
        // The thumbnail stays blank at its size.
        if (decodingInView_)
            throw;
        thumbnailFailed(error, gallery);
    }
}

void TformVestro::decodeThumbnailsInView()
{
    const QRect inView(-scroll->widget()->pos(), scroll->viewport()->size());
    decodingInView_ = true;
    try {
        for (const TThumb& thumb : Thumbs) {
            if (thumb.Image && thumb.Image->hasDeferredImage() && thumb.Image->geometry().intersects(inView))
                thumb.Image->image();
        }
    } catch (...) {
        decodingInView_ = false;
        throw;
    }
    decodingInView_ = false;
}

void TformVestro::decodeSomeThumbnails()
{
    // A few milliseconds at a time, so that a click or a scroll waits no longer.
    constexpr qint64 kSliceNs = 3'000'000;
    QElapsedTimer clock;
    clock.start();
    while (nextThumbnail_ < Thumbs.size() && !galleryFailed_ && clock.nsecsElapsed() < kSliceNs) {
        platform::ClickableImage* image = Thumbs[nextThumbnail_++].Image;
        if (image && image->hasDeferredImage())
            image->image();
    }
    if (nextThumbnail_ >= Thumbs.size() || galleryFailed_)
        thumbnailTimer_->stop();
}

void TformVestro::thumbnailFailed(const std::exception& error, int gallery)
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
        lTitulo->hide();
        scroll->hide();
        platform::showErrorBox(message);
    });
}

bool TformVestro::ThumbnailsPending() const
{
    return thumbnailTimer_ && thumbnailTimer_->isActive();
}

void TformVestro::FinishThumbnails()
{
    while (ThumbnailsPending())
        decodeSomeThumbnails();
}

void TformVestro::ArrangeThumbnails()
{
    if (!scroll->widget())
        return;
    std::vector<QSize> sizes;
    sizes.reserve(Thumbs.size());
    for (const TThumb& thumb : Thumbs) {
        if (thumb.Image)
            sizes.push_back(thumb.Image->size());
    }
    const std::vector<ThumbnailSpot> spots = LayoutThumbnails(sizes, kCaptionHeight, scroll->width());
    // One repaint of the page for all the moves, not one for each control.
    QWidget* page = scroll->widget();
    const bool updates = page->updatesEnabled();
    page->setUpdatesEnabled(false);

    int right = 0;
    int bottom = 0;
    size_t spot = 0;
    for (const TThumb& thumb : Thumbs) {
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
    const int barExtent = scroll->verticalScrollBar()->sizeHint().width();
    page->resize(GalleryPageWidth(QSize(right, bottom), scroll->maximumViewportSize(), barExtent), bottom);
    page->setUpdatesEnabled(updates);
}

bool TformVestro::MoveThumbnailFocus(int key)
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
    for (const TThumb& thumb : Thumbs) {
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
        scroll->ensureWidgetVisible(next.Caption, 0, 5);
    scroll->ensureWidgetVisible(next.Image, 0, 5);
    return true;
}

void TformVestro::FreeThumbnails()
{
    // Whatever is still to be decoded, or to be reported, was this gallery's.
    if (thumbnailTimer_)
        thumbnailTimer_->stop();
    nextThumbnail_ = 0;
    ++gallery_;
    galleryFailed_ = false;
    Thumbs.clear();
    // Hidden at once, deleted when control is back in the event loop: the
    // click that led here may have come from one of these very controls.
    if (QWidget* page = scroll->takeWidget()) {
        page->hide();
        page->deleteLater();
    }
}

void TformVestro::thumbnailClicked()
{
    QObject* const control = sender();
    platform::guarded([this, control] { ThumbnailClick(control); });
}

void TformVestro::ThumbnailClick(QObject* Sender)
{
    const auto* control = qobject_cast<const platform::ClickableControl*>(Sender);
    if (!control || control->tag < 0 || control->tag >= ImageNames.size())
        return;
    const QString name = ImageNames[control->tag];
    if (OpenViewer) {
        OpenViewer(name);
        return;
    }
    formImg->ImageName = name;
    formImg->exec();
}
