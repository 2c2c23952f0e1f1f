#pragma once
// The main window's search: "Buscar" on the right of the "Tópicos" caption
// (or Ctrl+F) puts a search field over the topics panel and live results in
// place of the tree; "Buscar" again, the close button at the field's end or
// Escape anywhere in the window give the tree back as it was. The panel says
// what the user opened and chose through its signals; the window shows and
// hides the tree and opens what was chosen.
//
// The index on disk is opened, or made the first time, on a thread of its
// own once the window has first been painted (or on the first search, if
// that comes sooner), so it never delays the start; a search typed before it
// is ready is answered when it is.

#include "content.h"
#include "search.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTextCursor>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QFont;
class QLabel;
class QLineEdit;
class QListWidget;
class QShortcut;
class QThread;
class QWidget;

namespace platform {
class HtmlView;
class LabelButton;
}

// `text` as HTML with the [start, end) spans in bold (as a snippet shows the
// words found): "Rio e rios", {{0, 3}, {6, 10}} -> "<b>Rio</b> e <b>rios</b>".
QString EmphasisedHtml(const QString& text, const std::vector<std::pair<int, int>>& spans);

class SearchPanel : public QObject {
    Q_OBJECT
public:
    // What the index is made of: the topic titles in the tree's order, the
    // picture lists ("imagens.txt"), the folder of the legend files, and the
    // texts ("textos.txt", read on the indexing thread, since they may be
    // large); and the content folder, beside which an index may be shipped
    // and after which the one in the user's cache is named.
    struct Content {
        QStringList topicTitles;
        QByteArray pictureIndex;
        QString imageFolder;
        SectionFile texts;
        QString folder;
    };

    // Puts "Buscar" on the right of `caption`, in `buttonFont`, and the
    // field, the count and the results just above `tree` in its panel's
    // column, in its font and colours, to stand in its place while the search
    // is open. Ctrl+F in `window` opens the search; the index is built from
    // what `content` gives once `window` has first been painted.
    SearchPanel(QWidget* window, QLabel* caption, QWidget* tree, const QFont& buttonFont,
                std::function<Content()> content);
    ~SearchPanel() override;

    platform::LabelButton* bBuscar = nullptr;
    QLineEdit* eBusca = nullptr;
    QLabel* lBusca = nullptr;          // how many were found
    QListWidget* lResultados = nullptr;
    QAction* bFechar = nullptr;        // the close button at the field's end

    void Open();   // "Buscar", Ctrl+F
    void Close();  // "Buscar" again, the field's close button, Escape
    bool isOpen() const;
    // Says which result the list's row holds: topicChosen for a topic,
    // pictureChosen for a picture.
    void OpenResult(int row);
    // Marks every match of the last query in `text`, each to the end of its
    // word, and scrolls to the first; nothing while the text is hidden.
    void MarkMatches(platform::HtmlView& text);
    // F3 / Shift+F3: the next or previous match of the text marked last,
    // round from the last to the first; false when it has no marks (any
    // more).
    bool StepMatch(bool forward);
    // Whether a word of the last query is found in `text` (a legend's, say).
    bool FoundIn(const QString& text) const;
    // Where the last query matches in `text`: [start, end) of each word it
    // matches, to the end of the word.
    std::vector<std::pair<int, int>> MatchesIn(const QString& text) const;
    int currentMatch() const { return currentMatch_; }

    // Starts building the index unless it is built or being built.
    void StartIndexing();
    bool indexReady() const { return index_ != nullptr; }

signals:
    void opened();
    void closed();
    // A topic by its place among Content::topicTitles.
    void topicChosen(int topic);
    void pictureChosen(const QString& imageName);
    void indexBuilt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addControls(QLabel* caption, QWidget* tree, const QFont& buttonFont);
    void showResults();
    void moveCurrent(int step);
    void indexFinished();
    void announce(const QString& text);
    void showMatch(int match);

    QShortcut* closeKey_ = nullptr;  // Escape anywhere in the window
    // The matches marked in the text last shown from a result, and the one
    // brought into view.
    QPointer<platform::HtmlView> marked_;
    std::vector<QTextCursor> matches_;
    int currentMatch_ = -1;
    int shownRow_ = -1;  // the result row whose topic was opened last
    std::function<Content()> content_;
    std::shared_ptr<const search::Index> index_;
    search::Query query_;
    QThread* builder_ = nullptr;
    std::shared_ptr<const search::Index> built_;  // handed over by the builder
    QString buildError_;
    std::atomic<bool> stopBuilding_{false};
};
