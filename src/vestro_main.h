#pragma once
// The main window: the topic tree on the left; on the right the selected
// topic's text or its gallery of thumbnails; the output labels below.

#include "content.h"
#include "jpeg.h"
#include "onfirstuse.h"
#include "vestro_main_gallery.h"
#include "vestro_main_search.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class LabelButton;
class HtmlView;
}  // namespace platform

class TformVestro : public QWidget {
    Q_OBJECT
public:
    explicit TformVestro(QWidget* parent = nullptr);
    ~TformVestro() override;

    // ---- Components ------------------------------------------------------
    QWidget* pTop = nullptr;
    QLabel* iLogo = nullptr;
    // Never shown: lays out text for printing. Made when first used.
    platform::MadeOnFirstUse<platform::HtmlView> htmlPrint;
    QWidget* pLeft = nullptr;
    QLabel* pTopicos = nullptr;
    QTreeWidget* Topicos = nullptr;
    QWidget* pClient = nullptr;
    QWidget* pArea = nullptr;
    QLabel* pTitulo = nullptr;
    platform::LabelButton* bBack = nullptr;
    QWidget* Shape = nullptr;
    QWidget* pItems = nullptr;
    QLabel* lTitulo = nullptr;
    QScrollArea* scroll = nullptr;
    platform::HtmlView* html = nullptr;
    QWidget* pBottom = nullptr;
    platform::LabelButton* bImprimir = nullptr;
    platform::LabelButton* bCopiar = nullptr;
    platform::LabelButton* bExportar = nullptr;
    platform::LabelButton* bSair = nullptr;
    platform::JpegImage JPEGImage;
    SearchPanel* Search = nullptr;  // "Buscar": the search over the topics panel
    ThumbnailGallery* Gallery = nullptr;  // the thumbnails in `scroll`

    // ---- Content and state -------------------------------------------------
    SectionFile Texts;        // "textos.txt"
    SectionFile ImageIndex;   // "imagens.txt"
    QStringList ImageNames;   // pictures of the topic last looked up, gallery order
    QStringList TopicHistory; // topics a "GOTO://" link was followed from, oldest first
    // The gallery's thumbnails, in gallery order.
    const std::vector<TThumb>& Thumbs() const { return Gallery->thumbs(); }

    // Opens the viewer on a picture, in place of the viewer window. Empty:
    // the viewer window, modally.
    std::function<void(const QString& imageName)> OpenViewer;

    // ---- Content look-ups ------------------------------------------------
    // The topic's HTML text (empty without a section); makes the output labels
    // visible, since a text is about to be on display.
    QString GetTopicText(const QString& title);
    // ImageNames := the topic's pictures; a "*" list names every picture of
    // the image folder and makes that folder the current one, which relative
    // images in texts resolve against.
    void LoadImageList(const QString& title);

    // ---- Tree ------------------------------------------------------------
    // Makes the tree from the topic list's bytes. A long list gets the nodes
    // of its first screens now and the rest once the window is on screen;
    // everything else making the tree does (the pictures looked up last,
    // the image folder listed and made current, a failure to list it) is
    // done now, as if every node were made.
    void BuildTopicTree(QByteArray topicList);
    // Makes the nodes of a long list left for after the first paint now.
    // Whatever reads the whole tree calls it first.
    void CompleteTopicTree();
    // The first node, in fully expanded order, whose text equals `text`
    // ignoring case; nullptr when none does.
    QTreeWidgetItem* FindNode(const QString& text);

    // ---- Gallery (the ThumbnailGallery in `scroll`) ------------------------
    // Hides the output labels (no text is shown) and shows the gallery of
    // ImageNames.
    void ShowThumbnails();
    // The "Titulo" of a legend file's bytes, as platform::valueOf finds it in
    // the file's lines (untrimmed), decoding no more than that line: a
    // gallery reads a hundred legend files at once.
    static QString ThumbnailTitle(const QByteArray& legendFile);
    void ArrangeThumbnails();
    void FreeThumbnails();
    // The thumbnails in view are decoded before the gallery is first
    // painted, the others afterwards. True while some are still to be
    // decoded; FinishThumbnails decodes them all now.
    bool ThumbnailsPending() const;
    void FinishThumbnails();

    // ---- Event handlers --------------------------------------------------
    void FormCreate();
    // Step of the creation: the tree's own tool tips for long item texts.
    void SetTreeToolTips(bool enabled);
    void FormResize();
    void TopicosChange(QTreeWidgetItem* node);
    void TopicosMouseDown();
    void htmlHotSpotClick(QObject* Sender, const QString& SRC, bool& Handled);
    void bBackClick();
    void bSairClick();
    // A click on thumbnail `Tag` (or its caption).
    void ThumbnailClick(int Tag);
    void bImprimirClick();
    void bCopiarClick();
    void bExportarClick();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void buildTopPanel();
    void buildLeftPanel();
    void buildClientPanel();
    void buildBottomPanel();
    void bindKeys();
    void addPanels();
    void showTopicText();
    // The one place that opens the viewer on a picture: a thumbnail or a
    // search result chose it.
    void openPicture(const QString& imageName);
    void openPictureFound(const QString& imageName);
    // The search's side of the window: what it indexes, and the topic it chose.
    SearchPanel::Content searchContent();
    void openTopicFromSearch(int topic);
    void selectNode(QTreeWidgetItem* node);
    // Gives a node whose sub-items were left for later its two sub-items.
    static void addPendingSubItems(QTreeWidgetItem* node);
    // Makes the nodes of these topics, after those made so far.
    void addTopicNodes(const std::vector<TopicEntry>& topics);
    // Drops what was kept for making the rest of the nodes.
    void endTreeBuilding();
    // The topics still to get a node, up to `count` of them.
    std::vector<TopicEntry> takeTopics(size_t count);
    // Lists the image folder as looking up a "*" topic does, once for the
    // whole tree, and makes it the current folder.
    void listImageFolder();
    void setOutputLabelsVisible(bool visible);

    bool treeToolTips_ = true;
    // While the tree's nodes are being made: the topics read and those still
    // to read that have no node yet, and how many more get one (a topic whose
    // look-up failed is the last). Whether the image folder has pictures.
    bool treePending_ = false;
    std::vector<TopicEntry> topicsRead_;
    TopicListReader topicList_;
    size_t topicsLeft_ = 0;
    std::optional<bool> folderHasPictures_;
    // A search result opened a topic since the search was opened: closing
    // the search then shows that topic in the tree.
    bool topicFromSearch_ = false;
};

extern TformVestro* formVestro;

// Sets up the hidden view that turns a topic's HTML into plain text for
// printing, as textoutput.h describes it.
void SetUpPrintView(platform::HtmlView& view);
