#pragma once
// The main window's search: "Buscar" on the right of the "Tópicos" caption
// (or Ctrl+F) puts a search field over the topics panel and live results in
// place of the tree; Escape gives the tree back as it was.
//
// The index is built on a thread of its own once the window has first been
// painted (or on the first search, if that comes sooner), so it never delays
// the start; a search typed before it is ready is answered when it is.

#include "search.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QThread;
class TformVestro;

namespace platform {
class LabelButton;
}

class SearchPanel : public QObject {
    Q_OBJECT
public:
    // Adds its controls to the form's left panel, under the caption; the
    // form's panels must be built.
    explicit SearchPanel(TformVestro* form);
    ~SearchPanel() override;

    platform::LabelButton* bBuscar = nullptr;
    QLineEdit* eBusca = nullptr;
    QLabel* lBusca = nullptr;          // how many were found
    QListWidget* lResultados = nullptr;

    void Open();   // "Buscar", Ctrl+F
    void Close();  // Escape
    bool isOpen() const;
    // Opens the result in the list's row: a topic as a click in the tree
    // would, with the matches marked in its text; a picture in the viewer.
    void OpenResult(int row);

    // Starts building the index unless it is built or being built.
    void StartIndexing();
    bool indexReady() const { return index_ != nullptr; }

signals:
    void indexBuilt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showResults();
    void moveCurrent(int step);
    void markMatches();
    void indexFinished();
    void announce(const QString& text);

    TformVestro* form_;
    std::shared_ptr<const search::Index> index_;
    search::Query query_;
    QThread* builder_ = nullptr;
    std::shared_ptr<const search::Index> built_;  // handed over by the builder
    QString buildError_;
    std::atomic<bool> stopBuilding_{false};
    bool topicOpened_ = false;  // since the search was opened
};
