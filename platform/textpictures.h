#pragma once
// The pictures of one topic's text. A text names its pictures as its author
// wrote them, relative to the current folder and ignoring case, perhaps with
// "./", a query or a fragment; each name is resolved to a file, and only a
// regular file inside the content folder is read. Each file is decoded once
// however many names lead to it, and all of a text's pictures together get a
// budget of decoded pixels:
//   - a picture of at most kFullDecodePixels is decoded whole, as written;
//   - a larger one at the smallest scale that still covers the size it is
//     shown at (the size written in the text, else its own, at most
//     kShownSideLimit on its longer side), so it is still laid out at its
//     own size but holds a fraction of the memory;
//   - one the budget has no room for, even at the smallest scale, shows the
//     small broken-picture icon, as do pictures outside the content folder,
//     "data:" addresses and files that do not decode.
//
//   "gota.jpg", "./GOTA.JPG", "gota.jpg?x#y" -> one file, decoded once
//   "../../segredo.jpg", "/etc/x.jpg"        -> never read

#include <QHash>
#include <QSize>
#include <QString>
#include <QVariant>

class QUrl;

namespace platform {

constexpr qsizetype kTextPictureFileLimit = qsizetype(16) << 20;
constexpr qint64 kTextPicturePixels = qint64(16) << 20;
constexpr qint64 kFullDecodePixels = qint64(4) << 20;
constexpr int kShownSideLimit = 2048;

class TextPictures {
public:
    // Pictures are read from inside this folder only; from nowhere while it
    // is empty. Relative names are resolved against `relativeTo`, or the
    // current folder when that is empty.
    void setContentFolder(const QString& folder, const QString& relativeTo = QString());

    // A new text: every picture is forgotten and the budget is whole again.
    void startText();

    // The text shows the picture at a written size (a side 0 when not written).
    void showAt(const QString& name, QSize written);

    // The picture's own size, from its file's header alone; empty when the
    // name leads to no picture that can be shown.
    QSize ownSize(const QString& name);
    // Whether the picture is decoded smaller than its own size, so the text
    // must give the size it is laid out at.
    bool decodedReduced(const QString& name);

    // The picture as the document's image resource: a pixmap, or what a
    // document shows for a picture it cannot load (see the .cpp).
    QVariant resource(const QUrl& name);

private:
    struct File {
        QSize own;            // from the header; empty when it has none
        bool headerRead = false;
        QSize shown;          // the largest written size it is shown at
        bool shownOwnSize = false;
        QVariant decoded;
        bool decodeTried = false;
    };
    static QUrl urlOf(const QString& name);
    File* fileFor(const QUrl& name, QString* path = nullptr);
    QString resolve(const QUrl& name);
    QString resolveIgnoringCase(const QString& path);
    void readHeader(const QString& path, File& file);
    QVariant decode(const QString& path, File& file);

    QString canonicalContentFolder_;
    QString relativeTo_;
    QHash<QString, QString> fileByName_;   // "" for a name that leads to no file inside
    QHash<QString, File> files_;           // by canonical path
    QHash<QString, QHash<QString, QString>> folderEntries_;  // folder -> case-folded name -> name
    qint64 pixelsLeft_ = kTextPicturePixels;
};

}  // namespace platform
