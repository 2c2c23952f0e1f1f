// What start-up costs: reading the three index files and looking up every
// topic's pictures (which building the topic tree does once per topic), set
// against the cost of putting a minimal window on screen, measured in the same
// run. The content work should stay below the window's cost at 10,000 topics
// and grow linearly with the number of topics.

#include "content.h"
#include "textfile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// A content folder of topicCount topics, shaped like the real one: about 200
// bytes of picture names and 500 bytes of HTML per topic, accented titles, and
// one topic in a thousand listing the whole image folder with "*".
class GeneratedContent {
public:
    explicit GeneratedContent(int topicCount)
    {
        const QString dados = dir_.path() + QStringLiteral("/dados");
        QDir().mkpath(dados + QStringLiteral("/img"));
        for (int i = 0; i < 40; ++i)
            writeBytes(dados + QStringLiteral("/img/foto%1.jpg").arg(i), QByteArray());

        QByteArray topics = "; generated content\r\n";
        QByteArray images;
        QByteArray texts;
        for (int i = 0; i < topicCount; ++i) {
            const QByteArray title = "T\xF3pico de refer\xEAncia " + QByteArray::number(i);
            topics += (i % 50 == 0 ? "*" : "") + title + "\r\n";

            images += "[" + title + "]\r\n";
            if (i % 1000 == 999) {
                images += "*\r\n";
            } else {
                for (int p = 0; p < 9; ++p)
                    images += "imagem_ref_" + QByteArray::number(i) + "_" + QByteArray::number(p) + "\r\n";
            }
            images += "\r\n";

            texts += "[" + title + "]\r\n";
            texts += "<p><b>" + title + "</b></p>\r\n";
            texts += "<p>Texto explicativo do t\xF3pico, com acentua\xE7\xE3o e uma liga\xE7\xE3o para "
                     "<a href=\"GOTO://T\xF3pico de refer\xEAncia " + QByteArray::number((i + 1) % topicCount) +
                     "\">o pr\xF3ximo t\xF3pico</a>.</p>\r\n";
            texts += "<p>Uma segunda linha de texto para que o corpo tenha o tamanho de um texto "
                     "real, com mais algumas palavras: rio, serra, planalto, litoral e cerrado.</p>\r\n";
            texts += "<p>E uma terceira, mais curta, sobre o clima da regi\xE3o.</p>\r\n";
            texts += "<ul><li>primeiro item</li><li>segundo item</li></ul>\r\n\r\n";
        }
        writeBytes(dados + QStringLiteral("/topicos.txt"), topics);
        writeBytes(dados + QStringLiteral("/imagens.txt"), images);
        writeBytes(dados + QStringLiteral("/textos.txt"), texts);
        imagesBytes_ = images.size();
        textsBytes_ = texts.size();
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

// As the main window reads the section files.
void BM_StartupContent(benchmark::State& state)
{
    measureStartupContent(state, [](const QString& path) { return SectionFile::fromFile(path); });
}
BENCHMARK(BM_StartupContent)->Arg(1000)->Arg(3000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The same through the decoded lines, for comparison: the lines and their
// joined text take four bytes of fresh memory per byte of file.
void BM_StartupContentThroughLines(benchmark::State& state)
{
    measureStartupContent(state, [](const QString& path) { return SectionFile(platform::readLines(path)); });
}
BENCHMARK(BM_StartupContentThroughLines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

class PaintedWidget : public QWidget {
public:
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override { painted = true; }
};

// Create, show and process events until the first paint has happened.
double showMinimalWindowSeconds()
{
    QElapsedTimer timer;
    timer.start();
    {
        PaintedWidget window;
        window.setWindowTitle(QStringLiteral("Tessaly"));
        window.resize(640, 480);
        window.show();
        while (!window.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return double(timer.nsecsElapsed()) / 1e9;
}

// The process's first window pays for the platform's first-use set-up (fonts,
// backing store), as the program's own start does; it can happen only once
// per process, hence one iteration, registered before the repeated
// measurement below and after the content work, which shows no window.
void BM_MinimalWindowFirstStart(benchmark::State& state)
{
    startEveryIterationWithFreshMemory();
    for (auto _ : state)
        state.SetIterationTime(showMinimalWindowSeconds());
}
BENCHMARK(BM_MinimalWindowFirstStart)->Iterations(1)->Repetitions(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MinimalWindowStart(benchmark::State& state)
{
    startEveryIterationWithFreshMemory();
    for (auto _ : state)
        state.SetIterationTime(showMinimalWindowSeconds());
}
BENCHMARK(BM_MinimalWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole start of a program that shows nothing but a window, from launch to
// first paint: loading Qt, creating the application and the window. This is
// what the program's start costs before any content is read. The program is
// this executable again, told by the environment to be that minimal program.
constexpr char kMinimalProgramVariable[] = "TESSALY_BENCH_MINIMAL_PROGRAM";

[[noreturn]] void runMinimalProgram()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "minimal";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    PaintedWidget window;
    window.resize(640, 480);
    window.show();
    while (!window.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    std::fputs("painted\n", stdout);
    std::fflush(stdout);
    // What comes after the first paint is not part of a start.
    std::_Exit(0);
}

// Before main(), so that the minimal program does no more than it must.
const bool runningAsMinimalProgram = [] {
    if (qEnvironmentVariableIsSet(kMinimalProgramVariable))
        runMinimalProgram();
    return false;
}();

void BM_MinimalProgramStart(benchmark::State& state)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kMinimalProgramVariable), QStringLiteral("1"));
    for (auto _ : state) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        program.start(QCoreApplication::applicationFilePath(), QStringList());
        while (!program.canReadLine() && program.waitForReadyRead(10000)) {
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (!program.readLine().startsWith("painted")) {
            state.SkipWithError("the minimal program did not paint");
            break;
        }
        program.waitForFinished();
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_MinimalProgramStart)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
