// Feeds arbitrary bytes to the index file look-ups. The first line of the
// input is a topic title, the rest an index file; the sections found are
// checked against a plain reading of the section rules (find the header in
// the joined text, the body runs to the next "["), which the indexed look-ups
// must agree with.

#include "ansi.h"
#include "content.h"
#include "textfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what, const QString& title)
{
    std::fprintf(stderr, "fuzz_index: %s for title \"%s\"\n", what, title.toUtf8().constData());
    std::abort();
}

QString referenceBody(const QString& joined, const QString& title, bool ignoringCase)
{
    const QString header = QLatin1Char('[') + title + QLatin1Char(']');
    const QString haystack = ignoringCase ? platform::ansi::upperCase(joined) : joined;
    const qsizetype at = haystack.indexOf(ignoringCase ? platform::ansi::upperCase(header) : header);
    if (at < 0)
        return QString();
    const qsizetype start = at + header.size();
    const qsizetype next = joined.indexOf(QLatin1Char('['), start);
    return joined.mid(start, next < 0 ? -1 : next - start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const QString text = platform::ansi::decode(bytes);
    const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
    const QString asked = firstBreak < 0 ? QString() : text.left(firstBreak);
    const QStringList lines = platform::splitLines(firstBreak < 0 ? text : text.mid(firstBreak + 1));

    const SectionFile file(lines);
    const QString joined = platform::joinLines(lines);
    if (file.joined() != joined)
        fail("joined text differs from the lines joined with CR LF", asked);

    // The asked title, the topics of the text read as a topic list, and the
    // text between every "[" and the next "]", so existing headers get hit.
    QStringList titles = {asked};
    for (const TopicEntry& topic : ParseTopicList(lines)) {
        if (topic.title.isEmpty() && !topic.marked)
            fail("an empty line became a topic", topic.title);
        if (titles.size() < 24)
            titles << topic.title;
    }
    for (qsizetype open = joined.indexOf(QLatin1Char('[')); open >= 0 && titles.size() < 48;
         open = joined.indexOf(QLatin1Char('['), open + 1)) {
        const qsizetype close = joined.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            break;
        titles << joined.mid(open + 1, close - open - 1);
    }

    for (const QString& title : titles) {
        if (file.body(title) != referenceBody(joined, title, false))
            fail("case-sensitive body differs", title);
        if (file.bodyIgnoringCase(title) != referenceBody(joined, title, true))
            fail("case-ignoring body differs", title);
    }
    return 0;
}
