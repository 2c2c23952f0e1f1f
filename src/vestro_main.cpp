#include "vestro_main.h"

#include "ansi.h"
#include "contentfiles.h"
#include "cursors.h"
#include "dialogs.h"
#include "errors.h"
#include "application.h"
#include "htmlview.h"
#include "paths.h"
#include "shell.h"
#include "textfile.h"
#include "textoutput.h"
#include "vestro_img.h"
#include "vestro_main_search.h"
#include "vestro_uteis.h"
#include "widgets.h"
#include "windowrules.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

TformVestro* formVestro = nullptr;

namespace {

const QString kLowColorMessage = QStringLiteral(
    "Para funcionar adequadamente, este programa precisa de vídeo com cores em 16 bits ou mais. "
    "Verifique as preferências de vídeo no Painel de Controle e tente novamente");
const QString kNoBrowserMessage =
    QStringLiteral("Para visitar sites da Internet é necessário ter o Internet Explorer instalado");

constexpr int kHistoryLimit = 100;
constexpr double kFewestColors = 256;
constexpr QPoint kHandHotSpot{6, 0};
constexpr int kSairRightGap = 15;

const QColor kPanelColor(0xF9, 0xE3, 0xE3);
const QColor kCaptionColor(0xEC, 0xB0, 0xB0);
const QColor kButtonTextColor(0x7B, 0x1A, 0x1A);

// Fonts are designed by character height in pixels, not points, so the window
// looks the same whatever the screen's resolution claims.
QFont pixelFont(const QString& family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void paint(QWidget* widget, QColor background, QColor text = Qt::black)
{
    QPalette colors = widget->palette();
    colors.setColor(QPalette::Window, background);
    colors.setColor(QPalette::WindowText, text);
    widget->setPalette(colors);
    widget->setAutoFillBackground(true);
}

QVBoxLayout* column(QWidget* owner, int border)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(border, border, border, border);
    layout->setSpacing(0);
    return layout;
}

QLabel* captionPanel(const QString& text, QWidget* parent)
{
    auto* panel = new QLabel(text, parent);
    panel->setTextFormat(Qt::PlainText);
    panel->setFixedHeight(25);
    panel->setIndent(4);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panel->setFont(pixelFont(QStringLiteral("Arial"), 16, true));
    paint(panel, kCaptionColor);
    return panel;
}

platform::LabelButton* buttonLabel(const QString& text, QWidget* parent)
{
    auto* label = new platform::LabelButton(text, parent);
    label->setFont(pixelFont(QStringLiteral("Arial"), 19, true));
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, kButtonTextColor);
    label->setPalette(colors);
    label->adjustSize();
    platform::cursors::useCursor(label, platform::cursors::Hand);
    return label;
}

}  // namespace

TformVestro::TformVestro(QWidget* parent)
    : QWidget(parent)
{
    buildLayout();
    platform::guarded([this] { FormCreate(); });
}

TformVestro::~TformVestro()
{
    // The search goes first: the thread building its index stops while all
    // the window holds is still there, and its event filters watch controls
    // in this window's panels.
    delete Search;
    Search = nullptr;
    // The gallery's page goes with the scroll box, its parent, and the
    // gallery with the window.
    if (formVestro == this)
        formVestro = nullptr;
}

// ---- Layout -----------------------------------------------------------------

void TformVestro::buildLayout()
{
    setObjectName(QStringLiteral("formVestro"));
    paint(this, kPanelColor);
    auto* outer = column(this, 0);
    buildTopPanel();
    outer->addWidget(pTop);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    buildLeftPanel();
    buildClientPanel();
    middle->addWidget(pLeft);
    middle->addWidget(pClient, 1);
    outer->addLayout(middle, 1);

    buildBottomPanel();
    outer->addWidget(pBottom);
    bindKeys();
    addPanels();
}

// The gallery and the search are classes of their own, handed what they show
// and read; they say what the user chose, and the window acts on it.
void TformVestro::addPanels()
{
    // The gallery lives in the scroll box under its hint, where the text
    // would be in Tab order; the window opens the picture it says was chosen.
    Gallery = new ThumbnailGallery(scroll, lTitulo, JPEGImage, html, this);
    connect(Gallery, &ThumbnailGallery::pictureChosen, this,
            [this](const QString& name) { platform::guarded([&] { openPicture(name); }); });
    // The search stands over the tree while it is open; the window shows a
    // topic or opens a picture it says was chosen.
    Search = new SearchPanel(this, pTopicos, Topicos, bBack->font(), [this] { return searchContent(); });
    connect(Search, &SearchPanel::opened, this, [this] {
        topicFromSearch_ = false;
        Topicos->hide();
    });
    connect(Search, &SearchPanel::closed, this, [this] {
        Topicos->show();
        // The tree is as it was left, unless a topic was opened from the
        // results: then it shows that topic.
        if (QTreeWidgetItem* current = Topicos->currentItem(); current && topicFromSearch_)
            Topicos->scrollToItem(current);
        Topicos->setFocus(Qt::OtherFocusReason);
    });
    connect(Search, &SearchPanel::topicChosen, this,
            [this](int topic) { platform::guarded([&] { openTopicFromSearch(topic); }); });
    connect(Search, &SearchPanel::pictureChosen, this,
            [this](const QString& name) { platform::guarded([&] { openPictureFound(name); }); });
}

void TformVestro::buildTopPanel()
{
    pTop = new QWidget(this);
    pTop->setFixedHeight(117);
    paint(pTop, kPanelColor);

    iLogo = new QLabel(pTop);
    iLogo->setAccessibleName(AppTitle);
    const QPixmap banner = platform::artwork(QStringLiteral(":/banner_main"), devicePixelRatioF());
    if (!banner.isNull()) {
        iLogo->setPixmap(banner);
        iLogo->resize(banner.deviceIndependentSize().toSize());
    }

    htmlPrint.setMake([this] {
        auto* view = new platform::HtmlView(pTop);
        view->hide();
        view->setContentFolder(AppPath + QStringLiteral("dados"));
        SetUpPrintView(*view);
        return view;
    });
}

void TformVestro::buildLeftPanel()
{
    pLeft = new QWidget(this);
    pLeft->setFixedWidth(177);
    paint(pLeft, kPanelColor);
    auto* layout = column(pLeft, 4);

    pTopicos = captionPanel(QStringLiteral("Tópicos"), pLeft);
    layout->addWidget(pTopicos);

    Topicos = new QTreeWidget(pLeft);
    Topicos->setHeaderHidden(true);
    Topicos->setColumnCount(1);
    Topicos->setFrameShape(QFrame::NoFrame);
    Topicos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Topicos->setSelectionMode(QAbstractItemView::SingleSelection);
    Topicos->setIndentation(19);
    Topicos->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    QPalette colors = Topicos->palette();
    colors.setColor(QPalette::Base, Qt::white);
    colors.setColor(QPalette::Text, Qt::black);
    // The selection stays as visible when the tree loses the focus to the text.
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colors.setColor(QPalette::Inactive, role, colors.color(QPalette::Active, role));
    Topicos->setPalette(colors);
    Topicos->viewport()->installEventFilter(this);
    layout->addWidget(Topicos, 1);

    connect(Topicos, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* node) { addPendingSubItems(node); });
    connect(Topicos, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // Getting the focus with nothing current, the tree makes its first
        // node current without selecting it; the node whose text is shown is
        // the highlighted one, as after a click.
        if (current && !current->isSelected()) {
            Topicos->clearSelection();
            current->setSelected(true);
        }
        platform::guarded([&] { TopicosChange(current); });
        // A search's marks belong to the text they were made for.
        html->setExtraSelections({});
    });
}

void TformVestro::buildClientPanel()
{
    pClient = new QWidget(this);
    paint(pClient, kPanelColor);
    auto* clientLayout = column(pClient, 4);

    pArea = new QWidget(pClient);
    paint(pArea, Qt::white);
    clientLayout->addWidget(pArea);
    auto* areaLayout = column(pArea, 0);

    pTitulo = captionPanel(QStringLiteral("pTitulo"), pArea);
    areaLayout->addWidget(pTitulo);
    bBack = new platform::LabelButton(QStringLiteral("Tópico Anterior"), pTitulo);
    bBack->setFont(pixelFont(QStringLiteral("Arial"), 13, true));
    bBack->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    platform::cursors::useCursor(bBack, platform::cursors::Hand);
    bBack->hide();
    bBack->setToolTip(QStringLiteral("Voltar ao tópico anterior (Alt+Esquerda)"));
    auto* titleLayout = new QHBoxLayout(pTitulo);
    titleLayout->setContentsMargins(0, 0, 8, 0);
    titleLayout->addStretch(1);
    titleLayout->addWidget(bBack);
    connect(bBack, &platform::LabelButton::clicked, this, [this] { platform::guarded([this] { bBackClick(); }); });

    Shape = new QWidget(pArea);
    Shape->setFixedHeight(4);
    paint(Shape, Qt::white);
    areaLayout->addWidget(Shape);

    pItems = new QWidget(pArea);
    paint(pItems, Qt::white);
    areaLayout->addWidget(pItems, 1);
    auto* itemsLayout = column(pItems, 0);

    lTitulo = new QLabel(QStringLiteral("Clique em uma das imagens para vê-la em detalhes"), pItems);
    lTitulo->setTextFormat(Qt::PlainText);
    lTitulo->setFixedHeight(25);
    lTitulo->setAlignment(Qt::AlignCenter);
    lTitulo->setFont(pixelFont(QStringLiteral("Arial"), 13, true));
    lTitulo->hide();
    itemsLayout->addWidget(lTitulo);

    scroll = new QScrollArea(pItems);
    scroll->setFrameShape(QFrame::NoFrame);
    // A thumbnail wider than the pane must still be reachable.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(false);
    paint(scroll->viewport(), Qt::white);
    scroll->hide();
    itemsLayout->addWidget(scroll, 1);

    html = new platform::HtmlView(pItems);
    html->setContentFolder(AppPath + QStringLiteral("dados"));
    html->setHotSpotHandler([this](const QString& src, bool& handled) {
        platform::guarded([&] { htmlHotSpotClick(html, src, handled); });
    });
    itemsLayout->addWidget(html, 1);
}

void TformVestro::buildBottomPanel()
{
    pBottom = new QWidget(this);
    pBottom->setFixedHeight(31);
    paint(pBottom, kPanelColor);

    bImprimir = buttonLabel(QStringLiteral("Imprimir"), pBottom);
    bCopiar = buttonLabel(QStringLiteral("Copiar"), pBottom);
    bExportar = buttonLabel(QStringLiteral("Exportar"), pBottom);
    bSair = buttonLabel(QStringLiteral("Sair"), pBottom);
    // What each does, with its keys.
    bImprimir->setToolTip(QStringLiteral("Imprimir o texto (Ctrl+P)"));
    bCopiar->setToolTip(QStringLiteral("Copiar o texto para a área de transferência"));
    bExportar->setToolTip(QStringLiteral("Exportar o texto como arquivo HTML (Ctrl+S)"));
    bSair->setToolTip(QStringLiteral("Fechar o programa (Ctrl+Q)"));
    int x = 8;
    for (QWidget* label : {bImprimir, bCopiar, bExportar}) {
        label->move(x, 4);
        x += label->width() + 24;
    }
    bSair->move(kCreatedOuterSize.width() - bSair->width() - kSairRightGap, 4);

    const auto bind = [this](platform::LabelButton* label, void (TformVestro::*handler)()) {
        connect(label, &platform::LabelButton::clicked, this,
                [this, handler] { platform::guarded([this, handler] { (this->*handler)(); }); });
    };
    bind(bImprimir, &TformVestro::bImprimirClick);
    bind(bCopiar, &TformVestro::bCopiarClick);
    bind(bExportar, &TformVestro::bExportarClick);
    bind(bSair, &TformVestro::bSairClick);
}

// Keys and the back button: the actions a reader reaches with Tab run from
// anywhere by their keys too, each only while its action is shown.
void TformVestro::bindKeys()
{
    platform::addShortcuts(bImprimir, {QKeySequence(Qt::CTRL | Qt::Key_P)});
    platform::addShortcuts(bExportar, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    platform::addShortcuts(bSair, {QKeySequence(Qt::CTRL | Qt::Key_Q)});
    platform::addShortcuts(bBack, {QKeySequence(Qt::ALT | Qt::Key_Left)});
    // Backspace goes back only from outside the text, where it is no key of
    // reading or selecting.
    auto* backspace = new QShortcut(QKeySequence(Qt::Key_Backspace), bBack);
    backspace->setContext(Qt::WindowShortcut);
    connect(backspace, &QShortcut::activated, this, [this] {
        if (!html->hasFocus())
            bBack->click();
    });
    platform::onBackButton(this, [this] {
        if (bBack->isVisible())
            bBack->click();
    });

    // Tab goes in reading order: the tree, the title's "Tópico Anterior",
    // the text or the gallery, then the actions along the bottom.
    setTabOrder(Topicos, bBack);
    setTabOrder(bBack, html);
    setTabOrder(html, bImprimir);
    setTabOrder(bImprimir, bCopiar);
    setTabOrder(bCopiar, bExportar);
    setTabOrder(bExportar, bSair);
    // The gallery's thumbnails are its stops; the box around them is none.
    scroll->setFocusPolicy(Qt::NoFocus);

    Topicos->setAccessibleName(QStringLiteral("Tópicos"));
}

// ---- Creation -----------------------------------------------------------------

void TformVestro::FormCreate()
{
    ApplyWindowSizeRules(this);
    TopicHistory.clear();
    // Read a piece at a time as topics are shown: the texts may run to
    // hundreds of megabytes, of which a reader sees a few.
    Texts = SectionFile::openFile(AppPath + QStringLiteral("dados/textos.txt"));
    setWindowTitle(platform::applicationTitle());
    try {
        SetTreeToolTips(false);
    } catch (const std::exception&) {
        // Tool tips are a nicety; the program works the same without this step.
    }

    if (ScreenColorCount(this) <= kFewestColors) {
        // Qt cannot paint on a display of so few colours (the box comes out
        // black), so the message goes to standard error as well.
        platform::writeToStandardError(kLowColorMessage);
        platform::showMessage(this, kLowColorMessage, platform::MessageIcon::Error);
        platform::requestTerminate();
        return;
    }

    if (const auto hand = platform::cursors::loadCursorResource(QStringLiteral(":/MAO"), kHandHotSpot))
        platform::cursors::setCursorSlot(platform::cursors::Hand, *hand);

    // Read in pieces until the tree is made, then held whole: the first
    // screens of a long tree need a few picture lists near the start of the
    // file, and making the rest of the tree reads all of them. The topic list
    // is read whole.
    ImageIndex = SectionFile::openFile(AppPath + QStringLiteral("dados/imagens.txt"), platform::kContentFileLimit);
    ImageNames.clear();
    const QString topicsFile = AppPath + QStringLiteral("dados/topicos.txt");
    QByteArray topicList = platform::readWholeContentFile(topicsFile);
    const bool tooMany = CutAfterTopics(topicList, kTopicLimit);
    BuildTopicTree(std::move(topicList));
    if (tooMany) {
        const QString limit = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(kTopicLimit);
        throw platform::Error(QStringLiteral("O arquivo %1 tem mais de %2 tópicos: só os %2 primeiros são mostrados")
                                  .arg(topicsFile, limit));
    }
}

void TformVestro::SetTreeToolTips(bool enabled)
{
    treeToolTips_ = enabled;
}

// ---- Content look-ups -----------------------------------------------------------

QString TformVestro::GetTopicText(const QString& title)
{
    setOutputLabelsVisible(true);
    return Texts.body(title);
}

void TformVestro::LoadImageList(const QString& title)
{
    ImageNames.clear();
    const QString body = ImageIndex.bodyIgnoringCase(title);
    const QString names = platform::ansi::trim(body);
    if (names.isEmpty())
        return;
    const QString imageFolder = AppPath + QStringLiteral("dados/img");
    ImageNames = PictureNamesOfBody(body, imageFolder);
    if (names == QLatin1String("*"))
        QDir::setCurrent(platform::resolvePath(imageFolder));
}

// ---- Tree ---------------------------------------------------------------------

namespace {

// The topics whose nodes get their sub-items at once: many screens of the
// tree. Those further down get theirs when first needed, which for tens of
// thousands of topics saves most of the tree's memory and building time.
constexpr qsizetype kNodesWithSubItemsAtStart = 1000;

// A list of up to kLongList topics has all its nodes made with the window.
// A longer one has the nodes of its first screens made before the window is
// first on screen and the rest just after: for 30,000 topics, looking up
// whether each has pictures is most of the start's time, and the first
// screens' look-ups read no more of the picture lists than they need.
constexpr size_t kLongList = 2000;
constexpr size_t kNodesBeforeFirstPaint = 200;

// A node with one line of text, made without a list of texts.
QTreeWidgetItem* newSubItem(const QString& text)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    return item;
}

}  // namespace

void TformVestro::BuildTopicTree(QByteArray topicList)
{
    Topicos->clear();
    ImageNames.clear();
    endTreeBuilding();
    folderHasPictures_.reset();
    const TopicListSummary summary = SummarizeTopicList(topicList, ImageIndex);
    topicList_ = TopicListReader(std::move(topicList));
    treePending_ = true;
    topicsLeft_ = std::numeric_limits<size_t>::max();
    // Looking the topics up in turn lists the image folder at the first "*"
    // topic, and a failure to list it ends the tree at that topic.
    std::exception_ptr listingFailed;
    if (summary.firstListingFolder >= 0) {
        try {
            listImageFolder();
        } catch (const std::exception&) {
            listingFailed = std::current_exception();
            topicsLeft_ = size_t(summary.firstListingFolder) + 1;
        }
    }

    std::vector<TopicEntry> first = takeTopics(kLongList + 1);
    if (first.size() <= kLongList) {
        ImageIndex = ImageIndex.inMemory();
        addTopicNodes(first);
        endTreeBuilding();
    } else {
        // A long list: the rest of the nodes are made once the window is on
        // screen, or before when something needs the whole tree.
        topicsRead_.assign(std::make_move_iterator(first.begin() + kNodesBeforeFirstPaint),
                           std::make_move_iterator(first.end()));
        first.resize(kNodesBeforeFirstPaint);
        addTopicNodes(first);
        platform::afterFirstPaint(this, [this] { platform::guarded([this] { CompleteTopicTree(); }); });
    }

    if (listingFailed)
        std::rethrow_exception(listingFailed);
    // The pictures of the last topic, as after looking each up in turn.
    if (summary.lastTitle)
        LoadImageList(*summary.lastTitle);
}

void TformVestro::listImageFolder()
{
    const QString imageFolder = AppPath + QStringLiteral("dados/img");
    folderHasPictures_ = FolderHasJpegs(imageFolder);
    // Relative images in texts resolve against the folder listed.
    QDir::setCurrent(platform::resolvePath(imageFolder));
}

std::vector<TopicEntry> TformVestro::takeTopics(size_t count)
{
    std::vector<TopicEntry> topics = topicList_.next(std::min(count, topicsLeft_));
    topicsLeft_ -= topics.size();
    return topics;
}

void TformVestro::CompleteTopicTree()
{
    if (!treePending_)
        return;
    std::vector<TopicEntry> rest = std::exchange(topicsRead_, {});
    std::vector<TopicEntry> unread = takeTopics(std::numeric_limits<size_t>::max());
    rest.insert(rest.end(), std::make_move_iterator(unread.begin()), std::make_move_iterator(unread.end()));
    endTreeBuilding();
    ImageIndex = ImageIndex.inMemory();
    addTopicNodes(rest);
}

void TformVestro::addTopicNodes(const std::vector<TopicEntry>& topics)
{
    // The nodes go into the tree in one step, which for thousands of topics is
    // far cheaper than one at a time.
    // Whether a topic has pictures is read from the bytes of its list, as
    // LoadImageList would find them, without making the list: a list is
    // blank, "*" (every picture of the image folder, listed once when the
    // tree was begun; not at all when that failed) or names.
    const qsizetype madeBefore = Topicos->topLevelItemCount();
    QList<QTreeWidgetItem*> nodes;
    nodes.reserve(qsizetype(topics.size()));
    // A picture list that can no longer be read (its file changed on disk)
    // ends the tree at that topic, its node included.
    const auto addMade = qScopeGuard([this, &nodes] { Topicos->addTopLevelItems(nodes); });
    for (const TopicEntry& topic : topics) {
        auto* node = new QTreeWidgetItem;
        node->setText(0, topic.title);
        nodes.append(node);
        // Trimmed as LoadImageList trims it, without copying the list.
        const QByteArrayView names = ImageIndex.trimmedBodyView(topic.title, true);
        const bool hasPictures = names == "*" ? folderHasPictures_.value_or(false) : !names.isEmpty();
        if (HasSubItems(topic, hasPictures)) {
            if (madeBefore + nodes.size() <= kNodesWithSubItemsAtStart) {
                node->addChildren({newSubItem(kTextoExplicativo), newSubItem(kImagensDeReferencia)});
            } else {
                // Shown expandable all the same; the sub-items come
                // when the node is first expanded, selected or searched.
                node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            }
        }
    }
}

void TformVestro::endTreeBuilding()
{
    treePending_ = false;
    topicList_ = TopicListReader();
    topicsRead_.clear();
    topicsLeft_ = 0;
}

QTreeWidgetItem* TformVestro::FindNode(const QString& text)
{
    CompleteTopicTree();
    const NodeTextMatcher wanted(text);
    const bool wantsSubItem = wanted.matches(kTextoExplicativo) || wanted.matches(kImagensDeReferencia);
    for (int i = 0; i < Topicos->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = Topicos->topLevelItem(i);
        if (wanted.matches(node->text(0)))
            return node;
        if (wantsSubItem)
            addPendingSubItems(node);
        for (int c = 0; c < node->childCount(); ++c) {
            if (wanted.matches(node->child(c)->text(0)))
                return node->child(c);
        }
    }
    return nullptr;
}

void TformVestro::addPendingSubItems(QTreeWidgetItem* node)
{
    if (node->childIndicatorPolicy() != QTreeWidgetItem::ShowIndicator || node->childCount() > 0)
        return;
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    node->addChildren({newSubItem(kTextoExplicativo), newSubItem(kImagensDeReferencia)});
}

void TformVestro::selectNode(QTreeWidgetItem* node)
{
    Topicos->setCurrentItem(node);
}

// ---- Event handlers -------------------------------------------------------------

void TformVestro::TopicosChange(QTreeWidgetItem* node)
{
    if (!node)
        return;
    bBack->setVisible(!TopicHistory.isEmpty());
    lTitulo->hide();
    html->hide();
    scroll->hide();
    FreeThumbnails();

    addPendingSubItems(node);
    QString kind;
    if (node->childCount() > 0) {
        kind = node->child(0)->text(0);
        node->setExpanded(true);
    } else {
        kind = node->text(0);
    }

    if (kind == kTextoExplicativo) {
        if (node->parent())
            node = node->parent();
        pTitulo->setText(node->text(0));
        showTopicText();
    } else if (kind != kImagensDeReferencia) {
        pTitulo->setText(kind);
        LoadImageList(pTitulo->text());
        if (ImageNames.isEmpty())
            showTopicText();
        else
            ShowThumbnails();
    } else {
        if (node->parent())
            node = node->parent();
        pTitulo->setText(node->text(0));
        LoadImageList(pTitulo->text());
        ShowThumbnails();
    }
}

void TformVestro::showTopicText()
{
    html->setAccessibleName(pTitulo->text());
    html->loadFromString(GetTopicText(pTitulo->text()));
    html->show();
}

SearchPanel::Content TformVestro::searchContent()
{
    SearchPanel::Content content;
    CompleteTopicTree();
    for (int i = 0; i < Topicos->topLevelItemCount(); ++i)
        content.topicTitles << Topicos->topLevelItem(i)->text(0);
    content.pictureIndex = ImageIndex.joinedBytes();
    content.imageFolder = AppPath + QStringLiteral("dados/img");
    content.texts = Texts;
    content.folder = AppPath + QStringLiteral("dados");
    return content;
}

void TformVestro::openTopicFromSearch(int topic)
{
    QTreeWidgetItem* node = Topicos->topLevelItem(topic);
    if (!node)
        return;
    TopicosMouseDown();  // as a click in the tree: a new history
    selectNode(node);
    topicFromSearch_ = true;
    Search->MarkMatches(*html);
}

// A picture found by its legends opens with those legends marked.
void TformVestro::openPictureFound(const QString& imageName)
{
    if (formImg)
        formImg->LegendFound = [this](const QString& text) { return Search->FoundIn(text); };
    const auto unmark = qScopeGuard([] {
        if (formImg)
            formImg->LegendFound = nullptr;
    });
    openPicture(imageName);
}

void TformVestro::openPicture(const QString& imageName)
{
    if (OpenViewer) {
        OpenViewer(imageName);
        return;
    }
    formImg->ImageName = imageName;
    formImg->exec();
}

void TformVestro::TopicosMouseDown()
{
    TopicHistory.clear();
    bBack->hide();
}

void TformVestro::htmlHotSpotClick(QObject* /*Sender*/, const QString& SRC, bool& Handled)
{
    Handled = true;
    const std::optional<QString> target = GotoTarget(SRC);
    if (!target) {
        if (!platform::shell::openOutsideAddress(SRC))
            platform::showMessage(this, kNoBrowserMessage, platform::MessageIcon::Error);
        return;
    }
    TopicHistory.append(pTitulo->text());
    if (TopicHistory.size() > kHistoryLimit)
        TopicHistory.removeFirst();
    if (QTreeWidgetItem* node = FindNode(*target))
        selectNode(node);
}

void TformVestro::bBackClick()
{
    if (TopicHistory.isEmpty())
        return;
    const QString title = TopicHistory.takeLast();
    if (QTreeWidgetItem* node = FindNode(title))
        selectNode(node);
}

void TformVestro::bSairClick()
{
    close();
}

void TformVestro::FormResize()
{
    bSair->move(width() - bSair->width() - kSairRightGap, bSair->y());
    if (!scroll->isHidden()) {
        scroll->horizontalScrollBar()->setValue(0);
        scroll->verticalScrollBar()->setValue(0);
        ArrangeThumbnails();
    }
}

// ---- Gallery ------------------------------------------------------------------

QString TformVestro::ThumbnailTitle(const QByteArray& legendFile)
{
    return LegendTitle(legendFile);
}

void TformVestro::ShowThumbnails()
{
    setOutputLabelsVisible(false);
    Gallery->showPictures(ImageNames);
}

void TformVestro::ArrangeThumbnails()
{
    Gallery->arrange();
}

void TformVestro::FreeThumbnails()
{
    Gallery->clear();
}

void TformVestro::ThumbnailClick(int Tag)
{
    Gallery->choose(Tag);
}

bool TformVestro::ThumbnailsPending() const
{
    return Gallery->decodePending();
}

void TformVestro::FinishThumbnails()
{
    Gallery->finishDecoding();
}

void TformVestro::setOutputLabelsVisible(bool visible)
{
    for (QWidget* label : {static_cast<QWidget*>(bImprimir), static_cast<QWidget*>(bExportar), static_cast<QWidget*>(bCopiar)})
        label->setVisible(visible);
}

// ---- Qt events ------------------------------------------------------------------

void TformVestro::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    platform::guarded([this] { FormResize(); });
}

bool TformVestro::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        ApplyActivationRule(this);
    return QWidget::event(event);
}

bool TformVestro::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Topicos->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            platform::guarded([this] { TopicosMouseDown(); });
            break;
        case QEvent::ToolTip:
            if (!treeToolTips_)
                return true;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
