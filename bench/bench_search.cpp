// Search on a large content: 30,000 topics with about 3 KB of HTML each
// (about 90 MB) and 10,000 pictures with small legend files, generated into a
// temporary folder once per run.
//
// The index on disk is set against the in-memory engine the program had
// before (bench/inmemorysearch.h), on the same content and the same queries:
// making the index and opening it again at a later start, each side in a
// fresh process with its peak memory; the first result list of a query; each
// keystroke while typing (in-process, both indexes ready); and the main
// window's panel up to its list being painted. In the same run a plain
// `grep -i -c` over the same files.
// The goals: first list <= 20 ms, keystroke <= 16 ms, making the index no
// slower than the in-memory engine's, index file <= 1.0x the text.

#include "ansi.h"
#include "content.h"
#include "display.h"
#include "generated.h"
#include "inmemorysearch.h"
#include "search.h"
#include "textfile.h"
#include "vestro_main.h"
#include "vestro_main_search.h"
#include "vestro_uteis.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

class GeneratedContent {
public:
    GeneratedContent()
    {
        made_ = generated::writeSearchContent(dados());
        // The viewer's cache goes to the run's own folder.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(root() + QStringLiteral("cache")));
    }

    QString root() const { return dir_.path() + QLatin1Char('/'); }
    QString dados() const { return root() + QStringLiteral("dados/"); }
    QString indexFile() const { return root() + QStringLiteral("busca.db"); }
    qsizetype textBytes() const { return made_.textBytes + made_.legendBytes; }

private:
    QTemporaryDir dir_;
    generated::SearchContent made_;
};

const GeneratedContent& content()
{
    static const GeneratedContent made;
    return made;
}

const search::Index& diskIndex()
{
    static const std::shared_ptr<const search::Index> index = [] {
        const search::Sources sources = search::Sources::fromFolder(content().dados());
        if (!search::Index::write(sources, content().indexFile()))
            throw std::runtime_error("the index was not written");
        return search::Index::open(sources, content().indexFile());
    }();
    return *index;
}

const inmemory::Index& memoryIndex()
{
    static const std::shared_ptr<const inmemory::Index> index = [] {
        const search::Sources read = search::Sources::fromFolder(content().dados());
        inmemory::Sources sources;
        sources.topicTitles = read.topicTitles;
        sources.topicTexts = read.topicTexts.joinedBytes();
        sources.pictureIndex = read.pictureIndex;
        sources.imageFolder = read.imageFolder;
        return inmemory::Index::build(sources);
    }();
    return *index;
}

// What the panel does for one query: find, and the title and a snippet for
// every row shown (the first 50 of each kind).
size_t resultList(const search::Index& index, const QString& text)
{
    const search::Query query(text);
    const search::Results results = index.find(query, 50);
    for (const std::vector<search::Result>* kind : {&results.topics, &results.pictures})
        for (const search::Result& result : *kind)
            benchmark::DoNotOptimize(index.markedSnippet(result, query, 70));
    return size_t(results.topicCount + results.pictureCount);
}

size_t resultList(const inmemory::Index& index, const QString& text, inmemory::TermCache* cache = nullptr)
{
    const search::Query query(text);
    const inmemory::Results results = index.find(query, cache);
    for (const std::vector<inmemory::Result>* kind : {&results.topics, &results.pictures}) {
        for (size_t i = 0; i < kind->size() && i < 50; ++i) {
            benchmark::DoNotOptimize(index.title((*kind)[i]));
            benchmark::DoNotOptimize(index.snippet((*kind)[i], query, 70));
        }
    }
    return results.topics.size() + results.pictures.size();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double maximum(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// This thread's processor time in milliseconds: on a machine shared with
// other work the wall clock also counts the time others had the processor.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

const char* const kQueries[] = {"nascente", "agua", "\"rio doce\"", "cachoeira nasc", "zzz", "a"};

// ---- Making and opening, fresh processes ------------------------------------------------

// Figures of one side's run (see bench/search_side.cpp).
std::map<QString, double> runSide(const QStringList& arguments)
{
    QProcess side;
    side.start(QStringLiteral(TESSALY_SEARCH_SIDE), arguments);
    if (!side.waitForFinished(600000) || side.exitCode() != 0)
        throw std::runtime_error("search_side failed: " + side.readAllStandardError().toStdString());
    std::map<QString, double> figures;
    const QString output = QString::fromUtf8(side.readAllStandardOutput()).trimmed();
    for (const QString& pair : output.split(QLatin1Char(' ')))
        figures[pair.section(QLatin1Char('='), 0, 0)] = pair.section(QLatin1Char('='), 1).toDouble();
    return figures;
}

// The in-memory engine made at a start, the index on disk made once, and the
// index on disk opened at a later start; each followed by the same twenty
// keystrokes, in a fresh process, by turns.
void BM_Paired_MakeAndOpen(benchmark::State& state)
{
    const QString dados = content().dados();
    const QString file = content().root() + QStringLiteral("side.db");
    std::map<QString, std::map<QString, std::vector<double>>> runs;
    for (auto _ : state) {
        QFile::remove(file);
        for (const char* side : {"old", "new", "open"}) {
            const auto figures = runSide({QString::fromLatin1(side), dados, file});
            for (const auto& [name, value] : figures)
                runs[QString::fromLatin1(side)][name].push_back(value);
        }
    }
    for (const char* side : {"old", "new", "open"}) {
        auto& figures = runs[QString::fromLatin1(side)];
        const std::string prefix = std::string(side) + "_";
        state.counters[prefix + "ready_ms"] = median(figures[QStringLiteral("prepare_ms")]);
        state.counters[prefix + "cpu_ms"] = median(figures[QStringLiteral("cpu_ms")]);
        state.counters[prefix + "20queries_ms"] = median(figures[QStringLiteral("queries_ms")]);
        state.counters[prefix + "peak_MB"] = median(figures[QStringLiteral("peak_kb")]) / 1024;
    }
    state.counters["make_over_old"] = median(runs[QStringLiteral("new")][QStringLiteral("cpu_ms")])
                                      / median(runs[QStringLiteral("old")][QStringLiteral("cpu_ms")]);
    state.counters["text_MB"] = double(content().textBytes()) / 1e6;
    state.counters["file_MB"] = double(QFileInfo(file).size()) / 1e6;
    state.counters["file_over_text"] = double(QFileInfo(file).size()) / double(content().textBytes());
}
BENCHMARK(BM_Paired_MakeAndOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Queries, both indexes ready ------------------------------------------------------

// The first result list of a query: nothing cached from a query before.
void BM_Paired_FirstResultList(benchmark::State& state)
{
    const search::Index& disk = diskIndex();
    const inmemory::Index& memory = memoryIndex();
    const QString query = QString::fromUtf8(kQueries[state.range(0)]);
    std::vector<double> diskTimes;
    std::vector<double> memoryTimes;
    size_t found = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        found = resultList(disk, query);
        diskTimes.push_back(millisecondsSince(start));
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(resultList(memory, query));
        memoryTimes.push_back(millisecondsSince(start));
    }
    state.SetLabel(kQueries[state.range(0)]);
    state.counters["results"] = double(found);
    state.counters["disk_ms"] = median(diskTimes);
    state.counters["old_ms"] = median(memoryTimes);
}
BENCHMARK(BM_Paired_FirstResultList)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(15);

// Typing a key at a time: every prefix is one keystroke. The old engine
// keeps the documents of the terms the query before had, as its panel did.
const QString kTyped[] = {QStringLiteral("agua nascente"), QStringLiteral("\"agua nascente\"")};

void BM_Paired_Keystrokes(benchmark::State& state)
{
    const search::Index& disk = diskIndex();
    const inmemory::Index& memory = memoryIndex();
    const QString& typed = kTyped[state.range(0)];
    std::vector<double> diskTimes;
    std::vector<double> memoryTimes;
    for (auto _ : state) {
        inmemory::TermCache cache;
        for (int length = 1; length <= typed.size(); ++length) {
            auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(resultList(disk, typed.left(length)));
            diskTimes.push_back(millisecondsSince(start));
            start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(resultList(memory, typed.left(length), &cache));
            memoryTimes.push_back(millisecondsSince(start));
        }
    }
    state.SetLabel(typed.toStdString());
    state.counters["disk_median_ms"] = median(diskTimes);
    state.counters["disk_max_ms"] = maximum(diskTimes);
    state.counters["old_median_ms"] = median(memoryTimes);
    state.counters["old_max_ms"] = maximum(memoryTimes);
}
BENCHMARK(BM_Paired_Keystrokes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same keystrokes in the main window's panel, each up to its list being
// laid out and painted (offscreen), with the index on disk.
void BM_PanelKeystrokes(benchmark::State& state)
{
    platform::setDisplayColorsOverride(platform::DisplayColors{24, 0});
    AppPath = content().root();
    TformVestro form;
    form.resize(1024, 768);
    form.show();
    QApplication::processEvents();
    form.Search->Open();
    QElapsedTimer wait;
    wait.start();
    while (!form.Search->indexReady() && wait.elapsed() < 600000) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    const QString& typed = kTyped[state.range(0)];
    std::vector<double> times;
    std::vector<double> cpuTimes;
    int rows = 0;
    for (auto _ : state) {
        for (int length = 1; length <= typed.size(); ++length) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadMilliseconds();
            form.Search->eBusca->setText(typed.left(length));
            form.Search->lResultados->repaint();
            QApplication::processEvents();
            cpuTimes.push_back(threadMilliseconds() - cpuStart);
            times.push_back(millisecondsSince(start));
        }
        rows = form.Search->lResultados->count();
        form.Search->eBusca->clear();
    }
    state.SetLabel(typed.toStdString());
    state.counters["median_ms"] = median(times);
    state.counters["max_ms"] = maximum(times);
    state.counters["cpu_median_ms"] = median(cpuTimes);
    state.counters["cpu_max_ms"] = maximum(cpuTimes);
    state.counters["rows"] = rows;
    platform::setDisplayColorsOverride(std::nullopt);
}
BENCHMARK(BM_PanelKeystrokes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Against grep ---------------------------------------------------------------

// `grep -i -c` over "textos.txt" and every legend file, a fresh process each
// time, interleaved with the index's result list for the same word.
void BM_SearchVersusGrep(benchmark::State& state)
{
    const search::Index& index = diskIndex();
    const QString word = QString::fromUtf8(kQueries[state.range(0)]);
    QStringList arguments{QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("-r"), word,
                          content().dados() + QStringLiteral("textos.txt"), content().dados() + QStringLiteral("img")};
    std::vector<double> grepTimes;
    std::vector<double> searchTimes;
    for (auto _ : state) {
        QProcess grep;
        grep.setStandardOutputFile(QProcess::nullDevice());
        auto start = std::chrono::steady_clock::now();
        grep.start(QStringLiteral("grep"), arguments);
        grep.waitForFinished(-1);
        grepTimes.push_back(millisecondsSince(start));

        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(resultList(index, word));
        searchTimes.push_back(millisecondsSince(start));
    }
    state.SetLabel(kQueries[state.range(0)]);
    state.counters["grep_ms"] = median(grepTimes);
    state.counters["search_ms"] = median(searchTimes);
    state.counters["grep_over_search"] = median(grepTimes) / std::max(median(searchTimes), 1e-6);
}
BENCHMARK(BM_SearchVersusGrep)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
