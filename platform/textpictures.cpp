#include "textpictures.h"

#include "contentfiles.h"
#include "errors.h"
#include "jpeg.h"
#include "paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QUrl>

#include <algorithm>

namespace platform {
namespace {

// Qt's own reader decodes a picture of a text whole within this much memory.
constexpr int kDecodeMegabytes = 128;
// Where a picture's size is found: the header of a JPEG file, its frame
// header included, is within this much of its start in every real file.
constexpr qint64 kHeaderBytes = 256 * 1024;

// What a picture that is not loaded shows: the small broken-picture icon.
// Given no picture, the document tries to read the file by its name itself,
// wherever it is and whatever it is (a FIFO blocks it); so a name under which
// something exists gets the icon instead. A name under which nothing exists
// gets no picture, which shows the same.
QVariant brokenPicture()
{
    static const QPixmap icon = [] {
        QPixmap picture(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
        if (picture.isNull()) {
            picture = QPixmap(16, 16);
            picture.fill(Qt::transparent);
        }
        return picture;
    }();
    return QVariant(icon);
}

// Whether the document's own reader would find something under the name as
// written, relative to the process's current folder.
bool namesAFileAsWritten(const QUrl& name)
{
    for (const QString& written : {name.toString(), name.path(QUrl::FullyDecoded), name.toLocalFile()}) {
        const QFileInfo info(written);
        if (!written.isEmpty() && (info.exists() || info.isSymLink()))
            return true;
    }
    return false;
}

bool isJpeg(const QByteArray& bytes)
{
    return bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8;
}

QSize fittedInside(QSize size, int longestSide)
{
    if (size.width() <= longestSide && size.height() <= longestSide)
        return size;
    return size.scaled(longestSide, longestSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

qint64 pixelsOf(QSize size)
{
    return qint64(std::max(size.width(), 0)) * std::max(size.height(), 0);
}

QPixmap pixmapOf(QImage image)
{
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied
        && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    return QPixmap::fromImage(std::move(image));
}

}  // namespace

// A picture's name in the document as its image resource is asked for.
QUrl TextPictures::urlOf(const QString& name)
{
    return QUrl::fromEncoded(name.toUtf8());
}

void TextPictures::setContentFolder(const QString& folder, const QString& relativeTo)
{
    relativeTo_ = relativeTo;
    QFileInfo info(folder);
    if (!info.exists())
        info.setFile(resolvePath(folder));
    canonicalContentFolder_ = info.isDir() ? info.canonicalFilePath() : QString();
    startText();
}

void TextPictures::startText()
{
    fileByName_.clear();
    files_.clear();
    folderEntries_.clear();
    pixelsLeft_ = kTextPicturePixels;
}

void TextPictures::showAt(const QString& name, QSize written)
{
    File* file = fileFor(urlOf(name));
    if (!file)
        return;
    // One side written: the other keeps the picture's proportions.
    const QSize own = file->own;
    if (written.width() > 0 && written.height() <= 0 && own.width() > 0)
        written.setHeight(int(qint64(own.height()) * written.width() / own.width()));
    else if (written.height() > 0 && written.width() <= 0 && own.height() > 0)
        written.setWidth(int(qint64(own.width()) * written.height() / own.height()));
    if (written.width() <= 0 || written.height() <= 0)
        file->shownOwnSize = true;
    else
        file->shown = file->shown.expandedTo(written.boundedTo(QSize(kShownSideLimit, kShownSideLimit)));
}

QSize TextPictures::ownSize(const QString& name)
{
    File* file = fileFor(urlOf(name));
    return file ? file->own : QSize();
}

bool TextPictures::decodedReduced(const QString& name)
{
    const File* file = fileFor(urlOf(name));
    return file && pixelsOf(file->own) > kFullDecodePixels;
}

QVariant TextPictures::resource(const QUrl& name)
{
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
        return brokenPicture();  // held like any address outside the content
    QString path;
    File* file = fileFor(name, &path);
    if (!file)
        return namesAFileAsWritten(name) ? brokenPicture() : QVariant();
    if (!file->decodeTried) {
        file->decodeTried = true;
        file->decoded = decode(path, *file);
    }
    return file->decoded;
}

TextPictures::File* TextPictures::fileFor(const QUrl& name, QString* path)
{
    const QString key = name.toString(QUrl::FullyEncoded);
    auto known = fileByName_.constFind(key);
    if (known == fileByName_.constEnd())
        known = fileByName_.insert(key, resolve(name));
    if (known.value().isEmpty())
        return nullptr;
    if (path)
        *path = known.value();
    File& file = files_[known.value()];
    if (!file.headerRead) {
        file.headerRead = true;
        readHeader(known.value(), file);
    }
    return &file;
}

// The canonical path of the regular file inside the content folder that the
// name leads to, relative names resolved against the current folder (or the
// folder given); empty for any other.
QString TextPictures::resolve(const QUrl& name)
{
    if (canonicalContentFolder_.isEmpty())
        return QString();
    const QString written = imageReferenceFile(name, QStringLiteral("."));
    if (written.isEmpty())
        return QString();
    const QDir base = relativeTo_.isEmpty() ? QDir::current() : QDir(relativeTo_);
    const QString path = resolveIgnoringCase(base.absoluteFilePath(written));
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return QString();
    if (!canonical.startsWith(canonicalContentFolder_ + QLatin1Char('/')))
        return QString();
    return canonical;
}

// As resolvePath, with each folder's names listed once for the whole text:
// a text may name one picture in many letter cases.
QString TextPictures::resolveIgnoringCase(const QString& path)
{
    if (QFileInfo::exists(path))
        return path;
    const QStringList names = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString resolved = QStringLiteral("/");
    for (const QString& name : names) {
        const QString candidate = resolved + name;
        if (QFileInfo::exists(candidate)) {
            resolved = candidate + QLatin1Char('/');
            continue;
        }
        auto entries = folderEntries_.find(resolved);
        if (entries == folderEntries_.end()) {
            QHash<QString, QString> byFolded;
            const QStringList list =
                QDir(resolved).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
            for (const QString& entry : list)
                byFolded.insert(entry.toCaseFolded(), entry);
            entries = folderEntries_.insert(resolved, byFolded);
        }
        const QString match = entries.value().value(name.toCaseFolded());
        if (match.isEmpty())
            return path;
        resolved += match + QLatin1Char('/');
    }
    resolved.chop(1);
    return resolved;
}

void TextPictures::readHeader(const QString& path, File& file)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return;
    QByteArray head = in.read(kHeaderBytes);
    if (isJpeg(head)) {
        file.own = jpegFrameSize(head).value_or(QSize());
        return;
    }
    QBuffer buffer(&head);
    QImageReader reader(&buffer);
    file.own = reader.size();
}

QVariant TextPictures::decode(const QString& path, File& file)
{
    QByteArray bytes;
    try {
        bytes = readWholeContentFile(path, kTextPictureFileLimit);
    } catch (const Error&) {
        return brokenPicture();
    }
    const QSize own = file.own;
    const qint64 ownPixels = pixelsOf(own);
    if (ownPixels <= kFullDecodePixels) {
        // Decoded whole by Qt's readers, as every picture of a text always was.
        if (ownPixels > pixelsLeft_)
            return brokenPicture();
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        reader.setAllocationLimit(kDecodeMegabytes);
        if (isJpeg(bytes)) {
            try {
                jpegDecodedSize(bytes);  // refuses a header that lies about the picture
            } catch (const Error&) {
                return brokenPicture();
            }
        }
        QImage image = reader.read();
        if (image.isNull() || pixelsOf(image.size()) > pixelsLeft_)
            return brokenPicture();
        pixelsLeft_ -= pixelsOf(image.size());
        return QVariant(pixmapOf(std::move(image)));
    }

    // Larger: decoded at the size it is shown.
    const QSize wanted = file.shownOwnSize || file.shown.isEmpty()
                             ? fittedInside(own, kShownSideLimit).expandedTo(file.shown)
                             : file.shown;
    if (isJpeg(bytes)) {
        int eighths = jpegScaleFor(own, wanted);
        while (eighths > 1 && pixelsOf(jpegScaledSize(own, eighths)) > pixelsLeft_)
            --eighths;
        const QSize decodedSize = jpegScaledSize(own, eighths);
        if (pixelsOf(decodedSize) > pixelsLeft_)
            return brokenPicture();
        try {
            JpegImage jpeg;
            jpeg.loadFromMemory(bytes, decodedSize);
            bytes.clear();
            pixelsLeft_ -= pixelsOf(jpeg.bitmap().size());
            return QVariant(pixmapOf(jpeg.bitmap()));
        } catch (const std::exception&) {
            return brokenPicture();
        }
    }
    const QSize scaled = own.scaled(wanted, Qt::KeepAspectRatioByExpanding).boundedTo(own);
    if (pixelsOf(scaled) > pixelsLeft_)
        return brokenPicture();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kDecodeMegabytes);
    reader.setScaledSize(scaled);
    QImage image = reader.read();
    if (image.isNull())
        return brokenPicture();
    pixelsLeft_ -= pixelsOf(image.size());
    return QVariant(pixmapOf(std::move(image)));
}

}  // namespace platform
