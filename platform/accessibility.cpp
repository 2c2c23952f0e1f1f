/*
 * Gives Qt's accessibility layer descriptions of the program's own light widgets, so a screen
 * reader finds buttons, links and captions where Qt alone would see plain widgets. The factory
 * describe picks a description for each object Qt asks about, and installAccessibility registers
 * it once. Links of a picture and parts of a gallery have no widget of their own, so their
 * interfaces are made on first request, registered with QAccessible, and kept by id in the
 * parent's description, which deletes them when it is destroyed. Each press a reader asks for is
 * queued, so the reader's call returns before any modal window the press opens.
 */
#include "accessibility.h"

#include "widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace platform {
namespace {

// A light control that acts as a button: a thumbnail (named by the owner
// after its caption), or a caption read as text.
class ControlAccessible : public QAccessibleWidget {
public:
    // The role is chosen by describe: Button for a thumbnail, StaticText for a caption.
    ControlAccessible(ClickableControl* control, QAccessible::Role role)
        : QAccessibleWidget(control, role), control_(control)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // Only a caption in the text role takes its name from its shown text; every other case
        // uses Qt's own answer.
        if (t == QAccessible::Name && role() == QAccessible::StaticText) {
            if (const auto* caption = qobject_cast<const ClickableCaption*>(control_))
                return caption->text();
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // Prepended so that press is the first action a reader offers for a button.
        if (role() == QAccessible::Button)
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction() && role() == QAccessible::Button) {
            // Queued: a reader's call must return before a modal window opens.
            QMetaObject::invokeMethod(control_, &ClickableControl::activate, Qt::QueuedConnection);
            return;
        }
        // Any other action, or a press on a caption, goes to Qt's default handling.
        QAccessibleWidget::doAction(action);
    }

    // No key is reported for any action.
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Becomes null when the control is destroyed.
    QPointer<ClickableControl> control_;
};

// One link of a picture: no widget of its own.
class LinkAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The link is an index into the picture's current list of links.
    LinkAccessible(QWidget* picture, LinkedPicture* links, int link)
        : picture_(picture), links_(links), link_(link)
    {
    }

    // A link stays valid only while the picture widget lives and its index is below the picture's
    // current link count; fewer links after a change make it invalid.
    bool isValid() const override { return picture_ && link_ < links_->linkCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return picture_ ? picture_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return picture_ ? QAccessible::queryAccessibleInterface(picture_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? links_->linkName(link_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    // linkBox is in the picture's own coordinates; it is mapped to the screen, as accessibility
    // rectangles are.
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect box = links_->linkBox(link_);
        return QRect(picture_->mapToGlobal(box.topLeft()), box.size());
    }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.linked = true;
        state.focused = isValid() && links_->linkHasFocus(link_);
        // Hidden or destroyed pictures make their links invisible.
        state.invisible = !picture_ || !picture_->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action != pressAction() || !isValid())
            return;
        // The index and the links pointer are copied into the queued call, so it does not read
        // this interface, which may have been deleted by the time it runs.
        const int link = link_;
        LinkedPicture* links = links_;
        QMetaObject::invokeMethod(
            picture_, [links, link] { links->pressLink(link); }, Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QWidget> picture_;
    LinkedPicture* links_;
    int link_;
};

// The picture: an image whose children are its links. The links' own
// descriptions are made when first asked for and replaced when the picture's
// links change.
class PictureAccessible : public QAccessibleWidget {
public:
    // The Graphic role by default; a text's link area passes Pane instead.
    PictureAccessible(QWidget* picture, LinkedPicture* links, QAccessible::Role role = QAccessible::Graphic)
        : QAccessibleWidget(picture, role), links_(links)
    {
    }
    // The link interfaces made by child are registered with QAccessible, so they are deleted here.
    ~PictureAccessible() override { dropLinks(); }

    int childCount() const override { return links_->linkCount(); }
    QAccessibleInterface* child(int index) const override
    {
        // Refreshed first, so that no interface made for an older set of links is handed out.
        refresh();
        if (index < 0 || index >= links_->linkCount())
            return nullptr;
        // Grown on demand; 0 marks a link whose interface is not made yet. Asking first for child
        // 3 grows the list to four entries and registers only entry 3.
        if (ids_.size() <= size_t(index))
            ids_.resize(size_t(index) + 1, 0);
        if (!ids_[size_t(index)])
            ids_[size_t(index)] = QAccessible::registerAccessibleInterface(new LinkAccessible(widget(), links_, index));
        return QAccessible::accessibleInterface(ids_[size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only links already made are searched; an interface this picture never made gives -1.
        refresh();
        for (size_t i = 0; i < ids_.size(); ++i) {
            if (ids_[i] && QAccessible::accessibleInterface(ids_[i]) == child)
                return int(i);
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < links_->linkCount(); ++i) {
            // Both x, y and the links' rects are in screen coordinates; this makes an interface
            // for every link it passes.
            if (child(i)->rect().contains(x, y))
                return child(i);
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        for (int i = 0; i < links_->linkCount(); ++i) {
            if (links_->linkHasFocus(i))
                return child(i);
        }
        return nullptr;
    }

private:
    void refresh() const
    {
        // When the picture reports another links generation, every interface made so far is
        // deleted, to be remade by child. Starting at -1, the first check always drops, which does
        // nothing on an empty list.
        if (generation_ != links_->linksGeneration()) {
            dropLinks();
            generation_ = links_->linksGeneration();
        }
    }
    void dropLinks() const
    {
        for (const QAccessible::Id id : ids_) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
        ids_.clear();
    }

    LinkedPicture* links_;
    // Indexed by link; 0 for none. Mutable because the const queries create and drop entries.
    mutable std::vector<QAccessible::Id> ids_;
    mutable int generation_ = -1;
};

// A part of a gallery's item, no widget of its own: even children are the
// pictures, push buttons named by their titles; odd ones their captions,
// read as text.
class SheetPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Child 2n is item n's picture and child 2n+1 its caption.
    SheetPartAccessible(ThumbnailSheet* sheet, int child) : sheet_(sheet), child_(child) {}

    // Valid while the sheet lives and the item is below its current item count.
    bool isValid() const override { return sheet_ && item() < int(sheet_->items().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return sheet_ ? sheet_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return sheet_ ? QAccessible::queryAccessibleInterface(sheet_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? sheet_->items()[size_t(item())].title : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const ThumbnailSheet::Item& it = sheet_->items()[size_t(item())];
        const QRect box = isPicture() ? it.image : it.caption;
        return QRect(sheet_->mapToGlobal(box.topLeft()), box.size());
    }
    QAccessible::Role role() const override { return isPicture() ? QAccessible::Button : QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // An item whose caption box is null shows no caption, so that child is reported invisible.
        state.invisible = !isValid() || !sheet_->isVisible() || (!isPicture() && sheet_->items()[size_t(item())].caption.isNull());
        if (isPicture()) {
            state.focusable = true;
            // Only the picture of the sheet's current item is focused, and only while the sheet
            // has focus.
            state.focused = isValid() && sheet_->hasFocus() && sheet_->current() == item();
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return isPicture() ? QStringList{pressAction()} : QStringList(); }
    void doAction(const QString& action) override
    {
        if (action != pressAction() || !isPicture() || !isValid())
            return;
        // Queued: a reader's call must return before a modal window opens.
        const int chosen = item();
        // A guarded pointer, so the queued choice is skipped if the sheet is destroyed first.
        QPointer<ThumbnailSheet> sheet = sheet_;
        QMetaObject::invokeMethod(
            sheet_, [sheet, chosen] { if (sheet) sheet->choose(chosen); }, Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Child 5, for instance, is item 2 and, being odd, its caption.
    int item() const { return child_ / 2; }
    bool isPicture() const { return child_ % 2 == 0; }

    QPointer<ThumbnailSheet> sheet_;
    int child_;
};

// The gallery: its children are made when first asked for, and dropped when
// the items change.
class SheetAccessible : public QAccessibleWidget {
public:
    explicit SheetAccessible(ThumbnailSheet* sheet) : QAccessibleWidget(sheet, QAccessible::Pane), sheet_(sheet) {}
    ~SheetAccessible() override { drop(); }

    // Two children for each item; none once the sheet is destroyed.
    int childCount() const override { return sheet_ ? 2 * int(sheet_->items().size()) : 0; }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (ids_.size() <= size_t(index))
            ids_.resize(size_t(index) + 1, 0);
        if (!ids_[size_t(index)])
            ids_[size_t(index)] = QAccessible::registerAccessibleInterface(new SheetPartAccessible(sheet_, index));
        return QAccessible::accessibleInterface(ids_[size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (size_t i = 0; i < ids_.size(); ++i) {
            if (ids_[i] && QAccessible::accessibleInterface(ids_[i]) == child)
                return int(i);
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!sheet_)
            return nullptr;
        // The point arrives in screen coordinates and is mapped into the sheet's. A point on item
        // 1 outside its image box gives child 3, its caption.
        const QPoint point = sheet_->mapFromGlobal(QPoint(x, y));
        const int item = sheet_->itemAt(point);
        if (item < 0)
            return nullptr;
        return child(2 * item + (sheet_->items()[size_t(item)].image.contains(point) ? 0 : 1));
    }
    QAccessibleInterface* focusChild() const override
    {
        // The picture child of the current item; no child when the sheet is unfocused or no item
        // is current.
        if (sheet_ && sheet_->hasFocus() && sheet_->current() >= 0)
            return child(2 * sheet_->current());
        return nullptr;
    }

private:
    void drop() const
    {
        for (const QAccessible::Id id : ids_) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
        ids_.clear();
    }

    QPointer<ThumbnailSheet> sheet_;
    mutable std::vector<QAccessible::Id> ids_;
};

// The area a text with links is shown in: named as the text is, so that a
// reader on it is not on an unnamed filler, with the links as its children.
class TextAreaAccessible : public PictureAccessible {
public:
    // The area is the widget that holds the links, and the text is its parent, whose name the area
    // takes.
    TextAreaAccessible(QWidget* area, LinkedText* links, QWidget* text)
        : PictureAccessible(area, links, QAccessible::Pane), text_(text)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // Once the text widget is gone, the name falls back to the picture's answer.
        if (t == QAccessible::Name && text_)
            return text_->accessibleName();
        return PictureAccessible::text(t);
    }

private:
    QPointer<QWidget> text_;
};

// Called by Qt for each object it describes; nullptr leaves the object to Qt's own descriptions.
QAccessibleInterface* describe(const QString&, QObject* object)
{
    // A widget is a text's link area only when its parent is a LinkedText naming this very widget
    // as its area.
    if (auto* area = qobject_cast<QWidget*>(object); area && area->parentWidget()) {
        auto* text = dynamic_cast<LinkedText*>(area->parentWidget());
        if (text && text->linksArea() == area)
            return new TextAreaAccessible(area, text, area->parentWidget());
    }
    if (auto* image = qobject_cast<ClickableImage*>(object))
        return new ControlAccessible(image, QAccessible::Button);
    if (auto* caption = qobject_cast<ClickableCaption*>(object))
        return new ControlAccessible(caption, QAccessible::StaticText);
    if (auto* sheet = qobject_cast<ThumbnailSheet*>(object))
        return new SheetAccessible(sheet);
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        // A text keeps Qt's own description (its area is described above).
        if (dynamic_cast<LinkedText*>(widget))
            return nullptr;
        if (auto* links = dynamic_cast<LinkedPicture*>(widget))
            return new PictureAccessible(widget, links);
    }
    return nullptr;
}

}  // namespace

void installAccessibility()
{
    // The flag makes repeated calls add the factory only once.
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(describe);
        installed = true;
    }
}

}  // namespace platform
