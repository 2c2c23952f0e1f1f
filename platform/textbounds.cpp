/*
 * Keeps rich text within the limits the program can lay out, in two passes. boundHtml scans the
 * raw HTML once, before Qt parses it. It counts blocks, quadratic list work, text weighted by
 * table nesting and table grid cells. It rewrites oversized span values, and when a limit is
 * passed it cuts the HTML, closing its open elements and adding the note. boundDocument then works
 * on the parsed QTextDocument: it clamps character, block, list and frame formats, reporting each
 * kind once through Findings. Only after that does LayoutEstimate measure height and unbreakable
 * words, so it reads clamped sizes, and cutDocument removes the rest.
 */
#include "textbounds.h"

#include "htmltext.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>
#include <QSize>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace platform {

// The same note ends both a cut HTML text (HtmlBounder::cut) and a cut document (cutDocument).
QString textCutNote()
{
    return QStringLiteral("Texto longo demais: o restante foi omitido.");
}

namespace {

// ---- The HTML before parsing --------------------------------------------------

// What a tag adds to the layout.
enum class TagKind { Other, Block, List, Item, Table, Row, Cell, Break, Picture };

TagKind kindOf(QStringView name)
{
    struct Entry {
        const char* name;
        TagKind kind;
    };
    static const Entry entries[] = {
        {"p", TagKind::Block},      {"div", TagKind::Block},       {"h1", TagKind::Block},
        {"h2", TagKind::Block},     {"h3", TagKind::Block},        {"h4", TagKind::Block},
        {"h5", TagKind::Block},     {"h6", TagKind::Block},        {"blockquote", TagKind::Block},
        {"pre", TagKind::Block},    {"center", TagKind::Block},    {"dl", TagKind::Block},
        {"dt", TagKind::Block},     {"dd", TagKind::Block},        {"hr", TagKind::Block},
        {"address", TagKind::Block}, {"ul", TagKind::List},        {"ol", TagKind::List},
        {"li", TagKind::Item},      {"table", TagKind::Table},     {"tr", TagKind::Row},
        {"td", TagKind::Cell},      {"th", TagKind::Cell},         {"br", TagKind::Break},
        {"img", TagKind::Picture},
    };
    // No entry name is longer than 10 characters, so longer names skip the scan. The match ignores
    // case: "TD" is a cell.
    if (name.size() > 10)
        return TagKind::Other;
    for (const Entry& entry : entries) {
        if (name.compare(QLatin1StringView(entry.name), Qt::CaseInsensitive) == 0)
            return entry.kind;
    }
    return TagKind::Other;
}

struct OpenElement {
    // A view into the HTML being scanned, which must outlive the bounder.
    QStringView name;
    TagKind kind;
};

// A table as far as its HTML has come: the grid the parser will make of it
// has max(rows, the last row a rowspan reaches) rows of its widest row's
// columns, short rows padded with empty cells.
struct TableState {
    // Rows opened so far; a cell before any row counts as the first.
    qint64 rows = 0;
    qint64 columns = 0;  // of the current row
    // Columns of the widest row so far, which is the width of every row once short rows are
    // padded.
    qint64 widest = 0;
    // One past the last row index a rowspan reaches.
    qint64 spanEnd = 0;
    // A power of two, so text and cells inside nested tables weigh more.
    qint64 weight = 1;   // 2 per table around it
    // How much of grid() is already in the block count, so that only growth is added later.
    qint64 counted = 0;  // grid cells already counted as blocks

    // For example, 2 rows, a rowspan reaching row 4, 3 columns and a weight of 2 give 4 * 3 * 2 =
    // 24 blocks.
    qint64 grid() const { return std::max(rows, spanEnd) * widest * weight; }
};

struct SpanAttribute {
    bool isColumn = false;
    // Offsets into the whole text, so that a rewrite can copy the text up to valueStart and go on
    // from valueEnd.
    qsizetype valueStart = 0;  // the value as written, without its quotes
    qsizetype valueEnd = 0;
};

// The colspan and rowspan attributes of a cell's tag whose name ends at
// `from`, read as the parser reads attributes (quoted values may hold ">"),
// and where the tag ends (one past its ">", or the text's end).
qsizetype readSpanAttributes(QStringView text, qsizetype from, std::vector<SpanAttribute>& spans)
{
    const qsizetype length = text.size();
    qsizetype i = from;
    // Each attribute key runs up to a blank, "=" or ">". A key without "=" is skipped, and the
    // scan goes on after it.
    while (i < length) {
        const QChar c = text[i];
        if (c == QLatin1Char('>'))
            return i + 1;
        if (c.isSpace() || c == QLatin1Char('/')) {
            ++i;
            continue;
        }
        const qsizetype keyStart = i;
        while (i < length && !text[i].isSpace() && text[i] != QLatin1Char('=') && text[i] != QLatin1Char('>'))
            ++i;
        const QStringView key = text.mid(keyStart, i - keyStart);
        qsizetype j = i;
        while (j < length && text[j].isSpace())
            ++j;
        if (j >= length || text[j] != QLatin1Char('='))
            continue;
        ++j;
        while (j < length && text[j].isSpace())
            ++j;
        qsizetype valueStart = j;
        qsizetype valueEnd = j;
        if (j < length && (text[j] == QLatin1Char('"') || text[j] == QLatin1Char('\''))) {
            // An unmatched quote runs the value, and the tag, to the end of the text. For example,
            // in `<td title="a>b" colspan=2>` the tag ends after the last ">", and the span value
            // is "2".
            const qsizetype close = text.indexOf(text[j], j + 1);
            valueStart = j + 1;
            valueEnd = close < 0 ? length : close;
            i = close < 0 ? length : close + 1;
        } else {
            while (j < length && !text[j].isSpace() && text[j] != QLatin1Char('>'))
                ++j;
            valueEnd = j;
            i = j;
        }
        // Other attributes are read only to find where the tag ends.
        const bool column = key.compare(QLatin1StringView("colspan"), Qt::CaseInsensitive) == 0;
        if (column || key.compare(QLatin1StringView("rowspan"), Qt::CaseInsensitive) == 0)
            spans.push_back({column, valueStart, valueEnd});
    }
    return length;
}

// Copies the HTML to out_ lazily. copied_ marks how far text_ has gone into out_, and while
// nothing is rewritten or cut out_ stays empty and the input is returned as it is.
class HtmlBounder {
public:
    explicit HtmlBounder(const QString& html)
        : html_(html)
        , text_(html)
    {
    }

    BoundedHtml run();

private:
    // Cuts the text at `at`: what comes before it, its open elements closed,
    // then the note.
    void cut(qsizetype at, const QString& code, const QString& message);
    // Counts the characters of text between tags; false when it cut there.
    bool countText(qsizetype from, qsizetype to);
    // The effect of an opening tag; false when it cut there.
    bool open(qsizetype at, TagKind kind, qsizetype nameEnd, qsizetype& tagEnd);
    void close(QStringView name);
    bool addBlocks(qsizetype at, qint64 count);
    TableState& currentTable();
    // Recounts a table's grid after a change; false (and nothing changed)
    // when the grid would pass the limit.
    bool regrid(qsizetype at, TableState& table, const TableState& changed);

    const QString& html_;
    // A view of html_; every offset the scan uses is an index into it.
    QStringView text_;
    BoundedHtml result_;
    QString out_;
    qsizetype copied_ = 0;
    bool cut_ = false;

    // Elements that hold others, innermost last, as the parser would nest them.
    std::vector<OpenElement> open_;
    std::vector<qint64> lists_;  // the blocks of each open list so far
    std::vector<TableState> tables_;
    bool implicitTable_ = false;  // cells outside any table make one
    qint64 blocks_ = 0;
    // The sum, over all lists, of the cost of each paragraph added to them.
    qint64 listWork_ = 0;
    // Characters inside tables, each weighted by the tables around it.
    qint64 tableText_ = 0;
    // Only the first span rewrite is reported, but every one is rewritten.
    bool spanReported_ = false;
};

void HtmlBounder::cut(qsizetype at, const QString& code, const QString& message)
{
    // The text up to the cut joins what is already copied. copied_ at the end means run appends
    // nothing more.
    out_ += text_.mid(copied_, at - copied_);
    copied_ = text_.size();
    // Innermost first, so the closing tags nest correctly.
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
        out_ += QStringLiteral("</") + it->name.toString() + QLatin1Char('>');
    out_ += QStringLiteral("<p>") + textCutNote() + QStringLiteral("</p>");
    // Reported with its place in the HTML, and marked as a cut.
    result_.bounds.push_back({code, message, at, QString(), true});
    cut_ = true;
}

// Counts are added only while within the limit. Past it the text is cut and blocks_ is left
// unchanged.
bool HtmlBounder::addBlocks(qsizetype at, qint64 count)
{
    if (blocks_ + count <= kTextBlockLimit) {
        blocks_ += count;
        return true;
    }
    cut(at, QStringLiteral("texto-longo"),
        QStringLiteral("texto longo demais (mais de %1 parágrafos, itens de lista, quebras de linha, imagens e "
                       "células de tabela): o programa mostra só o texto até aqui")
            .arg(kTextBlockLimit));
    return false;
}

TableState& HtmlBounder::currentTable()
{
    if (tables_.empty()) {
        // Rows and cells outside any table still make one.
        tables_.push_back(TableState());
        // The implicit table stays at the bottom of the stack; close never pops it.
        implicitTable_ = true;
    }
    return tables_.back();
}

bool HtmlBounder::regrid(qsizetype at, TableState& table, const TableState& changed)
{
    const qint64 grid = changed.grid();
    // Grids only grow: rows, widest and spanEnd never shrink, and weight is fixed, so the
    // difference is never negative. For example, with counted 6 a change to a grid of 8 adds 2
    // blocks.
    if (!addBlocks(at, grid - table.counted))
        return false;
    table = changed;
    table.counted = grid;
    return true;
}

bool HtmlBounder::countText(qsizetype from, qsizetype to)
{
    // Only text inside a table is weighed here.
    if (tables_.empty() || to <= from)
        return true;
    // One doubling per entry on the table stack, the implicit one included. For example, 10
    // characters inside two tables count 10 << 2 = 40.
    const qint64 weight = qint64(1) << std::min<qsizetype>(tables_.size(), 30);
    const qint64 length = to - from;
    if (tableText_ + length * weight <= kTableTextLimit) {
        tableText_ += length * weight;
        return true;
    }
    // The character where the allowance runs out. For example, 100 left at weight 4 puts the cut
    // 25 characters after `from`.
    qsizetype at = from + qsizetype((kTableTextLimit - tableText_) / weight);
    // Not inside an entity: "&amp;" cut to "&am" would show as it stands.
    const qsizetype ampersand = text_.lastIndexOf(QLatin1Char('&'), at);
    // An "&" less than 12 characters back, whose ";" is at or past the cut, means the cut lands
    // inside an entity, so the cut moves back to the "&".
    if (ampersand >= from && at - ampersand < 12 && text_.indexOf(QLatin1Char(';'), ampersand) >= at)
        at = ampersand;
    cut(at, QStringLiteral("tabelas-pesadas"),
        QStringLiteral("texto demais dentro de tabelas aninhadas (cada nível de tabela dobra o trabalho de "
                       "mostrá-lo): o programa mostra só o texto até aqui"));
    return false;
}

bool HtmlBounder::open(qsizetype at, TagKind kind, qsizetype nameEnd, qsizetype& tagEnd)
{
    switch (kind) {
    case TagKind::Other:
        return true;
    case TagKind::Block:
    case TagKind::Item:
    case TagKind::List:
        // The nth block of a list costs n - 1, so a list of n blocks costs n(n-1)/2. A nested
        // list's own tag counts as a block of the list around it.
        if (!lists_.empty()) {
            // Each paragraph added to a list costs its paragraphs so far.
            if (listWork_ + lists_.back() > kListWorkLimit) {
                cut(at, QStringLiteral("lista-longa"),
                    QStringLiteral("lista longa demais (o trabalho de mostrá-la cresce com o quadrado do seu "
                                   "tamanho): o programa mostra só o texto até aqui"));
                return false;
            }
            listWork_ += lists_.back();
            ++lists_.back();
        }
        // Checked before the new list is pushed (run pushes it after open returns), so the limit
        // counts the lists already open.
        if (kind == TagKind::List && qsizetype(lists_.size()) >= kListDepthLimit) {
            cut(at, QStringLiteral("listas-aninhadas"),
                QStringLiteral("listas aninhadas demais (mais de %1 níveis): o programa mostra só o texto até aqui")
                    .arg(kListDepthLimit));
            return false;
        }
        return addBlocks(at, 1);
    case TagKind::Break:
    case TagKind::Picture:
        return addBlocks(at, 1);
    case TagKind::Table: {
        if (!addBlocks(at, 1))
            return false;
        TableState table;
        // The implicit table does not double the weight of tables inside it.
        table.weight = qint64(1) << std::min<qsizetype>(tables_.size() - (implicitTable_ ? 1 : 0), 30);
        tables_.push_back(table);
        return true;
    }
    // A new row starts at column 0. For example, a table of 1 row and 3 columns counted at 3 grows
    // to 2 * 3 = 6, adding 3.
    case TagKind::Row: {
        TableState& table = currentTable();
        TableState changed = table;
        ++changed.rows;
        changed.columns = 0;
        return regrid(at, table, changed);
    }
    case TagKind::Cell: {
        std::vector<SpanAttribute> spans;
        // The tag's real end goes back to run, so the scan resumes past attributes that may hold
        // "<" or ">".
        tagEnd = readSpanAttributes(text_, nameEnd, spans);
        qint64 columnSpan = 1;
        qint64 rowSpan = 1;
        std::vector<std::pair<const SpanAttribute*, qint64>> rewrites;
        for (const SpanAttribute& span : spans) {
            const QStringView value = text_.mid(span.valueStart, span.valueEnd - span.valueStart);
            qint64 used = 1;
            if (value.contains(QLatin1Char('&'))) {
                // The parser reads the value after decoding its entities,
                // which no real text needs there: such a value counts as 1.
                rewrites.emplace_back(&span, 1);
            } else {
                bool ok = false;
                // A value that is not a number counts as 1, and so does 0 or a negative one: "0"
                // and "x" both become 1.
                const qint64 written = value.trimmed().toLongLong(&ok);
                used = ok ? std::max<qint64>(written, 1) : 1;
                if (used > kTableSpanLimit) {
                    used = kTableSpanLimit;
                    rewrites.emplace_back(&span, used);
                }
            }
            (span.isColumn ? columnSpan : rowSpan) = used;
        }
        TableState& table = currentTable();
        TableState changed = table;
        if (changed.rows == 0)
            changed.rows = 1;
        changed.columns += columnSpan;
        changed.widest = std::max(changed.widest, changed.columns);
        // The last row reached is the current row index, rows - 1, plus the span. For example,
        // rowspan 3 in the second row reaches row 4.
        changed.spanEnd = std::max(changed.spanEnd, changed.rows - 1 + rowSpan);
        // Counted before anything is rewritten, so a cut leaves no partial rewrite.
        if (!regrid(at, table, changed))
            return false;
        // Rewrites follow the attribute order, so copied_ only moves forward. Each value is
        // replaced by the count actually used, and both colspan and rowspan are reported under the
        // code "colspan".
        for (const auto& [span, used] : rewrites) {
            if (!spanReported_) {
                result_.bounds.push_back(
                    {QStringLiteral("colspan"),
                     QStringLiteral("%1=%2: o programa junta no máximo %3 %4")
                         .arg(span->isColumn ? QStringLiteral("colspan") : QStringLiteral("rowspan"),
                              text_.mid(span->valueStart, span->valueEnd - span->valueStart).toString())
                         .arg(kTableSpanLimit)
                         .arg(span->isColumn ? QStringLiteral("colunas") : QStringLiteral("linhas")),
                     span->valueStart, QString(), false});
                spanReported_ = true;
            }
            out_ += text_.mid(copied_, span->valueStart - copied_);
            out_ += QString::number(used);
            copied_ = span->valueEnd;
        }
        return true;
    }
    }
    return true;
}

void HtmlBounder::close(QStringView name)
{
    // An end tag closes the innermost open element of its name and every
    // element opened inside it, as the parser does.
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
        // An end tag with no open element of its name changes nothing.
        if (it->name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // it.base() is one past the matched element; prev gives the element itself.
        const auto first = std::prev(it.base());
        for (auto closed = first; closed != open_.end(); ++closed) {
            if (closed->kind == TagKind::List && !lists_.empty())
                lists_.pop_back();
            // Every table closed inside the element is popped, but never the implicit one.
            if (closed->kind == TagKind::Table && tables_.size() > (implicitTable_ ? 1u : 0u))
                tables_.pop_back();
        }
        open_.erase(first, open_.end());
        return;
    }
}

BoundedHtml HtmlBounder::run()
{
    // Text runs are counted when the next tag or the end is reached.
    qsizetype textFrom = 0;  // where the text after the last tag starts
    qsizetype nextGreater = 0;
    // The loop stops at the first cut.
    for (qsizetype p = text_.indexOf(QLatin1Char('<')); p >= 0 && !cut_; p = text_.indexOf(QLatin1Char('<'), p + 1)) {
        // The text before a comment is counted, and the comment itself is not. A comment that
        // never ends stops the scan, and the rest is counted as text after the loop.
        if (text_.mid(p + 1, 3) == QLatin1StringView("!--")) {
            if (!countText(textFrom, p))
                break;
            const qsizetype end = text_.indexOf(QLatin1StringView("-->"), p + 4);
            if (end < 0)
                break;
            // The search for the next "<" starts after "-->".
            p = end + 2;
            textFrom = end + 3;
            continue;
        }
        const bool closing = p + 1 < text_.size() && text_[p + 1] == QLatin1Char('/');
        const qsizetype nameStart = p + (closing ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < text_.size() && isHtmlTagNameChar(text_[nameEnd]))
            ++nameEnd;
        // Without a name character the "<" stays inside the current text run.
        if (nameEnd == nameStart)
            continue;  // a "<" of the text
        if (!countText(textFrom, p))
            break;
        const QStringView name = text_.mid(nameStart, nameEnd - nameStart);
        // The ">" found last is reused until the scan passes it, so text
        // with many "<" and no ">" is still read once.
        if (nextGreater >= 0 && nextGreater < nameEnd)
            nextGreater = text_.indexOf(QLatin1Char('>'), nameEnd);
        // Without any ">" the tag runs to the end of the text.
        qsizetype tagEnd = nextGreater < 0 ? text_.size() : nextGreater + 1;
        if (closing) {
            close(name);
            textFrom = tagEnd;
            continue;
        }
        const TagKind kind = kindOf(name);
        if (!open(p, kind, nameEnd, tagEnd))
            break;
        // textFrom never moves back.
        textFrom = std::max(textFrom, tagEnd);
        // A "/" just before the tag's ">" marks it self-closing.
        const bool selfClosing = nextGreater > 0 && text_[nextGreater - 1] == QLatin1Char('/');
        if (!selfClosing && htmlElementHoldsOthers(name)) {
            open_.push_back({name, kind});
            if (kind == TagKind::List)
                lists_.push_back(0);
        } else if (kind == TagKind::Table) {
            // open pushed this table; one that holds nothing leaves the stack again.
            tables_.pop_back();  // "<table/>" holds nothing
        }
        // A cell's tagEnd comes from its attributes, which is why it may pass nextGreater.
        if (kind == TagKind::Cell)
            p = std::max(p, tagEnd - 1);  // past its attributes, which may hold "<"
    }
    if (!cut_)
        countText(textFrom, text_.size());
    // Nothing rewritten and no cut: the input is returned unchanged.
    if (!cut_ && copied_ == 0) {
        result_.html = html_;
        return std::move(result_);
    }
    // Without a cut, the text after the last rewrite is still owed to out_.
    if (!cut_)
        out_ += text_.mid(copied_);
    result_.html = std::move(out_);
    return std::move(result_);
}

// ---- The parsed document before layout -----------------------------------------

// Limits passed, each kind reported once, at its first place.
class Findings {
public:
    void add(const QString& code, const QString& message, const QString& hint, bool cut = false)
    {
        // Later findings of a kind already reported are dropped, so the first place wins.
        if (codes_.contains(code))
            return;
        codes_.insert(code);
        // No position is given (-1).
        list.push_back({code, message, -1, hint, cut});
    }
    std::vector<TextBound> list;

private:
    QSet<QString> codes_;
};

QString number(double value)
{
    // Up to 10 significant digits: 12.5 shows as "12.5".
    return QString::number(value, 'g', 10);
}

// A length held to [-limit, limit]; true when it changed.
bool clampReal(QTextFormat& format, int property, double low, double high, double* was = nullptr)
{
    if (!format.hasProperty(property))
        return false;
    const double value = format.doubleProperty(property);
    const double held = std::clamp(value, low, high);
    // NaN never equals itself, so it always counts as changed and is written as 0. For example,
    // 5000 with a high of 2000 becomes 2000, and `was` gets 5000. An absent property is left
    // absent, so defaults stay as they are.
    if (held == value && !std::isnan(value))
        return false;
    if (was)
        *was = value;
    format.setProperty(property, std::isnan(value) ? 0.0 : held);
    return true;
}

bool clampInt(QTextFormat& format, int property, int low, int high, int* was = nullptr)
{
    if (!format.hasProperty(property))
        return false;
    const int value = format.intProperty(property);
    const int held = std::clamp(value, low, high);
    if (held == value)
        return false;
    if (was)
        *was = value;
    format.setProperty(property, held);
    return true;
}

// A width: in pixels at most kWidthLimit, in percent at most 100.
std::optional<QTextLength> clampedLength(const QTextLength& length, double* was)
{
    // Percentages are held to 0..100 and pixels to 0..kWidthLimit; `was` is written only when the
    // length changes.
    const double limit = length.type() == QTextLength::PercentageLength ? 100 : kWidthLimit;
    const double value = length.rawValue();
    // A variable length has no value to hold. A negative value is raised to 0, and 150% becomes
    // 100%.
    if (length.type() == QTextLength::VariableLength || (value >= 0 && value <= limit))
        return std::nullopt;
    *was = value;
    return QTextLength(length.type(), std::clamp(value, 0.0, limit));
}

bool clampLength(QTextFormat& format, int property, double* was)
{
    if (!format.hasProperty(property))
        return false;
    const std::optional<QTextLength> held = clampedLength(format.lengthProperty(property), was);
    if (!held)
        return false;
    format.setProperty(property, *held);
    return true;
}

void reportMargin(Findings& found, double was)
{
    // Every margin, indent, border and spacing shares one code, so only the first of them is
    // reported.
    found.add(QStringLiteral("margem"),
              QStringLiteral("margem, recuo, borda ou espaçamento de %1 pixels: o programa usa no máximo %2")
                  .arg(number(was), number(kMarginLimit)),
              QStringLiteral("margin"));
}

void reportWidth(Findings& found, double was)
{
    found.add(QStringLiteral("largura"),
              QStringLiteral("largura ou altura de %1: o programa usa no máximo %2 pixels (ou 100%)")
                  .arg(number(was), number(kWidthLimit)),
              QStringLiteral("width"));
}

// The character formats' sizes, or nothing when they are within the limits.
std::optional<QTextCharFormat> clampedCharFormat(QTextCharFormat format, Findings& found)
{
    // The format arrives as a copy; a changed copy is returned, and the document is not touched
    // here.
    bool changed = false;
    double was = 0;
    int wasInt = 0;
    if (clampReal(format, QTextFormat::FontPointSize, 0, kFontPointLimit, &was)) {
        changed = true;
        found.add(QStringLiteral("fonte"),
                  QStringLiteral("fonte de %1 pontos: o programa mostra no máximo %2").arg(number(was), number(kFontPointLimit)),
                  QStringLiteral("font-size"));
    }
    if (clampInt(format, QTextFormat::FontPixelSize, 0, kFontPixelLimit, &wasInt)) {
        changed = true;
        found.add(QStringLiteral("fonte"),
                  QStringLiteral("fonte de %1 pixels: o programa mostra no máximo %2").arg(wasInt).arg(kFontPixelLimit),
                  QStringLiteral("font-size"));
    }
    // Absolute letter spacing is held between plus and minus the pixel limit. Percentage spacing
    // is held between 0 and the stretch limit.
    const bool absolute = format.intProperty(QTextFormat::FontLetterSpacingType) == QFont::AbsoluteSpacing;
    const double letterLow = absolute ? -kLetterSpacingLimit : 0;
    const double letterHigh = absolute ? kLetterSpacingLimit : kFontStretchLimit;
    bool spacing = clampReal(format, QTextFormat::FontLetterSpacing, letterLow, letterHigh, &was);
    // clampReal comes first in the `||`, so word spacing is clamped even when letter spacing
    // already was. `was` then holds the last value held.
    spacing = clampReal(format, QTextFormat::FontWordSpacing, -kLetterSpacingLimit, kLetterSpacingLimit, &was) || spacing;
    if (clampInt(format, QTextFormat::FontStretch, 0, kFontStretchLimit, &wasInt)) {
        spacing = true;
        was = wasInt;
    }
    if (spacing) {
        changed = true;
        found.add(QStringLiteral("espacamento"),
                  QStringLiteral("espaçamento ou largura de letras de %1: o programa usa no máximo %2 pixels (ou %3%)")
                      .arg(number(was), number(kLetterSpacingLimit))
                      .arg(kFontStretchLimit),
                  QStringLiteral("spacing"));
    }
    // A side with no property reads as 0 and stays unset.
    if (format.isImageFormat()) {
        // A picture keeps its proportions when a side is held.
        const double width = format.doubleProperty(QTextFormat::ImageWidth);
        const double height = format.doubleProperty(QTextFormat::ImageHeight);
        const double largest = std::max(width, height);
        if (largest > kWidthLimit || std::isnan(largest)) {
            // Both sides get the same factor. For example, with a limit of 1000, 4000 × 2000
            // becomes 1000 × 500. A NaN side makes both 0.
            const double scale = std::isnan(largest) ? 0 : kWidthLimit / largest;
            if (format.hasProperty(QTextFormat::ImageWidth))
                format.setProperty(QTextFormat::ImageWidth, std::floor(width * scale));
            if (format.hasProperty(QTextFormat::ImageHeight))
                format.setProperty(QTextFormat::ImageHeight, std::floor(height * scale));
            changed = true;
            reportWidth(found, largest);
        }
    }
    if (!changed)
        return std::nullopt;
    return format;
}

void clampCharFormats(QTextDocument& document, Findings& found)
{
    struct Run {
        int start;
        int length;
        QTextCharFormat format;
    };
    // Runs are gathered first and applied afterwards, so that the fragments are not re-formatted
    // while they are being walked.
    std::vector<Run> runs;
    // Each format index is clamped once; nullopt records that it needed no change.
    QHash<int, std::optional<QTextCharFormat>> byIndex;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int index = fragment.charFormatIndex();
            auto known = byIndex.constFind(index);
            if (known == byIndex.constEnd())
                known = byIndex.insert(index, clampedCharFormat(fragment.charFormat(), found));
            if (known.value())
                runs.push_back({fragment.position(), fragment.length(), *known.value()});
        }
    }
    QTextCursor cursor(&document);
    for (const Run& run : runs) {
        cursor.setPosition(run.start);
        cursor.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(run.format);
    }
}

std::optional<QTextBlockFormat> clampedBlockFormat(QTextBlockFormat format, Findings& found)
{
    bool changed = false;
    double was = 0;
    // Margins and the text indent may be negative, down to minus the limit.
    for (const int property : {QTextFormat::BlockTopMargin, QTextFormat::BlockBottomMargin, QTextFormat::BlockLeftMargin,
                               QTextFormat::BlockRightMargin, QTextFormat::TextIndent}) {
        if (clampReal(format, property, -kMarginLimit, kMarginLimit, &was)) {
            changed = true;
            reportMargin(found, was);
        }
    }
    int levels = 0;
    if (clampInt(format, QTextFormat::BlockIndent, 0, kIndentLevelLimit, &levels)) {
        changed = true;
        found.add(QStringLiteral("recuo"),
                  QStringLiteral("recuo de %1 níveis: o programa usa no máximo %2").arg(levels).arg(kIndentLevelLimit),
                  QStringLiteral("indent"));
    }
    const bool proportional = format.lineHeightType() == QTextBlockFormat::ProportionalHeight;
    // A proportional height is a percentage and has its own limit.
    if (clampReal(format, QTextFormat::LineHeight, 0, proportional ? kLineHeightPercentLimit : kLineHeightLimit, &was)) {
        changed = true;
        found.add(QStringLiteral("altura-de-linha"),
                  proportional ? QStringLiteral("altura de linha de %1%: o programa usa no máximo %2%")
                                     .arg(number(was), number(kLineHeightPercentLimit))
                               : QStringLiteral("altura de linha de %1 pixels: o programa usa no máximo %2")
                                     .arg(number(was), number(kLineHeightLimit)),
                  QStringLiteral("line-height"));
    }
    if (clampLength(format, QTextFormat::BlockTrailingHorizontalRulerWidth, &was)) {
        changed = true;
        reportWidth(found, was);
    }
    if (!changed)
        return std::nullopt;
    return format;
}

void clampBlockFormats(QTextDocument& document, Findings& found)
{
    QHash<int, std::optional<QTextBlockFormat>> byIndex;
    // A set, so that each list's format is clamped once however many blocks it has.
    QSet<QTextList*> lists;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int index = block.blockFormatIndex();
        auto known = byIndex.constFind(index);
        if (known == byIndex.constEnd())
            known = byIndex.insert(index, clampedBlockFormat(block.blockFormat(), found));
        // Blocks that share a format index all get the same clamped format.
        if (known.value())
            QTextCursor(block).setBlockFormat(*known.value());
        if (QTextList* list = block.textList())
            lists.insert(list);
    }
    for (QTextList* list : std::as_const(lists)) {
        QTextListFormat format = list->format();
        int levels = 0;
        if (clampInt(format, QTextFormat::ListIndent, 0, kIndentLevelLimit, &levels)) {
            list->setFormat(format);
            found.add(QStringLiteral("recuo"),
                      QStringLiteral("recuo de %1 níveis: o programa usa no máximo %2").arg(levels).arg(kIndentLevelLimit),
                      QStringLiteral("indent"));
        }
    }
}

// The sizes of a frame's format (a table's, and those of its cells).
bool clampFrameFormat(QTextFormat& format, Findings& found)
{
    // Takes a QTextFormat, so it serves a frame's format and a table cell's character format
    // alike. Frame sizes are held to 0..kMarginLimit, so negatives become 0.
    bool changed = false;
    double was = 0;
    for (const int property :
         {QTextFormat::FrameBorder, QTextFormat::FrameMargin, QTextFormat::FrameTopMargin, QTextFormat::FrameBottomMargin,
          QTextFormat::FrameLeftMargin, QTextFormat::FrameRightMargin, QTextFormat::FramePadding,
          QTextFormat::TableCellSpacing, QTextFormat::TableCellPadding, QTextFormat::TableCellTopPadding,
          QTextFormat::TableCellBottomPadding, QTextFormat::TableCellLeftPadding, QTextFormat::TableCellRightPadding,
          QTextFormat::TableCellTopBorder, QTextFormat::TableCellBottomBorder, QTextFormat::TableCellLeftBorder,
          QTextFormat::TableCellRightBorder}) {
        if (clampReal(format, property, 0, kMarginLimit, &was)) {
            changed = true;
            reportMargin(found, was);
        }
    }
    for (const int property : {QTextFormat::FrameWidth, QTextFormat::FrameHeight}) {
        if (clampLength(format, property, &was)) {
            changed = true;
            reportWidth(found, was);
        }
    }
    // Every column width is held, and only the last value held is reported.
    if (format.hasProperty(QTextFormat::TableColumnWidthConstraints)) {
        QList<QTextLength> widths = format.lengthVectorProperty(QTextFormat::TableColumnWidthConstraints);
        bool held = false;
        for (QTextLength& width : widths) {
            if (const std::optional<QTextLength> clamped = clampedLength(width, &was)) {
                width = *clamped;
                held = true;
            }
        }
        if (held) {
            format.setProperty(QTextFormat::TableColumnWidthConstraints, widths);
            changed = true;
            reportWidth(found, was);
        }
    }
    return changed;
}

void clampFrames(QTextFrame* frame, Findings& found)
{
    // Depth-first, so that tables inside cells are clamped too.
    for (QTextFrame* child : frame->childFrames()) {
        QTextFrameFormat format = child->frameFormat();
        if (clampFrameFormat(format, found))
            child->setFrameFormat(format);
        if (QTextTable* table = qobject_cast<QTextTable*>(child)) {
            for (int row = 0; row < table->rows(); ++row) {
                for (int column = 0; column < table->columns(); ++column) {
                    QTextTableCell cell = table->cellAt(row, column);
                    // cellAt gives the cell covering the place, and a spanned cell reports its
                    // top-left corner; skipping the other places formats each cell once.
                    if (cell.row() != row || cell.column() != column)
                        continue;  // a spanned cell, met at its first place
                    QTextCharFormat cellFormat = cell.format();
                    if (clampFrameFormat(cellFormat, found))
                        cell.setFormat(cellFormat);
                }
            }
        }
        clampFrames(child, found);
    }
}

// ---- The estimate of the laid-out text --------------------------------------------

bool breaksLine(QChar c)
{
    // A line may wrap at these characters; any other character lengthens the run longWordAt
    // counts.
    switch (c.unicode()) {
    case ' ':
    case '\t':
    case '-':
    case 0x00AD:  // soft hyphen
    case 0x200B:  // zero-width space
    case 0x2028:  // line break
    case 0x2029:
    case 0x3000:
    case 0xFFFC:  // a picture
        return true;
    default:
        return false;
    }
}

// Walks the document's blocks in order, with the number of tables around
// each and the outermost of them.
class LayoutEstimate {
public:
    LayoutEstimate(QTextDocument& document, const PictureSizeOf& pictureSize)
        : document_(document)
        , pictureSize_(pictureSize)
        , defaultFont_(document.defaultFont())
    {
    }

    // Where to cut, and why; nothing when the text is within the limits.
    struct Cut {
        // The document position from which everything is removed.
        int position;
        QString code;
        QString message;
        // Up to 16 characters of text at the cut, for the report.
        QString hint;
    };
    std::optional<Cut> find();

private:
    struct Block {
        QTextBlock block;
        int tables;
        QTextFrame* outermost;  // the outermost table around it
        // Blocks outside tables get their margins only.
        double overhead;        // margins, and the padding and borders of its cell
    };
    void collect(QTextFrame* frame, int tables, QTextFrame* outermost, double cellOverhead);
    double lineHeight(const QTextBlock& block, double* pictures);
    double lineSpacing(const QTextCharFormat& format, int index);
    double advance(const QTextBlock& block);
    std::optional<int> longWordAt(const QTextBlock& block);

    QTextDocument& document_;
    const PictureSizeOf& pictureSize_;
    QFont defaultFont_;
    // Line spacing per format index.
    QHash<int, double> spacingByFormat_;
    // The resolved font per format index, filled by lineSpacing and read by advance.
    QHash<int, QFont> fontByFormat_;
    // Advances per format, measured once per character. latin1 holds -1 until a character is
    // measured.
    struct Advances {
        std::optional<QFontMetricsF> metrics;
        std::array<double, 256> latin1;
        QHash<char16_t, double> other;
        double letterSpacing = 0;
        double letterScale = 1;
        double wordSpacing = 0;
    };
    QHash<int, Advances> advancesByFormat_;
    std::vector<Block> blocks_;
};

void LayoutEstimate::collect(QTextFrame* frame, int tables, QTextFrame* outermost, double cellOverhead)
{
    // Blocks come out in document order. Each table adds 2 × padding + spacing + 2 × border to the
    // cell overhead, with negatives read as 0: padding 2, spacing 3 and border 1 add 9 per level.
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            QTextTable* table = qobject_cast<QTextTable*>(child);
            const QTextFrameFormat format = child->frameFormat();
            double overhead = cellOverhead;
            if (table) {
                const QTextTableFormat tableFormat = format.toTableFormat();
                overhead += 2 * std::max(0.0, tableFormat.cellPadding()) + std::max(0.0, tableFormat.cellSpacing())
                            + 2 * std::max(0.0, tableFormat.border());
            }
            // The first table met becomes outermost for everything inside it. A frame that is not
            // a table adds neither a table nor overhead.
            collect(child, tables + (table ? 1 : 0), outermost ? outermost : (table ? child : nullptr), overhead);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const QTextBlockFormat format = block.blockFormat();
        blocks_.push_back({block, tables, outermost,
                           std::abs(format.topMargin()) + std::abs(format.bottomMargin()) + (tables ? cellOverhead : 0)});
    }
}

double LayoutEstimate::lineSpacing(const QTextCharFormat& format, int index)
{
    auto known = spacingByFormat_.constFind(index);
    if (known != spacingByFormat_.constEnd())
        return known.value();
    // Fills fontByFormat_ as well; advance relies on that.
    const QFont font = format.font().resolve(defaultFont_);
    fontByFormat_.insert(index, font);
    return spacingByFormat_.insert(index, QFontMetricsF(font).lineSpacing()).value();
}

// The tallest line of the block, and the height of its pictures (each
// counted as if on a line of its own).
double LayoutEstimate::lineHeight(const QTextBlock& block, double* pictures)
{
    // Starts from the block's own character format, so an empty block still has one line.
    double tallest = QFontMetricsF(block.charFormat().font().resolve(defaultFont_)).lineSpacing();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat()) {
            const QTextImageFormat image = format.toImageFormat();
            double height = image.height();
            if (height <= 0) {
                // With no height written, the natural size is used, scaled to a written width. For
                // example, 200 × 100 at width 50 gives 25. Each picture is capped at kWidthLimit
                // and counted once per character of the fragment.
                const QSize natural = pictureSize_ ? pictureSize_(image.name()) : QSize();
                height = natural.height();
                if (image.width() > 0 && natural.width() > 0)
                    height = natural.height() * image.width() / natural.width();
            }
            *pictures += std::min(height, kWidthLimit) * fragment.length();
            continue;
        }
        tallest = std::max(tallest, lineSpacing(format, fragment.charFormatIndex()));
    }
    const QTextBlockFormat format = block.blockFormat();
    const double written = format.lineHeight();
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // Below 100% counts as 100. For example, a tallest line of 20 at 150 gives 30.
        return tallest * std::max(100.0, written) / 100;
    case QTextBlockFormat::FixedHeight:
    case QTextBlockFormat::MinimumHeight:
        // A fixed or minimum height never counts less than the tallest line.
        return std::max(tallest, written);
    case QTextBlockFormat::LineDistanceHeight:
        return tallest + std::max(0.0, written);
    default:
        return tallest;
    }
}

// How wide the block's text is on one line: the sum of its characters'
// advances, with the spacing its fonts add. Measuring character by
// character (each character of a format once) costs a fraction of shaping
// the text; kerning only narrows it.
double LayoutEstimate::advance(const QTextBlock& block)
{
    double width = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().isImageFormat())
            continue;
        const int index = fragment.charFormatIndex();
        // Called for its side effect: the font of this format is then in fontByFormat_.
        lineSpacing(fragment.charFormat(), index);
        Advances& advances = advancesByFormat_[index];
        if (!advances.metrics) {
            const QFont font = fontByFormat_.value(index);
            advances.metrics.emplace(font);
            advances.latin1.fill(-1);
            const double spacing = font.letterSpacing();
            advances.letterSpacing = font.letterSpacingType() == QFont::AbsoluteSpacing ? spacing : 0;
            // A percentage spacing scales each advance: 120 gives 1.2. An absolute spacing adds
            // pixels instead.
            advances.letterScale = font.letterSpacingType() == QFont::PercentageSpacing && spacing > 0 ? spacing / 100 : 1;
            advances.wordSpacing = font.wordSpacing();
        }
        const QString text = fragment.text();
        for (const QChar c : text) {
            double w;
            if (c.unicode() < 256) {
                double& known = advances.latin1[c.unicode()];
                if (known < 0)
                    known = advances.metrics->horizontalAdvance(c);
                w = known;
            } else {
                auto found = advances.other.constFind(c.unicode());
                if (found == advances.other.constEnd())
                    found = advances.other.insert(c.unicode(), advances.metrics->horizontalAdvance(c));
                w = found.value();
            }
            // Each character counts at least 0. For example, a space advancing 8 with letter
            // spacing 2 and word spacing 3 counts 13.
            width += std::max(0.0, w * advances.letterScale + advances.letterSpacing
                                       + (c == QLatin1Char(' ') ? advances.wordSpacing : 0));
        }
    }
    return width;
}

std::optional<int> LayoutEstimate::longWordAt(const QTextBlock& block)
{
    const QString text = block.text();
    // A block no longer than the limit cannot hold a longer run.
    if (text.size() <= kWordLimit)
        return std::nullopt;
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        run = breaksLine(text[i]) ? 0 : run + 1;
        // The run began kWordLimit characters back, so the cut keeps nothing of the word. For
        // example, with a limit of 5, "abcdef" is cut before its "a".
        if (run > kWordLimit)
            return block.position() + int(i - kWordLimit);
    }
    return std::nullopt;
}

std::optional<LayoutEstimate::Cut> LayoutEstimate::find()
{
    collect(document_.rootFrame(), 0, nullptr, 0);

    // Where a cut inside a block lands: before a table around it, since
    // tables are cut whole.
    const auto cutAt = [](const Block& b, int position) {
        // firstPosition() - 1 is just before the outermost table, so the whole table goes.
        return b.outermost ? b.outermost->firstPosition() - 1 : position;
    };
    // Every character a line of its own: the most the text can take.
    // Real texts stay far below the limit this way and need no more.
    std::vector<double> heights(blocks_.size());
    // These are computed once here and reused by the second pass.
    std::vector<double> lineHeights(blocks_.size());
    std::vector<double> pictures(blocks_.size());
    double worst = 0;
    // The first word too long to break; the text is cut there at the latest.
    std::optional<Cut> wordCut;
    // The second pass stops at the block of the first word cut; nothing after it is kept anyway.
    size_t wordBlock = blocks_.size();
    for (size_t i = 0; i < blocks_.size(); ++i) {
        const Block& b = blocks_[i];
        lineHeights[i] = lineHeight(b.block, &pictures[i]);
        // length() counts the block separator too, so an empty block still gives one line.
        heights[i] = (b.block.length()) * lineHeights[i] + pictures[i] + b.overhead;
        worst += heights[i];
        if (i > size_t(2 * kTextBlockLimit)) {
            // The HTML's paragraphs were counted before parsing; this only
            // holds whatever made more of them than it counted.
            wordBlock = i;
            wordCut = Cut{cutAt(b, b.block.position()), QStringLiteral("texto-longo"),
                          QStringLiteral("texto longo demais (mais de %1 parágrafos): o programa mostra só o texto até aqui")
                              .arg(2 * kTextBlockLimit),
                          b.block.text().left(16)};
            break;
        }
        // The first pass stops at the first long word, and `worst` sums only the blocks before it.
        if (const std::optional<int> word = longWordAt(b.block)) {
            wordBlock = i;
            wordCut = Cut{cutAt(b, *word), QStringLiteral("palavra-longa"),
                          QStringLiteral("mais de %1 caracteres sem espaço nem hífen, onde a linha não pode ser "
                                         "quebrada: o programa mostra só o texto até aqui")
                              .arg(kWordLimit),
                          b.block.text().mid(*word - b.block.position(), 16)};
            break;
        }
    }
    // When even the worst case fits, only a word cut, if any, remains.
    if (worst <= kLayoutHeightLimit)
        return wordCut;

    // Outside tables, a paragraph wrapped at the narrowest width takes at
    // most twice its width on one line over that width in lines: of any two
    // lines in a row, the second's first word did not fit on the first.
    double total = 0;
    // Blocks inside tables keep their worst-case height.
    for (size_t i = 0; i < wordBlock; ++i) {
        const Block& b = blocks_[i];
        const QTextBlockFormat format = b.block.blockFormat();
        double height = heights[i];
        if (b.tables == 0) {
            const QTextList* list = b.block.textList();
            // 40 pixels per indent level, from both the block and its list.
            const double indent = 40.0 * (format.indent() + (list ? list->format().indent() : 0));
            const double width = kEstimateWidth - std::abs(format.leftMargin()) - std::abs(format.rightMargin()) - indent
                                 - std::abs(format.textIndent());
            const QString text = b.block.text();
            // Each line separator starts a line of its own.
            const double breaks = double(text.count(QChar::LineSeparator)) + 1;
            // A block that must not wrap takes only its explicit lines. Below 20 pixels of width
            // the worst case is kept. For example, an advance of 3000 at a width of 600 gives 1 +
            // 10 = 11 lines, which is 220 at a line height of 20.
            if (format.nonBreakableLines())
                height = breaks * lineHeights[i] + pictures[i] + b.overhead;
            else if (width >= 20)
                height = (breaks + std::ceil(2 * advance(b.block) / width)) * lineHeights[i] + pictures[i] + b.overhead;
        }
        if (total + height > kLayoutHeightLimit) {
            // A long paragraph outside tables is cut inside, where the
            // height left runs out.
            int position = b.block.position();
            // A block inside a table is cut at its start, which cutAt turns into before the table.
            if (!b.outermost && height > 0) {
                const int length = b.block.length() - 1;
                // The share of characters kept is the share of height left. For example, 100 left
                // of 400 in a block of 1000 characters keeps 250.
                const int kept = int(length * std::clamp((kLayoutHeightLimit - total) / height, 0.0, 1.0));
                const QString text = b.block.text();
                // The cut goes back at most 64 characters to a space; with none, it stays where
                // the height runs out.
                int at = kept;
                while (at > 0 && kept - at < 64 && text[at - 1] != QLatin1Char(' '))
                    --at;
                position += at > 0 ? at : kept;
            }
            return Cut{cutAt(b, position), QStringLiteral("texto-alto"),
                       QStringLiteral("texto alto demais para mostrar: o programa mostra só o texto até aqui"),
                       b.block.text().mid(position - b.block.position(), 16)};
        }
        total += height;
    }
    // No height limit passed: only the word cut, if any.
    return wordCut;
}

void cutDocument(QTextDocument& document, int position)
{
    QTextCursor cursor(&document);
    // Held to the document, so a position past its end removes nothing.
    cursor.setPosition(std::clamp(position, 0, document.characterCount() - 1));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // A block left with text, or a cut that ends inside a table cell, gets a new block at the end
    // for the note.
    if (!cursor.block().text().isEmpty() || cursor.currentFrame() != document.rootFrame()) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    // Taken out of its list, so the note is no list item.
    if (QTextList* list = cursor.block().textList())
        list->remove(cursor.block());
    // Plain formats, so the note does not carry the cut text's style.
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.insertText(textCutNote(), QTextCharFormat());
}

}  // namespace

BoundedHtml boundHtml(const QString& html)
{
    return HtmlBounder(html).run();
}

std::vector<TextBound> boundDocument(QTextDocument& document, const PictureSizeOf& pictureSize)
{
    Findings found;
    {
        // A cursor moved outside an edit block lays out the block it lands
        // in; at the end of the block the document knows its tables again.
        QTextCursor edit(&document);
        edit.beginEditBlock();
        clampCharFormats(document, found);
        clampBlockFormats(document, found);
        edit.endEditBlock();
    }
    // The root frame is not among its own children, so clampFrames would not reach it.
    QTextFrameFormat root = document.rootFrame()->frameFormat();
    if (clampFrameFormat(root, found))
        document.rootFrame()->setFrameFormat(root);
    clampFrames(document.rootFrame(), found);
    // Estimated after clamping, so the heights are measured with held sizes.
    if (const std::optional<LayoutEstimate::Cut> cut = LayoutEstimate(document, pictureSize).find()) {
        QTextCursor edit(&document);
        edit.beginEditBlock();
        cutDocument(document, cut->position);
        edit.endEditBlock();
        // The cut is the last finding, marked as a cut.
        found.add(cut->code, cut->message, cut->hint, true);
    }
    return std::move(found.list);
}

}  // namespace platform
