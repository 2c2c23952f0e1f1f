#include "search.h"

#include "ansi.h"
#include "content.h"
#include "contentfiles.h"
#include "errors.h"
#include "htmlentities.h"
#include "legends.h"
#include "textfile.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace search {

namespace {

// ---- Folding ------------------------------------------------------------------

// Letters whose decomposition leaves no ASCII letter behind.
char foldSpecial(QChar c)
{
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
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString text = platform::ansi::decode(&byte, 1);
            const QChar c = text.at(0);
            char folded = ' ';
            if (c.isLetterOrNumber()) {
                const QChar base = text.normalized(QString::NormalizationForm_KD).at(0).toLower();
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
    if (entity.code > 0xFFFF)
        return Entity{' ', entity.length};
    return Entity{platform::ansi::encode(QString(QChar(char16_t(entity.code)))).at(0), entity.length};
}

// ---- Documents ----------------------------------------------------------------------

// A legend file's title, then a "\n", then the texts of its legends,
// blank-separated: the legends the viewer loads, read by the viewer's own
// parser, so that a picture is found by no word the viewer never shows.
QByteArray legendText(const QByteArray& file)
{
    // The legend record is large; one per thread serves every file.
    thread_local TLinks links;
    ParseLinks(platform::splitLines(platform::ansi::decode(file)), links);
    QByteArray text = platform::ansi::encode(platform::ansi::trim(links.Titulo));
    text += '\n';
    for (int i = 0; i < links.Count; ++i) {
        const QString& legend = links.Items[size_t(i)].Text;
        if (legend.isEmpty())
            continue;
        if (!text.endsWith('\n'))
            text += ' ';
        text += platform::ansi::encode(legend);
    }
    // The line breaks a "|" stood for.
    text.replace("\r\n", " ");
    return text;
}

bool stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

void appendVarint(QByteArray& out, uint32_t value)
{
    while (value >= 0x80) {
        out += char((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += char(value);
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
    for (qsizetype i = 0; i < text.size(); ++i)
        data[i] = table[static_cast<unsigned char>(data[i])];
    return text;
}

bool isWordByte(char folded)
{
    return folded != ' ' && folded != '\n';
}

QByteArray htmlToText(const char* s, qsizetype n, qsizetype limit)
{
    QByteArray out;
    out.reserve(n);
    bool blank = false;  // white space seen since the last character put out
    const auto put = [&](char c) {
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
    while (i < n && (limit < 0 || out.size() < limit)) {
        const char c = s[i];
        if (c == '&') {
            const Entity entity = entityAt(s, n, i);
            if (entity.length > 0) {
                put(entity.byte);
                i += entity.length;
                continue;
            }
        } else if (c == '<' && i + 1 < n) {
            if (n - i >= 4 && std::memcmp(s + i, "<!--", 4) == 0) {
                const char* end = static_cast<const char*>(memmem(s + i + 4, size_t(n - i - 4), "-->", 3));
                i = end ? end - s + 3 : n;
                continue;
            }
            const char next = s[i + 1];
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
                i = j < n ? j + 1 : n;
                if (!closing && (name == "script" || name == "style")) {
                    const qsizetype end = findIgnoringCase(s, n, i, name == "script" ? "</script" : "</style");
                    const char* close = end < n ? static_cast<const char*>(std::memchr(s + end, '>', size_t(n - end))) : nullptr;
                    i = close ? close - s + 1 : n;
                    blank = true;
                    continue;
                }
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
        const QByteArray folded = foldText(platform::ansi::encode(part));
        Term term;
        for (const QByteArray& word : folded.split(' '))
            if (!word.isEmpty())
                term.words.push_back(word);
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
        if (c == QLatin1Char('"') || c == QChar(0x201C) || c == QChar(0x201D)) {
            addWords(part, inQuotes);
            part.clear();
            inQuotes = !inQuotes;
        } else {
            part += c;
        }
    }
    addWords(part, inQuotes);
}

qsizetype termMatchAt(const Term& term, const char* folded, qsizetype length, qsizetype at)
{
    qsizetype p = at;
    for (size_t k = 0; k < term.words.size(); ++k) {
        const QByteArray& word = term.words[k];
        if (length - p < word.size() || std::memcmp(folded + p, word.constData(), size_t(word.size())) != 0)
            return 0;
        p += word.size();
        if (k + 1 == term.words.size())
            break;
        // A word inside a phrase is whole, and the next follows after blanks only.
        if (p < length && isWordByte(folded[p]))
            return 0;
        while (p < length && folded[p] == ' ')
            ++p;
    }
    return p - at;
}

std::vector<Query::Span> Query::matchesIn(const char* folded, qsizetype length) const
{
    std::vector<Span> spans;
    for (qsizetype i = 0; i < length; ++i) {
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
    return !terms_.empty();
}

qsizetype Query::firstMatch(const char* folded, qsizetype length) const
{
    qsizetype first = -1;
    for (const Term& term : terms_) {
        const qsizetype at = findTerm(term, folded, length);
        if (at >= 0 && (first < 0 || at < first))
            first = at;
    }
    return first;
}

// ---- Index ------------------------------------------------------------------------

std::shared_ptr<const Index> Index::build(const Sources& sources, const std::atomic<bool>* stop)
{
    auto index = std::make_shared<Index>();
    index->sources_ = sources;
    index->textBytes_ = sources.topicTexts.size();
    if (!index->addTopics(stop) || !index->addPictures(stop) || !index->addWords(stop))
        return nullptr;
    index->folded_.squeeze();
    index->pictureText_.squeeze();
    return index;
}

void Index::addDoc(const QByteArray& text, qsizetype titleLength, int topic, qsizetype bodyStart, qsizetype bodyLength)
{
    Doc doc;
    doc.start = uint32_t(folded_.size());
    doc.length = uint32_t(text.size());
    doc.titleLength = uint32_t(titleLength);
    doc.topic = topic;
    doc.bodyStart = uint32_t(std::max<qsizetype>(bodyStart, 0));
    doc.bodyLength = uint32_t(bodyLength);
    folded_ += foldText(text);
    // The title and the text are apart: no phrase runs from one into the other.
    folded_[doc.start + titleLength] = '\n';
    docs_.push_back(doc);
}

bool Index::addTopics(const std::atomic<bool>* stop)
{
    const SectionFile texts = SectionFile::fromJoinedBytes(sources_.topicTexts);
    QByteArray text;
    for (int t = 0; t < sources_.topicTitles.size(); ++t) {
        if (stopped(stop))
            return false;
        const QString& title = sources_.topicTitles[t];
        const SectionFile::Range body = texts.bodyRange(title);
        text = platform::ansi::encode(title);
        const qsizetype titleLength = text.size();
        text += '\n';
        if (body.start >= 0)
            text += htmlToText(sources_.topicTexts.constData() + body.start, body.length);
        addDoc(text, titleLength, t, body.start, body.length);
    }
    topicCount_ = int(docs_.size());
    return true;
}

bool Index::addPictures(const std::atomic<bool>* stop)
{
    // Pictures in the order the topics list them, each once.
    const SectionFile pictureLists = SectionFile::fromJoinedBytes(sources_.pictureIndex);
    QSet<QString> seen;
    QStringList folderPictures;
    bool folderListed = false;
    for (int t = 0; t < sources_.topicTitles.size(); ++t) {
        if (stopped(stop))
            return false;
        const QString body = pictureLists.bodyIgnoringCase(sources_.topicTitles[t]);
        const QString list = platform::ansi::trim(body);
        if (list.isEmpty())
            continue;
        QStringList names;
        if (list == QLatin1String("*")) {
            if (!folderListed) {
                try {
                    folderPictures = ListJpegNames(sources_.imageFolder);
                } catch (const platform::Error&) {
                    // Opening the topic reports the missing folder.
                }
                folderListed = true;
            }
            names = folderPictures;
        } else {
            names = PictureNamesOfBody(body, sources_.imageFolder);
        }
        for (const QString& name : names) {
            const QString key = platform::ansi::upperCase(name);
            if (name.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            addPicture(name, t);
        }
    }
    pictureTextStart_.push_back(uint32_t(pictureText_.size()));
    return true;
}

void Index::addPicture(const QString& name, int topic)
{
    QByteArray legend;
    try {
        const QByteArray file = platform::readWholeContentFile(sources_.imageFolder + QLatin1Char('/') + name + QStringLiteral(".txt"));
        textBytes_ += file.size();
        legend = legendText(file);
    } catch (const platform::Error&) {
        // Nothing to be found by; opening the picture reports the file.
        legend = "\n";
    }
    pictureNames_.push_back(name);
    pictureTextStart_.push_back(uint32_t(pictureText_.size()));
    pictureText_ += legend;
    addDoc(legend, legend.indexOf('\n'), topic, -1, 0);
}

bool Index::addWords(const std::atomic<bool>* stop)
{
    // Each distinct folded word with the documents that hold it.
    std::unordered_map<std::string_view, uint32_t> wordIds;
    std::vector<std::vector<uint32_t>> docsOfWord;
    const char* const folded = folded_.constData();
    for (uint32_t d = 0; d < docs_.size(); ++d) {
        if (d % 1024 == 0 && stopped(stop))
            return false;
        const Doc& doc = docs_[d];
        const char* p = folded + doc.start;
        const char* const end = p + doc.length;
        while (p < end) {
            while (p < end && !isWordByte(*p))
                ++p;
            const char* const wordStart = p;
            while (p < end && isWordByte(*p))
                ++p;
            if (p == wordStart)
                break;
            const auto [it, added] = wordIds.try_emplace(std::string_view(wordStart, size_t(p - wordStart)), uint32_t(docsOfWord.size()));
            if (added)
                docsOfWord.emplace_back();
            std::vector<uint32_t>& docs = docsOfWord[it->second];
            if (docs.empty() || docs.back() != d)
                docs.push_back(d);
        }
    }
    // The words sorted, each with its documents as delta-coded varints.
    std::vector<std::pair<std::string_view, uint32_t>> words(wordIds.begin(), wordIds.end());
    wordIds = {};
    std::sort(words.begin(), words.end());
    wordStart_.reserve(words.size() + 1);
    postingStart_.reserve(words.size() + 1);
    for (const auto& [word, id] : words) {
        wordStart_.push_back(uint32_t(words_.size()));
        words_.append(word.data(), qsizetype(word.size()));
        postingStart_.push_back(uint32_t(postings_.size()));
        uint32_t previous = 0;
        for (const uint32_t d : docsOfWord[id]) {
            appendVarint(postings_, d - previous);
            previous = d;
        }
        std::vector<uint32_t>().swap(docsOfWord[id]);
    }
    wordStart_.push_back(uint32_t(words_.size()));
    postingStart_.push_back(uint32_t(postings_.size()));
    words_.squeeze();
    postings_.squeeze();
    return true;
}

void Index::addPostings(qsizetype word, DocSet& into) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(postings_.constData()) + postingStart_[size_t(word)];
    const auto* const end = reinterpret_cast<const unsigned char*>(postings_.constData()) + postingStart_[size_t(word) + 1];
    uint32_t doc = 0;
    while (p < end) {
        uint32_t delta = 0;
        int shift = 0;
        while (*p & 0x80) {
            delta |= uint32_t(*p++ & 0x7F) << shift;
            shift += 7;
        }
        delta |= uint32_t(*p++) << shift;
        doc += delta;
        into[doc >> 6] |= uint64_t(1) << (doc & 63);
    }
}

Index::DocSet Index::docsWith(const Term& term) const
{
    DocSet set((docs_.size() + 63) / 64, 0);
    const qsizetype wordCount = qsizetype(wordStart_.size()) - 1;
    const auto wordAt = [this](qsizetype w) {
        return std::string_view(words_.constData() + wordStart_[size_t(w)], wordStart_[size_t(w) + 1] - wordStart_[size_t(w)]);
    };
    // The words starting with `prefix` are a run of the sorted list.
    const auto firstNotBelow = [&](std::string_view prefix) {
        qsizetype lo = 0, hi = wordCount;
        while (lo < hi) {
            const qsizetype mid = (lo + hi) / 2;
            if (wordAt(mid) < prefix)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    for (size_t k = 0; k < term.words.size(); ++k) {
        const std::string_view word(term.words[k].constData(), size_t(term.words[k].size()));
        const bool last = k + 1 == term.words.size();
        DocSet wordSet(set.size(), 0);
        for (qsizetype w = firstNotBelow(word); w < wordCount; ++w) {
            const std::string_view candidate = wordAt(w);
            if (last ? candidate.substr(0, word.size()) != word : candidate != word)
                break;
            addPostings(w, k == 0 ? set : wordSet);
        }
        if (k > 0)
            for (size_t i = 0; i < set.size(); ++i)
                set[i] &= wordSet[i];
    }
    if (term.words.size() > 1) {
        // The words are there; whether they stand in a row only the text says.
        for (size_t i = 0; i < set.size(); ++i) {
            for (uint64_t bits = set[i]; bits; bits &= bits - 1) {
                const size_t d = i * 64 + size_t(__builtin_ctzll(bits));
                const Doc& doc = docs_[d];
                if (findTerm(term, folded_.constData() + doc.start, doc.length) < 0)
                    set[i] &= ~(uint64_t(1) << (d & 63));
            }
        }
    }
    return set;
}

Results Index::find(const Query& query, TermCache* cache) const
{
    Results results;
    if (query.isEmpty())
        return results;
    TermCache next{this, {}};
    if (cache && cache->index != this)
        cache->sets.clear();
    DocSet all;
    for (const Term& term : query.terms()) {
        DocSet set;
        const auto cached = !cache ? std::vector<std::pair<Term, DocSet>>::const_iterator()
                                   : std::find_if(cache->sets.cbegin(), cache->sets.cend(),
                                                  [&term](const auto& entry) { return entry.first == term; });
        if (cache && cached != cache->sets.cend())
            set = cached->second;
        else
            set = docsWith(term);
        if (cache)
            next.sets.emplace_back(term, set);
        if (all.empty()) {
            all = std::move(set);
        } else {
            for (size_t i = 0; i < all.size(); ++i)
                all[i] &= set[i];
        }
    }
    std::vector<Result> textMatches;
    std::vector<Result> legendMatches;
    for (size_t i = 0; i < all.size(); ++i) {
        for (uint64_t bits = all[i]; bits; bits &= bits - 1) {
            const size_t d = i * 64 + size_t(__builtin_ctzll(bits));
            const Doc& doc = docs_[d];
            Result result;
            result.doc = int(d);
            result.topic = doc.topic;
            result.inTitle = query.matchesAll(folded_.constData() + doc.start, doc.titleLength);
            if (int(d) < topicCount_) {
                result.kind = Result::Topic;
                (result.inTitle ? results.topics : textMatches).push_back(result);
            } else {
                result.kind = Result::Picture;
                (result.inTitle ? results.pictures : legendMatches).push_back(result);
            }
        }
    }
    results.topics.insert(results.topics.end(), textMatches.begin(), textMatches.end());
    results.pictures.insert(results.pictures.end(), legendMatches.begin(), legendMatches.end());
    if (cache)
        *cache = std::move(next);
    return results;
}

QString Index::title(const Result& result) const
{
    if (result.doc < 0 || size_t(result.doc) >= docs_.size())
        return QString();
    if (result.doc < topicCount_)
        return sources_.topicTitles[docs_[size_t(result.doc)].topic];
    const size_t p = size_t(result.doc - topicCount_);
    const QString title = platform::ansi::decode(pictureText_.constData() + pictureTextStart_[p], docs_[size_t(result.doc)].titleLength);
    return title.isEmpty() ? pictureNames_[p] : title;
}

QString Index::pictureName(const Result& result) const
{
    if (result.doc < topicCount_ || size_t(result.doc) >= docs_.size())
        return QString();
    return pictureNames_[size_t(result.doc - topicCount_)];
}

QByteArray Index::docText(size_t d, qsizetype limit) const
{
    const Doc& doc = docs_[d];
    if (int(d) >= topicCount_) {
        const size_t p = d - size_t(topicCount_);
        return pictureText_.mid(pictureTextStart_[p], pictureTextStart_[p + 1] - pictureTextStart_[p]);
    }
    QByteArray text = platform::ansi::encode(sources_.topicTitles[doc.topic]);
    text += '\n';
    text += htmlToText(sources_.topicTexts.constData() + doc.bodyStart, doc.bodyLength,
                       limit < 0 ? -1 : std::max<qsizetype>(0, limit - text.size()));
    return text;
}

QString Index::snippet(const Result& result, const Query& query, int width) const
{
    if (result.doc < 0 || size_t(result.doc) >= docs_.size())
        return QString();
    const size_t d = size_t(result.doc);
    const Doc& doc = docs_[d];
    const qsizetype bodyStart = doc.titleLength + 1;
    const qsizetype match = query.firstMatch(folded_.constData() + doc.start + bodyStart, doc.length - bodyStart);
    if (match < 0)
        return QString();
    qsizetype matchLength = 1;
    for (const Term& term : query.terms())
        matchLength = std::max(matchLength, termMatchAt(term, folded_.constData() + doc.start + bodyStart, doc.length - bodyStart, match));
    // The text is made only as far as the snippet reaches.
    const QByteArray text = docText(d, bodyStart + match + matchLength + width + 16).mid(bodyStart);
    // Some words before the match, the rest after it, cut at blanks.
    qsizetype from = std::max<qsizetype>(0, match - width / 3);
    while (from > 0 && text[from - 1] != ' ' && match - from < width / 2)
        --from;
    qsizetype to = std::min<qsizetype>(text.size(), from + std::max<qsizetype>(width, matchLength));
    while (to < text.size() && text[to] != ' ' && to - from < width + 15)
        ++to;
    const bool cutAtEnd = to < doc.length - bodyStart;
    QString piece = platform::ansi::decode(text.constData() + from, to - from).trimmed();
    if (from > 0)
        piece.prepend(QChar(0x2026));
    if (cutAtEnd)
        piece.append(QChar(0x2026));
    return piece;
}

qsizetype Index::memoryBytes() const
{
    return folded_.capacity() + words_.capacity() + postings_.capacity() + pictureText_.capacity()
        + qsizetype(docs_.capacity() * sizeof(Doc) + (wordStart_.capacity() + postingStart_.capacity() + pictureTextStart_.capacity()) * sizeof(uint32_t))
        + qsizetype(pictureNames_.capacity() * sizeof(QString)) + [this] {
              qsizetype names = 0;
              for (const QString& name : pictureNames_)
                  names += name.capacity() * 2;
              return names;
          }();
}

}  // namespace search
