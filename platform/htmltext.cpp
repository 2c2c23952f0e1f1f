#include "htmltext.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <iterator>
#include <vector>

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

namespace {

// A word character as a regular expression's \b sees it, without Unicode
// properties: ASCII letters, digits and "_".
bool isWordChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

// Whether text at `at` holds `word` ignoring ASCII case.
bool hasWordAt(QStringView text, qsizetype at, QLatin1StringView word)
{
    return at + word.size() <= text.size() && text.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// The form control whose name begins at `at` (just after a "<"), or -1.
int controlAt(QStringView html, qsizetype at)
{
    static const QLatin1StringView names[] = {QLatin1StringView("select"), QLatin1StringView("textarea"),
                                              QLatin1StringView("button"), QLatin1StringView("input")};
    for (int i = 0; i < 4; ++i) {
        const qsizetype end = at + names[i].size();
        if (hasWordAt(html, at, names[i]) && (end == html.size() || !isWordChar(html[end])))
            return i;
    }
    return -1;
}

// Where every closing tag "</name>" (blanks allowed before the ">") starts
// and ends, in order; found in one pass, so that each opening tag finds its
// closing one without searching the rest of the text again.
struct TagSpan {
    qsizetype start;
    qsizetype end;
};

std::vector<TagSpan> closingTags(QStringView html, QLatin1StringView name)
{
    std::vector<TagSpan> ends;
    for (qsizetype p = html.indexOf(QLatin1StringView("</")); p >= 0; p = html.indexOf(QLatin1StringView("</"), p + 2)) {
        if (!hasWordAt(html, p + 2, name))
            continue;
        qsizetype q = p + 2 + name.size();
        while (q < html.size() && html[q].isSpace())
            ++q;
        if (q < html.size() && html[q] == QLatin1Char('>'))
            ends.push_back({p, q + 1});
    }
    return ends;
}

}  // namespace

QString withoutFormControls(const QString& html)
{
    // An element with content runs from its opening tag to the first closing
    // tag of its name after that tag; without one, only the tag itself goes.
    // Every character is looked at a fixed number of times.
    const QStringView text(html);
    if (!text.contains(QLatin1Char('<')))
        return html;
    const QLatin1StringView withContent[] = {QLatin1StringView("select"), QLatin1StringView("textarea"),
                                             QLatin1StringView("button")};
    std::vector<TagSpan> closes[3];
    size_t nextClose[3] = {0, 0, 0};
    bool closesFound = false;

    QString result;
    result.reserve(html.size());
    qsizetype copied = 0;
    for (qsizetype p = text.indexOf(QLatin1Char('<')); p >= 0; p = text.indexOf(QLatin1Char('<'), p)) {
        const int control = controlAt(text, p + 1);
        if (control < 0) {
            ++p;
            continue;
        }
        const qsizetype tagEnd = text.indexOf(QLatin1Char('>'), p + 1);
        if (tagEnd < 0)
            break;  // no ">" is left for this or any later tag
        qsizetype end = tagEnd + 1;
        if (control < 3) {
            if (!closesFound) {
                for (int i = 0; i < 3; ++i)
                    closes[i] = closingTags(text, withContent[i]);
                closesFound = true;
            }
            const std::vector<TagSpan>& list = closes[control];
            size_t& next = nextClose[control];
            // The first closing tag that starts after the opening tag.
            while (next < list.size() && list[next].start < end)
                ++next;
            if (next < list.size())
                end = list[next].end;
        }
        result += text.mid(copied, p - copied);
        copied = end;
        p = end;
    }
    result += text.mid(copied);
    return result;
}

bool htmlElementHoldsOthers(QStringView name)
{
    static const char* const names[] = {"area", "base", "br", "col", "dd", "dt", "embed", "hr", "img", "input",
                                        "li", "link", "meta", "option", "p", "param", "source", "td", "th", "tr",
                                        "wbr"};
    for (const char* candidate : names)
        if (name.compare(QLatin1StringView(candidate), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

bool isHtmlTagNameChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

QString htmlBeyondLimits(const QString& html)
{
    if (html.size() > kHtmlCharacterLimit)
        return QStringLiteral("Texto grande demais para mostrar (mais de %1 milhões de caracteres)")
            .arg(kHtmlCharacterLimit / 1000000);

    // The open elements, innermost last. An end tag closes the innermost
    // open element of its name and every element opened inside it, as the
    // parser does; one without an open element of its name closes nothing.
    std::vector<QStringView> open;
    int tables = 0;
    const QStringView text(html);
    qsizetype nextGreater = 0;
    for (qsizetype p = text.indexOf(QLatin1Char('<')); p >= 0; p = text.indexOf(QLatin1Char('<'), p + 1)) {
        if (text.mid(p + 1, 3) == QLatin1StringView("!--")) {
            const qsizetype end = text.indexOf(QLatin1StringView("-->"), p + 4);
            if (end < 0)
                break;
            p = end + 2;
            continue;
        }
        const bool closing = p + 1 < text.size() && text[p + 1] == QLatin1Char('/');
        const qsizetype nameStart = p + (closing ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < text.size() && isHtmlTagNameChar(text[nameEnd]))
            ++nameEnd;
        if (nameEnd == nameStart)
            continue;
        const QStringView name = text.mid(nameStart, nameEnd - nameStart);
        const bool table = name.compare(QLatin1StringView("table"), Qt::CaseInsensitive) == 0;
        if (closing) {
            // Searching from the innermost element costs at most the depth
            // limit per tag.
            for (auto it = open.rbegin(); it != open.rend(); ++it) {
                if (it->compare(name, Qt::CaseInsensitive) == 0) {
                    const auto first = std::prev(it.base());
                    for (auto closed = first; closed != open.end(); ++closed)
                        if (closed->compare(QLatin1StringView("table"), Qt::CaseInsensitive) == 0)
                            --tables;
                    open.erase(first, open.end());
                    break;
                }
            }
            continue;
        }
        // The ">" found last is reused until the scan passes it, so text
        // with many "<" and no ">" is still read once.
        if (nextGreater >= 0 && nextGreater < nameEnd)
            nextGreater = text.indexOf(QLatin1Char('>'), nameEnd);
        const bool selfClosing = nextGreater > 0 && text[nextGreater - 1] == QLatin1Char('/');
        if (selfClosing || !htmlElementHoldsOthers(name))
            continue;
        open.push_back(name);
        if (table && ++tables > kHtmlTableDepthLimit)
            return QStringLiteral("Texto com tabelas aninhadas demais (mais de %1 níveis)").arg(kHtmlTableDepthLimit);
        if (qsizetype(open.size()) > kHtmlDepthLimit)
            return QStringLiteral("Texto com marcas aninhadas demais (mais de %1 níveis)").arg(kHtmlDepthLimit);
    }
    return QString();
}
}  // namespace platform
