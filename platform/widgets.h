#pragma once
// Small controls the forms are built from: labels and pictures that act as
// buttons.
//
// Every one of them follows the same click rule: a left press and release
// over the control is a click; a double click reports one click (its first
// press and release) and then a double click, and the second release reports
// nothing, so a handler bound to both runs twice, not three times.

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QKeySequence>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <vector>
#include <initializer_list>

class QKeyEvent;
class QMouseEvent;

namespace platform {

// The click rule above, for a control to feed its mouse events through.
class ClickRule {
public:
    void press(const QMouseEvent& event);
    // True when the release completes a click inside `area`.
    bool release(const QMouseEvent& event, const QRect& area);
    // True when the event is a left double click.
    bool doubleClick(const QMouseEvent& event);

private:
    bool pressed_ = false;
};

// An action that looks exactly like a plain text label (the text in the
// button's font and text colour, nothing else) and is a real button: Tab
// reaches it, Enter or Space runs it, and screen readers see a push button
// with its text and a press action. A click follows the click rule above.
// A dotted frame marks it only while it holds a focus that came by keyboard,
// so the mouse user's screen is the label's to the pixel.
class LabelButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LabelButton(QWidget* parent = nullptr);
    explicit LabelButton(const QString& text, QWidget* parent = nullptr);

    // A number the owner keeps with the button.
    int tag = 0;

    // Where the text sits in the button; left and vertically centred unless set.
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return alignment_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // True while the dotted focus frame is drawn.
    bool showsFocusMark() const;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    ClickRule rule_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};

// A picture of the program's artwork for a screen of `ratio` device pixels to
// a logical one: above 1 its twice-as-fine version ("NAME@2x") where there is
// one, marked as such so that it takes the same logical size.
QPixmap artwork(const QString& resource, qreal ratio);

// A picture in XPM, from the file's text; null unless the text holds every
// colour and row its header announces.
QImage xpmPicture(const QByteArray& text);

// Keys that click `button` from anywhere in its window while the button is
// shown and enabled, as often as they are pressed or repeat.
void addShortcuts(QAbstractButton* button, std::initializer_list<QKeySequence> keys);

// Runs `run` on a press of the mouse's back button anywhere over `window`;
// the press goes nowhere else.
void onBackButton(QWidget* window, std::function<void()> run);

// The light controls below are plain widgets that paint themselves: a label
// costs several times as much to make and show.
class ClickableControl : public QWidget {
    Q_OBJECT
public:
    explicit ClickableControl(QWidget* parent = nullptr);

    int tag = 0;

    // Does what a click does (Enter or Space on a control that takes the
    // focus, a screen reader's press).
    void activate();

    // True while the control holds a focus that came by keyboard.
    bool showsFocusMark() const;

signals:
    void clicked();
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ClickRule rule_;
};

// A picture, drawn as it is at the top left; converted for the screen only
// where it is painted.
//
// The picture may also come later: the control takes the size it will have
// at once, and the first time its pixels are needed (it is about to be
// painted, or image() is asked) it calls `provide` once, which gives them
// with setImage. Until then, and when `provide` gives nothing, it is blank.
class ClickableImage : public ClickableControl {
    Q_OBJECT
public:
    using ClickableControl::ClickableControl;

    // Shows the picture and sizes the control to it.
    void setImage(const QImage& image);
    // Sizes the control to `size` and leaves the pixels to `provide`.
    void setDeferredImage(QSize size, std::function<void()> provide);
    // Gives the pixels back and leaves them to the provider given last
    // again, to be asked when they are next needed (a picture scrolled out
    // of view whose memory is wanted for others). Does nothing for a picture
    // that was not deferred.
    void deferAgain();
    // True while the picture has not been asked for yet.
    bool hasDeferredImage() const { return bool(provide_); }
    // The picture, provided first when it was deferred.
    const QImage& image() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void provide() const;

    QImage image_;
    mutable std::function<void()> provide_;
    std::function<void()> source_;  // the provider given last, for deferAgain()
    mutable bool providing_ = false;
    bool painting_ = false;
};

// A text in the control's font and text colour, word-wrapped at blanks to the
// control's width, each line centred, from the top down; what does not fit
// the height is cut off.
class ClickableCaption : public ClickableControl {
    Q_OBJECT
public:
    using ClickableControl::ClickableControl;

    void setText(const QString& text);
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// The pictures of a gallery with their titles underneath, laid out by the
// owner and painted, clicked and reached by keyboard as one control: a
// gallery of thousands of pictures costs one widget, not two for each.
//
// Each item is a picture's box with its caption's box under it; a click is a
// press and release (the click rule above) inside the same box of the same
// item. Tab walks the items in order before it leaves the control, Enter or
// Space chooses the item the keyboard is on; the arrow keys are left to the
// owner. An item's picture may come later: while it is pending, the item is
// blank, and the first paint that shows it asks the owner for it.
class ThumbnailSheet : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QRect image;        // the picture's box
        QRect caption;      // the title's box; null while the item has none
        QString title;
        QImage picture;     // null while pending, or when none could be had
        bool pending = false;
    };

    explicit ThumbnailSheet(QWidget* parent = nullptr);

    // The owner sets the items and their places, then calls update() for
    // what it changed.
    std::vector<Item>& items() { return items_; }
    const std::vector<Item>& items() const { return items_; }
    // Asked, while painting, for the picture of a pending item in view: the
    // owner gives it with setPicture, or clears `pending` to leave it blank.
    void setPictureSource(std::function<void(int item)> source) { source_ = std::move(source); }
    void setPicture(int item, const QImage& picture);

    // The item the keyboard is on (-1 for none) and whether its focus mark
    // shows (the control holds a focus that came by keyboard).
    int current() const { return current_; }
    void setCurrent(int item);
    bool showsFocusMark() const;
    // The item whose picture or caption box holds `point`, or -1.
    int itemAt(QPoint point) const;

    // The area of `item` that is on screen, in the control's coordinates.
    QRect visiblePart(int item) const;

    // Does what a click on the item does.
    void choose(int item);

signals:
    void chosen(int item);
    // The keyboard went to another item.
    void currentChanged(int item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // The box of `item` under `point`: 0 none, 1 its picture, 2 its caption.
    int partAt(int item, QPoint point) const;
    void paintItem(QPainter& painter, int index, const QRect& area);
    void showHand(bool hand);

    std::vector<Item> items_;
    std::function<void(int)> source_;
    int current_ = -1;
    ClickRule rule_;
    int pressedItem_ = -1;
    int pressedPart_ = 0;
    bool hand_ = false;
};

}  // namespace platform
