/*
 * Lists the content folder's pictures for choosing. showPictures rebuilds the list from the
 * entries in their given order, adding a bold header each time the topic changes. Each picture
 * item stores its name under a private data role, and fill gives the item its thumbnail, its
 * title-and-name text, a tooltip and accessible text. refresh and markOpen find an item by that
 * stored name, ignoring case. A click or an activation on an item that has a name calls
 * onPictureChosen; headers store no name, so they never do.
 */
#include "picturelist.h"

#include "contentfiles.h"
#include "errors.h"
#include "jpeg.h"

#include <QFont>
#include <QPainter>

namespace editor {
namespace {

constexpr QSize kIconSize{60, 45};
// The role that holds a picture's name; headers never get it, so for them it reads as an empty
// string.
constexpr int kNameRole = Qt::UserRole + 1;

// Decodes the thumbnail file at about the icon size, scales it to fit while keeping its aspect,
// and centres it on a white 60×45 canvas. For example, an 80×60 thumbnail becomes 60×45 at (0,0),
// and a 60×60 one becomes 45×45 at (7,0).
QIcon thumbnailIcon(const QString& folder, const QString& name)
{
    QImage icon(kIconSize, QImage::Format_RGB32);
    icon.fill(Qt::white);
    try {
        platform::JpegImage thumbnail;
        thumbnail.loadFromMemory(platform::readWholeContentFile(ThumbnailFile(folder, name)), kIconSize);
        QPainter painter(&icon);
        const QImage scaled = thumbnail.bitmap().convertToFormat(QImage::Format_RGB32)
                                  .scaled(kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage((kIconSize.width() - scaled.width()) / 2, (kIconSize.height() - scaled.height()) / 2, scaled);
    } catch (const platform::Error&) {
        // No thumbnail (or a broken one): a blank square says so.
        QPainter painter(&icon);
        painter.setPen(QColor(0xC8, 0xC8, 0xC8));
        // The frame is one pixel inside the canvas, so its pen stays within the 60×45 area.
        painter.drawRect(0, 0, kIconSize.width() - 1, kIconSize.height() - 1);
    }
    return QIcon(QPixmap::fromImage(icon));
}

}  // namespace

PictureList::PictureList(QWidget* parent) : QListWidget(parent)
{
    setIconSize(kIconSize);
    setUniformItemSizes(false);
    setWordWrap(true);
    setAccessibleName(QStringLiteral("Imagens"));
    // A null item or a header yields an empty name, and nothing is asked of the window.
    const auto choose = [this](QListWidgetItem* item) {
        const QString name = item ? item->data(kNameRole).toString() : QString();
        if (!name.isEmpty() && onPictureChosen)
            onPictureChosen(name);
    };
    connect(this, &QListWidget::itemClicked, this, choose);
    connect(this, &QListWidget::itemActivated, this, choose);
}

void PictureList::showPictures(const QString& folder, const std::vector<PictureEntry>& pictures)
{
    folder_ = folder;
    clear();
    // No empty topic matches this starting value, so the first entry always gets a header, even
    // when its topic is empty.
    QString topic = QStringLiteral("\n");
    for (const PictureEntry& picture : pictures) {
        // A header is added only when the topic differs from the previous entry's, so a topic that
        // comes back later in the list gets a second header.
        if (picture.topic != topic) {
            topic = picture.topic;
            auto* header = new QListWidgetItem(topic.isEmpty() ? QStringLiteral("Outras imagens em img") : topic, this);
            QFont bold = font();
            bold.setBold(true);
            header->setFont(bold);
            // Headers cannot be selected, and having no stored name they are ignored by choose
            // anyway.
            header->setFlags(Qt::NoItemFlags);
        }
        auto* item = new QListWidgetItem(this);
        item->setData(kNameRole, picture.name);
        fill(item, picture.name);
    }
}

void PictureList::fill(QListWidgetItem* item, const QString& name)
{
    const QString title = PictureTitle(folder_, name);
    item->setIcon(thumbnailIcon(folder_, name));
    item->setText(title.isEmpty() ? name : title + QLatin1Char('\n') + name);
    item->setToolTip(QStringLiteral("img/%1.jpg").arg(name));
    item->setData(Qt::AccessibleTextRole, title.isEmpty() ? name : title + QStringLiteral(", ") + name);
}

QListWidgetItem* PictureList::itemOf(const QString& name) const
{
    for (int i = 0; i < count(); ++i) {
        // The first item whose stored name matches, ignoring case, wins.
        if (item(i)->data(kNameRole).toString().compare(name, Qt::CaseInsensitive) == 0)
            return item(i);
    }
    return nullptr;
}

void PictureList::refresh(const QString& name)
{
    // The stored name, not the argument, is passed on, so the files are looked up by the spelling
    // the list holds.
    if (QListWidgetItem* found = itemOf(name))
        fill(found, found->data(kNameRole).toString());
}

void PictureList::markOpen(const QString& name)
{
    if (QListWidgetItem* found = itemOf(name)) {
        setCurrentItem(found);
        scrollToItem(found);
    }
}

}  // namespace editor
