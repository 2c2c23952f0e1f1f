#include "htmltext.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

namespace platform {
namespace {

const QString kLineEnd = QStringLiteral("\r\n");
constexpr int kBlanksPerLevel = 3;

bool isInTable(const QTextDocument& document, const QTextBlock& block)
{
    for (QTextFrame* frame = document.frameAt(block.position()); frame; frame = frame->parentFrame()) {
        if (qobject_cast<QTextTable*>(frame))
            return true;
    }
    return false;
}

// A laid-out line that holds nothing but pictures (and the blanks around
// them) disappears with them; a line left empty by two line breaks stays.
bool holdsOnlyObjects(QStringView text)
{
    bool object = false;
    for (QChar c : text) {
        if (c == QChar::ObjectReplacementCharacter)
            object = true;
        else if (c != QChar::LineSeparator && c != QChar::Space && c != QChar::Nbsp)
            return false;
    }
    return object;
}

QString cleaned(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (c == QChar::ObjectReplacementCharacter || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            continue;
        result += c == QChar::Nbsp ? QChar::Space : c;
    }
    return result;
}

int indentLevel(const QTextBlock& block)
{
    int level = block.blockFormat().indent();
    if (const QTextList* list = block.textList())
        level += list->format().indent();
    return level;
}

// The lines of one block that the selection [selectionStart, selectionEnd)
// reaches, each with its CR LF unless the selection stops inside it.
QStringList selectedLinesOf(const QTextBlock& block, int selectionStart, int selectionEnd)
{
    QStringList lines;
    const QString text = block.text();
    const QTextLayout* layout = block.layout();
    const int blockStart = block.position();
    const QString indent(indentLevel(block) * kBlanksPerLevel, QChar::Space);

    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const QStringView raw = QStringView(text).mid(line.textStart(), line.textLength());
        if (holdsOnlyObjects(raw))
            continue;
        const bool endsWithBreak = raw.endsWith(QChar::LineSeparator);
        const int lineStart = blockStart + line.textStart();
        int contentEnd = lineStart + int(raw.size()) - (endsWithBreak ? 1 : 0);
        // A selection that starts right at a wrap point belongs to the next
        // line only; one that starts on a line break still takes that break.
        const bool breakFollows = endsWithBreak || i == layout->lineCount() - 1;
        // A line that wrapped keeps the blank it wrapped at; the blank that
        // the source's own line break became before a break or the end of
        // a paragraph is not part of the text.
        while (breakFollows && contentEnd > lineStart && text[contentEnd - 1 - blockStart] == QChar::Space)
            --contentEnd;
        const bool reached = lineStart < selectionEnd
                             && (selectionStart < contentEnd || (selectionStart == contentEnd && breakFollows));
        if (!reached)
            continue;
        const int from = std::max(lineStart, selectionStart);
        const int to = std::min(contentEnd, selectionEnd);
        QString piece = from == lineStart ? indent : QString();
        piece += cleaned(QStringView(text).mid(from - blockStart, to - from));
        if (selectionEnd >= contentEnd)
            piece += kLineEnd;
        lines.append(piece);
    }
    return lines;
}

}  // namespace

QString plainTextOf(const QTextDocument& document, const QTextCursor& selection)
{
    if (!selection.hasSelection())
        return QString();
    const int selectionStart = selection.selectionStart();
    const int selectionEnd = selection.selectionEnd();
    document.size();  // lays the document out, so every block has its lines

    QString text;
    bool gap = false;  // paragraph spacing seen since the last line written
    bool havePrevious = false;
    QTextBlockFormat previousFormat;
    bool previousInList = false;

    for (QTextBlock block = document.begin(); block.isValid() && block.position() < selectionEnd;
         block = block.next()) {
        if (!block.isVisible() || block.position() + block.length() - 1 < selectionStart)
            continue;
        const QTextBlockFormat format = block.blockFormat();
        const bool inTable = isInTable(document, block);
        if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            gap = true;
            continue;
        }
        const QStringList lines = block.text().isEmpty() ? QStringList()
                                                         : selectedLinesOf(block, selectionStart, selectionEnd);
        if (lines.isEmpty()) {
            // An empty paragraph is spacing; an empty table cell is nothing.
            if (!inTable)
                gap = true;
            continue;
        }
        // Items of one list (nested lists included) follow each other
        // without spacing, although the view keeps the list's margin on
        // its last outer item.
        const bool inList = block.textList() != nullptr;
        if (havePrevious && (previousFormat.bottomMargin() > 0 || format.topMargin() > 0)
            && !(previousInList && inList))
            gap = true;
        if (gap && !text.isEmpty())
            text += kLineEnd;
        gap = false;
        text += lines.join(QString());
        havePrevious = true;
        previousFormat = format;
        previousInList = inList;
    }
    return text;
}

QString withoutFormControls(const QString& html)
{
    static const QRegularExpression controls(
        QStringLiteral("<(select|textarea|button)\\b[^>]*>.*?</\\1\\s*>|<(input|select|textarea|button)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString result = html;
    result.remove(controls);
    return result;
}

}  // namespace platform
