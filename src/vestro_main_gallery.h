#pragma once
// The main window's gallery: a thumbnail with its title for each picture of
// the topic, flowing in rows in the pane it is given; a click (or Enter or
// Space on a thumbnail) says which picture was chosen, and the window decides
// what to do with it.
//
// The gallery is one control that paints its thumbnails itself. Each
// picture's files are read when its thumbnail is first needed: those in view
// before the gallery is first painted, the others afterwards, in order, a few
// at a time while the program is otherwise idle, or at once when one is
// scrolled into view. Until a thumbnail's file is read it is laid out at the
// size of the one before it, the size a gallery's thumbnails share.

#include "picturebudget.h"
#include "widgets.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <exception>
#include <vector>

class QScrollArea;
class QTimer;
class QWidget;

namespace platform {
class JpegImage;
}  // namespace platform

// One picture of the gallery: its thumbnail's box, its caption's box (null
// while its thumbnail file is still to be read, or could not be), its title
// and its pixels.
using TThumb = platform::ThumbnailSheet::Item;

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
    // Frees the thumbnails; what was still to be read, decoded or reported
    // of them is dropped.
    void clear();
    // Says through pictureChosen which picture thumbnail `index` shows; any
    // other number is ignored.
    void choose(int index);

    const std::vector<TThumb>& thumbs() const;
    // The control the thumbnails are painted on (null while there is no gallery).
    platform::ThumbnailSheet* sheet() const { return sheet_; }
    // The pixels of thumbnail `index`, decoded now when they were still to
    // come; null when they cannot be had.
    QImage picture(int index);
    // The thumbnail the keyboard is on, or -1 when the gallery has no focus.
    int focusedThumbnail() const;
    // Moves the keyboard focus from the focused thumbnail as an arrow key
    // asks; false for another key or when no thumbnail has the focus.
    bool moveFocus(int key);
    // True while some thumbnails are still to be read or decoded in the
    // background; finishDecoding does it all now.
    bool decodePending() const;
    void finishDecoding();

signals:
    void pictureChosen(const QString& imageName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A picture's files, once read.
    struct Source {
        QByteArray thumbnail;
        QSize size;          // the thumbnail's, from its header
        bool sized = false;  // the thumbnail file was read: its caption is made
        bool read = false;   // and so was the legend file
    };

    platform::ThumbnailSheet* makeSheet();
    // Reads the thumbnail and legend files of picture `index`; the first
    // that cannot be read, or is no picture, throws. True when the
    // thumbnail's size is not the one it was laid out at.
    bool readFiles(int index);
    // Reads the files of the pictures up to the last that may be in view.
    void readFilesInView();
    // Where picture `index` was read and could not be, the gallery stops
    // there, as a gallery built picture by picture would.
    void stopAt(int index);
    void decodeThumbnailsUpTo(size_t count);
    void decodeThumbnail(int index, int gallery);
    void decodeThumbnailsInView();
    void decodeSomeThumbnails();
    void thumbnailFailed(const std::exception& error, int gallery);
    void hidePane();
    // Brings thumbnail `index`, its caption first, into view.
    void showThumbnail(int index);
    bool inView(int index) const;

    QScrollArea* pane_;
    QWidget* hint_;
    platform::JpegImage& decoder_;
    QWidget* tabAfter_;
    QStringList names_;
    platform::ThumbnailSheet* sheet_ = nullptr;
    std::vector<Source> sources_;
    // The background work: a timer that runs while the event loop has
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
