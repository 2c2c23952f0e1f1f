/*
 * Builds the side panel with the title, legend text, link fields and the list of findings, and
 * passes what the author does to the window through the on... callbacks. showDocument fills the
 * fields from a document, a selection and findings. It sets showing_ while it does, so the signals
 * that filling raises are not taken as typing. Typing in the text field is tracked by
 * editingText_: each change calls onTextTyped, Enter or leaving the field calls onTextCommitted,
 * and Escape calls onTextCancelled. The field keeps the typed text over later showDocument calls
 * until finishTextEditing clears the flag.
 */
#include "legendpanel.h"

#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace editor {
namespace {

// Item data roles under which each finding's entry in the list keeps the legend and point it is
// about.
constexpr int kLegendRole = Qt::UserRole + 1;
constexpr int kPointRole = Qt::UserRole + 2;

// The buddy lets the label's & mnemonic move the keyboard to its field; bold sets the caption
// apart from the fields.
QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QString lineOf(const contentcheck::Problem& problem)
{
    // Gives "linha 3, erro: message"; a finding whose line is 0 or less leaves the line out.
    const QString kind = problem.severity == contentcheck::Severity::Error ? QStringLiteral("erro") : QStringLiteral("aviso");
    return problem.line > 0 ? QStringLiteral("linha %1, %2: %3").arg(problem.line).arg(kind, problem.message)
                            : QStringLiteral("%1: %2").arg(kind, problem.message);
}

}  // namespace

LegendPanel::LegendPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);

    eTitulo = new QLineEdit(this);
    eTitulo->setAccessibleName(QStringLiteral("Título da imagem"));
    layout->addWidget(caption(QStringLiteral("&Título da imagem"), eTitulo, this));
    layout->addWidget(eTitulo);
    bBaseRes = new QPushButton(QStringLiteral("Usar o tamanho da imagem como BaseRes"), this);
    bBaseRes->setAccessibleName(bBaseRes->text());
    bBaseRes->hide();
    layout->addWidget(bBaseRes);

    lLegenda = new QLabel(this);
    lLegenda->setWordWrap(true);
    layout->addSpacing(6);
    layout->addWidget(lLegenda);

    eTexto = new QPlainTextEdit(this);
    eTexto->setTabChangesFocus(true);
    eTexto->setAccessibleName(QStringLiteral("Texto da legenda"));
    eTexto->setAccessibleDescription(QStringLiteral("Enter grava; Shift+Enter quebra a linha; Esc desfaz o que foi digitado"));
    eTexto->setFixedHeight(80);
    eTexto->installEventFilter(this);
    layout->addWidget(caption(QStringLiteral("Te&xto (Shift+Enter quebra a linha)"), eTexto, this));
    layout->addWidget(eTexto);
    lRecusa = new QLabel(this);
    lRecusa->setWordWrap(true);
    QPalette refusal = lRecusa->palette();
    refusal.setColor(QPalette::WindowText, QColor(0xB0, 0, 0));
    lRecusa->setPalette(refusal);
    lRecusa->hide();
    layout->addWidget(lRecusa);

    eLink = new QLineEdit(this);
    eLink->setAccessibleName(QStringLiteral("Leva à imagem"));
    eLink->setPlaceholderText(QStringLiteral("nenhuma"));
    auto* completer = new QCompleter(new QStringListModel(eLink), eLink);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    eLink->setCompleter(completer);
    layout->addWidget(caption(QStringLiteral("&Leva à imagem (LinkTo)"), eLink, this));
    layout->addWidget(eLink);

    lProblemas = new QListWidget(this);
    lProblemas->setWordWrap(true);
    lProblemas->setAccessibleName(QStringLiteral("Problemas do arquivo de legendas"));
    layout->addSpacing(6);
    layout->addWidget(caption(QStringLiteral("&Problemas"), lProblemas, this));
    layout->addWidget(lProblemas, 1);

    // isModified is set only by the author's edits. It is cleared before the callback, so Enter
    // followed by losing focus, which both raise editingFinished, commits once.
    connect(eTitulo, &QLineEdit::editingFinished, this, [this] {
        if (!showing_ && eTitulo->isModified() && onTitleCommitted) {
            eTitulo->setModified(false);
            onTitleCommitted(eTitulo->text());
        }
    });
    connect(eLink, &QLineEdit::editingFinished, this, [this] {
        if (!showing_ && eLink->isModified() && onLinkCommitted) {
            eLink->setModified(false);
            onLinkCommitted(eLink->text().trimmed());
        }
    });
    // setPlainText in showDocument also raises textChanged; showing_ keeps that from counting as
    // typing.
    connect(eTexto, &QPlainTextEdit::textChanged, this, [this] {
        if (showing_)
            return;
        editingText_ = true;
        if (onTextTyped)
            onTextTyped(typedText());
    });
    connect(bBaseRes, &QPushButton::clicked, this, [this] {
        if (onUsePictureSize)
            onUsePictureSize();
    });
    // Only entries whose legend role is 0 or more lead to a legend; the click and the keyboard
    // activation share this handler.
    const auto chooseProblem = [this](QListWidgetItem* item) {
        if (item && onProblemChosen && item->data(kLegendRole).toInt() >= 0)
            onProblemChosen({item->data(kLegendRole).toInt(), item->data(kPointRole).toInt()});
    };
    connect(lProblemas, &QListWidget::itemClicked, this, chooseProblem);
    connect(lProblemas, &QListWidget::itemActivated, this, chooseProblem);
}

void LegendPanel::setPictureNames(const QStringList& names)
{
    // The completer's model is the QStringListModel made in the constructor, which is what makes
    // this cast hold.
    static_cast<QStringListModel*>(eLink->completer()->model())->setStringList(names);
}

void LegendPanel::showDocument(const LegendDocument* document, LegendHit selection,
                               const std::vector<contentcheck::Problem>& problems)
{
    showing_ = true;
    document_ = document;
    selection_ = selection;
    const TLinks* links = document ? &document->links() : nullptr;
    const bool chosen = links && selection.legend >= 0 && selection.legend < links->Count;
    // A field the author is editing, focused and modified, keeps what they typed. Otherwise the
    // text is replaced only when it differs, so the cursor is not reset for nothing.
    const auto showText = [](QLineEdit* field, const QString& text) {
        if ((!field->hasFocus() || !field->isModified()) && field->text() != text)
            field->setText(text);
    };
    showText(eTitulo, links ? links->Titulo : QString());
    eTitulo->setEnabled(document != nullptr);
    // The button shows only for an existing document whose BaseRes has a side of 0 or less; a
    // document still to be made gets its BaseRes from the picture.
    bBaseRes->setVisible(document && document->exists() && (links->BaseRes.x() <= 0 || links->BaseRes.y() <= 0));

    // Numbers are shown from 1: legend index 1, point 0 of a 5-legend set gives "Legenda 2 de 5,
    // ponto 1 de 3" when that legend has 3 points.
    if (!chosen)
        lLegenda->setText(links && links->Count > 0 ? QStringLiteral("Nenhuma legenda escolhida: clique numa delas ou use Tab na imagem.")
                                                    : QStringLiteral("Sem legendas: dê um duplo clique na imagem para criar uma."));
    else if (selection.point < 0)
        lLegenda->setText(QStringLiteral("Legenda %1 de %2").arg(selection.legend + 1).arg(links->Count));
    else
        lLegenda->setText(QStringLiteral("Legenda %1 de %2, ponto %3 de %4")
                              .arg(selection.legend + 1)
                              .arg(links->Count)
                              .arg(selection.point + 1)
                              .arg(links->Items[size_t(selection.legend)].LineCount));
    // While the author types, the field keeps their text. The document holds CRLF and the field
    // holds LF, so "a\r\nb" is compared as "a\nb" before any replacement.
    if (!editingText_) {
        const QString text = chosen ? links->Items[size_t(selection.legend)].Text : QString();
        if (eTexto->toPlainText() != QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")))
            eTexto->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    }
    eTexto->setEnabled(chosen);
    showText(eLink, chosen ? links->Items[size_t(selection.legend)].LinkTo : QString());
    eLink->setEnabled(chosen);

    // Built again only when the findings changed: a drag changes the
    // document at every move, its findings seldom.
    QStringList shown;
    if (document && !document->exists())
        shown << QStringLiteral("Esta imagem ainda não tem arquivo de legendas: ele é criado ao salvar a primeira mudança.");
    // Each finding's entry carries, after a NUL character, its legend and point. Two findings with
    // the same words at different places then still count as a change. The part after the NUL is
    // never shown.
    for (const contentcheck::Problem& problem : problems)
        shown << lineOf(problem) + QChar(0) + QString::number(problem.legend) + QLatin1Char(',') + QString::number(problem.point);
    if (document && document->exists() && problems.empty())
        shown << QStringLiteral("Nenhum problema.");
    // The list is rebuilt only when the entries differ, so the current item and scroll position
    // survive most repaints.
    if (shown != shownProblems_) {
        shownProblems_ = shown;
        lProblemas->clear();
        size_t next = 0;
        for (const QString& entry : shown) {
            auto* item = new QListWidgetItem(entry.section(QChar(0), 0, 0), lProblemas);
            // The entries with no NUL are the note about a missing file and "Nenhum problema.",
            // and they take no finding. next therefore advances only over findings, in the order
            // they were added to shown.
            if (!entry.contains(QChar(0)))
                continue;
            const contentcheck::Problem& problem = problems[next++];
            item->setData(kLegendRole, problem.legend);
            item->setData(kPointRole, problem.point);
            item->setForeground(problem.severity == contentcheck::Severity::Error ? QColor(0xB0, 0, 0) : QColor(0x90, 0x50, 0));
        }
    }
    showing_ = false;
}

QString LegendPanel::typedText() const
{
    // The field's LF breaks go back to the CRLF the document holds: "a\nb" becomes "a\r\nb".
    return eTexto->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void LegendPanel::editText()
{
    eTexto->setFocus(Qt::OtherFocusReason);
    eTexto->selectAll();
}

void LegendPanel::showTextRefusal(const QString& reason)
{
    lRecusa->setText(reason);
    lRecusa->setVisible(!reason.isEmpty());
}

void LegendPanel::finishTextEditing()
{
    editingText_ = false;
    showTextRefusal(QString());
}

void LegendPanel::commitText()
{
    // Only acts while typing, so focus leaving an untouched field makes no edit.
    if (!editingText_)
        return;
    if (onTextCommitted)
        onTextCommitted();
}

bool LegendPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == eTexto && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter without Shift commits and is swallowed. Shift+Enter inserts a plain "\n" itself,
        // so typedText sees an ordinary line break.
        if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
            commitText();
            return true;
        }
        if (enter) {
            eTexto->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        // Escape is taken only while typing; otherwise it goes on to the field and its parents.
        if (key->key() == Qt::Key_Escape && editingText_) {
            if (onTextCancelled)
                onTextCancelled();
            return true;
        }
    }
    // Losing focus commits what was typed, but the event still reaches the field.
    if (watched == eTexto && event->type() == QEvent::FocusOut)
        commitText();
    return QWidget::eventFilter(watched, event);
}

}  // namespace editor
