// One side of the search benchmarks' paired runs, in a fresh process, so that
// its peak memory is its own:
//
//   search_side old  DADOS          builds the in-memory index, then types the queries
//   search_side new  DADOS FILE     writes the index on disk to FILE, opens it, types them
//   search_side open DADOS FILE     opens the index FILE made before, types them
//
// Prints "prepare_ms=… cpu_ms=… queries_ms=… slowest_query_ms=… peak_kb=…": the wall time to a
// ready index, the process's processor time for it, the time of all the
// queries and of the slowest, and the peak resident memory of the whole run.

#include "content.h"
#include "inmemorysearch.h"
#include "search.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

// Twenty keystrokes: a word typed, a phrase typed, and words alone.
const char* const kQueries[] = {"a", "ag", "agu", "agua", "agua n", "agua na", "agua nas", "agua nasc",
                                "\"rio", "\"rio d", "\"rio do", "\"rio doce", "\"rio doce\"",
                                "nascente", "cachoeira", "cachoeira nasc", "rio", "zzz", "t", "to"};

double processMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: search_side old|new|open DADOS [FILE]\n");
        return 2;
    }
    const QString side = args[1];
    const QString dados = args[2];
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processMilliseconds();
    std::shared_ptr<const inmemory::Index> old;
    std::shared_ptr<const search::Index> index;
    try {
        if (side == QLatin1String("old")) {
            // As the panel made it: the texts read whole on its thread.
            inmemory::Sources sources;
            const search::Sources read = search::Sources::fromFolder(dados);
            sources.topicTitles = read.topicTitles;
            sources.pictureIndex = read.pictureIndex;
            sources.imageFolder = read.imageFolder;
            sources.topicTexts = read.topicTexts.joinedBytes();
            old = inmemory::Index::build(sources);
        } else {
            const search::Sources sources = search::Sources::fromFolder(dados);
            if (side == QLatin1String("new") && !search::Index::write(sources, args.value(3)))
                return 1;
            index = search::Index::open(sources, args.value(3));
            if (!index) {
                std::fprintf(stderr, "search_side: the index does not open\n");
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "search_side: %s\n", error.what());
        return 1;
    }
    const double prepareMs = millisecondsSince(start);
    const double cpuMs = processMilliseconds() - cpuStart;

    const auto queriesStart = std::chrono::steady_clock::now();
    inmemory::TermCache cache;
    size_t found = 0;
    double slowestMs = 0;
    for (const char* text : kQueries) {
        const auto queryStart = std::chrono::steady_clock::now();
        const search::Query query(QString::fromUtf8(text));
        // What the panel shows: the first 50 of each kind, with snippets.
        if (old) {
            const inmemory::Results results = old->find(query, &cache);
            for (const auto* kind : {&results.topics, &results.pictures})
                for (size_t i = 0; i < kind->size() && i < 50; ++i)
                    found += size_t(old->snippet((*kind)[i], query).size());
        } else {
            const search::Results results = index->find(query, 50);
            for (const auto* kind : {&results.topics, &results.pictures})
                for (const search::Result& result : *kind)
                    found += size_t(index->snippet(result, query).size());
        }
        slowestMs = std::max(slowestMs, millisecondsSince(queryStart));
    }
    const double queriesMs = millisecondsSince(queriesStart);
    std::printf("prepare_ms=%.1f cpu_ms=%.1f queries_ms=%.1f slowest_query_ms=%.1f peak_kb=%ld snippet_chars=%zu\n",
                prepareMs, cpuMs, queriesMs, slowestMs, peakKilobytes(), found);
    return 0;
}
