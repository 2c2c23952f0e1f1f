#pragma once
// What screen readers see of the program's own controls. Qt describes its
// standard widgets itself; the light controls, the gallery's thumbnails (each
// a push button named by its title, then its caption) and the picture with its
// legends are described here.

#include <QRect>
#include <QString>

class QWidget;

namespace platform {

// A control showing a picture with links inside it (the legends that lead to
// other pictures): the picture is an image named by its accessible name and
// described by its accessible description; each link is a child of it with a
// press action.
class LinkedPicture {
public:
    virtual ~LinkedPicture() = default;

    virtual int linkCount() const = 0;
    virtual QString linkName(int link) const = 0;
    // In the control's coordinates.
    virtual QRect linkBox(int link) const = 0;
    virtual bool linkHasFocus(int link) const = 0;
    virtual void pressLink(int link) = 0;
    // Changes whenever the links may have changed.
    virtual int linksGeneration() const = 0;
};

// A text with links in it: the text keeps Qt's own description, and the
// area it is shown in (`linksArea`, a child of the control: a scroll area's
// viewport) is described as a pane named after the text, whose children are
// the links with a press action; the link boxes are in the area's
// coordinates.
class LinkedText : public LinkedPicture {
public:
    virtual QWidget* linksArea() const = 0;
};

// Registers the descriptions with Qt's accessibility; once is enough, more
// calls do nothing.
void installAccessibility();

}  // namespace platform
