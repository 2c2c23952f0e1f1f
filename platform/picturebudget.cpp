#include "picturebudget.h"

#include "errors.h"
#include "widgets.h"

namespace platform {
namespace {

bool inView(const QWidget* widget)
{
    return widget->isVisible() && !widget->visibleRegion().isEmpty();
}

QString megabytes(qint64 bytes)
{
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

}  // namespace

void PictureBudget::admit(QSize decodedSize) const
{
    const qint64 cost = costOf(decodedSize);
    if (cost > limit_)
        throw JpegError(QStringLiteral("Memória insuficiente: a miniatura de %1x%2 pixels pede %3 MB "
                                       "(o limite das miniaturas de uma galeria é de %4 MB)")
                            .arg(decodedSize.width())
                            .arg(decodedSize.height())
                            .arg(megabytes(cost), megabytes(limit_)));
}

bool PictureBudget::makeRoom(const ClickableImage* image)
{
    const qint64 cost = costOf(image->size());
    if (used_ + cost <= limit_)
        return true;
    const bool wanted = inView(image);
    // Pictures no longer shown (a gallery left) always give their room back;
    // those merely scrolled away only to a picture in view.
    for (auto it = held_.begin(); it != held_.end() && used_ + cost > limit_;) {
        ClickableImage* held = it->first.data();
        const bool gone = !held || !held->isVisible();
        if (gone || (wanted && !inView(held))) {
            if (held)
                held->deferAgain();
            used_ -= it->second;
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
    if (used_ + cost <= limit_)
        return true;
    if (!wanted)
        return false;
    throw JpegError(QStringLiteral("Memória insuficiente: as miniaturas à vista pedem mais de %1 MB").arg(megabytes(limit_)));
}

void PictureBudget::hold(ClickableImage* image)
{
    const qint64 cost = costOf(image->size());
    used_ += cost;
    held_.emplace_back(image, cost);
}

}  // namespace platform
