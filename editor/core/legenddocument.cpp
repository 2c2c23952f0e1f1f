/*
 * Holds a legend file's bytes together with their parse (links_) and the byte spans of every key
 * and block (source_). setBytes keeps all three in step. Each with* method validates its indices
 * through block(), records byte replacements in an Edit against the current bytes, and builds the
 * TLinks it expects. Edit::finish applies the replacements, reparses, and refuses the edit unless
 * the new parse equals that expectation, so text outside the changed values keeps its layout.
 * Edits on a document whose file does not exist start from startingPoint(), a minimal BaseRes and
 * Titulo text.
 */
#include "legenddocument.h"

#include "ansi.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace editor {
namespace {

// Every line this code writes ends with CR LF.
const QByteArray kBreak = QByteArrayLiteral("\r\n");

// The four fixed slots have their own names; every other slot is a LineN key numbered from
// KeyLine0, so KeyLine0 + 2 gives "Line2".
QByteArray keyName(int slot)
{
    switch (slot) {
    case KeyText: return QByteArrayLiteral("Text");
    case KeyLinkTo: return QByteArrayLiteral("LinkTo");
    case KeyTextCenter: return QByteArrayLiteral("TextCenter");
    case KeyLineCount: return QByteArrayLiteral("LineCount");
    default: return QByteArrayLiteral("Line") + QByteArray::number(slot - KeyLine0);
    }
}

// "x,y" with no spaces: (12, -3) gives "12,-3".
QByteArray plainPoint(QPoint p)
{
    return QByteArray::number(p.x()) + ',' + QByteArray::number(p.y());
}

bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Only the first LineCount points are compared, so stale points past the count never make two
// legends differ.
bool sameLegend(const TLink& a, const TLink& b)
{
    if (a.Text != b.Text || a.LinkTo != b.LinkTo || a.TextCenter != b.TextCenter || a.LineCount != b.LineCount)
        return false;
    return std::equal(a.Lines.begin(), a.Lines.begin() + a.LineCount, b.Lines.begin());
}

// Items past Count are not compared.
bool sameLegendSet(const TLinks& a, const TLinks& b)
{
    if (a.Count != b.Count || a.BaseRes != b.BaseRes || a.Titulo != b.Titulo)
        return false;
    for (int i = 0; i < a.Count; ++i) {
        if (!sameLegend(a.Items[size_t(i)], b.Items[size_t(i)]))
            return false;
    }
    return true;
}

// A text the author typed, as Windows-1252 bytes; refused when a character
// has no byte there, before anything is changed.
QByteArray encodedValue(const QString& text)
{
    // All the characters without a byte are named at once; one character gets the singular
    // message, more get the plural.
    const QString missing = platform::ansi::charactersWithoutByte(text);
    if (!missing.isEmpty()) {
        const QString quoted = QStringLiteral("\u201C") + missing + QStringLiteral("\u201D");
        throw EditRefused(missing.size() == 1
                              ? QStringLiteral("O caractere %1 não existe em Windows-1252, a codificação dos arquivos de "
                                               "conteúdo: troque-o ou apague-o. Nada foi mudado")
                                    .arg(quoted)
                              : QStringLiteral("Os caracteres %1 não existem em Windows-1252, a codificação dos arquivos "
                                               "de conteúdo: troque-os ou apague-os. Nada foi mudado")
                                    .arg(quoted));
    }
    return platform::ansi::encode(text);
}

// A one-line value (a title, a picture name): a line break would start another line.
QByteArray encodedLine(const QString& text)
{
    // NUL is refused along with the breaks before the encoding check.
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0)))
        throw EditRefused(QStringLiteral("O valor não pode ter quebras de linha. Nada foi mudado"));
    return encodedValue(text);
}

}  // namespace

// ---- Point values -------------------------------------------------------------

QString PointValue(const QString& written, QPoint before, QPoint after)
{
    // Split at the first comma; without a comma, both sides read the whole text.
    const qsizetype comma = written.indexOf(QLatin1Char(','));
    const QString xText = comma < 0 ? written : written.left(comma);
    const QString yText = comma < 0 ? written : written.mid(comma + 1);
    // A side keeps its text only where that text reads as the value it keeps.
    const auto side = [](const QString& text, int was, int now) {
        int read = 0;
        if (was == now && StrToIntStrict(text, read) && read == now)
            return text;
        return QString::number(now);
    };
    return side(xText, before.x(), after.x()) + QLatin1Char(',') + side(yText, before.y(), after.y());
}

// ---- Edits ----------------------------------------------------------------------

// The changes of one edit, as replacements of ranges of the starting bytes;
// applied together, so every offset refers to the bytes before the edit.
class LegendDocument::Edit {
public:
    // Only a reference is stored, so the source document must outlive the Edit; every offset is
    // into its bytes_.
    explicit Edit(const LegendDocument& from) : from_(from) {}

    void replace(qsizetype at, qsizetype length, const QByteArray& text)
    {
        // order records the call sequence, which finish uses to keep insertions at one offset in
        // the order they were made.
        changes_.push_back({at, length, text, int(changes_.size())});
    }
    void insert(qsizetype at, const QByteArray& text) { replace(at, 0, text); }

    QByteArray valueOf(const TKeySpan& span) const
    {
        return from_.bytes_.mid(span.Value, span.ValueEnd - span.Value);
    }
    // An equal value records nothing, so an edit that changes nothing leaves the bytes as they
    // were.
    void setValue(const TKeySpan& span, const QByteArray& value)
    {
        if (valueOf(span) != value)
            replace(span.Value, span.ValueEnd - span.Value, value);
    }

    // Gives the block's key its value: on the line that carries it, or on a
    // new line next to its neighbours in the usual order.
    void putKey(const TLinkBlockSource& block, int slot, const QByteArray& value)
    {
        const TKeySpan& span = block.Keys[size_t(slot)];
        if (span.found()) {
            setValue(span, value);
            return;
        }
        // The line carries no break of its own; each placement below adds the breaks it needs.
        const QByteArray line = keyName(slot) + '=' + value;
        // After the nearest key that usually comes before it...
        for (int before = slot - 1; before >= 0; --before) {
            const TKeySpan& previous = block.Keys[size_t(before)];
            if (previous.found()) {
                // Inserted right after the previous value, with a leading break, so it becomes the
                // next line.
                insert(previous.ValueEnd, kBreak + line);
                return;
            }
        }
        // ...else before the first key of the block...
        qsizetype first = -1;
        for (const TKeySpan& key : block.Keys) {
            // The earliest offset among the keys found, whatever their slots.
            if (key.found() && (first < 0 || key.Key < first))
                first = key.Key;
        }
        if (first >= 0) {
            insert(first, line + kBreak);
            return;
        }
        // ...else on lines of its own before the "}".
        const QByteArray& bytes = from_.bytes_;
        // No leading break when the "}" already starts a line. sameSpot covers an earlier
        // insertion at the same "}" (every insertion here ends with a break). For example,
        // withPointAdded in a block with no keys puts LineCount and then Line0 there, and a second
        // leading break would leave a blank line.
        const bool onNewLine = block.CloseAt > 0 && isBreak(bytes[block.CloseAt - 1]);
        const bool sameSpot = !changes_.empty() && changes_.back().at == block.CloseAt && changes_.back().length == 0;
        insert(block.CloseAt, (onNewLine || sameSpot ? QByteArray() : kBreak) + line + kBreak);
    }

    // Removes the key's line with its line break; a key that shares its line
    // with a brace loses only its own text.
    void removeKey(const TKeySpan& span)
    {
        if (!span.found())
            return;
        const QByteArray& bytes = from_.bytes_;
        qsizetype end = span.ValueEnd;
        // A key counts as starting its line at offset 0 or after a CR or LF.
        const bool lineStart = span.Key == 0 || isBreak(bytes[span.Key - 1]);
        if (lineStart && end < bytes.size() && isBreak(bytes[end])) {
            // CR LF is swallowed as two bytes and a lone CR or LF as one. A key after "{" on the
            // same line keeps the line and loses only its text.
            end += bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
        }
        replace(span.Key, end - span.Key, QByteArray());
    }

    // The new document, refused unless it reads as `expected`.
    LegendDocument finish(const TLinks& expected, const QString& typed = QString()) const
    {
        // Only the picture size is copied; setBytes marks the result as existing, so an edited
        // missing document becomes one with a file.
        LegendDocument result;
        result.pictureSize_ = from_.pictureSize_;
        QByteArray bytes = from_.bytes_;
        // From the end, so the offsets of the changes still to apply hold;
        // insertions at one offset keep the order they were made in.
        std::vector<Change> changes = changes_;
        // Sorted by descending offset. At equal offsets the later insertion goes in first and is
        // pushed behind the earlier one: inserting A and then B at 10 yields "AB".
        std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
            return a.at != b.at ? a.at > b.at : a.order > b.order;
        });
        for (const Change& change : changes)
            bytes.replace(change.at, change.length, change.text);
        result.setBytes(bytes, true);
        // A typed "{" or "}" explains the refusal by the braces; any other mismatch gets the
        // general message.
        if (!sameLegendSet(result.links(), expected)) {
            if (typed.contains(QLatin1Char('{')) || typed.contains(QLatin1Char('}')))
                throw EditRefused(QStringLiteral("O texto não pode ter \u201C{\u201D nem \u201C}\u201D: no arquivo de "
                                                 "legendas eles abrem e fecham as legendas. Nada foi mudado"));
            throw EditRefused(QStringLiteral("Essa mudança mudaria também outras partes da leitura deste arquivo de "
                                             "legendas; faça-a num editor de texto. Nada foi mudado"));
        }
        return result;
    }

private:
    struct Change {
        qsizetype at;
        qsizetype length;
        QByteArray text;
        int order;
    };
    const LegendDocument& from_;
    std::vector<Change> changes_;
};

// ---- The document ---------------------------------------------------------------

LegendDocument::LegendDocument() : links_(std::make_unique<TLinks>()) {}

// A unique_ptr cannot be copied, so the copy gets its own TLinks built from the other's.
LegendDocument::LegendDocument(const LegendDocument& other)
    : bytes_(other.bytes_), exists_(other.exists_), pictureSize_(other.pictureSize_),
      links_(std::make_unique<TLinks>(*other.links_)), source_(other.source_)
{
}

LegendDocument& LegendDocument::operator=(const LegendDocument& other)
{
    if (this != &other) {
        bytes_ = other.bytes_;
        exists_ = other.exists_;
        pictureSize_ = other.pictureSize_;
        *links_ = *other.links_;
        source_ = other.source_;
    }
    return *this;
}

LegendDocument::LegendDocument(LegendDocument&&) noexcept = default;
LegendDocument& LegendDocument::operator=(LegendDocument&&) noexcept = default;
LegendDocument::~LegendDocument() = default;

// Empty bytes marked as not existing; the picture size is kept for startingPoint's BaseRes.
LegendDocument LegendDocument::missing(QSize pictureSize)
{
    LegendDocument document;
    document.pictureSize_ = pictureSize;
    document.setBytes(QByteArray(), false);
    return document;
}

LegendDocument LegendDocument::fromBytes(const QByteArray& bytes)
{
    LegendDocument document;
    document.setBytes(bytes, true);
    return document;
}

// Every change of bytes goes through here, so links_ and source_ always describe bytes_.
void LegendDocument::setBytes(const QByteArray& bytes, bool exists)
{
    bytes_ = bytes;
    exists_ = exists;
    parse();
}

void LegendDocument::parse()
{
    // source_ receives the byte spans that Edit uses as offsets.
    ParseLinksOfFile(bytes_, *links_, &source_);
}

// A missing document becomes "BaseRes=w,h" and an empty "Titulo=", each ending in CR LF: 800x600
// gives "BaseRes=800,600".
LegendDocument LegendDocument::startingPoint() const
{
    if (exists_)
        return *this;
    LegendDocument start;
    start.pictureSize_ = pictureSize_;
    start.setBytes(QByteArrayLiteral("BaseRes=") + plainPoint(QPoint(pictureSize_.width(), pictureSize_.height()))
                       + kBreak + QByteArrayLiteral("Titulo=") + kBreak,
                   true);
    return start;
}

// Bounded by Count, not by the size of Items.
void LegendDocument::requireLegend(int legend) const
{
    if (legend < 0 || legend >= links_->Count)
        throw EditRefused(QStringLiteral("Essa legenda não existe mais"));
}

const TLinkBlockSource& LegendDocument::block(int legend) const
{
    requireLegend(legend);
    const TLinkBlockSource& found = source_.Blocks[size_t(legend)];
    // A "{" read as an empty legend because a stray "}" came before it.
    if (found.CloseAt < 0)
        throw EditRefused(QStringLiteral("Essa legenda não tem \u201C}\u201D no arquivo: corrija-o num editor de texto"));
    return found;
}

LegendDocument LegendDocument::withTextCenter(int legend, QPoint centre) const
{
    const TLinkBlockSource& where = block(legend);
    const TLink& link = links_->Items[size_t(legend)];
    Edit edit(*this);
    const TKeySpan& span = where.Keys[KeyTextCenter];
    // The value is decoded as written so that PointValue can keep the author's spelling of an
    // unchanged side; a missing key gives empty text, so both sides are written as numbers.
    const QString written = span.found() ? platform::ansi::decode(edit.valueOf(span)) : QString();
    edit.putKey(where, KeyTextCenter, platform::ansi::encode(PointValue(written, link.TextCenter, centre)));
    auto expected = std::make_unique<TLinks>(*links_);
    expected->Items[size_t(legend)].TextCenter = centre;
    return edit.finish(*expected);
}

LegendDocument LegendDocument::withPoint(int legend, int point, QPoint at) const
{
    const TLinkBlockSource& where = block(legend);
    const TLink& link = links_->Items[size_t(legend)];
    // Bounded by the legend's LineCount, not by MaxLines.
    if (point < 0 || point >= link.LineCount)
        throw EditRefused(QStringLiteral("Essa linha de chamada não existe mais"));
    Edit edit(*this);
    const TKeySpan& span = where.Keys[size_t(KeyLine0 + point)];
    const QString written = span.found() ? platform::ansi::decode(edit.valueOf(span)) : QString();
    edit.putKey(where, KeyLine0 + point, platform::ansi::encode(PointValue(written, link.Lines[size_t(point)], at)));
    auto expected = std::make_unique<TLinks>(*links_);
    expected->Items[size_t(legend)].Lines[size_t(point)] = at;
    return edit.finish(*expected);
}

LegendDocument LegendDocument::withPointAdded(int legend, QPoint at) const
{
    const TLinkBlockSource& where = block(legend);
    const int count = links_->Items[size_t(legend)].LineCount;
    if (count >= MaxLines)
        throw EditRefused(QStringLiteral("Uma legenda tem no máximo %1 linhas de chamada").arg(MaxLines));
    Edit edit(*this);
    // LineCount is written first; the new LineN is then placed after the nearest earlier key the
    // file already had.
    edit.putKey(where, KeyLineCount, QByteArray::number(count + 1));
    edit.putKey(where, KeyLine0 + count, plainPoint(at));
    auto expected = std::make_unique<TLinks>(*links_);
    TLink& changed = expected->Items[size_t(legend)];
    changed.Lines[size_t(count)] = at;
    changed.LineCount = count + 1;
    return edit.finish(*expected);
}

LegendDocument LegendDocument::withPointRemoved(int legend, int point) const
{
    const TLinkBlockSource& where = block(legend);
    const TLink& link = links_->Items[size_t(legend)];
    const int count = link.LineCount;
    if (point < 0 || point >= count)
        throw EditRefused(QStringLiteral("Essa linha de chamada não existe mais"));
    Edit edit(*this);
    // The lines after it move up one key, each keeping its value as written.
    for (int k = point; k + 1 < count; ++k) {
        const TKeySpan& next = where.Keys[size_t(KeyLine0 + k + 1)];
        // Example, removing point 0 of 3: Line0 takes Line1's text, Line1 takes Line2's, Line2 is
        // removed, and LineCount becomes 2.
        if (next.found())
            edit.putKey(where, KeyLine0 + k, edit.valueOf(next));
        else
            edit.removeKey(where.Keys[size_t(KeyLine0 + k)]);
    }
    edit.removeKey(where.Keys[size_t(KeyLine0 + count - 1)]);
    edit.putKey(where, KeyLineCount, QByteArray::number(count - 1));
    auto expected = std::make_unique<TLinks>(*links_);
    TLink& changed = expected->Items[size_t(legend)];
    // The expected points shift down one, and the freed last slot is cleared to match the parse.
    std::copy(link.Lines.begin() + point + 1, link.Lines.begin() + count, changed.Lines.begin() + point);
    changed.Lines[size_t(count - 1)] = QPoint();
    changed.LineCount = count - 1;
    return edit.finish(*expected);
}

LegendDocument LegendDocument::withText(int legend, const QString& text) const
{
    // "|" is the file's line break; every break the author typed becomes one.
    QString written = text;
    // CR LF is replaced first so that it becomes one "|", not two.
    written.replace(QLatin1String("\r\n"), QLatin1String("|"));
    written.replace(QLatin1Char('\r'), QLatin1Char('|'));
    written.replace(QLatin1Char('\n'), QLatin1Char('|'));
    const QByteArray value = encodedValue(written);
    // encodedValue does not look for NUL, so it is refused here.
    if (written.contains(QChar(0)))
        throw EditRefused(QStringLiteral("O texto não pode ter o caractere nulo. Nada foi mudado"));
    const TLinkBlockSource& where = block(legend);
    Edit edit(*this);
    edit.putKey(where, KeyText, value);
    auto expected = std::make_unique<TLinks>(*links_);
    // The expected text has CR LF where the file has "|".
    expected->Items[size_t(legend)].Text = QString(written).replace(QLatin1Char('|'), QLatin1String("\r\n"));
    // The written text is passed so that a typed brace gets its own message.
    return edit.finish(*expected, written);
}

LegendDocument LegendDocument::withLinkTo(int legend, const QString& picture) const
{
    const QByteArray value = encodedLine(picture);
    const TLinkBlockSource& where = block(legend);
    // Clearing a LinkTo the file does not have changes nothing; clearing one it has leaves
    // "LinkTo=" with an empty value.
    if (picture.isEmpty() && !where.Keys[KeyLinkTo].found())
        return *this;
    Edit edit(*this);
    edit.putKey(where, KeyLinkTo, value);
    auto expected = std::make_unique<TLinks>(*links_);
    expected->Items[size_t(legend)].LinkTo = picture;
    return edit.finish(*expected, picture);
}

LegendDocument LegendDocument::withTitulo(const QString& title) const
{
    const QByteArray value = encodedLine(title);
    // Title and BaseRes edits start from startingPoint, so a missing file first gets its minimal
    // text.
    const LegendDocument start = startingPoint();
    Edit edit(start);
    const TLinksSource& source = start.source_;
    // An existing Titulo value is replaced; otherwise a new Titulo line goes after BaseRes, or at
    // the top of the file when there is no BaseRes.
    if (source.Titulo.found())
        edit.setValue(source.Titulo, value);
    else if (source.BaseRes.found())
        edit.insert(source.BaseRes.ValueEnd, kBreak + QByteArrayLiteral("Titulo=") + value);
    else
        edit.insert(0, QByteArrayLiteral("Titulo=") + value + kBreak);
    auto expected = std::make_unique<TLinks>(*start.links_);
    expected->Titulo = title;
    return edit.finish(*expected, title);
}

LegendDocument LegendDocument::withBaseRes(QSize size) const
{
    const LegendDocument start = startingPoint();
    Edit edit(start);
    const QByteArray value = plainPoint(QPoint(size.width(), size.height()));
    if (start.source_.BaseRes.found())
        edit.setValue(start.source_.BaseRes, value);
    else
        edit.insert(0, QByteArrayLiteral("BaseRes=") + value + kBreak);
    auto expected = std::make_unique<TLinks>(*start.links_);
    expected->BaseRes = QPoint(size.width(), size.height());
    return edit.finish(*expected);
}

LegendDocument LegendDocument::withLegendAdded(const TLink& legend) const
{
    const LegendDocument start = startingPoint();
    // The limit is checked against the starting document, which may be the minimal text.
    if (start.links_->Count >= MaxLinks)
        throw EditRefused(QStringLiteral("Este arquivo já tem %1 legendas, o máximo que o programa lê").arg(MaxLinks));
    // The line count is clamped, so a negative count becomes 0 and one above MaxLines becomes
    // MaxLines.
    const int count = std::clamp(legend.LineCount, 0, MaxLines);
    QString text = legend.Text;
    // Only CR LF becomes "|" here; a lone CR or LF stays in the text.
    text.replace(QLatin1String("\r\n"), QLatin1String("|"));
    // The block has "{", Text, LinkTo when there is one, TextCenter, LineCount and the LineN keys,
    // each on its own line, then a "}" whose break comes from where the block is placed.
    QByteArray block = QByteArrayLiteral("{") + kBreak + QByteArrayLiteral("Text=") + encodedValue(text) + kBreak;
    if (!legend.LinkTo.isEmpty())
        block += QByteArrayLiteral("LinkTo=") + encodedLine(legend.LinkTo) + kBreak;
    block += QByteArrayLiteral("TextCenter=") + plainPoint(legend.TextCenter) + kBreak;
    block += QByteArrayLiteral("LineCount=") + QByteArray::number(count) + kBreak;
    for (int j = 0; j < count; ++j)
        block += keyName(KeyLine0 + j) + '=' + plainPoint(legend.Lines[size_t(j)]) + kBreak;
    block += '}';

    Edit edit(start);
    const QByteArray& bytes = start.bytes_;
    const TLinksSource& source = start.source_;
    // The last block that has a "}"; blocks read without one are passed over.
    const auto lastClosed = std::find_if(source.Blocks.rbegin(), source.Blocks.rend(),
                                         [](const TLinkBlockSource& b) { return b.CloseAt >= 0; });
    if (lastClosed != source.Blocks.rend()) {
        // On the lines after the last block's "}" (after what follows it on
        // its line, unless that opens or closes another block).
        qsizetype at = lastClosed->CloseAt + 1;
        qsizetype lineEnd = at;
        while (lineEnd < source.TextEnd && !isBreak(bytes[lineEnd]))
            ++lineEnd;
        const QByteArray rest = bytes.mid(at, lineEnd - at);
        // When the rest of the line opens or closes a block, the new block goes right after the
        // "}" so that it does not land inside that other block.
        if (!rest.contains('{') && !rest.contains('}'))
            at = lineEnd;
        edit.insert(at, kBreak + block);
    } else if (source.UnreadOpenAt >= 0) {
        // With no closed block but a recorded UnreadOpenAt offset, the new block goes on its own
        // line before that offset.
        edit.insert(source.UnreadOpenAt, block + kBreak);
    } else {
        const qsizetype end = source.TextEnd;
        // Appended at TextEnd, with a leading break unless the text is empty or already ends with
        // a line break.
        const bool onNewLine = end == 0 || isBreak(bytes[end - 1]);
        edit.insert(end, (onNewLine ? QByteArray() : kBreak) + block + kBreak);
    }
    auto expected = std::make_unique<TLinks>(*start.links_);
    // Indexing at Count relies on the MaxLinks check above.
    TLink& added = expected->Items[size_t(expected->Count)];
    added = legend;
    added.Text = text.replace(QLatin1Char('|'), QLatin1String("\r\n"));
    added.LineCount = count;
    // Points past the count are cleared, matching what the parse gives.
    std::fill(added.Lines.begin() + count, added.Lines.end(), QPoint());
    ++expected->Count;
    // Text and LinkTo are both passed, so a brace in either gets the brace message.
    return edit.finish(*expected, legend.Text + legend.LinkTo);
}

LegendDocument LegendDocument::withLegendRemoved(int legend) const
{
    const TLinkBlockSource& where = block(legend);
    const QByteArray& bytes = bytes_;
    // Removes from "{" through "}", plus the line break after it when the "{" starts its line.
    qsizetype end = where.CloseAt + 1;
    const bool lineStart = where.OpenAt == 0 || isBreak(bytes[where.OpenAt - 1]);
    if (lineStart && end < source_.TextEnd && isBreak(bytes[end]))
        end += bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
    Edit edit(*this);
    edit.replace(where.OpenAt, end - where.OpenAt, QByteArray());
    auto expected = std::make_unique<TLinks>(*links_);
    // The expected legends after the removed one move down one place; the stale last item lies
    // past Count and is not compared.
    std::move(expected->Items.begin() + legend + 1, expected->Items.begin() + expected->Count,
              expected->Items.begin() + legend);
    --expected->Count;
    return edit.finish(*expected);
}

}  // namespace editor
