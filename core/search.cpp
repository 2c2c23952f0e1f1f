/*
 * Folds Windows-1252 text for searching, strips HTML down to the text a reader sees, and parses
 * and matches queries. Every byte is folded through a 256-entry table built once from the byte's
 * decoded character, so a folded text keeps the length of the original. Query's constructor splits
 * its text at double quotes into phrase and single-word terms, folded the same way. termMatchAt
 * tests one term at one position. matchesIn, matchesAll and firstMatch run it over a folded text,
 * the last two through findTerm, and each expects text already folded by foldText.
 */
#include "search.h"

#include "ansi.h"
#include "htmlentities.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace search {

namespace {

// ---- Folding ------------------------------------------------------------------

// Letters whose decomposition leaves no ASCII letter behind.
char foldSpecial(QChar c)
{
    // Any other character falls to a blank, so it parts words as punctuation does.
    switch (c.unicode()) {
    case 0xDF: return 's';                  // ß
    case 0xC6: case 0xE6: return 'a';       // Æ æ
    case 0xD8: case 0xF8: return 'o';       // Ø ø
    case 0x152: case 0x153: return 'o';     // Œ œ
    case 0xD0: case 0xF0: return 'd';       // Ð ð
    case 0xDE: case 0xFE: return 't';       // Þ þ
    case 0xB5: return 'm';                  // µ
    default: return ' ';
    }
}

const std::array<char, 256>& foldTable()
{
    // Built on the first call only; C++ runs the initialiser of a function-local static once, even
    // when threads reach it together.
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString text = platform::ansi::decode(&byte, 1);
            const QChar c = text.at(0);
            char folded = ' ';
            if (c.isLetterOrNumber()) {
                // Compatibility decomposition puts the base letter first and its accent marks
                // after it, so 'Á' gives 'A' and then 'a'.
                const QChar base = text.normalized(QString::NormalizationForm_KD).at(0).toLower();
                // Only an ASCII base is kept; a letter that decomposes to anything else goes to
                // foldSpecial.
                if ((base >= QLatin1Char('a') && base <= QLatin1Char('z')) || (base >= QLatin1Char('0') && base <= QLatin1Char('9')))
                    folded = base.toLatin1();
                else
                    folded = foldSpecial(c);
            }
            t[b] = folded;
        }
        return t;
    }();
    return table;
}

// ---- HTML -----------------------------------------------------------------------

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiAlnum(char c)
{
    return isAsciiLetter(c) || (c >= '0' && c <= '9');
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Tags inside a line of text: they don't part the words around them.
bool isInlineTag(std::string_view name)
{
    static const std::string_view inlineTags[] = {"a", "abbr", "b", "big", "cite", "code", "em", "font", "i", "kbd",
                                                  "q", "s", "samp", "small", "span", "strike", "strong", "sub", "sup",
                                                  "tt", "u", "var"};
    return std::find(std::begin(inlineTags), std::end(inlineTags), name) != std::end(inlineTags);
}

// Where `what` (lower case) next occurs in s from `from`, ignoring ASCII case; n when it does not.
qsizetype findIgnoringCase(const char* s, qsizetype n, qsizetype from, std::string_view what)
{
    const qsizetype size = qsizetype(what.size());
    // A plain scan from each position; `what` must already be lower case, since only the text is
    // lowered.
    for (qsizetype i = from; i + size <= n; ++i) {
        qsizetype k = 0;
        while (k < size && lowerAscii(s[i + k]) == what[size_t(k)])
            ++k;
        if (k == size)
            return i;
    }
    return n;
}

// The character reference at s[at] ("&..."), read as the HTML view reads
// it: its character's byte and the reference's length; a length of 0 when
// it is none, and stands as written.
struct Entity {
    char byte = 0;
    qsizetype length = 0;
};

Entity entityAt(const char* s, qsizetype n, qsizetype at)
{
    const platform::HtmlEntity entity = platform::htmlEntityAt(s, n, at);
    if (entity.length == 0)
        return Entity();
    // A code point above 0xFFFF does not fit one QChar, so it stands as a blank and parts words.
    if (entity.code > 0xFFFF)
        return Entity{' ', entity.length};
    // Only the first byte of the encoded character is kept.
    return Entity{platform::ansi::encode(QString(QChar(char16_t(entity.code)))).at(0), entity.length};
}

}  // namespace

// ---- Folding and HTML -------------------------------------------------------------

char foldByte(unsigned char byte)
{
    return foldTable()[byte];
}

QByteArray foldText(QByteArray text)
{
    const std::array<char, 256>& table = foldTable();
    char* data = text.data();
    // One byte in, one byte out, so a position in the folded text is the same position in the
    // original.
    for (qsizetype i = 0; i < text.size(); ++i)
        data[i] = table[static_cast<unsigned char>(data[i])];
    return text;
}

bool isWordByte(char folded)
{
    // The fold table never yields '\n', but a newline placed into folded text still counts as a
    // word break.
    return folded != ' ' && folded != '\n';
}

QByteArray htmlToText(const char* s, qsizetype n, qsizetype limit)
{
    QByteArray out;
    out.reserve(n);
    bool blank = false;  // white space seen since the last character put out
    const auto put = [&](char c) {
        // Every byte up to 32 counts as white space. A run of it becomes one blank, written only
        // before the next visible byte and never at the start of the output.
        if (static_cast<unsigned char>(c) <= 32) {
            blank = true;
            return;
        }
        if (blank && !out.isEmpty())
            out += ' ';
        blank = false;
        out += c;
    };

    qsizetype i = 0;
    // The limit is checked only between steps, so the output can pass it by a blank and one byte.
    while (i < n && (limit < 0 || out.size() < limit)) {
        const char c = s[i];
        if (c == '&') {
            const Entity entity = entityAt(s, n, i);
            // An unrecognised reference falls through, and its '&' is put as written.
            if (entity.length > 0) {
                put(entity.byte);
                i += entity.length;
                continue;
            }
        } else if (c == '<' && i + 1 < n) {
            if (n - i >= 4 && std::memcmp(s + i, "<!--", 4) == 0) {
                const char* end = static_cast<const char*>(memmem(s + i + 4, size_t(n - i - 4), "-->", 3));
                // An unclosed comment hides the rest of the text.
                i = end ? end - s + 3 : n;
                continue;
            }
            const char next = s[i + 1];
            // '<' before anything else, as in "3 < 4", is plain text.
            if (isAsciiLetter(next) || next == '/' || next == '!' || next == '?') {
                const bool closing = next == '/';
                qsizetype nameStart = i + (closing ? 2 : 1);
                qsizetype nameEnd = nameStart;
                while (nameEnd < n && isAsciiAlnum(s[nameEnd]))
                    ++nameEnd;
                std::string name;
                for (qsizetype k = nameStart; k < nameEnd; ++k)
                    name += lowerAscii(s[k]);
                // The tag ends at the first ">" outside a quoted attribute value.
                qsizetype j = nameEnd;
                char quote = 0;
                char lastSeen = 0;
                // A quote opens only right after '=', blanks between them aside, so an apostrophe
                // in unquoted text cannot hide the tag's '>'. In <a title="x>y"> the tag ends
                // after the second quote.
                while (j < n) {
                    const char t = s[j];
                    if (quote) {
                        if (t == quote)
                            quote = 0;
                    } else if ((t == '"' || t == '\'') && lastSeen == '=') {
                        quote = t;
                    } else if (t == '>') {
                        break;
                    }
                    if (static_cast<unsigned char>(t) > 32)
                        lastSeen = t;
                    ++j;
                }
                // A tag with no '>' runs to the end of the text.
                i = j < n ? j + 1 : n;
                // Script or style content is skipped up to its closing tag, found without regard
                // to case. It parts words as a block tag does.
                if (!closing && (name == "script" || name == "style")) {
                    const qsizetype end = findIgnoringCase(s, n, i, name == "script" ? "</script" : "</style");
                    const char* close = end < n ? static_cast<const char*>(std::memchr(s + end, '>', size_t(n - end))) : nullptr;
                    i = close ? close - s + 1 : n;
                    blank = true;
                    continue;
                }
                // Any tag not in the inline list parts words, so "a<br>b" gives "a b".
                if (!isInlineTag(name))
                    blank = true;
                continue;
            }
        }
        put(c);
        ++i;
    }
    return out;
}

// ---- Queries ------------------------------------------------------------------------

Query::Query(const QString& text)
{
    const auto addWords = [this](const QString& part, bool phrase) {
        // Split at blanks after folding, so "d'água" yields "d" and "agua".
        const QByteArray folded = foldText(platform::ansi::encode(part));
        Term term;
        for (const QByteArray& word : folded.split(' '))
            if (!word.isEmpty())
                term.words.push_back(word);
        // A phrase keeps its words together as one term. Outside quotes, each word becomes a term
        // of its own.
        if (phrase) {
            if (!term.words.empty())
                terms_.push_back(std::move(term));
            return;
        }
        for (QByteArray& word : term.words)
            terms_.push_back(Term{{std::move(word)}});
    };
    bool inQuotes = false;
    QString part;
    for (const QChar c : text) {
        // Straight and curly double quotes all toggle the same way; an opening quote is not told
        // apart from a closing one.
        if (c == QLatin1Char('"') || c == QChar(0x201C) || c == QChar(0x201D)) {
            addWords(part, inQuotes);
            part.clear();
            inQuotes = !inQuotes;
        } else {
            part += c;
        }
    }
    // Text left after an unclosed quote is taken as a phrase.
    addWords(part, inQuotes);
}

qsizetype termMatchAt(const Term& term, const char* folded, qsizetype length, qsizetype at)
{
    qsizetype p = at;
    for (size_t k = 0; k < term.words.size(); ++k) {
        const QByteArray& word = term.words[k];
        // The last word needs no word end after it, which makes a term match the start of a word.
        if (length - p < word.size() || std::memcmp(folded + p, word.constData(), size_t(word.size())) != 0)
            return 0;
        p += word.size();
        if (k + 1 == term.words.size())
            break;
        // A word inside a phrase is whole, and the next follows after blanks only.
        if (p < length && isWordByte(folded[p]))
            return 0;
        // Only blanks are skipped, so a newline between two words stops a phrase: the next
        // comparison fails.
        while (p < length && folded[p] == ' ')
            ++p;
    }
    return p - at;
}

std::vector<Query::Span> Query::matchesIn(const char* folded, qsizetype length) const
{
    std::vector<Span> spans;
    for (qsizetype i = 0; i < length; ++i) {
        // Only word starts are tried: a word byte not preceded by another word byte.
        if (!isWordByte(folded[i]) || (i > 0 && isWordByte(folded[i - 1])))
            continue;
        qsizetype longest = 0;
        for (const Term& term : terms_)
            longest = std::max(longest, termMatchAt(term, folded, length, i));
        if (longest > 0) {
            spans.push_back({i, longest});
            i += longest - 1;
        }
    }
    return spans;
}

qsizetype findTerm(const Term& term, const char* folded, qsizetype length, qsizetype from)
{
    // memchr rather than memmem: the texts searched one by one are short
    // (titles, or a text for its snippet), where memmem's set-up dominates.
    const char first = term.words.front().at(0);
    for (const char* at = folded + from; at < folded + length; ++at) {
        // memchr jumps to the next byte equal to the term's first byte; after a failed candidate,
        // the loop's ++at moves past it.
        at = static_cast<const char*>(std::memchr(at, first, size_t(folded + length - at)));
        if (!at)
            return -1;
        const qsizetype i = at - folded;
        if ((i == 0 || !isWordByte(folded[i - 1])) && termMatchAt(term, folded, length, i) > 0)
            return i;
    }
    return -1;
}

bool Query::matchesAll(const char* folded, qsizetype length) const
{
    for (const Term& term : terms_)
        if (findTerm(term, folded, length) < 0)
            return false;
    // A query without terms matches nothing, even though no term failed.
    return !terms_.empty();
}

qsizetype Query::firstMatch(const char* folded, qsizetype length) const
{
    qsizetype first = -1;
    for (const Term& term : terms_) {
        const qsizetype at = findTerm(term, folded, length);
        // Keeps the smallest start over all terms; it stays -1 when none matches.
        if (at >= 0 && (first < 0 || at < first))
            first = at;
    }
    return first;
}

}  // namespace search
