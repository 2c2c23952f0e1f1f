/*
 * Builds an in-memory word index over the topic texts and picture legends of the content and
 * answers queries from it. Index::build lays every document into one folded byte buffer, with a
 * Doc record for each: topics first in tree order, then each listed picture once. A document
 * number below topicCount_ is therefore a topic, and the rest map to pictureNames_ by subtraction.
 * It then gathers each distinct word with the ascending numbers of the documents that hold it, and
 * stores the sorted words as one packed string and the numbers as delta-coded varints. find turns
 * each query term into a bit set of documents through docsWith, intersects the terms and splits
 * the hits into title and text matches; title, pictureName, snippet and docText read back from the
 * same arrays.
 */
#include "inmemorysearch.h"

#include "ansi.h"
#include "content.h"
#include "contentfiles.h"
#include "legends.h"
#include "textfile.h"

#include <QSet>
#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace inmemory {

using namespace search;

namespace {

// ---- Documents ----------------------------------------------------------------------

// A legend file's title, then a "\n", then the texts of its legends,
// blank-separated: the legends the viewer loads, read by the viewer's own
// parser, so that a picture is found by no word the viewer never shows.
QByteArray legendText(const QByteArray& file)
{
    // The legend record is large; one per thread serves every file.
    thread_local TLinks links;
    // Decoded and split into lines for ParseLinks; what it keeps is encoded back with
    // platform::ansi, the same single-byte form the topic texts are indexed in.
    ParseLinks(platform::splitLines(platform::ansi::decode(file)), links);
    // The first "\n" of the result ends the title: build takes its position as the title length,
    // and title() decodes that many bytes back.
    QByteArray text = platform::ansi::encode(platform::ansi::trim(links.Titulo));
    text += '\n';
    for (int i = 0; i < links.Count; ++i) {
        const QString& legend = links.Items[size_t(i)].Text;
        if (legend.isEmpty())
            continue;
        // A blank goes between legends but none right after the title's "\n"; empty legends are
        // skipped, so no blank is doubled.
        if (!text.endsWith('\n'))
            text += ' ';
        text += platform::ansi::encode(legend);
    }
    // The line breaks a "|" stood for.
    text.replace("\r\n", " ");
    // Only CR LF pairs are replaced; the lone "\n" written after the title is left where it is.
    return text;
}

// Writes the value seven bits at a time, low bits first, with the high bit set on every byte but
// the last; addPostings reads it back. Values below 128 take one byte, and 300 gives 0xAC, 0x02
// (44 with the flag, then 2).
void appendVarint(QByteArray& out, uint32_t value)
{
    while (value >= 0x80) {
        out += char((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += char(value);
}

}  // namespace

// ---- Index ------------------------------------------------------------------------

std::shared_ptr<const Index> Index::build(const Sources& sources, const std::atomic<bool>* stop)
{
    // The flag is only polled, so a relaxed load is enough; once it reads true, build gives
    // nullptr and the half-made index is dropped.
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    auto index = std::make_shared<Index>();
    Index& x = *index;
    // The index keeps its own copy: title() and docText read topic titles from it, and each topic
    // Doc's bodyStart is an offset into this copy's topicTexts.
    x.sources_ = sources;
    // The size of the searched text: all topic texts now, plus each legend file as it is read
    // below.
    x.textBytes_ = sources.topicTexts.size();

    // Both are read from the joined bytes, so a body range from texts is an offset into
    // sources.topicTexts, which htmlToText below reads directly.
    const SectionFile texts = SectionFile::fromJoinedBytes(sources.topicTexts);
    const SectionFile pictureLists = SectionFile::fromJoinedBytes(sources.pictureIndex);
    // Positions are shared between a document's text and its folded form: the length comes from
    // the unfolded text, and the title end is written at the same offset in folded_. This relies
    // on foldText giving one byte for each byte it takes.
    const auto addDoc = [&x](const QByteArray& text, qsizetype titleLength, int topic, SectionFile::Range body) {
        Doc doc;
        doc.start = uint32_t(x.folded_.size());
        doc.length = uint32_t(text.size());
        doc.titleLength = uint32_t(titleLength);
        doc.topic = topic;
        // A topic without a section has a negative start; 0 is stored instead, as the field is
        // unsigned.
        doc.bodyStart = uint32_t(std::max<qsizetype>(body.start, 0));
        doc.bodyLength = uint32_t(body.length);
        x.folded_ += foldText(text);
        // The title and the text are apart: no phrase runs from one into the other.
        x.folded_[doc.start + titleLength] = '\n';
        x.docs_.push_back(doc);
    };

    QByteArray text;
    // Topic t becomes document t: topics are added first and in tree order, which the order of the
    // results and the test against topicCount_ depend on.
    for (int t = 0; t < sources.topicTitles.size(); ++t) {
        if (stopped())
            return nullptr;
        const QString& title = sources.topicTitles[t];
        // Texts are looked up by the title as written; the picture lists below ignore case.
        const SectionFile::Range body = texts.bodyRange(title);
        text = platform::ansi::encode(title);
        const qsizetype titleLength = text.size();
        text += '\n';
        if (body.start >= 0)
            text += htmlToText(sources.topicTexts.constData() + body.start, body.length);
        addDoc(text, titleLength, t, body);
    }
    // Set before any picture is added. Each picture pushes one name, one text start and one Doc,
    // so picture p is document topicCount_ + p.
    x.topicCount_ = int(x.docs_.size());

    // Pictures in the order the topics list them, each once.
    QSet<QString> seen;
    // The folder is listed at most once, for the first topic that asks for it with "*"; if listing
    // fails, every "*" topic gets the empty list.
    QStringList folderPictures;
    bool folderListed = false;
    for (int t = 0; t < sources.topicTitles.size(); ++t) {
        if (stopped())
            return nullptr;
        const QString body = pictureLists.bodyIgnoringCase(sources.topicTitles[t]);
        if (platform::ansi::trim(body).isEmpty())
            continue;
        QStringList names;
        if (platform::ansi::trim(body) == QLatin1String("*")) {
            if (!folderListed) {
                try {
                    folderPictures = ListJpegNames(sources.imageFolder);
                } catch (...) {
                    // Opening the topic reports the missing folder.
                }
                folderListed = true;
            }
            names = folderPictures;
        } else {
            names = PictureNamesOfBody(body, sources.imageFolder);
        }
        for (const QString& name : names) {
            // Names are kept once, ignoring case, so the first topic to list a picture is the one
            // its Doc records.
            const QString key = platform::ansi::upperCase(name);
            if (name.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            QByteArray legend;
            try {
                const QByteArray file = platform::readWholeContentFile(sources.imageFolder + QLatin1Char('/') + name + QStringLiteral(".txt"));
                x.textBytes_ += file.size();
                legend = legendText(file);
            } catch (...) {
                // A legend that cannot be read becomes a lone "\n": an empty title and no words.
                // The picture is still numbered, but no query finds it, and title() falls back to
                // its name.
                legend = "\n";
            }
            x.pictureNames_.push_back(name);
            // One start for each picture plus a closing entry after the loop, so picture p's text
            // runs from entry p to entry p + 1.
            x.pictureTextStart_.push_back(uint32_t(x.pictureText_.size()));
            x.pictureText_ += legend;
            // legendText always writes a "\n", so indexOf never gives -1 here.
            addDoc(legend, legend.indexOf('\n'), t, SectionFile::Range());
        }
    }
    x.pictureTextStart_.push_back(uint32_t(x.pictureText_.size()));

    // The words: each distinct folded word with the documents that hold it.
    std::unordered_map<std::string_view, uint32_t> wordIds;
    std::vector<std::vector<uint32_t>> docsOfWord;
    const char* const folded = x.folded_.constData();
    for (uint32_t d = 0; d < x.docs_.size(); ++d) {
        if (d % 1024 == 0 && stopped())
            return nullptr;
        const Doc& doc = x.docs_[d];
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
            // The views point into folded_, which is neither appended to nor squeezed until the
            // words have been copied into words_ below.
            const auto [it, added] = wordIds.try_emplace(std::string_view(wordStart, size_t(p - wordStart)), uint32_t(docsOfWord.size()));
            if (added)
                docsOfWord.emplace_back();
            std::vector<uint32_t>& docs = docsOfWord[it->second];
            // Documents are visited in ascending order, so each list is ascending and a word
            // repeated in one document is listed once for it. The delta coding below needs this
            // order, since a difference must never be negative.
            if (docs.empty() || docs.back() != d)
                docs.push_back(d);
        }
    }
    // Sorted by the words' bytes; the binary search in docsWith depends on this order.
    std::vector<std::pair<std::string_view, uint32_t>> words(wordIds.begin(), wordIds.end());
    wordIds = {};
    std::sort(words.begin(), words.end());
    x.wordStart_.reserve(words.size() + 1);
    x.postingStart_.reserve(words.size() + 1);
    for (const auto& [word, id] : words) {
        x.wordStart_.push_back(uint32_t(x.words_.size()));
        x.words_.append(word.data(), qsizetype(word.size()));
        x.postingStart_.push_back(uint32_t(x.postings_.size()));
        // The first number is coded from 0, the rest as differences: documents 3, 5, 130 are
        // written as 3, 2, 125.
        uint32_t previous = 0;
        for (const uint32_t d : docsOfWord[id]) {
            appendVarint(x.postings_, d - previous);
            previous = d;
        }
        // Each list is freed as soon as it is coded, so the lists and their coded copy are not all
        // held at once.
        std::vector<uint32_t>().swap(docsOfWord[id]);
    }
    // Closing entries: word w spans wordStart_[w] to wordStart_[w + 1], and likewise its postings.
    x.wordStart_.push_back(uint32_t(x.words_.size()));
    x.postingStart_.push_back(uint32_t(x.postings_.size()));
    // memoryBytes counts capacities, so the spare room left by appending is given back first.
    x.words_.squeeze();
    x.postings_.squeeze();
    x.folded_.squeeze();
    x.pictureText_.squeeze();
    return index;
}

void Index::addPostings(qsizetype word, DocSet& into) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(postings_.constData()) + postingStart_[size_t(word)];
    const auto* const end = reinterpret_cast<const unsigned char*>(postings_.constData()) + postingStart_[size_t(word) + 1];
    uint32_t doc = 0;
    while (p < end) {
        uint32_t delta = 0;
        int shift = 0;
        // A set high bit means more bytes follow, each adding seven bits, low bits first: bytes
        // 0xAC, 0x02 give 44 + (2 << 7) = 300. The sum with the previous document undoes the delta
        // coding.
        while (*p & 0x80) {
            delta |= uint32_t(*p++ & 0x7F) << shift;
            shift += 7;
        }
        delta |= uint32_t(*p++) << shift;
        doc += delta;
        // Document d is bit d % 64 of element d / 64, so `into` must already hold a bit for every
        // document.
        into[doc >> 6] |= uint64_t(1) << (doc & 63);
    }
}

Index::DocSet Index::docsWith(const Term& term) const
{
    // One bit per document, rounded up: 130 documents take three elements.
    DocSet set((docs_.size() + 63) / 64, 0);
    const qsizetype wordCount = qsizetype(wordStart_.size()) - 1;
    const auto wordAt = [this](qsizetype w) {
        return std::string_view(words_.constData() + wordStart_[size_t(w)], wordStart_[size_t(w) + 1] - wordStart_[size_t(w)]);
    };
    // The words starting with `prefix` are a run of the sorted list.
    const auto firstNotBelow = [&](std::string_view prefix) {
        // Lower bound: the first word not below prefix, or wordCount when every word is below it.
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
    // The term's words are compared byte for byte with the indexed words, so they must be in the
    // same folded form.
    for (size_t k = 0; k < term.words.size(); ++k) {
        const std::string_view word(term.words[k].constData(), size_t(term.words[k].size()));
        const bool last = k + 1 == term.words.size();
        DocSet wordSet(set.size(), 0);
        // Only the last word matches as a prefix, so a query works while it is typed: "agua n"
        // takes "agua" exactly and every indexed word starting with "n". The run stops at the
        // first word that no longer matches.
        for (qsizetype w = firstNotBelow(word); w < wordCount; ++w) {
            const std::string_view candidate = wordAt(w);
            if (last ? candidate.substr(0, word.size()) != word : candidate != word)
                break;
            // The first word's documents go straight into set; each later word fills its own set,
            // which is then intersected with it, so a word with no documents empties the result.
            addPostings(w, k == 0 ? set : wordSet);
        }
        if (k > 0)
            for (size_t i = 0; i < set.size(); ++i)
                set[i] &= wordSet[i];
    }
    if (term.words.size() > 1) {
        // The words are there; whether they stand in a row only the text says.
        for (size_t i = 0; i < set.size(); ++i) {
            // bits &= bits - 1 clears the lowest set bit, and the count of trailing zeros gives
            // its position, so only documents in the set are visited, in ascending order. The loop
            // runs on a copy, so clearing a bit in set does not disturb it.
            for (uint64_t bits = set[i]; bits; bits &= bits - 1) {
                const size_t d = i * 64 + size_t(__builtin_ctzll(bits));
                const Doc& doc = docs_[d];
                // The search covers the title and the text together, held apart by the "\n"
                // between them.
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
    // Holds the sets of this query only and replaces the cache at the end, so the cache never
    // grows past the terms of the last query.
    TermCache next{this, {}};
    // Sets from another index number other documents, so they are dropped.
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
        // The first term's set is moved in and each later one intersected, so a document must
        // match every term.
        if (all.empty()) {
            all = std::move(set);
        } else {
            for (size_t i = 0; i < all.size(); ++i)
                all[i] &= set[i];
        }
    }
    std::vector<Result> textMatches;
    std::vector<Result> legendMatches;
    // Bits are visited in ascending document order, so topics keep tree order and pictures listing
    // order. Title matches go straight into the results; text matches are held aside and appended
    // after them.
    for (size_t i = 0; i < all.size(); ++i) {
        for (uint64_t bits = all[i]; bits; bits &= bits - 1) {
            const size_t d = i * 64 + size_t(__builtin_ctzll(bits));
            const Doc& doc = docs_[d];
            Result result;
            result.doc = int(d);
            result.topic = doc.topic;
            // Whether the whole query matches within the title bytes alone.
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
    // The cache changes only once the whole query is done.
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
    // The picture's title is the first titleLength bytes of its stored, unfolded legend text.
    const QString title = platform::ansi::decode(pictureText_.constData() + pictureTextStart_[p], docs_[size_t(result.doc)].titleLength);
    // An empty title, including that of a picture whose legend could not be read, falls back to
    // the picture name.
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
        // A picture's text is kept whole, so limit does not apply to it.
        return pictureText_.mid(pictureTextStart_[p], pictureTextStart_[p + 1] - pictureTextStart_[p]);
    }
    QByteArray text = platform::ansi::encode(sources_.topicTitles[doc.topic]);
    text += '\n';
    // The limit counts the whole text, title line included, so what remains goes to the body: a
    // limit of 200 with a 20-byte title leaves 179 bytes. A negative limit passes -1.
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
    // The search starts after the title and its "\n", so a match in the title alone gives -1 and
    // an empty snippet.
    const qsizetype bodyStart = doc.titleLength + 1;
    // The offset found in the folded body serves in the unfolded text too, since folding keeps
    // every byte in place.
    const qsizetype match = query.firstMatch(folded_.constData() + doc.start + bodyStart, doc.length - bodyStart);
    if (match < 0)
        return QString();
    // At least one byte, else the longest that any term matches at that offset.
    qsizetype matchLength = 1;
    for (const Term& term : query.terms())
        matchLength = std::max(matchLength, termMatchAt(term, folded_.constData() + doc.start + bodyStart, doc.length - bodyStart, match));
    // The text is made only as far as the snippet reaches.
    const QByteArray text = docText(d, bodyStart + match + matchLength + width + 16).mid(bodyStart);
    // Some words before the match, the rest after it, cut at blanks.
    qsizetype from = std::max<qsizetype>(0, match - width / 3);
    // Starts up to width / 3 bytes before the match, then steps back to the start of a word, but
    // never more than width / 2 bytes before it. With width 70, from starts 23 bytes back and may
    // go to 35.
    while (from > 0 && text[from - 1] != ' ' && match - from < width / 2)
        --from;
    // Takes at least width bytes, more if the match is longer, then runs on to a blank while the
    // piece stays under width + 15 bytes. The text was made to match + matchLength + width + 16
    // bytes, which covers the furthest `to` can reach.
    qsizetype to = std::min<qsizetype>(text.size(), from + std::max<qsizetype>(width, matchLength));
    while (to < text.size() && text[to] != ' ' && to - from < width + 15)
        ++to;
    // Compared with the full body length, as the text stops at the limit it was made to.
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
    // Sums capacities, not sizes; picture names count two bytes per UTF-16 unit.
    return folded_.capacity() + words_.capacity() + postings_.capacity() + pictureText_.capacity()
        + qsizetype(docs_.capacity() * sizeof(Doc) + (wordStart_.capacity() + postingStart_.capacity() + pictureTextStart_.capacity()) * sizeof(uint32_t))
        + qsizetype(pictureNames_.capacity() * sizeof(QString)) + [this] {
              qsizetype names = 0;
              for (const QString& name : pictureNames_)
                  names += name.capacity() * 2;
              return names;
          }();
}

}  // namespace inmemory
