// The main window's search panel: the field, the live results and opening
// them. Finding is done by the index (search.h); this file only shows it.

#include "vestro_main_search.h"

#include "ansi.h"
#include "application.h"
#include "cursors.h"
#include "dialogs.h"
#include "htmlview.h"
#include "widgets.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QListWidget>
#include <QShortcut>
#include <QTextBlock>
#include <QThread>
#include <QVBoxLayout>

namespace {

// A list of thousands of rows helps no one; the count says how many there are.
constexpr size_t kShownPerKind = 50;
constexpr int kSnippetWidth = 70;

enum Role { KindRole = Qt::UserRole, TopicRole, PictureRole };
enum RowKind { HeaderRow, TopicRow, PictureRow };

const QColor kMatchColor(0xFF, 0xE0, 0x66);

QString countText(size_t topics, size_t pictures)
{
    if (topics + pictures == 0)
        return QStringLiteral("Nenhum resultado");
    const auto part = [](size_t n, const char* one, const char* many) {
        return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? one : many);
    };
    return part(topics, "tópico", "tópicos") + QStringLiteral(", ") + part(pictures, "imagem", "imagens");
}

QString headerText(const QString& kind, size_t total)
{
    if (total <= kShownPerKind)
        return kind;
    return kind + QStringLiteral(" (os primeiros %1 de %2)").arg(kShownPerKind).arg(total);
}

}  // namespace

SearchPanel::SearchPanel(QWidget* window, QLabel* caption, QWidget* tree, const QFont& buttonFont,
                         std::function<Content()> content)
    : QObject(window)
    , content_(std::move(content))
{
    addControls(caption, tree, buttonFont);
    connect(bBuscar, &platform::LabelButton::clicked, this, [this] { platform::guarded([this] { Open(); }); });
    connect(eBusca, &QLineEdit::textChanged, this, [this] { platform::guarded([this] { showResults(); }); });
    connect(lResultados, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        platform::guarded([this, item] { OpenResult(lResultados->row(item)); });
    });

    auto* find = new QShortcut(QKeySequence::Find, window);
    connect(find, &QShortcut::activated, this, [this] { platform::guarded([this] { Open(); }); });

    // Built once the window is on screen, so the start is not slowed.
    platform::afterFirstPaint(window, [this] { StartIndexing(); });
}

void SearchPanel::addControls(QLabel* caption, QWidget* tree, const QFont& buttonFont)
{
    // "Buscar" stands on the right of the caption, which keeps its place and size.
    bBuscar = new platform::LabelButton(QStringLiteral("Buscar"), caption);
    bBuscar->setObjectName(QStringLiteral("bBuscar"));
    bBuscar->setFont(buttonFont);
    bBuscar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bBuscar->setAccessibleName(QStringLiteral("Buscar"));
    bBuscar->setToolTip(QStringLiteral("Buscar nos textos e nas imagens (Ctrl+F)"));
    platform::cursors::useCursor(bBuscar, platform::cursors::Hand);
    auto* captionLayout = new QHBoxLayout(caption);
    captionLayout->setContentsMargins(0, 0, 6, 0);
    captionLayout->addStretch(1);
    captionLayout->addWidget(bBuscar);

    QWidget* panel = tree->parentWidget();
    auto* layout = qobject_cast<QVBoxLayout*>(panel->layout());
    const int treeAt = layout->indexOf(tree);

    eBusca = new QLineEdit(panel);
    eBusca->setObjectName(QStringLiteral("eBusca"));
    eBusca->setAccessibleName(QStringLiteral("Buscar"));
    eBusca->setPlaceholderText(QStringLiteral("Palavras ou \"frase\""));
    eBusca->hide();
    eBusca->installEventFilter(this);
    layout->insertWidget(treeAt, eBusca);

    lBusca = new QLabel(panel);
    lBusca->setObjectName(QStringLiteral("lBusca"));
    lBusca->setFont(tree->font());
    lBusca->setWordWrap(true);
    lBusca->hide();
    layout->insertWidget(treeAt + 1, lBusca);

    lResultados = new QListWidget(panel);
    lResultados->setObjectName(QStringLiteral("lResultados"));
    lResultados->setAccessibleName(QStringLiteral("Resultados da busca"));
    lResultados->setFont(tree->font());
    lResultados->setFrameShape(QFrame::NoFrame);
    lResultados->setWordWrap(true);
    lResultados->setTextElideMode(Qt::ElideNone);
    lResultados->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lResultados->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lResultados->setPalette(tree->palette());
    lResultados->hide();
    lResultados->installEventFilter(this);
    layout->insertWidget(treeAt + 2, lResultados, 1);

    // Reading order: "Buscar" on the caption, the field and the results when
    // they are shown, then the tree.
    QWidget::setTabOrder(bBuscar, eBusca);
    QWidget::setTabOrder(eBusca, lResultados);
    QWidget::setTabOrder(lResultados, tree);
}

SearchPanel::~SearchPanel()
{
    if (builder_) {
        stopBuilding_ = true;
        builder_->wait();
        delete builder_;
    }
}

bool SearchPanel::isOpen() const
{
    return !eBusca->isHidden();
}

void SearchPanel::Open()
{
    if (!isOpen()) {
        // The clear button's icon is looked up in the icon theme, which
        // costs the start of the program time if done when the field is made.
        eBusca->setClearButtonEnabled(true);
        emit opened();
        eBusca->show();
        lBusca->show();
        lResultados->show();
        showResults();
    }
    eBusca->setFocus(Qt::ShortcutFocusReason);
    eBusca->selectAll();
    StartIndexing();
}

void SearchPanel::Close()
{
    if (!isOpen())
        return;
    eBusca->hide();
    lBusca->hide();
    lResultados->hide();
    emit closed();
}

// ---- The index -------------------------------------------------------------------

void SearchPanel::StartIndexing()
{
    if (index_ || builder_)
        return;
    Content content = content_();
    search::Sources sources;
    sources.topicTitles = std::move(content.topicTitles);
    sources.pictureIndex = std::move(content.pictureIndex);
    sources.imageFolder = std::move(content.imageFolder);
    // The texts are read on the worker through a copy of their own.
    sources.topicTexts = std::move(content.texts);

    // The index shipped with the content, or the one made before in the
    // cache, is checked and opened on the worker; failing both it is made
    // there, at low priority.
    builder_ = QThread::create([this, sources, folder = std::move(content.folder)] {
        try {
            built_ = search::Index::openOrBuild(sources, search::Index::shippedFile(folder),
                                                search::Index::cacheFile(folder), &stopBuilding_);
        } catch (const std::exception& error) {
            buildError_ = QString::fromUtf8(error.what());
        }
    });
    connect(builder_, &QThread::finished, this, &SearchPanel::indexFinished);
    builder_->start(QThread::LowPriority);
}

void SearchPanel::indexFinished()
{
    // Finished was sent from the thread itself: it may still be on its way out.
    builder_->wait();
    delete builder_;
    builder_ = nullptr;
    index_ = std::move(built_);
    if (isOpen())
        platform::guarded([this] { showResults(); });
    emit indexBuilt();
}

// ---- Results -------------------------------------------------------------------

void SearchPanel::showResults()
{
    query_ = search::Query(eBusca->text());
    // One layout and paint for the whole list, not one per row.
    lResultados->setUpdatesEnabled(false);
    const auto updateOnReturn = qScopeGuard([this] { lResultados->setUpdatesEnabled(true); });
    lResultados->clear();
    if (!index_) {
        announce(buildError_.isEmpty() ? QStringLiteral("Preparando a busca…")
                                       : QStringLiteral("A busca não está disponível: ") + buildError_);
        return;
    }
    if (query_.isEmpty()) {
        announce(QString());
        return;
    }
    const search::Results results = index_->find(query_, kShownPerKind);
    const auto addRows = [this](const QString& kind, const std::vector<search::Result>& rows, qsizetype total) {
        if (rows.empty())
            return;
        auto* header = new QListWidgetItem(headerText(kind, size_t(total)), lResultados);
        header->setFlags(Qt::NoItemFlags);
        header->setData(KindRole, HeaderRow);
        QFont bold = lResultados->font();
        bold.setBold(true);
        header->setFont(bold);
        for (size_t i = 0; i < rows.size() && i < kShownPerKind; ++i) {
            const search::Result& result = rows[i];
            const QString snippet = index_->snippet(result, query_, kSnippetWidth);
            const QString title = index_->title(result);
            auto* item = new QListWidgetItem(snippet.isEmpty() ? title : title + QLatin1Char('\n') + snippet, lResultados);
            item->setData(KindRole, result.kind == search::Result::Topic ? TopicRow : PictureRow);
            item->setData(TopicRole, result.topic);
            item->setData(PictureRole, index_->pictureName(result));
            item->setToolTip(snippet);
        }
    };
    addRows(QStringLiteral("Tópicos"), results.topics, results.topicCount);
    addRows(QStringLiteral("Imagens"), results.pictures, results.pictureCount);
    announce(countText(size_t(results.topicCount), size_t(results.pictureCount)));
}

void SearchPanel::announce(const QString& text)
{
    lBusca->setText(text);
    lBusca->setVisible(isOpen() && !text.isEmpty());
    lResultados->setAccessibleDescription(text);
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(lResultados, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
        QAccessibleEvent named(lBusca, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
    }
}

void SearchPanel::moveCurrent(int step)
{
    int row = lResultados->currentRow();
    for (int next = row + step; next >= 0 && next < lResultados->count(); next += step) {
        if (lResultados->item(next)->flags() & Qt::ItemIsEnabled) {
            row = next;
            break;
        }
    }
    if (row >= 0 && row != lResultados->currentRow()) {
        lResultados->setCurrentRow(row);
        lResultados->scrollToItem(lResultados->item(row));
    }
}

void SearchPanel::OpenResult(int row)
{
    QListWidgetItem* item = lResultados->item(row);
    if (!item)
        return;
    lResultados->setCurrentRow(row);
    const int kind = item->data(KindRole).toInt();
    if (kind == TopicRow)
        emit topicChosen(item->data(TopicRole).toInt());
    else if (kind == PictureRow)
        emit pictureChosen(item->data(PictureRole).toString());
}

void SearchPanel::MarkMatches(platform::HtmlView& text) const
{
    if (text.isHidden())
        return;
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat look;
    look.setBackground(kMatchColor);
    for (QTextBlock block = text.document()->begin(); block.isValid(); block = block.next()) {
        const QByteArray folded = search::foldText(platform::ansi::encode(block.text()));
        for (const search::Query::Span& span : query_.matchesIn(folded.constData(), folded.size())) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + int(span.start));
            cursor.setPosition(block.position() + int(span.start + span.length), QTextCursor::KeepAnchor);
            marks.append({cursor, look});
        }
    }
    text.setExtraSelections(marks);
    if (!marks.isEmpty()) {
        QTextCursor first = marks.front().cursor;
        first.clearSelection();
        text.setTextCursor(first);
        text.ensureCursorVisible();
    }
}

// ---- Events ---------------------------------------------------------------------

bool SearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == eBusca || watched == lResultados) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
            platform::guarded([this] { Close(); });
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (watched == eBusca || key->modifiers() == Qt::NoModifier) {
                moveCurrent(key->key() == Qt::Key_Down ? 1 : -1);
                return true;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            if (lResultados->currentRow() < 0)
                moveCurrent(1);
            const int row = lResultados->currentRow();
            platform::guarded([this, row] { OpenResult(row); });
            return true;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
