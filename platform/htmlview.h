#pragma once
// The HTML view that shows a topic's text.
//
// It only ever shows what it is given: links never navigate, load or scroll
// by themselves, and there is no history. A click on a link is reported with
// the link's target exactly as the HTML writes it ("GOTO://São Paulo" stays
// so; a URL would lower-case the scheme, encode the accent and refuse the
// blank). Relative image references resolve against the process's current
// folder, names matched ignoring case and "\" taken as a folder separator,
// because the texts were written on a file system that works that way.

#include "accessibility.h"
#include "imagemaps.h"

#include <QTextBrowser>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace platform {

class TextDocument;

class HtmlView : public QTextBrowser, public LinkedText {
    Q_OBJECT
public:
    // Called when the left button is pressed and released over the same link
    // without selecting text in between, and for Enter on the link Tab has
    // reached. Setting `handled` tells the view the
    // link was dealt with; the view never follows a link itself either way.
    using HotSpotHandler = std::function<void(const QString& src, bool& handled)>;

    explicit HtmlView(QWidget* parent = nullptr);

    void setHotSpotHandler(HotSpotHandler handler);

    // Replaces the whole document, shows its top and selects nothing. HTML
    // beyond the view's limits (htmlBeyondLimits) empties the view and throws
    // an Error with the reason; past the limits of its layout it is cut, and
    // ends with a note saying so.
    void loadFromString(const QString& html);

    // The folder "dados", the only place the text's pictures are read from;
    // none are read while it is unset.
    void setContentFolder(const QString& folder);

    // Blank pixels left and right of the text (10 unless set); the text is
    // laid out in what the layout width leaves between them.
    void setSideMargins(int pixels);

    int selLength() const;
    // Keeps the selection's start and sets its length (0: nothing selected).
    void setSelLength(int length);
    // The selection as plain text, a line break after every laid-out line.
    QString selectedPlainText() const;

    // The link Tab has reached (its target as the text writes it); empty
    // when none is.
    QString focusedLink() const;

    // The text's links, for screen readers: each with its words as its name,
    // pressed as a click on it would be.
    int linkCount() const override;
    QString linkName(int link) const override;
    QRect linkBox(int link) const override;
    bool linkHasFocus(int link) const override;
    void pressLink(int link) override;
    int linksGeneration() const override { return linksGeneration_; }
    QWidget* linksArea() const override { return viewport(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A link under a point of the viewport: its target and, for a picture
    // with ismap, the "?x,y" of the point in the picture.
    struct HotSpot {
        QString target;
        QString position;
    };
    HotSpot hotSpotAt(QPoint point) const;
    // Pictures of the text that are links of their own (Image maps).
    void findLinkedImages(const QString& html);
    std::optional<HotSpot> linkedImageAt(QPoint point) const;

    // A link of the text: where it is in the document and where it leads.
    struct TextLink {
        int start;
        int end;
        QString target;
    };
    const std::vector<TextLink>& textLinks() const;
    void followLink(QString target);

    void applyPageFormat();
    void reserveScrollBarWidth();

    TextDocument* text_;
    int sideMargin_;
    // Document position of each picture with a map or ismap -> its tag.
    std::map<int, HtmlImageTag> linkedImages_;
    QHash<QString, QList<ImageMapArea>> imageMaps_;
    HotSpotHandler hotSpotHandler_;
    QString pressedAnchor_;
    bool hotSpotJustClicked_ = false;
    bool overLink_ = false;
    mutable std::vector<TextLink> links_;
    mutable bool linksFound_ = false;
    int linksGeneration_ = 0;
};

}  // namespace platform
