#include "content.h"

#include "ansi.h"
#include "errors.h"
#include "paths.h"
#include "textfile.h"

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

// A title's bytes hashed as the index keeps them: upper-cased by `fold`
// when given (FNV-1a; titles are short).
quint64 hashOfTitle(const char* p, qsizetype length, const std::array<char, 256>* fold)
{
    quint64 hash = 14695981039346656037ull;
    for (qsizetype i = 0; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(p[i]);
        hash ^= static_cast<unsigned char>(fold ? (*fold)[byte] : char(byte));
        hash *= 1099511628211ull;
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

}  // namespace

// A title without brackets occurs as "[" + title + "]" at p exactly when the
// first bracket after the "[" at p is a "]" and the text between is the title.
// So indexing, for every "[", the text up to the first bracket after it finds
// every header such a title can match, and keeping the first position of each
// key keeps the first occurrence, as a plain substring search would.
// Each character is looked at once, however many sections there are; the
// index holds positions in the text, not copies of its titles.
SectionFile::HeaderIndex::HeaderIndex(const QByteArray& text, bool upperCase)
    : upperCase_(upperCase)
{
    const std::array<char, 256>* fold = upperCase ? &upperByteTable() : nullptr;
    const char* const data = text.constData();
    const char* const end = data + text.size();
    const char* open = static_cast<const char*>(std::memchr(data, '[', size_t(text.size())));
    while (open) {
        const char* next = open + 1;
        while (next != end && *next != '[' && *next != ']')
            ++next;
        if (next == end)
            break;
        if (*next == '[') {
            open = next;
            continue;
        }
        entries_.push_back({hashOfTitle(open + 1, next - open - 1, fold), open + 1 - data, next - open - 1});
        open = static_cast<const char*>(std::memchr(next + 1, '[', size_t(end - next - 1)));
    }
    // By hash, and for one hash by position: the first match is the first occurrence.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.start < b.start;
    });
}

qsizetype SectionFile::HeaderIndex::find(const QByteArray& text, const QByteArray& wanted) const
{
    const std::array<char, 256>* fold = upperCase_ ? &upperByteTable() : nullptr;
    const quint64 hash = hashOfTitle(wanted.constData(), wanted.size(), nullptr);
    auto entry = std::lower_bound(entries_.begin(), entries_.end(), hash,
                                  [](const Entry& e, quint64 h) { return e.hash < h; });
    for (; entry != entries_.end() && entry->hash == hash; ++entry) {
        if (entry->length == wanted.size() && isTitle(text.constData() + entry->start, wanted, fold))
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

TopicListReader TopicListReader::mapFile(const QString& path, qsizetype limit)
{
    TopicListReader reader;
    reader.mapped_ = platform::MappedContentFile::open(path, limit);
    reader.bytes_ = reader.mapped_->bytes();
    reader.end_ = reader.bytes_.size();
    return reader;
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

SectionFile SectionFile::mapFile(const QString& path, qsizetype limit)
{
    SectionFile file;
    file.mapped_ = platform::MappedContentFile::open(path, limit);
    file.bytes_ = file.mapped_->bytes();
    file.asWritten_ = true;
    file.nulFreeUpTo_ = 0;
    file.textEnd_ = -1;
    return file;
}

SectionFile SectionFile::fromJoinedBytes(QByteArray joinedBytes)
{
    return SectionFile(std::move(joinedBytes));
}

const QByteArray& SectionFile::joinedBytes() const
{
    if (!asWritten_)
        return bytes_;
    if (!joinedBytesReady_) {
        const qsizetype joined = platform::lengthOfJoinedText(bytes_.constData(), bytes_.size());
        // Written with CR LF throughout, the file's own bytes are the text.
        joinedBytes_ = joined >= 0 ? QByteArray::fromRawData(bytes_.constData(), joined)
                                   : platform::joinedFormOf(bytes_.constData(), bytes_.size());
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

// Where the text ends within its first upTo bytes: at its first NUL, if one
// comes before, or at upTo. Only the bytes not yet seen are looked at.
qsizetype SectionFile::textEndBefore(qsizetype upTo) const
{
    if (textEnd_ >= 0)
        return std::min(textEnd_, upTo);
    if (upTo <= nulFreeUpTo_)
        return upTo;
    const char* const data = bytes_.constData();
    if (const void* nul = std::memchr(data + nulFreeUpTo_, '\0', size_t(upTo - nulFreeUpTo_))) {
        textEnd_ = static_cast<const char*>(nul) - data;
        return textEnd_;
    }
    nulFreeUpTo_ = upTo;
    if (upTo == bytes_.size())
        textEnd_ = upTo;
    return upTo;
}

// The position in bytes_ just after the header's "]", or -1 when the header
// does not occur in the text. wanted is the title encoded, upper-cased when
// ignoring case, without CR, LF or NUL when the bytes are as written (a
// header never spans a break, so it lies in the file as in the joined text).
qsizetype SectionFile::headerEnd(const QByteArray& wanted, bool ignoringCase) const
{
    const QByteArray header = '[' + wanted + ']';
    const auto inText = [this, &header](qsizetype at) {
        return at >= 0 && textEndBefore(at + header.size()) == at + header.size() ? at + header.size() : -1;
    };

    if (hasBracket(wanted)) {
        // Such a title may overlap other headers; only the plain search says
        // where it first occurs.
        return inText((ignoringCase ? upperBytes() : bytes_).indexOf(header));
    }

    HeaderIndex& index = ignoringCase ? upperHeaders_ : exactHeaders_;
    bool& ready = ignoringCase ? upperHeadersReady_ : exactHeadersReady_;
    if (!ready && searchedWithoutIndex_ < bytes_.size()) {
        // Until look-ups have read as much as the index would, each searches
        // for its header: the first occurrence, as the index would find it.
        const qsizetype at = ignoringCase ? indexOfHeaderIgnoringCase(bytes_, wanted) : bytes_.indexOf(header);
        searchedWithoutIndex_ += at < 0 ? bytes_.size() : at + header.size();
        return inText(at);
    }
    if (!ready) {
        const QByteArray text = asWritten_ ? QByteArray::fromRawData(bytes_.constData(), textEndBefore(bytes_.size())) : bytes_;
        index = HeaderIndex(text, ignoringCase);
        ready = true;
    }
    const qsizetype found = index.find(bytes_, wanted);
    return found < 0 ? -1 : found + wanted.size() + 1;
}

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

    if (asWritten_ && (wanted.contains('\r') || wanted.contains('\n') || wanted.contains('\0'))) {
        // Only the joined text says where a title with breaks occurs.
        const QByteArray& text = joinedBytes();
        const QByteArray header = '[' + wanted + ']';
        const qsizetype at = (ignoringCase ? upperCased(text) : text).indexOf(header);
        if (at < 0)
            return Found();
        const qsizetype next = text.indexOf('[', at + header.size());
        return Found{&text, at + header.size(), next < 0 ? text.size() : next, false};
    }

    const qsizetype start = headerEnd(wanted, ignoringCase);
    if (start < 0)
        return Found();
    const qsizetype next = bytes_.indexOf('[', start);
    return Found{&bytes_, start, textEndBefore(next < 0 ? bytes_.size() : next), asWritten_};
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
    const char* const data = found.text->constData();
    if (!found.asWritten)
        return QByteArray(data + found.start, found.end - found.start);
    return joinedBody(data + found.start, data + found.end, found.end == textEndBefore(found.text->size()));
}

QByteArrayView SectionFile::trimmedBodyView(const QString& title, bool ignoringCase) const
{
    const Found found = find(title, ignoringCase);
    if (found.start < 0)
        return QByteArrayView();
    const char* const data = found.text->constData();
    qsizetype begin = found.start;
    qsizetype end = found.end;
    while (begin < end && static_cast<unsigned char>(data[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(data[end - 1]) <= 32)
        --end;
    return QByteArrayView(data + begin, end - begin);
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
    const Found found = find(title, ignoringCase);
    if (found.start < 0 || !found.asWritten)
        return found.start;
    // Positions in the file are those of the joined text only when the file
    // is in that form already.
    const QByteArray& joined = joinedBytes();
    if (joined.constData() == bytes_.constData())
        return found.start;
    return SectionFile::fromJoinedBytes(joined).bodyStart(title, ignoringCase);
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
