#include "content.h"

#include "ansi.h"
#include "errors.h"
#include "paths.h"
#include "textfile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

constexpr QChar kOpen = QLatin1Char('[');
constexpr QChar kClose = QLatin1Char(']');

bool hasBracket(const QString& text)
{
    return text.contains(kOpen) || text.contains(kClose);
}

// A title without brackets occurs as "[" + title + "]" at p exactly when the
// first bracket after the "[" at p is a "]" and the text between is the title.
// So indexing, for every "[", the text up to the first bracket after it finds
// every header such a title can match, and keeping the first position of each
// key keeps the first occurrence, as a plain substring search would.
// Each character is looked at once, however many sections there are.
QHash<QString, qsizetype> indexHeaders(const QString& text, bool upperCased)
{
    QHash<QString, qsizetype> index;
    const QChar* const data = text.constData();
    const qsizetype size = text.size();
    qsizetype open = text.indexOf(kOpen);
    while (open >= 0) {
        qsizetype next = open + 1;
        while (next < size && data[next] != kOpen && data[next] != kClose)
            ++next;
        if (next < size && data[next] == kClose) {
            QString key(data + open + 1, next - open - 1);
            if (upperCased)
                key = platform::ansi::upperCase(key);
            index.try_emplace(std::move(key), open + 1);
        }
        // The first bracket after this "[" is either the next "[" or a "]"
        // behind which the next "[" is still to be found.
        open = next < size && data[next] == kOpen ? next : text.indexOf(kOpen, next);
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
        if (line.front() == QLatin1Char('*'))
            topics.push_back({line.mid(1), true});
        else
            topics.push_back({line, false});
    }
    return topics;
}

SectionFile::SectionFile(const QStringList& lines)
    : joined_(platform::joinLines(lines))
{
}

QString SectionFile::body(const QString& title) const
{
    return bodyAfter(headerEnd(title, false));
}

QString SectionFile::bodyIgnoringCase(const QString& title) const
{
    return bodyAfter(headerEnd(title, true));
}

// The position just after the header's "]", or -1 when the header does not occur.
qsizetype SectionFile::headerEnd(const QString& title, bool ignoringCase) const
{
    const QString wanted = ignoringCase ? platform::ansi::upperCase(title) : title;
    if (hasBracket(title)) {
        // Such a title may overlap other headers; only the plain search says
        // where it first occurs.
        const QString header = kOpen + wanted + kClose;
        qsizetype at;
        if (ignoringCase) {
            if (!upperReady_) {
                upper_ = platform::ansi::upperCase(joined_);
                upperReady_ = true;
            }
            at = upper_.indexOf(header);
        } else {
            at = joined_.indexOf(header);
        }
        return at < 0 ? -1 : at + header.size();
    }

    HeaderIndex& index = ignoringCase ? upperHeaders_ : exactHeaders_;
    bool& ready = ignoringCase ? upperHeadersReady_ : exactHeadersReady_;
    if (!ready) {
        index = indexHeaders(joined_, ignoringCase);
        ready = true;
    }
    const auto found = index.constFind(wanted);
    if (found == index.constEnd())
        return -1;
    return found.value() + wanted.size() + 1;
}

QString SectionFile::bodyAfter(qsizetype headerEnd) const
{
    if (headerEnd < 0)
        return QString();
    const qsizetype next = joined_.indexOf(kOpen, headerEnd);
    return joined_.mid(headerEnd, next < 0 ? -1 : next - headerEnd);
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
    // folders, devices and dangling links stay out. The name filter is applied
    // here rather than by QDir so that ".JPG" matches on every file system.
    QDir dir(path);
    QStringList names;
    for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
        if (file.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
            names.append(file.chopped(4));
    }
    // Stable, so names equal ignoring case keep the listing's fixed order.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return platform::ansi::compareTextForSorting(a, b) < 0;
    });
    return names;
}
