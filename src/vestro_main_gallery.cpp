// The main window's gallery: a thumbnail with its title for each picture of
// the topic, flowing in rows; a click opens the viewer.

#include "vestro_main.h"

#include "ansi.h"
#include "contentfiles.h"
#include "cursors.h"
#include "dialogs.h"
#include "gallerylayout.h"
#include "vestro_img.h"
#include "vestro_uteis.h"
#include "widgets.h"

#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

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
    static const QString key = QStringLiteral("Titulo");
    // The text ends at its first NUL. A key's line is the same whichever way
    // the lines are broken (CR LF, CR or LF), and the empty lines that
    // splitting at every CR and LF adds never carry a key.
    const char* const begin = legendFile.constData();
    const char* const end = std::find(begin, begin + legendFile.size(), '\0');
    for (const char* line = begin; line < end;) {
        const char* const lineEnd = std::find_if(line, end, [](char c) { return c == '\r' || c == '\n'; });
        const char* const equals = std::find(line, lineEnd, '=');
        if (equals != lineEnd && equals - line == key.size()
            && platform::ansi::sameTextIgnoringCase(platform::ansi::decode(line, key.size()), key))
            return platform::ansi::decode(equals + 1, lineEnd - equals - 1);
        if (lineEnd == end)
            break;
        line = lineEnd + 1;
    }
    return QString();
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
        scroll->setWidget(page);
    }
    QWidget* gallery = scroll->widget();
    const auto bindClick = [this](platform::ClickableControl* control) {
        platform::cursors::useCursor(control, platform::cursors::Hand);
        connect(control, &platform::ClickableControl::clicked, this, &TformVestro::thumbnailClicked);
    };
    Thumbs.reserve(Thumbs.size() + ImageNames.size());
    for (int i = 0; i < ImageNames.size(); ++i) {
        const QString& name = ImageNames[i];
        Thumbs.push_back({});

        auto* image = new platform::ClickableImage(gallery);
        image->tag = i;
        bindClick(image);
        Thumbs.back().Image = image;
        const QString thumbnailFile = AppPath + QStringLiteral("dados/prev/") + name + QStringLiteral(".jpg");
        JPEGImage.loadFromMemory(platform::readWholeContentFile(thumbnailFile));
        image->setImage(JPEGImage.bitmap());
        image->show();

        auto* caption = new platform::ClickableCaption(gallery);
        caption->tag = i;
        bindClick(caption);
        caption->resize(image->width(), kCaptionHeight);
        Thumbs.back().Caption = caption;
        const QString legendFile = AppPath + QStringLiteral("dados/img/") + name + QStringLiteral(".txt");
        caption->setText(platform::ansi::trim(ThumbnailTitle(platform::readWholeContentFile(legendFile))));
        caption->show();
    }
    // The pane was hidden while the window may have changed size, so it is
    // shown and laid out first: the flow needs the width it will have. Nothing
    // is painted before the thumbnails are in place.
    lTitulo->show();
    scroll->show();
    if (QLayout* layout = pItems->layout())
        layout->activate();
    ArrangeThumbnails();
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
    scroll->widget()->resize(std::max(scroll->viewport()->width(), right), bottom);
}

void TformVestro::FreeThumbnails()
{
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
