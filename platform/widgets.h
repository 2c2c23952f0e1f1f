#pragma once
// Small controls the forms are built from: labels and pictures that act as
// buttons.
//
// Every one of them follows the same click rule: a left press and release
// over the control is a click; a double click reports one click (its first
// press and release) and then a double click, and the second release reports
// nothing, so a handler bound to both runs twice, not three times.

#include <QImage>
#include <QLabel>
#include <QWidget>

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

// A label that acts as a button.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr);
    explicit ClickableLabel(const QString& text, QWidget* parent = nullptr);

    // A number the owner keeps with the label, e.g. which picture it shows.
    int tag = 0;

signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ClickRule rule_;
};

// The light controls below are plain widgets that paint themselves: a
// gallery makes and frees a couple of hundred at a time, and a label costs
// several times as much to make and show.
class ClickableControl : public QWidget {
    Q_OBJECT
public:
    explicit ClickableControl(QWidget* parent = nullptr);

    int tag = 0;

signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ClickRule rule_;
};

// A picture, drawn as it is at the top left; converted for the screen only
// where it is painted.
class ClickableImage : public ClickableControl {
    Q_OBJECT
public:
    using ClickableControl::ClickableControl;

    // Shows the picture and sizes the control to it.
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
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

}  // namespace platform
