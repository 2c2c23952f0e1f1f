#include "content.h"

#include "ansi.h"
#include "errors.h"
#include "paths.h"
#include "textfile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>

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

// A title without brackets occurs as "[" + title + "]" at p exactly when the
// first bracket after the "[" at p is a "]" and the text between is the title.
// So indexing, for every "[", the text up to the first bracket after it finds
// every header such a title can match, and keeping the first position of each
// key keeps the first occurrence, as a plain substring search would.
// Each character is looked at once, however many sections there are.
QHash<QByteArray, qsizetype> indexHeaders(const QByteArray& text, bool upperCase)
{
    QHash<QByteArray, qsizetype> index;
    const char* const data = text.constData();
    const qsizetype size = text.size();
    qsizetype open = text.indexOf('[');
    while (open >= 0) {
        qsizetype next = open + 1;
        while (next < size && data[next] != '[' && data[next] != ']')
            ++next;
        if (next == size)
            break;
        if (data[next] == '[') {
            open = next;
            continue;
        }
        QByteArray key(data + open + 1, next - open - 1);
        if (upperCase)
            key = upperCased(std::move(key));
        if (!index.contains(key))
            index.insert(key, open + 1);
        open = text.indexOf('[', next + 1);
    }
    return index;
}

}  // namespace

std::vector<TopicEntry> ParseTopicList(const QStringList& lines)
{
    std::vector<TopicEntry> topics;
    for (const QString& line : lines) {
        if (line.isEmpty() || line.front() == QLatin1Char(';'))
            continue;
        const int index = int(&line - lines.constData());
        if (line.front() == QLatin1Char('*'))
            topics.push_back({line.mid(1), true, index});
        else
            topics.push_back({line, false, index});
    }
    return topics;
}

SectionFile::SectionFile(const QStringList& lines)
    : bytes_(platform::ansi::encode(platform::joinLines(lines)))
{
}

SectionFile::SectionFile(QByteArray joinedBytes)
    : bytes_(std::move(joinedBytes))
{
}

SectionFile SectionFile::fromFile(const QString& path)
{
    return SectionFile(platform::readJoinedBytes(path));
}

SectionFile SectionFile::fromJoinedBytes(QByteArray joinedBytes)
{
    return SectionFile(std::move(joinedBytes));
}

const QString& SectionFile::joined() const
{
    if (!joinedReady_) {
        joined_ = platform::ansi::decode(bytes_);
        joinedReady_ = true;
    }
    return joined_;
}

QString SectionFile::body(const QString& title) const
{
    return bodyAfter(headerEnd(title, false));
}

QString SectionFile::bodyIgnoringCase(const QString& title) const
{
    return bodyAfter(headerEnd(title, true));
}

qsizetype SectionFile::bodyStart(const QString& title, bool ignoringCase) const
{
    return headerEnd(title, ignoringCase);
}

// The position just after the header's "]", or -1 when the header does not occur.
qsizetype SectionFile::headerEnd(const QString& title, bool ignoringCase) const
{
    QByteArray wanted = platform::ansi::encode(title);
    // A title with a character the code page lacks cannot occur in the text;
    // encoding has made such a character a "?".
    for (qsizetype i = 0; i < wanted.size(); ++i)
        if (wanted[i] == '?' && title[i] != QLatin1Char('?'))
            return -1;
    if (ignoringCase)
        wanted = upperCased(std::move(wanted));

    if (hasBracket(wanted)) {
        // Such a title may overlap other headers; only the plain search says
        // where it first occurs.
        const QByteArray header = '[' + wanted + ']';
        qsizetype at;
        if (ignoringCase) {
            if (!upperBytesReady_) {
                upperBytes_ = upperCased(bytes_);
                upperBytesReady_ = true;
            }
            at = upperBytes_.indexOf(header);
        } else {
            at = bytes_.indexOf(header);
        }
        return at < 0 ? -1 : at + header.size();
    }

    HeaderIndex& index = ignoringCase ? upperHeaders_ : exactHeaders_;
    bool& ready = ignoringCase ? upperHeadersReady_ : exactHeadersReady_;
    if (!ready) {
        index = indexHeaders(bytes_, ignoringCase);
        ready = true;
    }
    const auto found = index.constFind(wanted);
    if (found == index.constEnd())
        return -1;
    return found.value() + wanted.size() + 1;
}

SectionFile::Range SectionFile::bodyRange(const QString& title) const
{
    const qsizetype start = headerEnd(title, false);
    if (start < 0)
        return Range();
    const qsizetype next = bytes_.indexOf('[', start);
    return Range{start, (next < 0 ? bytes_.size() : next) - start};
}

QString SectionFile::bodyAfter(qsizetype headerEnd) const
{
    if (headerEnd < 0)
        return QString();
    const qsizetype next = bytes_.indexOf('[', headerEnd);
    const qsizetype end = next < 0 ? bytes_.size() : next;
    return platform::ansi::decode(bytes_.constData() + headerEnd, end - headerEnd);
}

QStringList PictureNamesOfBody(const QString& body, const QString& imageFolder)
{
    const QString names = platform::ansi::trim(body);
    if (names == QLatin1String("*"))
        return ListJpegNames(imageFolder);
    return platform::splitLines(names);
}

QStringList ListJpegNames(const QString& folder)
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
    // Stable, so names equal ignoring case keep the listing's fixed order.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return platform::ansi::compareTextForSorting(a, b) < 0;
    });
    return names;
}

bool HasSubItems(const TopicEntry& topic, const QStringList& pictureNames)
{
    return !pictureNames.isEmpty() && !topic.marked;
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
