#pragma once
// The content folder as the legend editor sees it: which pictures there are,
// where their files lie, and their thumbnails.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

namespace editor {

// The size of a gallery's thumbnails: every bundled one is 120x90, and the
// gallery lays its rows out for thumbnails of one size.
inline constexpr QSize kThumbnailSize{120, 90};

struct PictureEntry {
    QString name;   // the picture name, as the list or the folder gives it
    QString topic;  // the first topic that lists it; empty for a picture only in img
};

// The pictures of a content folder (the "dados" folder): those each topic of
// topicos.txt lists in imagens.txt (a "*" listing img), in the topics' order,
// each once (names ignore case, as their files do); then the other "*.jpg"
// of img, alphabetically. A missing index file lists nothing; a missing img
// folder adds nothing. Names that lead outside the folder are left out.
std::vector<PictureEntry> ListPictures(const QString& folder);

// The picture names of img, for choosing a LinkTo.
QStringList PictureNames(const QString& folder);

// The files of a picture, resolved ignoring case as the viewer resolves
// them; a file that does not exist gets the name as given. Throws
// platform::FileOpenError for a name that leads outside the folder.
QString PictureFile(const QString& folder, const QString& name);    // img/NAME.jpg
QString LegendFile(const QString& folder, const QString& name);     // img/NAME.txt
QString ThumbnailFile(const QString& folder, const QString& name);  // prev/NAME.jpg

// The title a picture's legend file gives, trimmed as the gallery shows it;
// empty when it has no legend file or cannot be read.
QString PictureTitle(const QString& folder, const QString& name);

// A thumbnail of a picture: the picture fitted into kThumbnailSize with its
// proportions kept, centred on white, in a light grey frame, as the bundled
// thumbnails are made.
QImage ThumbnailOf(const QImage& picture);

// Makes or remakes prev/NAME.jpg from img/NAME.jpg with the program's own
// encoder, creating prev when it is missing. The file is put in place only
// when complete. Throws platform::Error (the picture does not decode, the
// file cannot be written).
void MakeThumbnail(const QString& folder, const QString& name);

}  // namespace editor
