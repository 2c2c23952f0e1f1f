// The main window's search panel: the field, the live results and opening
// them. Finding is done by the index (search.h); this file only shows it.

#include "vestro_main_search.h"

#include "ansi.h"
#include "application.h"
#include "cursors.h"
#include "dialogs.h"
#include "htmlview.h"
#include "widgets.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QListWidget>
#include <QPainter>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QStyle>
#include <QTextBlock>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// A list of thousands of rows helps no one; the count says how many there are.
constexpr size_t kShownPerKind = 50;
constexpr int kSnippetWidth = 70;

enum Role { KindRole = Qt::UserRole, TopicRole, PictureRole };
enum RowKind { HeaderRow, TopicRow, PictureRow };

const QColor kMatchColor(0xFF, 0xE0, 0x66);
const QColor kCurrentMatchColor(0xFF, 0x9A, 0x3C);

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

// A result row drawn as its title over its snippet, the matched words of the
// snippet in bold. The row's own text stays plain, for screen readers and
// tool tips.
class ResultDelegate : public QStyledItemDelegate {
public:
    ResultDelegate(const SearchPanel* panel, QObject* parent) : QStyledItemDelegate(parent), panel_(panel) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.data(KindRole).toInt() == HeaderRow) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem look = option;
        initStyleOption(&look, index);
        look.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &look, painter, widget);
        QTextDocument document;
        layOut(document, option, index);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = option.palette;
        context.palette.setColor(QPalette::Text, option.state & QStyle::State_Selected
                                                     ? option.palette.color(QPalette::HighlightedText)
                                                     : option.palette.color(QPalette::Text));
        painter->save();
        painter->translate(textRect(option).topLeft());
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.data(KindRole).toInt() == HeaderRow)
            return QStyledItemDelegate::sizeHint(option, index);
        QTextDocument document;
        layOut(document, option, index);
        return QSize(int(std::ceil(document.idealWidth())) + 2 * kTextMargin,
                     int(std::ceil(document.size().height())) + 2 * kTextMargin);
    }

private:
    static constexpr int kTextMargin = 2;

    // The text is laid out in the list's width, not the row's, which is
    // not known before the row has a size.
    static QRect textRect(const QStyleOptionViewItem& option)
    {
        const auto* list = qobject_cast<const QAbstractItemView*>(option.widget);
        const int width = list ? list->viewport()->width() : option.rect.width();
        return QRect(option.rect.x() + kTextMargin, option.rect.y() + kTextMargin, width - 2 * kTextMargin,
                     option.rect.height() - 2 * kTextMargin);
    }

    void layOut(QTextDocument& document, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        document.setDefaultFont(option.font);
        document.setDocumentMargin(0);
        const QString text = index.data(Qt::DisplayRole).toString();
        const QString title = text.section(QLatin1Char('\n'), 0, 0);
        const QString snippet = text.section(QLatin1Char('\n'), 1);
        QString html = title.toHtmlEscaped();
        if (!snippet.isEmpty())
            html += QStringLiteral("<br>") + EmphasisedHtml(snippet, panel_->MatchesIn(snippet));
        document.setHtml(html);
        document.setTextWidth(std::max(textRect(option).width(), 1));
    }

    const SearchPanel* panel_;
};

}  // namespace

QString EmphasisedHtml(const QString& text, const std::vector<std::pair<int, int>>& spans)
{
    QString html;
    int at = 0;
    for (const auto& [start, end] : spans) {
        if (start < at || end > text.size() || start >= end)
            continue;
        html += text.mid(at, start - at).toHtmlEscaped() + QStringLiteral("<b>")
                + text.mid(start, end - start).toHtmlEscaped() + QStringLiteral("</b>");
        at = end;
    }
    return html + text.mid(at).toHtmlEscaped();
}

std::vector<std::pair<int, int>> SearchPanel::MatchesIn(const QString& text) const
{
    const QByteArray folded = search::foldText(platform::ansi::encode(text));
    std::vector<std::pair<int, int>> words;
    for (const search::Query::Span& span : query_.matchesIn(folded.constData(), folded.size())) {
        qsizetype end = span.start + span.length;
        while (end < folded.size() && search::isWordByte(folded[end]))
            ++end;
        words.emplace_back(int(span.start), int(end));
    }
    return words;
}

SearchPanel::SearchPanel(QWidget* window, QLabel* caption, QWidget* tree, const QFont& buttonFont,
                         std::function<Content()> content)
    : QObject(window)
    , content_(std::move(content))
{
    addControls(caption, tree, buttonFont);
    // "Buscar" opens the search and, while it is open, closes it again.
    connect(bBuscar, &platform::LabelButton::clicked, this, [this] {
        platform::guarded([this] { isOpen() ? Close() : Open(); });
    });
    connect(eBusca, &QLineEdit::textChanged, this, [this] { platform::guarded([this] { showResults(); }); });
    connect(lResultados, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        platform::guarded([this, item] { OpenResult(lResultados->row(item)); });
    });

    auto* find = new QShortcut(QKeySequence::Find, window);
    connect(find, &QShortcut::activated, this, [this] { platform::guarded([this] { Open(); }); });
    // Escape closes the search wherever the focus is in the window (the
    // field and the list take it first, below); it is free while closed.
    // F3 and Shift+F3 go to the next and the previous match in the text shown.
    for (const bool forward : {true, false}) {
        auto* step = new QShortcut(forward ? QKeySequence(Qt::Key_F3) : QKeySequence(Qt::SHIFT | Qt::Key_F3), window);
        connect(step, &QShortcut::activated, this, [this, forward] { StepMatch(forward); });
    }
    closeKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    closeKey_->setEnabled(false);
    connect(closeKey_, &QShortcut::activated, this, [this] { platform::guarded([this] { Close(); }); });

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
    // A mouse user leaves the search by the button at the field's end.
    bFechar = new QAction(eBusca);
    bFechar->setObjectName(QStringLiteral("bFechar"));
    bFechar->setText(QStringLiteral("Fechar a busca"));
    bFechar->setToolTip(QStringLiteral("Fechar a busca e voltar aos tópicos (Esc)"));
    connect(bFechar, &QAction::triggered, this, [this] { platform::guarded([this] { Close(); }); });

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
    lResultados->setItemDelegate(new ResultDelegate(this, lResultados));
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
        if (bFechar->icon().isNull()) {
            bFechar->setIcon(eBusca->style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, eBusca));
            eBusca->addAction(bFechar, QLineEdit::TrailingPosition);
        }
        closeKey_->setEnabled(true);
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
    closeKey_->setEnabled(false);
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
    shownRow_ = -1;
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
    shownRow_ = kind == TopicRow ? row : -1;
    if (kind == TopicRow)
        emit topicChosen(item->data(TopicRole).toInt());
    else if (kind == PictureRow)
        emit pictureChosen(item->data(PictureRole).toString());
}

// Each match is marked to the end of its word, so "Água" found as the
// start of "Águas" marks the whole word.
void SearchPanel::MarkMatches(platform::HtmlView& text)
{
    matches_.clear();
    currentMatch_ = -1;
    marked_ = &text;
    if (text.isHidden())
        return;
    for (QTextBlock block = text.document()->begin(); block.isValid(); block = block.next()) {
        for (const auto& [start, end] : MatchesIn(block.text())) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + start);
            cursor.setPosition(block.position() + end, QTextCursor::KeepAnchor);
            matches_.push_back(cursor);
        }
    }
    if (!matches_.empty())
        showMatch(0);
    else
        text.setExtraSelections({});
}

bool SearchPanel::FoundIn(const QString& text) const
{
    const QByteArray folded = search::foldText(platform::ansi::encode(text));
    return query_.firstMatch(folded.constData(), folded.size()) >= 0;
}

bool SearchPanel::StepMatch(bool forward)
{
    if (!marked_ || matches_.empty() || marked_->isHidden())
        return false;
    // The window drops the marks when it shows another text.
    if (marked_->extraSelections().size() != qsizetype(matches_.size())) {
        matches_.clear();
        return false;
    }
    const int count = int(matches_.size());
    showMatch((currentMatch_ + (forward ? 1 : count - 1)) % count);
    return true;
}

// Every match marked, the current one in a stronger colour, and brought into view.
void SearchPanel::showMatch(int match)
{
    currentMatch_ = match;
    QTextCharFormat look;
    look.setBackground(kMatchColor);
    QTextCharFormat current;
    current.setBackground(kCurrentMatchColor);
    QList<QTextEdit::ExtraSelection> marks;
    for (size_t i = 0; i < matches_.size(); ++i)
        marks.append({matches_[i], int(i) == match ? current : look});
    marked_->setExtraSelections(marks);
    QTextCursor at = matches_[size_t(match)];
    at.clearSelection();
    marked_->setTextCursor(at);
    marked_->ensureCursorVisible();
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
            // Enter again on the topic shown goes on to its next match
            // (Shift+Enter to the one before), as F3 does.
            if (row >= 0 && row == shownRow_ && StepMatch(!(key->modifiers() & Qt::ShiftModifier)))
                return true;
            platform::guarded([this, row] { OpenResult(row); });
            return true;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
