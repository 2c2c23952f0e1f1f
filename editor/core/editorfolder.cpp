/*
 * Lists the pictures of a content folder for the legend editor and finds their files. ListPictures
 * merges three sources in order (topicos.txt, each topic's body in imagens.txt, then the "*.jpg"
 * files of img), keeping one entry per case-folded name. Read errors in one source only drop that
 * source. The file helpers resolve paths with platform::resolvePath and refuse any that lead
 * outside the folder. MakeThumbnail reads img/NAME.jpg, shapes it with ThumbnailOf and saves it
 * under prev.
 */
#include "editorfolder.h"

#include "ansi.h"
#include "content.h"
#include "contentfiles.h"
#include "errors.h"
#include "jpeg.h"
#include "legends.h"
#include "paths.h"
#include "textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSet>

namespace editor {
namespace {

// A file of a subfolder, found ignoring case; one that does not exist yet
// goes into the subfolder as it is found, so "Prev" gets no "prev" beside it.
QString fileBelow(const QString& folder, const QString& subfolder, const QString& file)
{
    // The whole path is resolved first. When no such file exists, only the subfolder is resolved
    // and the name is appended as given. Both branches then go through the outside-folder refusal.
    QString path = platform::resolvePath(folder + QLatin1Char('/') + subfolder + QLatin1Char('/') + file);
    if (!QFileInfo::exists(path))
        path = platform::resolvePath(folder + QLatin1Char('/') + subfolder) + QLatin1Char('/') + file;
    platform::refuseOutsideFolder(folder, path);
    return path;
}

// A name whose file does not exist passes; only an existing file that resolves outside the folder
// is left out.
bool insideFolder(const QString& folder, const QString& name)
{
    const QString path = platform::resolvePath(folder + QStringLiteral("/img/") + name + QStringLiteral(".jpg"));
    return !QFileInfo::exists(path) || platform::liesInsideFolder(folder, path);
}

}  // namespace

std::vector<PictureEntry> ListPictures(const QString& folder)
{
    std::vector<PictureEntry> pictures;
    QSet<QString> seen;
    // The first listing of a name wins, so a picture listed by two topics keeps the earlier topic,
    // and an img file already listed by a topic keeps that topic. Empty names are skipped.
    const auto add = [&](const QString& name, const QString& topic) {
        const QString key = name.toCaseFolded();
        if (name.isEmpty() || seen.contains(key) || !insideFolder(folder, name))
            return;
        seen.insert(key);
        pictures.push_back({name, topic});
    };
    const QString imageFolder = folder + QStringLiteral("/img");
    try {
        // As the viewer's tree has them: its first kTopicLimit topics.
        QByteArray topicList = platform::readWholeContentFile(folder + QStringLiteral("/topicos.txt"));
        // The bytes are cut before parsing, so topics past the limit are never read.
        CutAfterTopics(topicList, kTopicLimit);
        const std::vector<TopicEntry> topics = ParseTopicList(platform::splitLines(platform::ansi::decode(topicList)));
        const SectionFile index = SectionFile::fromFile(folder + QStringLiteral("/imagens.txt"));
        for (const TopicEntry& topic : topics) {
            const QString body = index.bodyIgnoringCase(topic.title);
            // A topic with a blank body lists no pictures.
            if (platform::ansi::trim(body).isEmpty())
                continue;
            QStringList names;
            try {
                names = PictureNamesOfBody(body, imageFolder);
            } catch (const platform::Error&) {
                continue;  // "*" and no img folder: nothing listed
            }
            for (const QString& name : names)
                add(name, topic.title);
        }
    } catch (const platform::Error&) {
        // Without its index files the folder still has its pictures.
    }
    try {
        // These entries have an empty topic and come after all topic pictures.
        for (const QString& name : ListJpegNames(imageFolder))
            add(name, QString());
    } catch (const platform::Error&) {
    }
    return pictures;
}

// Unlike ListPictures, this applies no topic order and no outside-folder check; a missing img
// folder gives an empty list.
QStringList PictureNames(const QString& folder)
{
    try {
        return ListJpegNames(folder + QStringLiteral("/img"));
    } catch (const platform::Error&) {
        return {};
    }
}

QString PictureFile(const QString& folder, const QString& name)
{
    return fileBelow(folder, QStringLiteral("img"), name + QStringLiteral(".jpg"));
}

QString LegendFile(const QString& folder, const QString& name)
{
    return fileBelow(folder, QStringLiteral("img"), name + QStringLiteral(".txt"));
}

QString ThumbnailFile(const QString& folder, const QString& name)
{
    return fileBelow(folder, QStringLiteral("prev"), name + QStringLiteral(".jpg"));
}

// Any platform::Error, from an unreadable legend or from LegendFile's refusal, gives an empty
// title.
QString PictureTitle(const QString& folder, const QString& name)
{
    try {
        return platform::ansi::trim(LegendTitle(platform::readWholeContentFile(LegendFile(folder, name))));
    } catch (const platform::Error&) {
        return QString();
    }
}

QImage ThumbnailOf(const QImage& picture)
{
    // White is filled first so the margins that KeepAspectRatio leaves stay white. A null picture
    // gives a plain white image without a frame.
    QImage thumbnail(kThumbnailSize, QImage::Format_RGB32);
    thumbnail.fill(Qt::white);
    if (!picture.isNull()) {
        const QImage scaled = picture.convertToFormat(QImage::Format_RGB32)
                                  .scaled(kThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&thumbnail);
        // Integer centring: a 300x300 picture scales to 90x90 and is drawn at x = (120 - 90) / 2 =
        // 15, y = 0.
        painter.drawImage((kThumbnailSize.width() - scaled.width()) / 2, (kThumbnailSize.height() - scaled.height()) / 2,
                          scaled);
        painter.setPen(QColor(0xC8, 0xC8, 0xC8));
        // Drawn at size minus one, so the one-pixel frame lies on the image's outermost pixels.
        painter.drawRect(0, 0, kThumbnailSize.width() - 1, kThumbnailSize.height() - 1);
    }
    return thumbnail;
}

void MakeThumbnail(const QString& folder, const QString& name)
{
    platform::JpegImage picture;
    // The smallest DCT scale that still covers the thumbnail is all it needs.
    picture.loadFromMemory(platform::readWholeContentFile(PictureFile(folder, name)), kThumbnailSize);
    const QString path = ThumbnailFile(folder, name);
    // Creates prev, and any missing parents, before saving.
    QDir().mkpath(QFileInfo(path).absolutePath());
    platform::saveJpeg(ThumbnailOf(picture.bitmap()), path);
}

}  // namespace editor
