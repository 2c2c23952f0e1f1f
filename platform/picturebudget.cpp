/*
 * Keeps decoded pictures within one memory limit. admit refuses, at the header, a picture costing
 * more than the whole limit. makeRoom then frees room before the pixels are decoded. hold counts
 * the picture once it holds them. The ClickableImage overloads supply a widget's visibility
 * through closures.
 */
#include "picturebudget.h"

#include "errors.h"
#include "widgets.h"

#include <QPointer>

namespace platform {
namespace {

bool inView(const QWidget* widget)
{
    return widget->isVisible() && !widget->visibleRegion().isEmpty();
}

QString megabytes(qint64 bytes)
{
    // Rounds up: a 120x90 thumbnail costs 32400 bytes and shows as 1 MB.
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

}  // namespace

void PictureBudget::admit(QSize decodedSize) const
{
    const qint64 cost = costOf(decodedSize);
    // A cost equal to the limit is admitted.
    if (cost > limit_)
        throw JpegError(QStringLiteral("Memória insuficiente: a miniatura de %1x%2 pixels pede %3 MB "
                                       "(o limite das miniaturas de uma galeria é de %4 MB)")
                            .arg(decodedSize.width())
                            .arg(decodedSize.height())
                            .arg(megabytes(cost), megabytes(limit_)));
}

bool PictureBudget::makeRoom(QSize size, bool wanted)
{
    const qint64 cost = costOf(size);
    if (used_ + cost <= limit_)
        return true;
    // Pictures no longer shown (a gallery left) always give their room back;
    // those merely scrolled away only to a picture in view.
    for (auto it = held_.begin(); it != held_.end() && used_ + cost > limit_;) {
        const bool gone = !it->picture.shown();
        if (gone || (wanted && !it->picture.inView())) {
            it->picture.giveBack();
            used_ -= it->cost;
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
    if (used_ + cost <= limit_)
        return true;
    // A picture out of view reports false rather than throwing, and waits to be decoded in view.
    if (!wanted)
        return false;
    throw JpegError(QStringLiteral("Memória insuficiente: as miniaturas à vista pedem mais de %1 MB").arg(megabytes(limit_)));
}

void PictureBudget::hold(QSize size, HeldPicture picture)
{
    const qint64 cost = costOf(size);
    used_ += cost;
    held_.push_back({std::move(picture), cost});
}

bool PictureBudget::makeRoom(const ClickableImage* image)
{
    return makeRoom(image->size(), inView(image));
}

void PictureBudget::hold(ClickableImage* image)
{
    // The closures hold a QPointer, so a deleted widget counts as not shown: its entry is dropped
    // and giveBack does nothing.
    const QPointer<ClickableImage> held(image);
    hold(image->size(), {[held] { return held && held->isVisible(); }, [held] { return held && inView(held); },
                         [held] {
                             if (held)
                                 held->deferAgain();
                         }});
}

}  // namespace platform
