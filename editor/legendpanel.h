#pragma once
// The words of the picture and of the legend being edited: the picture's
// title, the legend's text (its lines as lines) and the picture it leads to,
// and the checker's findings. What the author types is told to the window,
// which makes the edit or says why it cannot.

#include "contentcheck.h"
#include "legenddocument.h"
#include "legendgeometry.h"

#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace editor {

class LegendPanel : public QWidget {
public:
    explicit LegendPanel(QWidget* parent);

    // What the panel shows: the document (null: no picture open), the
    // legend chosen, and the checker's findings.
    void showDocument(const LegendDocument* document, LegendHit selection,
                      const std::vector<contentcheck::Problem>& problems);
    // The names a link may take, for completion.
    void setPictureNames(const QStringList& names);

    // Puts the keyboard in the text field, its text chosen.
    void editText();
    // True while the text field holds what the author typed and has not
    // been made an edit yet.
    bool editingText() const { return editingText_; }
    // The text typed, with its line breaks.
    QString typedText() const;
    // Shows why the text typed cannot be kept (empty: it can).
    void showTextRefusal(const QString& reason);
    // The text typed was made an edit or given up: the field shows the
    // document's text again from the next showDocument.
    void finishTextEditing();

    std::function<void(const QString&)> onTitleCommitted;
    std::function<void(const QString&)> onTextTyped;    // each change, while typing
    std::function<void()> onTextCommitted;              // Enter, or the field left
    std::function<void()> onTextCancelled;              // Escape
    std::function<void(const QString&)> onLinkCommitted;
    std::function<void(LegendHit)> onProblemChosen;
    std::function<void()> onUsePictureSize;             // BaseRes from the picture's size

    QLineEdit* eTitulo = nullptr;
    QLabel* lLegenda = nullptr;
    QPlainTextEdit* eTexto = nullptr;
    QLabel* lRecusa = nullptr;
    QLineEdit* eLink = nullptr;
    QPushButton* bBaseRes = nullptr;
    QListWidget* lProblemas = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commitText();

    const LegendDocument* document_ = nullptr;
    LegendHit selection_;
    bool editingText_ = false;
    bool showing_ = false;  // filling the fields, which is no typing
    QStringList shownProblems_;
};

}  // namespace editor
