// What start-up costs. BM_Paired_ProgramStart_vs_MinimalWindow launches the
// program and a minimal Qt window program by turns, both fresh processes on
// the same platform plugin, and times each from launch to the end of its first
// paint (both report it with TESSALY_REPORT_PAINTS=1): the bundled content
// (argument 0) and generated content of 1,000 to 30,000 topics with about 3 KB
// of HTML each. Counters: each side's median, their ratio, and the program's
// peak RSS at its first paint.
//
// BM_StartupContent measures the content share alone in process (reading the
// three index files and one picture look-up per topic), to see how it grows
// with the number of topics; it is compared with nothing.

#include "content.h"
#include "generated.h"
#include "textfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using generated::writeBytes;

// A content folder of topicCount generated topics (about 3 KB of HTML each).
class GeneratedContent {
public:
    explicit GeneratedContent(int topicCount)
    {
        const QString dados = dir_.path() + QStringLiteral("/dados");
        QDir().mkpath(dados + QStringLiteral("/img"));
        for (int i = 0; i < 40; ++i)
            writeBytes(dados + QStringLiteral("/img/foto%1.jpg").arg(i), QByteArray());

        const generated::IndexFiles files = generated::topicIndexFiles(topicCount);
        writeBytes(dados + QStringLiteral("/topicos.txt"), files.topics);
        writeBytes(dados + QStringLiteral("/imagens.txt"), files.images);
        writeBytes(dados + QStringLiteral("/textos.txt"), files.texts);
        imagesBytes_ = files.images.size();
        textsBytes_ = files.texts.size();
    }

    QString dados() const { return dir_.path() + QStringLiteral("/dados/"); }
    qsizetype indexBytes() const { return imagesBytes_ + textsBytes_; }

private:
    QTemporaryDir dir_;
    qsizetype imagesBytes_ = 0;
    qsizetype textsBytes_ = 0;
};

const GeneratedContent& contentOf(int topicCount)
{
    static std::map<int, std::unique_ptr<GeneratedContent>> made;
    auto& content = made[topicCount];
    if (!content)
        content = std::make_unique<GeneratedContent>(topicCount);
    return *content;
}

// What the main window keeps after reading the content at its creation.
struct LoadedContent {
    SectionFile texts;
    SectionFile images;
    std::vector<TopicEntry> topics;
    int topicsWithSubItems = 0;
};

// The content share of creating the main window: "textos.txt", then
// "imagens.txt" and "topicos.txt", then one picture look-up per topic.
template <typename ReadSectionFile>
std::unique_ptr<LoadedContent> loadContentAndLookUpPictures(const QString& dados, ReadSectionFile read)
{
    auto content = std::make_unique<LoadedContent>();
    content->texts = read(dados + QStringLiteral("textos.txt"));
    content->images = read(dados + QStringLiteral("imagens.txt"));
    content->topics = ParseTopicList(platform::readLines(dados + QStringLiteral("topicos.txt")));
    const QString imageFolder = dados + QStringLiteral("img");
    for (const TopicEntry& topic : content->topics) {
        const QStringList names = PictureNamesOfBody(content->images.bodyIgnoringCase(topic.title), imageFolder);
        if (!names.isEmpty() && !topic.marked)
            ++content->topicsWithSubItems;
    }
    return content;
}

// A program starts with memory the system has yet to hand over, and on this
// kind of machine the first touch of each page costs more than reading the
// bytes. Left alone, the allocator keeps freed pages between iterations for
// some sizes and not for others, and the figures would show that instead of
// the content's cost; so freed memory always goes back, as at a real start.
void startEveryIterationWithFreshMemory()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
}

template <typename ReadSectionFile>
void measureStartupContent(benchmark::State& state, ReadSectionFile read)
{
    const int topicCount = int(state.range(0));
    const GeneratedContent& content = contentOf(topicCount);
    startEveryIterationWithFreshMemory();
    for (auto _ : state) {
        std::unique_ptr<LoadedContent> loaded = loadContentAndLookUpPictures(content.dados(), read);
        benchmark::DoNotOptimize(loaded->topicsWithSubItems);
        // The program keeps its content to the end; freeing it is no part of a start.
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(topicCount);
    state.SetBytesProcessed(state.iterations() * content.indexBytes());
    state.counters["index_MB"] = double(content.indexBytes()) / 1e6;
}

// As the main window reads the section files: the texts read in pieces, the
// picture lists read whole.
void BM_StartupContent(benchmark::State& state)
{
    measureStartupContent(state, [](const QString& path) {
        return path.endsWith(QStringLiteral("textos.txt")) ? SectionFile::openFile(path) : SectionFile::fromFile(path);
    });
}

// Both read whole, as the window read them before the texts were read in pieces.
void BM_StartupContentReadWhole(benchmark::State& state)
{
    measureStartupContent(state, [](const QString& path) { return SectionFile::fromFile(path); });
}
BENCHMARK(BM_StartupContentReadWhole)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_StartupContent)->Arg(1000)->Arg(3000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The same through the decoded lines, for comparison: the lines and their
// joined text take four bytes of fresh memory per byte of file.
void BM_StartupContentThroughLines(benchmark::State& state)
{
    measureStartupContent(state, [](const QString& path) { return SectionFile(platform::readLines(path)); });
}
BENCHMARK(BM_StartupContentThroughLines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Launches a program with its paints reported and returns the milliseconds
// from launch to its first "paint" line, with its peak RSS then; -1 when it
// does not paint.
double launchToFirstPaint(const QString& program, double& peakRssMb)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESSALY_REPORT_PAINTS"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer timer;
    timer.start();
    process.start(program, QStringList());
    double milliseconds = -1;
    QByteArray pending;
    while (milliseconds < 0 && process.waitForReadyRead(30000)) {
        pending += process.readAllStandardError();
        for (const QByteArray& line : pending.split('\n')) {
            if (line.startsWith("paint ")) {
                milliseconds = timer.nsecsElapsed() / 1e6;
                break;
            }
        }
    }
    peakRssMb = -1;
    QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                peakRssMb = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    process.kill();
    process.waitForFinished();
    return milliseconds;
}

// The program beside a content folder: the build's own with the bundled
// content, or a copy beside generated content.
QString programWith(int topicCount)
{
    const QString built = QStringLiteral(TESSALY_PROGRAM);
    if (topicCount == 0)
        return built;
    const QString copy = contentOf(topicCount).dados() + QStringLiteral("../vestro");
    if (!QFile::exists(copy) && !QFile::copy(built, copy))
        throw std::runtime_error("cannot copy the program beside the content");
    return copy;
}

void BM_Paired_ProgramStart_vs_MinimalWindow(benchmark::State& state)
{
    const QString program = programWith(int(state.range(0)));
    const QString minimal = QStringLiteral(TESSALY_MINIMAL_WINDOW);
    std::vector<double> programMs, minimalMs, ratios, rss;
    for (auto _ : state) {
        double programRss = 0, minimalRss = 0;
        const double ours = launchToFirstPaint(program, programRss);
        const double theirs = launchToFirstPaint(minimal, minimalRss);
        if (ours < 0 || theirs < 0) {
            state.SkipWithError("a program did not paint");
            return;
        }
        state.SetIterationTime(ours / 1e3);
        programMs.push_back(ours);
        minimalMs.push_back(theirs);
        ratios.push_back(ours / theirs);
        rss.push_back(programRss);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["program_ms"] = median(programMs);
    state.counters["minimal_ms"] = median(minimalMs);
    state.counters["ratio"] = median(ratios);
    state.counters["peak_rss_MB"] = median(rss);
    state.SetLabel(state.range(0) == 0 ? "bundled content" : std::to_string(state.range(0)) + " topics");
}
BENCHMARK(BM_Paired_ProgramStart_vs_MinimalWindow)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

}  // namespace
