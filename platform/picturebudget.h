#pragma once
// Decoded pictures held together under one budget of memory, as a gallery
// holds its thumbnails. Each picture is counted before its decode allocates
// anything, at its decoded size (3 bytes a pixel): a gallery of thousands of
// pictures, or of a few whose files claim to be huge, never holds more than
// the budget. Pictures scrolled out of view give their pixels back when
// those in view need the room, and decode again when they are next shown.
//
//   budget 128 MB, thumbnails of 120x90 (32 KB)   -> about 4,000 held at once
//   a thumbnail claiming 11000x11000 (346 MB)     -> refused at admit()

#include <QSize>
#include <QtGlobal>
#include <deque>
#include <functional>

namespace platform {

class ClickableImage;

// A decoded picture as the budget sees it: whether it is still shown at all,
// whether it is in view, and how it gives its pixels back.
struct HeldPicture {
    std::function<bool()> shown;
    std::function<bool()> inView;
    std::function<void()> giveBack;
};

class PictureBudget {
public:
    explicit PictureBudget(qint64 bytes) : limit_(bytes) {}

    // At the header read, before any pixel: refuses with a JpegError a
    // picture that alone would need more than the whole budget.
    void admit(QSize decodedSize) const;

    // Before a picture of `size` decodes its pixels. True when they fit,
    // once pictures out of view (or no longer shown at all) have given
    // theirs back where need be. A picture out of view (`wanted` false)
    // makes no room at others' cost: false, and it is decoded when it comes
    // into view. Throws a JpegError when a picture in view cannot get room
    // because the pictures in view hold the budget.
    bool makeRoom(QSize size, bool wanted);
    // A picture of `size` now holds its pixels.
    void hold(QSize size, HeldPicture picture);

    // The same for a picture control: in view when visible on screen.
    bool makeRoom(const ClickableImage* image);
    void hold(ClickableImage* image);

    qint64 used() const { return used_; }

private:
    static qint64 costOf(QSize size) { return qint64(size.width()) * size.height() * 3; }

    struct Entry {
        HeldPicture picture;
        qint64 cost;
    };

    qint64 limit_;
    qint64 used_ = 0;
    // Oldest first: those decoded longest ago give their pixels back first.
    std::deque<Entry> held_;
};

}  // namespace platform
