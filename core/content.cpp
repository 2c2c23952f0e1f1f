#include "content.h"

#include "ansi.h"
#include "errors.h"
#include "paths.h"
#include "textfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Windows-1252 has the capital of every small letter it has, so upper-casing
// can work byte by byte on the text as stored.
const std::array<char, 256>& upperByteTable()
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            t[b] = platform::ansi::encode(platform::ansi::upperCase(platform::ansi::decode(&byte, 1))).at(0);
        }
        return t;
    }();
    return table;
}

QByteArray upperCased(QByteArray bytes)
{
    const std::array<char, 256>& table = upperByteTable();
    char* data = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        data[i] = table[static_cast<unsigned char>(data[i])];
    return bytes;
}

bool hasBracket(const QByteArray& text)
{
    return text.contains('[') || text.contains(']');
}

constexpr quint64 kHashBasis = 14695981039346656037ull;
constexpr quint64 kHashPrime = 1099511628211ull;

// A title's bytes hashed as the index keeps them: upper-cased by `fold`
// when given (FNV-1a; titles are short).
quint64 hashOfTitle(const char* p, qsizetype length, const std::array<char, 256>* fold)
{
    quint64 hash = kHashBasis;
    for (qsizetype i = 0; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(p[i]);
        hash ^= static_cast<unsigned char>(fold ? (*fold)[byte] : char(byte));
        hash *= kHashPrime;
    }
    return hash;
}

// Whether the wanted.size() bytes at `title`, upper-cased by `fold` when
// given, are `wanted`.
bool isTitle(const char* title, const QByteArray& wanted, const std::array<char, 256>* fold)
{
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(title[i]);
        if ((fold ? (*fold)[byte] : char(byte)) != wanted[i])
            return false;
    }
    return true;
}

// Where "[" + wanted + "]" first occurs in the text upper-cased, as
// upperCased(text).indexOf() finds it, reading the text as it is: `wanted`
// is upper-cased and holds no bracket.
qsizetype indexOfHeaderIgnoringCase(const QByteArray& text, const QByteArray& wanted)
{
    const std::array<char, 256>& fold = upperByteTable();
    const char* const data = text.constData();
    const char* const end = data + text.size();
    const qsizetype length = wanted.size();
    for (const char* open = static_cast<const char*>(std::memchr(data, '[', size_t(text.size()))); open;
         open = static_cast<const char*>(std::memchr(open + 1, '[', size_t(end - open - 1)))) {
        if (end - open >= length + 2 && open[length + 1] == ']' && isTitle(open + 1, wanted, &fold))
            return open - data;
    }
    return -1;
}

// Bytes 0 to 32 go from both ends; bytes 128 and above stay.
QByteArrayView trimmedView(const char* data, qsizetype begin, qsizetype end)
{
    while (begin < end && static_cast<unsigned char>(data[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(data[end - 1]) <= 32)
        --end;
    return QByteArrayView(data + begin, end - begin);
}

}  // namespace

// A title without brackets occurs as "[" + title + "]" at p exactly when the
// first bracket after the "[" at p is a "]" and the text between is the title.
// So indexing, for every "[", the text up to the first bracket after it finds
// every header such a title can match, and keeping the first position of each
// key keeps the first occurrence, as a plain substring search would.
// Each character is looked at once, however many sections there are; the
// index holds positions in the text, not copies of its titles.
void SectionFile::HeaderIndex::add(const char* data, qsizetype length, qsizetype offset)
{
    const std::array<char, 256>* fold = upperCase_ ? &upperByteTable() : nullptr;
    qsizetype i = 0;
    while (i < length) {
        if (!open_) {
            // The last header's body: whether it is "*" shows in its first
            // few bytes; the rest is skipped to the next "[".
            while (body_ != Body::Other && i < length && data[i] != '[')
                seeBody(data[i++]);
            const void* bracket = std::memchr(data + i, '[', size_t(length - i));
            if (!bracket)
                return;
            i = static_cast<const char*>(bracket) - data;
            if (body_ == Body::Star)
                entries_.back().starBody = true;
            body_ = Body::Other;
            ++i;
            open_ = true;
            titleStart_ = offset + i;
            hash_ = kHashBasis;
            continue;
        }
        while (i < length && data[i] != '[' && data[i] != ']') {
            const unsigned char byte = static_cast<unsigned char>(data[i]);
            hash_ ^= static_cast<unsigned char>(fold ? (*fold)[byte] : char(byte));
            hash_ *= kHashPrime;
            ++i;
        }
        if (i == length)
            return;
        if (data[i] == ']') {
            entries_.push_back({hash_, titleStart_, offset + i - titleStart_, false});
            open_ = false;
            body_ = Body::Blank;
        } else {
            // Another "[" first: the header can only start there.
            titleStart_ = offset + i + 1;
            hash_ = kHashBasis;
        }
        ++i;
    }
}

void SectionFile::HeaderIndex::seeBody(char byte)
{
    if (static_cast<unsigned char>(byte) <= 32)
        return;
    body_ = body_ == Body::Blank && byte == '*' ? Body::Star : Body::Other;
}

void SectionFile::HeaderIndex::finish()
{
    // The last body runs to the text's end.
    if (!open_ && body_ == Body::Star)
        entries_.back().starBody = true;
    open_ = false;
    body_ = Body::Other;
    // By hash, and for one hash by position: the first match is the first occurrence.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.start < b.start;
    });
}

std::vector<std::pair<qsizetype, qsizetype>> SectionFile::HeaderIndex::starBodies() const
{
    std::vector<std::pair<qsizetype, qsizetype>> found;
    for (const Entry& entry : entries_) {
        if (entry.starBody)
            found.emplace_back(entry.start, entry.length);
    }
    std::sort(found.begin(), found.end());
    return found;
}

qsizetype SectionFile::HeaderIndex::find(const QByteArray& wanted, const TitleCheck& isTitleAt) const
{
    const std::array<char, 256>* fold = upperCase_ ? &upperByteTable() : nullptr;
    const quint64 hash = hashOfTitle(wanted.constData(), wanted.size(), nullptr);
    auto entry = std::lower_bound(entries_.begin(), entries_.end(), hash,
                                  [](const Entry& e, quint64 h) { return e.hash < h; });
    for (; entry != entries_.end() && entry->hash == hash; ++entry) {
        if (entry->length == wanted.size() && isTitleAt(entry->start, fold))
            return entry->start;
    }
    return -1;
}

namespace {

// The topic of a line of the list, if it is not blank or a comment.
std::optional<TopicEntry> topicOfLine(const QString& line, int index)
{
    if (line.isEmpty() || line.front() == QLatin1Char(';'))
        return std::nullopt;
    if (line.front() == QLatin1Char('*'))
        return TopicEntry{line.mid(1), true, index};
    return TopicEntry{line, false, index};
}

}  // namespace

std::vector<TopicEntry> ParseTopicList(const QStringList& lines)
{
    std::vector<TopicEntry> topics;
    for (const QString& line : lines) {
        if (std::optional<TopicEntry> topic = topicOfLine(line, int(&line - lines.constData())))
            topics.push_back(std::move(*topic));
    }
    return topics;
}

TopicListReader::TopicListReader(QByteArray bytes)
    : bytes_(std::move(bytes))
    , end_(bytes_.size())
{
}

std::vector<TopicEntry> TopicListReader::next(size_t count)
{
    std::vector<TopicEntry> topics;
    const char* const data = bytes_.constData();
    while (topics.size() < count && at_ < end_) {
        // A line runs to the next CR or LF; CR LF is one break, LF CR is two.
        // The text ends at its first NUL, as a file read by lines does.
        qsizetype end = at_;
        while (end < end_ && data[end] != '\r' && data[end] != '\n' && data[end] != '\0')
            ++end;
        if (end < end_ && data[end] == '\0')
            end_ = end;
        const QString line = platform::ansi::decode(data + at_, end - at_);
        if (end < end_ && data[end] == '\r')
            ++end;
        if (end < end_ && data[end] == '\n')
            ++end;
        at_ = end;
        if (std::optional<TopicEntry> topic = topicOfLine(line, line_))
            topics.push_back(std::move(*topic));
        ++line_;
    }
    return topics;
}

SectionFile::SectionFile(const QStringList& lines)
    : SectionFile(platform::ansi::encode(platform::joinLines(lines)))
{
}

SectionFile::SectionFile(QByteArray joinedBytes)
    : bytes_(std::move(joinedBytes))
    , nulFreeUpTo_(bytes_.size())
    , textEnd_(bytes_.size())
{
}

SectionFile SectionFile::fromFile(const QString& path)
{
    return SectionFile(platform::readJoinedBytes(path));
}

SectionFile SectionFile::openFile(const QString& path, qsizetype limit, qsizetype pieceBytes)
{
    SectionFile file;
    file.file_ = platform::OpenContentFile::open(path, limit);
    file.pieceBytes_ = std::max<qsizetype>(pieceBytes, 1);
    file.nulFreeUpTo_ = 0;
    file.textEnd_ = -1;
    return file;
}

SectionFile SectionFile::fromJoinedBytes(QByteArray joinedBytes)
{
    return SectionFile(std::move(joinedBytes));
}

QByteArray SectionFile::version() const
{
    if (file_)
        return QByteArrayLiteral("file ") + file_->version();
    return QByteArrayLiteral("text ") + QCryptographicHash::hash(bytes_, QCryptographicHash::Sha256).toHex();
}

const QByteArray& SectionFile::joinedBytes() const
{
    if (!file_)
        return bytes_;
    if (!joinedBytesReady_) {
        // One read of the whole file; a file already in the joined form
        // (written on Windows) is kept as read.
        joinedBytes_ = platform::joinedForm(file_->readAll());
        joinedBytesReady_ = true;
    }
    return joinedBytes_;
}

const QString& SectionFile::joined() const
{
    if (!joinedReady_) {
        joined_ = platform::ansi::decode(joinedBytes());
        joinedReady_ = true;
    }
    return joined_;
}

const QByteArray& SectionFile::upperBytes() const
{
    if (!upperBytesReady_) {
        upperBytes_ = upperCased(bytes_);
        upperBytesReady_ = true;
    }
    return upperBytes_;
}

SectionFile::HeaderIndex& SectionFile::headerIndex(bool ignoringCase) const
{
    HeaderIndex& index = ignoringCase ? upperHeaders_ : exactHeaders_;
    bool& ready = ignoringCase ? upperHeadersReady_ : exactHeadersReady_;
    if (!ready) {
        index = HeaderIndex(ignoringCase);
        if (file_) {
            for (qsizetype at = 0;; at += pieceBytes_) {
                const QByteArray piece = readText(at, pieceBytes_);
                index.add(piece.constData(), piece.size(), at);
                if (piece.size() < pieceBytes_)
                    break;
            }
        } else {
            index.add(bytes_.constData(), bytes_.size(), 0);
        }
        index.finish();
        ready = true;
    }
    return index;
}

// ---- A file read in pieces ------------------------------------------------------

// `length` bytes of the text from `at` (fewer at its end), the text ending at
// its first NUL. Every byte before `at` is looked at for a NUL first, so the
// text's end is always known up to where it has been read.
QByteArray SectionFile::readText(qsizetype at, qsizetype length) const
{
    while (textEnd_ < 0 && nulFreeUpTo_ < at)
        readText(nulFreeUpTo_, std::min(pieceBytes_, at - nulFreeUpTo_));
    if (textEnd_ >= 0)
        length = std::min(length, textEnd_ - at);
    if (length <= 0)
        return QByteArray();
    // The piece read last is kept: look-ups near the start of a file, one
    // after another, all read the same first piece.
    if (at >= lastPieceAt_ && at + length <= lastPieceAt_ + lastPiece_.size())
        return lastPiece_.mid(at - lastPieceAt_, length);
    QByteArray bytes(length, Qt::Uninitialized);
    bytes.truncate(file_->read(at, bytes.data(), length));
    if (textEnd_ < 0) {
        const qsizetype unseen = std::clamp<qsizetype>(nulFreeUpTo_ - at, 0, bytes.size());
        if (const void* nul = std::memchr(bytes.constData() + unseen, '\0', size_t(bytes.size() - unseen))) {
            textEnd_ = at + (static_cast<const char*>(nul) - bytes.constData());
            bytes.truncate(textEnd_ - at);
        } else {
            nulFreeUpTo_ = std::max(nulFreeUpTo_, at + bytes.size());
            if (nulFreeUpTo_ >= file_->size())
                textEnd_ = file_->size();
        }
    }
    if (bytes.size() <= 2 * pieceBytes_) {
        lastPiece_ = bytes;
        lastPieceAt_ = at;
    }
    return bytes;
}

bool SectionFile::textContains(char byte) const
{
    if (!file_)
        return bytes_.contains(byte);
    for (qsizetype at = 0;; at += pieceBytes_) {
        const QByteArray piece = readText(at, pieceBytes_);
        if (piece.contains(byte))
            return true;
        if (piece.size() < pieceBytes_)
            return false;
    }
}

SectionFile SectionFile::inMemory() const
{
    return file_ ? SectionFile::fromJoinedBytes(joinedBytes()) : *this;
}

qsizetype SectionFile::textEnd() const
{
    while (textEnd_ < 0)
        readText(nulFreeUpTo_, pieceBytes_);
    return textEnd_;
}

// Where `pattern` first occurs in the text, upper-cased when ignoring case;
// -1 when nowhere. Pieces overlap by all of the pattern but a byte, so an
// occurrence across two pieces is seen whole in one of them.
qsizetype SectionFile::searchFile(const QByteArray& pattern, bool ignoringCase) const
{
    const qsizetype overlap = pattern.size() - 1;
    for (qsizetype at = 0;; at += pieceBytes_) {
        QByteArray piece = readText(at, pieceBytes_ + overlap);
        if (ignoringCase)
            piece = upperCased(std::move(piece));
        const qsizetype found = piece.indexOf(pattern);
        if (found >= 0)
            return at + found;
        if (piece.size() < pieceBytes_ + overlap)
            return -1;
    }
}

// The position just after the header's "]", or -1 when the header does not
// occur in the text. wanted is the title encoded, upper-cased when ignoring
// case, without CR, LF or NUL (a header never spans a break, so it lies in
// the file as in the joined text).
qsizetype SectionFile::headerEndInFile(const QByteArray& wanted, bool ignoringCase) const
{
    const QByteArray header = '[' + wanted + ']';
    const auto after = [&header](qsizetype at) { return at < 0 ? -1 : at + header.size(); };
    if (hasBracket(wanted)) {
        // Such a title may overlap other headers; only the plain search says
        // where it first occurs.
        return after(searchFile(header, ignoringCase));
    }
    const bool ready = ignoringCase ? upperHeadersReady_ : exactHeadersReady_;
    if (!ready && searchedWithoutIndex_ < file_->size()) {
        // Until look-ups have read as much as the index would, each searches
        // for its header: the first occurrence, as the index would find it.
        const qsizetype at = searchFile(header, ignoringCase);
        searchedWithoutIndex_ += at < 0 ? file_->size() : at + header.size();
        return after(at);
    }
    const qsizetype found = headerIndex(ignoringCase).find(wanted, [&](qsizetype start, const std::array<char, 256>* fold) {
        const QByteArray title = readText(start, wanted.size());
        return title.size() == wanted.size() && isTitle(title.constData(), wanted, fold);
    });
    return found < 0 ? -1 : found + wanted.size() + 1;
}

SectionFile::Found SectionFile::findInFile(const QByteArray& wanted, bool ignoringCase) const
{
    const qsizetype start = headerEndInFile(wanted, ignoringCase);
    if (start < 0)
        return Found();
    Found found;
    found.start = start;
    // The body runs to the next "[", or to the text's end.
    for (qsizetype at = start;; at += pieceBytes_) {
        const QByteArray piece = readText(at, pieceBytes_);
        const qsizetype bracket = piece.indexOf('[');
        if (bracket >= 0) {
            found.asWritten += piece.left(bracket);
            found.end = at + bracket;
            return found;
        }
        found.asWritten += piece;
        if (piece.size() < pieceBytes_) {
            found.end = at + piece.size();
            found.runsToTextEnd = true;
            return found;
        }
    }
}

// ---- Look-ups -----------------------------------------------------------------------

SectionFile::Found SectionFile::find(const QString& title, bool ignoringCase) const
{
    QByteArray wanted = platform::ansi::encode(title);
    // A title with a character the code page lacks cannot occur in the text;
    // encoding has made such a character a "?".
    for (qsizetype i = 0; i < wanted.size(); ++i)
        if (wanted[i] == '?' && title[i] != QLatin1Char('?'))
            return Found();
    if (ignoringCase)
        wanted = upperCased(std::move(wanted));

    if (file_) {
        // Only the joined text says where a title with breaks occurs.
        if (wanted.contains('\r') || wanted.contains('\n') || wanted.contains('\0'))
            return SectionFile::fromJoinedBytes(joinedBytes()).findInJoined(wanted, ignoringCase, true);
        return findInFile(wanted, ignoringCase);
    }
    return findInJoined(wanted, ignoringCase, false);
}

// The look-up over the joined text in memory; with `copyBody`, the body's
// bytes go along, for a text that will not outlive the look-up.
SectionFile::Found SectionFile::findInJoined(const QByteArray& wanted, bool ignoringCase, bool copyBody) const
{
    const QByteArray header = '[' + wanted + ']';
    qsizetype at;
    if (hasBracket(wanted)) {
        at = (ignoringCase ? upperBytes() : bytes_).indexOf(header);
    } else if (!(ignoringCase ? upperHeadersReady_ : exactHeadersReady_) && searchedWithoutIndex_ < bytes_.size()) {
        at = ignoringCase ? indexOfHeaderIgnoringCase(bytes_, wanted) : bytes_.indexOf(header);
        searchedWithoutIndex_ += at < 0 ? bytes_.size() : at + header.size();
    } else {
        const qsizetype title = headerIndex(ignoringCase).find(wanted, [this, &wanted](qsizetype start, const std::array<char, 256>* fold) {
            return isTitle(bytes_.constData() + start, wanted, fold);
        });
        at = title < 0 ? -1 : title - 1;
    }
    if (at < 0)
        return Found();
    Found found;
    found.start = at + header.size();
    const qsizetype next = bytes_.indexOf('[', found.start);
    found.end = next < 0 ? bytes_.size() : next;
    if (copyBody)
        found.asWritten = bytes_.mid(found.start, found.end - found.start);
    return found;
}

namespace {

// A body of a file as written, in the joined form: every break a CR LF, and
// a CR LF after the text's last line when the body runs to the text's end.
// A body starts after a "]" and ends before a "[" or the end, so never
// inside a CR LF.
QByteArray joinedBody(const char* p, const char* const end, bool runsToTextEnd)
{
    QByteArray body;
    body.reserve(end - p + 2);
    const char* const begin = p;
    while (p != end) {
        const char* const start = p;
        while (p != end && *p != '\r' && *p != '\n')
            ++p;
        body.append(start, p - start);
        if (p == end)
            break;
        body.append("\r\n", 2);
        if (*p == '\r')
            ++p;
        if (p != end && *p == '\n')
            ++p;
    }
    if (runsToTextEnd && (p == begin || (end[-1] != '\r' && end[-1] != '\n')))
        body.append("\r\n", 2);
    return body;
}

}  // namespace

QByteArray SectionFile::bodyBytes(const QString& title, bool ignoringCase) const
{
    const Found found = find(title, ignoringCase);
    if (found.start < 0)
        return QByteArray();
    if (!file_)
        return bytes_.mid(found.start, found.end - found.start);
    const QByteArray& body = found.asWritten;
    return joinedBody(body.constData(), body.constData() + body.size(), found.runsToTextEnd);
}

QByteArrayView SectionFile::trimmedBodyView(const QString& title, bool ignoringCase) const
{
    Found found = find(title, ignoringCase);
    if (found.start < 0)
        return QByteArrayView();
    if (!file_)
        return trimmedView(bytes_.constData(), found.start, found.end);
    lastBody_ = std::move(found.asWritten);
    return trimmedView(lastBody_.constData(), 0, lastBody_.size());
}

QString SectionFile::body(const QString& title) const
{
    return platform::ansi::decode(bodyBytes(title, false));
}

QString SectionFile::bodyIgnoringCase(const QString& title) const
{
    return platform::ansi::decode(bodyBytes(title, true));
}

qsizetype SectionFile::bodyStart(const QString& title, bool ignoringCase) const
{
    // Positions in a file as written are those of the joined text only when
    // the file is in that form already; the joined text answers either way.
    if (file_)
        return SectionFile::fromJoinedBytes(joinedBytes()).bodyStart(title, ignoringCase);
    return find(title, ignoringCase).start;
}

SectionFile::Range SectionFile::bodyRange(const QString& title) const
{
    const qsizetype start = bodyStart(title, false);
    if (start < 0)
        return Range();
    const QByteArray& joined = joinedBytes();
    const qsizetype next = joined.indexOf('[', start);
    return Range{start, (next < 0 ? joined.size() : next) - start};
}

std::vector<QByteArray> SectionFile::titlesWithStarBody() const
{
    // Content has none or a few: a text without a "*" is only scanned.
    if (!textContains('*'))
        return {};
    const HeaderIndex& index = headerIndex(true);
    std::vector<QByteArray> titles;
    for (const auto& [start, length] : index.starBodies()) {
        const QByteArray title = upperCased(file_ ? readText(start, length) : bytes_.mid(start, length));
        // Only the first header of a title is ever found.
        const qsizetype first = index.find(title, [this, &title](qsizetype at, const std::array<char, 256>* fold) {
            const QByteArray text = file_ ? readText(at, title.size()) : bytes_.mid(at, title.size());
            return text.size() == title.size() && isTitle(text.constData(), title, fold);
        });
        if (first == start)
            titles.push_back(title);
    }
    return titles;
}

// ---- The topic list as a whole --------------------------------------------------

namespace {

// Calls `take` with each topic line of the list's text (not empty, not a
// comment), "*" and all, in order, until it returns false.
template <typename Take>
void forEachTopicLine(const char* data, qsizetype end, Take take)
{
    for (qsizetype at = 0; at < end;) {
        qsizetype lineEnd = at;
        while (lineEnd < end && data[lineEnd] != '\r' && data[lineEnd] != '\n')
            ++lineEnd;
        if (lineEnd > at && data[at] != ';' && !take(at, lineEnd))
            return;
        at = lineEnd + 1;
    }
}

// The title of a topic line's bytes: its "*" taken off.
QByteArrayView titleOfLine(const char* data, qsizetype begin, qsizetype end)
{
    if (data[begin] == '*')
        ++begin;
    return QByteArrayView(data + begin, end - begin);
}

}  // namespace

bool CutAfterTopics(QByteArray& topicList, int count)
{
    // More topics than `count` take at least two bytes each but the last.
    if (topicList.size() <= 2 * qsizetype(count))
        return false;
    const qsizetype nul = topicList.indexOf('\0');
    int topics = 0;
    qsizetype keptEnd = 0;
    bool more = false;
    forEachTopicLine(topicList.constData(), nul < 0 ? topicList.size() : nul, [&](qsizetype, qsizetype lineEnd) {
        if (topics == count) {
            more = true;
            return false;
        }
        ++topics;
        keptEnd = lineEnd;
        return true;
    });
    if (more)
        topicList.truncate(keptEnd);
    return more;
}

TopicListSummary SummarizeTopicList(const QByteArray& topicList, const SectionFile& pictureLists)
{
    TopicListSummary summary;
    const char* const data = topicList.constData();
    const qsizetype end = topicList.indexOf('\0') < 0 ? topicList.size() : topicList.indexOf('\0');

    // The last topic: the last run of bytes between breaks that is a topic line.
    for (qsizetype lineEnd = end; lineEnd > 0;) {
        qsizetype begin = lineEnd;
        while (begin > 0 && data[begin - 1] != '\r' && data[begin - 1] != '\n')
            --begin;
        if (begin < lineEnd && data[begin] != ';') {
            summary.lastTitle = platform::ansi::decode(titleOfLine(data, begin, lineEnd).toByteArray());
            break;
        }
        lineEnd = begin - 1;
    }

    // Titles without brackets are compared with those of the "*" lists;
    // a title with brackets is looked up, since its header may overlap others.
    const std::vector<QByteArray> listing = pictureLists.titlesWithStarBody();
    const QByteArrayView text(data, end);
    if (listing.empty() && !text.contains('[') && !text.contains(']'))
        return summary;
    const std::array<char, 256>& fold = upperByteTable();
    int topic = 0;
    forEachTopicLine(data, end, [&](qsizetype begin, qsizetype lineEnd) {
        const QByteArrayView title = titleOfLine(data, begin, lineEnd);
        bool lists = false;
        if (title.contains('[') || title.contains(']')) {
            lists = pictureLists.trimmedBodyView(platform::ansi::decode(title.toByteArray()), true) == "*";
        } else {
            lists = std::any_of(listing.begin(), listing.end(), [&](const QByteArray& wanted) {
                return wanted.size() == title.size() && isTitle(title.data(), wanted, &fold);
            });
        }
        if (lists) {
            summary.firstListingFolder = topic;
            return false;
        }
        ++topic;
        return true;
    });
    return summary;
}

QStringList PictureNamesOfBody(const QString& body, const QString& imageFolder)
{
    const QString names = platform::ansi::trim(body);
    if (names == QLatin1String("*"))
        return ListJpegNames(imageFolder);
    return platform::splitLines(names);
}

namespace {

// The folder's plain "*.jpg" files in the listing's own order.
QStringList jpegNamesAsListed(const QString& folder)
{
    const QString path = platform::resolvePath(folder);
    const QFileInfo info(path);
    if (!info.isDir() || !info.isReadable())
        throw platform::Error(QStringLiteral("Cannot open folder ") + folder);

    // Plain files only: without QDir::Hidden and QDir::System, hidden files,
    // folders, devices and dangling links stay out; a link to a device or
    // FIFO still passes QDir's filter, so what a link leads to is checked
    // too. The name filter is applied here rather than by QDir so that ".JPG"
    // matches on every file system.
    const QDir dir(path);
    QStringList names;
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name)) {
        const QString name = file.fileName();
        if (name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) && file.isFile())
            names.append(name.chopped(4));
    }
    return names;
}

}  // namespace

QStringList ListJpegNames(const QString& folder)
{
    QStringList names = jpegNamesAsListed(folder);
    // Stable, so names equal ignoring case keep the listing's fixed order.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return platform::ansi::compareTextForSorting(a, b) < 0;
    });
    return names;
}

bool FolderHasJpegs(const QString& folder)
{
    // Unsorted: sorting sets up the locale's collation, which costs more than
    // listing a folder of a few hundred pictures.
    return !jpegNamesAsListed(folder).isEmpty();
}

bool HasSubItems(const TopicEntry& topic, const QStringList& pictureNames)
{
    return HasSubItems(topic, !pictureNames.isEmpty());
}

bool HasSubItems(const TopicEntry& topic, bool hasPictures)
{
    return hasPictures && !topic.marked;
}

std::optional<QString> GotoTarget(const QString& src)
{
    static const QString prefix = QStringLiteral("GOTO://");
    if (platform::ansi::upperCase(src.left(prefix.size())) != prefix)
        return std::nullopt;
    return src.mid(prefix.size());
}

NodeTextMatcher::NodeTextMatcher(const QString& wanted)
    : wanted_(platform::ansi::upperCase(wanted))
{
}

bool NodeTextMatcher::matches(const QString& nodeText) const
{
    return nodeText.size() == wanted_.size() && platform::ansi::upperCase(nodeText) == wanted_;
}
