#pragma once
// The pictures of the content folder, each with its thumbnail and title,
// under the topics that list them; choosing one asks the window to open it.

#include "editorfolder.h"

#include <QListWidget>
#include <functional>
#include <vector>

namespace editor {

class PictureList : public QListWidget {
public:
    explicit PictureList(QWidget* parent);

    void showPictures(const QString& folder, const std::vector<PictureEntry>& pictures);
    // Reads the picture's thumbnail and title again (after it was remade or retitled).
    void refresh(const QString& name);
    // Marks the picture open in the editor.
    void markOpen(const QString& name);

    std::function<void(const QString& name)> onPictureChosen;

private:
    void fill(QListWidgetItem* item, const QString& name);
    QListWidgetItem* itemOf(const QString& name) const;

    QString folder_;
};

}  // namespace editor
