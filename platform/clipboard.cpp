/*
 * Hands plain text and pictures to the system clipboard through the application's clipboard
 * object.
 */
#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform::clipboard {

void setText(const QString& text)
{
    // Replaces what the clipboard held, in its default mode.
    QGuiApplication::clipboard()->setText(text);
}

void setImage(const QImage& image)
{
    QGuiApplication::clipboard()->setImage(image);
}

}  // namespace platform::clipboard
