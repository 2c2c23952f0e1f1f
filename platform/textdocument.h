#pragma once
// A topic's text as the rich-text document that shows, prints and checks it:
// loaded within the limits of its layout (textbounds.h) and reading nothing
// itself but the pictures of the text, from inside the content folder
// (textpictures.h). The text view, the printing view and the content
// checker all load their texts through it, so they agree on what a text
// shows and none of them can be made to hang or to read other files.

#include "textbounds.h"
#include "textpictures.h"

#include <QTextDocument>

#include <functional>
#include <vector>

namespace platform {

// The default font of a topic's text on screen, which the checker's
// estimates use too.
QFont textFont();

class TextDocument : public QTextDocument {
public:
    explicit TextDocument(QObject* parent = nullptr);

    // The folder "dados": pictures are read from inside it only, none while
    // it is unset. Relative names are resolved against the current folder,
    // or `relativeTo` when given.
    void setContentFolder(const QString& folder, const QString& relativeTo = QString());

    struct Loaded {
        QString html;      // the text with its attributes double-quoted
        QString prepared;  // that without its form controls: what the bounds' places are in
        std::vector<TextBound> bounds;  // the limits it passed
    };
    // Replaces the document with the HTML, bounded. `parse` parses the HTML
    // into this document (the text view's setHtml, which also keeps its
    // cursor); unset, the document's own setHtml. Nothing is laid out until
    // the parsed document is bounded, and then all of it once (when the
    // document has a page size to lay out at). Single-quoted attributes are
    // double-quoted first, form controls left out, and written point sizes
    // scaled by 9/12. HTML beyond htmlBeyondLimits empties the document and
    // throws an Error with the reason.
    Loaded load(const QString& html, const std::function<void(const QString&)>& parse = {});

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void preparePictures();

    TextPictures pictures_;
};

}  // namespace platform
