// Search on a large content: 30,000 topics with about 3 KB of HTML each
// (about 90 MB) and 10,000 pictures with small legend files, generated into a
// temporary folder once per run.
//
// Measured: building the index (and its memory against the size of the text
// searched), the first result list of a query, each further keystroke
// (index alone, and the main window's panel up to its list being painted),
// and in the same run a plain `grep -i -c` over the same files.
// The goals: first list <= 50 ms, keystroke <= 16 ms, memory <= 1.2x text.

#include "ansi.h"
#include "content.h"
#include "display.h"
#include "generated.h"
#include "search.h"
#include "textfile.h"
#include "vestro_main.h"
#include "vestro_main_search.h"
#include "vestro_uteis.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kTopics = 30000;

using generated::writeBytes;

// A small, fixed pseudo-random sequence, so every run searches the same text.
class Random {
public:
    uint32_t next()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    double unit() { return next() / double(1u << 24); }

private:
    uint32_t state_ = 12345;
};

// Portuguese-looking words with accents, drawn with a skew like a real text's
// (a few words very often, most rarely); a few known words at known rates.
class Words {
public:
    Words()
    {
        static const char* const syllables[] = {"ba", "ca", "\xE7\xE3o", "da", "de", "fe", "ga", "lha", "ma", "nho",
                                                "pe", "que", "ra", "s\xE3", "ta", "va", "xi", "za", "r\xED", "t\xF4",
                                                "lu", "mi", "n\xE9", "so", "\xE1", "gu", "bri", "cla", "tro", "ven"};
        Random random;
        for (int i = 0; i < 40000; ++i) {
            QByteArray word;
            const int length = 1 + int(random.next() % 4);
            for (int s = 0; s < length; ++s)
                word += syllables[random.next() % 30];
            vocabulary_.push_back(word);
        }
    }

    QByteArray next(Random& random) const
    {
        const double u = random.unit();
        return vocabulary_[size_t(u * u * u * double(vocabulary_.size()))];
    }

    QByteArray sentence(Random& random, int words) const
    {
        QByteArray text;
        for (int i = 0; i < words; ++i) {
            if (i)
                text += ' ';
            text += next(random);
        }
        return text;
    }

private:
    std::vector<QByteArray> vocabulary_;
};

class GeneratedContent {
public:
    GeneratedContent()
    {
        const QString dados = dir_.path() + QStringLiteral("/dados");
        QDir().mkpath(dados + QStringLiteral("/img"));
        const Words words;
        Random random;
        QByteArray topics;
        QByteArray images;
        QByteArray texts;
        texts.reserve(95'000'000);
        for (int t = 0; t < kTopics; ++t) {
            const QByteArray title = "T\xF3pico " + words.next(random) + " " + QByteArray::number(t);
            titles_ << platform::ansi::decode(title);
            topics += title + "\r\n";
            texts += "[" + title + "]\r\n<h2>" + title + "</h2>\r\n";
            // About 3,000 bytes of HTML per topic.
            for (const qsizetype start = texts.size(); texts.size() - start < 2900;) {
                texts += "<p>" + words.sentence(random, 12) + " <b>" + words.next(random) + "</b> "
                         + words.sentence(random, 20) + " &eacute; <a href=\"GOTO://T\xF3pico " + QByteArray::number(t)
                         + "\">" + words.next(random) + "</a> " + words.sentence(random, 8);
                if (random.next() % 100 == 0)
                    texts += " a nascente do rio";
                if (random.next() % 200 == 0)
                    texts += " o Rio Doce";
                if (random.next() % 5 == 0)
                    texts += " \xE1gua";
                texts += ".</p>\r\n";
            }
            if (t % 3 == 0) {  // every third topic: 10,000 pictures
                const QByteArray name = "f" + QByteArray::number(t / 3);
                images += "[" + title + "]\r\n" + name + "\r\n";
                QByteArray legend = "BaseRes=1024,768\r\nTitulo=" + words.sentence(random, 3) + "\r\n";
                for (int b = 0; b < 4; ++b)
                    legend += "{\r\nText=" + words.sentence(random, 3) + "|" + words.sentence(random, 2)
                              + "\r\nLinkTo=\r\nTextCenter=100,200\r\nLineCount=1\r\nLine0=300,400\r\n}\r\n";
                if (t % 300 == 0)
                    legend += "{\r\nText=Cachoeira da nascente\r\n}\r\n";
                writeBytes(dados + QStringLiteral("/img/") + QString::fromLatin1(name) + QStringLiteral(".txt"), legend);
                legendBytes_ += legend.size();
            }
        }
        writeBytes(dados + QStringLiteral("/topicos.txt"), topics);
        writeBytes(dados + QStringLiteral("/imagens.txt"), images);
        writeBytes(dados + QStringLiteral("/textos.txt"), texts);
    }

    QString root() const { return dir_.path() + QLatin1Char('/'); }
    QString dados() const { return root() + QStringLiteral("dados/"); }

    search::Sources sources() const
    {
        search::Sources s;
        s.topicTitles = titles_;
        s.topicTexts = SectionFile::fromFile(dados() + QStringLiteral("textos.txt")).joinedBytes();
        s.pictureIndex = SectionFile::fromFile(dados() + QStringLiteral("imagens.txt")).joinedBytes();
        s.imageFolder = dados() + QStringLiteral("img");
        return s;
    }

private:
    QTemporaryDir dir_;
    QStringList titles_;
    qsizetype legendBytes_ = 0;
};

const GeneratedContent& content()
{
    static const GeneratedContent made;
    return made;
}

const search::Sources& sources()
{
    static const search::Sources s = content().sources();
    return s;
}

const search::Index& builtIndex()
{
    static const std::shared_ptr<const search::Index> index = search::Index::build(sources());
    return *index;
}

// What the panel does for one query: find, and a snippet for every row shown.
// What the panel does for one query: find, and the title and a snippet for
// every row shown. With a cache, the terms the query before had are not
// looked up again, as in the panel while typing.
size_t resultList(const search::Index& index, const QString& text, search::TermCache* cache = nullptr)
{
    const search::Query query(text);
    const search::Results results = index.find(query, cache);
    for (const std::vector<search::Result>* kind : {&results.topics, &results.pictures}) {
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

// ---- Index ----------------------------------------------------------------------

void BM_BuildIndex(benchmark::State& state)
{
    const search::Sources& s = sources();
    std::shared_ptr<const search::Index> index;
    for (auto _ : state) {
        index.reset();
        index = search::Index::build(s);
    }
    state.counters["topics"] = index->topicCount();
    state.counters["pictures"] = index->pictureCount();
    state.counters["text_MB"] = double(index->textBytes()) / 1e6;
    state.counters["index_MB"] = double(index->memoryBytes()) / 1e6;
    state.counters["memory_ratio"] = double(index->memoryBytes()) / double(index->textBytes());
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first result list of a query: nothing cached from a query before.
void BM_FirstResultList(benchmark::State& state)
{
    const search::Index& index = builtIndex();
    const QString query = QString::fromUtf8(kQueries[state.range(0)]);
    size_t found = 0;
    for (auto _ : state)
        found = resultList(index, query);
    state.SetLabel(kQueries[state.range(0)]);
    state.counters["results"] = double(found);
}
BENCHMARK(BM_FirstResultList)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// Typing "agua nascente" a key at a time: every prefix is one keystroke.
const QString kTyped = QStringLiteral("agua nascente");

void BM_Keystrokes(benchmark::State& state)
{
    const search::Index& index = builtIndex();
    std::vector<double> times;
    std::vector<double> cpuTimes;
    for (auto _ : state) {
        search::TermCache cache;
        for (int length = 1; length <= kTyped.size(); ++length) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadMilliseconds();
            benchmark::DoNotOptimize(resultList(index, kTyped.left(length), &cache));
            cpuTimes.push_back(threadMilliseconds() - cpuStart);
            times.push_back(millisecondsSince(start));
        }
    }
    state.counters["median_ms"] = median(times);
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
    state.counters["cpu_median_ms"] = median(cpuTimes);
    state.counters["cpu_max_ms"] = *std::max_element(cpuTimes.begin(), cpuTimes.end());
}
BENCHMARK(BM_Keystrokes)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same keystrokes in the main window's panel, each up to its list being
// laid out and painted (offscreen).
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
    while (!form.Search->indexReady() && wait.elapsed() < 300000) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    std::vector<double> times;
    std::vector<double> cpuTimes;
    int rows = 0;
    for (auto _ : state) {
        for (int length = 1; length <= kTyped.size(); ++length) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadMilliseconds();
            form.Search->eBusca->setText(kTyped.left(length));
            form.Search->lResultados->repaint();
            QApplication::processEvents();
            cpuTimes.push_back(threadMilliseconds() - cpuStart);
            times.push_back(millisecondsSince(start));
        }
        rows = form.Search->lResultados->count();
        form.Search->eBusca->clear();
    }
    state.counters["median_ms"] = median(times);
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
    state.counters["cpu_median_ms"] = median(cpuTimes);
    state.counters["cpu_max_ms"] = *std::max_element(cpuTimes.begin(), cpuTimes.end());
    state.counters["rows"] = rows;
    platform::setDisplayColorsOverride(std::nullopt);
}
BENCHMARK(BM_PanelKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- Against grep ---------------------------------------------------------------

// `grep -i -c` over "textos.txt" and every legend file, a fresh process each
// time, interleaved with the index's result list for the same word.
void BM_SearchVersusGrep(benchmark::State& state)
{
    const search::Index& index = builtIndex();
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

// The one-off index build against one grep over the same files.
void BM_BuildVersusGrep(benchmark::State& state)
{
    const search::Sources& s = sources();
    std::vector<double> grepTimes;
    std::vector<double> buildTimes;
    for (auto _ : state) {
        QProcess grep;
        grep.setStandardOutputFile(QProcess::nullDevice());
        auto start = std::chrono::steady_clock::now();
        grep.start(QStringLiteral("grep"), {QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("-r"),
                                            QStringLiteral("nascente"), content().dados() + QStringLiteral("textos.txt"),
                                            content().dados() + QStringLiteral("img")});
        grep.waitForFinished(-1);
        grepTimes.push_back(millisecondsSince(start));

        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(search::Index::build(s));
        buildTimes.push_back(millisecondsSince(start));
    }
    state.counters["grep_ms"] = median(grepTimes);
    state.counters["build_ms"] = median(buildTimes);
    state.counters["build_over_grep"] = median(buildTimes) / median(grepTimes);
}
BENCHMARK(BM_BuildVersusGrep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
