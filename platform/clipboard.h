#pragma once
// The system clipboard: plain text and bitmaps.

#include <QImage>
#include <QString>

namespace platform::clipboard {

void setText(const QString& text);
void setImage(const QImage& image);

}  // namespace platform::clipboard
