#pragma once
// The main window's gallery: a thumbnail with its title for each picture of
// the topic, flowing in rows in the pane it is given; a click (or Enter or
// Space on a thumbnail) says which picture was chosen, and the window decides
// what to do with it.
//
// The thumbnails in view are decoded before the gallery is first painted,
// the others afterwards, a few at a time while the program is otherwise
// idle, or at once when one is scrolled into view.

#include "picturebudget.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <exception>
#include <vector>

class QScrollArea;
class QTimer;
class QWidget;

namespace platform {
class ClickableCaption;
class ClickableImage;
class JpegImage;
}  // namespace platform

// One picture of the gallery: its thumbnail and the caption under it. The
// caption is missing while the thumbnail's picture is still being loaded.
struct TThumb {
    platform::ClickableImage* Image = nullptr;
    platform::ClickableCaption* Caption = nullptr;
};

class ThumbnailGallery : public QObject {
    Q_OBJECT
public:
    // Lives in `pane`, under `hint` ("Clique em uma das imagens..."), and
    // shows and hides both; decodes the thumbnails with `decoder`. Tab
    // reaches the thumbnails right after `tabAfter`.
    ThumbnailGallery(QScrollArea* pane, QWidget* hint, platform::JpegImage& decoder, QWidget* tabAfter,
                     QObject* parent);

    // Makes a thumbnail and its caption for each picture, in order, lays
    // them out and shows the pane. A thumbnail or legend file that cannot be
    // read, or is no picture, throws; the pane is then left hidden, and the
    // thumbnails made so far stay until clear().
    void showPictures(const QStringList& pictureNames);
    // Flows the thumbnails in rows to the pane's width.
    void arrange();
    // Frees the thumbnails; what was still to be decoded or reported of them
    // is dropped.
    void clear();
    // Says which picture `control` (a thumbnail or a caption) shows through
    // pictureChosen; anything else is ignored.
    void choose(QObject* control);

    const std::vector<TThumb>& thumbs() const { return thumbs_; }
    // Moves the keyboard focus from the focused thumbnail as an arrow key
    // asks; false for another key or when no thumbnail has the focus.
    bool moveFocus(int key);
    // True while some thumbnails are still to be decoded in the background;
    // finishDecoding decodes them all now.
    bool decodePending() const;
    void finishDecoding();

signals:
    void pictureChosen(const QString& imageName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes a thumbnail and its caption for each picture of names_.
    void addThumbnails(QWidget* gallery);
    void thumbnailClicked();
    // Decodes now the first `count` thumbnails still waiting for their
    // pixels, in order; the first that fails throws.
    void decodeThumbnailsUpTo(size_t count);
    void decodeThumbnail(platform::ClickableImage* image, const QByteArray& bytes, int gallery);
    void decodeThumbnailsInView();
    void decodeSomeThumbnails();
    void thumbnailFailed(const std::exception& error, int gallery);
    void hidePane();

    QScrollArea* pane_;
    QWidget* hint_;
    platform::JpegImage& decoder_;
    QWidget* tabAfter_;
    QStringList names_;
    std::vector<TThumb> thumbs_;
    // The background decoding: a timer that runs while the event loop has
    // nothing else to do, where it goes on, and which gallery it works for (a
    // picture decoded late for a gallery since freed is no concern of the one
    // on display).
    QTimer* thumbnailTimer_ = nullptr;
    size_t nextThumbnail_ = 0;
    int gallery_ = 0;
    bool galleryFailed_ = false;
    bool decodingInView_ = false;
    // The memory the decoded thumbnails may hold together.
    platform::PictureBudget thumbnailPixels_{qint64(128) << 20};
};
