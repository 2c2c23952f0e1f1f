// The JPEG component against libjpeg-turbo's own command-line tools, measured
// in the same run: decoding a 6000x4000 photograph (full size and reduced to
// a 480x320 fit) next to djpeg, and encoding the 1024x768 export next to cjpeg.
// The tools run as child processes and include their start-up, which the
// "tiny" runs show on their own.

#include "jpeg.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace {

// Smooth gradients, fine noise and a few hard-edged shapes, so the file has
// the mix of DCT blocks a real photograph has.
QImage photoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    quint32 seed = 2024;
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28) - 8;
            row[3 * x + 0] = uchar(qBound(0, 255 * x / width + noise, 255));
            row[3 * x + 1] = uchar(qBound(0, 64 + 160 * y / height + noise, 255));
            row[3 * x + 2] = uchar(qBound(0, 128 + (x - y) * 96 / width + noise, 255));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 12; ++i) {
        painter.setPen(QPen(QColor(20 * i, 40, 200 - 15 * i), width / 400 + 1));
        painter.setBrush(QColor(200 - 10 * i, 30 + 15 * i, 60, 160));
        painter.drawEllipse(QRect(width * i / 14, height * ((i * 5) % 11) / 13, width / 6, height / 5));
    }
    painter.end();
    return image;
}

QByteArray toPpm(const QImage& image)
{
    QByteArray ppm = QByteArrayLiteral("P6\n") + QByteArray::number(image.width()) + ' ' + QByteArray::number(image.height()) + "\n255\n";
    for (int y = 0; y < image.height(); ++y)
        ppm.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 3);
    return ppm;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// The fixture files, made once for the whole run.
struct Fixtures {
    QTemporaryDir folder;
    QString photo;        // 6000x4000, quality 90
    QImage exportCanvas;  // 1024x768 RGB888
    QString exportPpm;    // the same pixels for cjpeg
    QString tinyJpeg;     // 1x1, for the tools' start-up alone
    QString tinyPpm;

    Fixtures()
    {
        photo = folder.filePath(QStringLiteral("photo.jpg"));
        writeFile(photo, platform::encodeJpeg(photoLike(6000, 4000), 90));
        exportCanvas = photoLike(1024, 768);
        exportPpm = folder.filePath(QStringLiteral("export.ppm"));
        writeFile(exportPpm, toPpm(exportCanvas));
        const QImage tiny = photoLike(1, 1);
        tinyJpeg = folder.filePath(QStringLiteral("tiny.jpg"));
        writeFile(tinyJpeg, platform::encodeJpeg(tiny));
        tinyPpm = folder.filePath(QStringLiteral("tiny.ppm"));
        writeFile(tinyPpm, toPpm(tiny));
    }
};

Fixtures& fixtures()
{
    static Fixtures instance;
    return instance;
}

// Runs a tool to completion and adds the processor time it used (user and
// system) to cpuMilliseconds; false when it is missing or fails.
bool runTool(const char* tool, const QStringList& arguments, double& cpuMilliseconds)
{
    static std::vector<QByteArray> storage;
    storage.clear();
    storage.push_back(QByteArray(tool));
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, tool, nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return false;
    cpuMilliseconds += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void runToolBenchmark(benchmark::State& state, const char* tool, const QStringList& arguments)
{
    if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
        state.SkipWithError("tool not installed");
        return;
    }
    // The CPU column counts this process only; the child's own time is the
    // figure to set against the component's CPU time when the machine is busy.
    double cpuMilliseconds = 0;
    for (auto _ : state) {
        if (!runTool(tool, arguments, cpuMilliseconds)) {
            state.SkipWithError("tool failed");
            return;
        }
    }
    state.counters["tool_cpu_ms"] = benchmark::Counter(cpuMilliseconds, benchmark::Counter::kAvgIterations);
}

const QStringList kDjpegFast{QStringLiteral("-dct"), QStringLiteral("fast"), QStringLiteral("-nosmooth"),
                             QStringLiteral("-outfile"), QStringLiteral("/dev/null")};
const QStringList kCjpegExport{QStringLiteral("-quality"), QStringLiteral("65"), QStringLiteral("-dct"), QStringLiteral("fast"),
                               QStringLiteral("-sample"), QStringLiteral("2x2,1x1,1x1"), QStringLiteral("-baseline"),
                               QStringLiteral("-outfile"), QStringLiteral("/dev/null")};

// Wall-clock time: the tools' work happens in a child process. Medians of
// repeated runs, since the machine is shared and noisy.
void measured(benchmark::internal::Benchmark* run)
{
    run->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
}

// The component and a tool run by turns in every iteration, so a load that
// comes and goes on a shared machine weighs on both alike; the counters are
// the medians of each side's wall-clock time and of their ratio.
template <typename Work>
void runPaired(benchmark::State& state, Work&& work, const char* tool, const QStringList& arguments)
{
    if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
        state.SkipWithError("tool not installed");
        return;
    }
    std::vector<double> ours, theirs, ratios;
    double toolCpu = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double component = timer.nsecsElapsed() / 1e6;
        timer.restart();
        if (!runTool(tool, arguments, toolCpu)) {
            state.SkipWithError("tool failed");
            return;
        }
        const double other = timer.nsecsElapsed() / 1e6;
        ours.push_back(component);
        theirs.push_back(other);
        ratios.push_back(component / other);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["ours_ms"] = median(ours);
    state.counters["tool_ms"] = median(theirs);
    state.counters["ratio"] = median(ratios);
}

// ------------------------------------------------------------- decoding

void BM_DecodePhoto_FullSize(benchmark::State& state)
{
    const QString path = fixtures().photo;
    platform::JpegImage jpeg;
    for (auto _ : state) {
        jpeg.loadFromFile(path);
        benchmark::DoNotOptimize(jpeg.bitmap().constBits());
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(jpeg.bitmap().width()).arg(jpeg.bitmap().height()).toStdString());
}
BENCHMARK(BM_DecodePhoto_FullSize)->Apply(measured);

void BM_Djpeg_Photo_FullSize(benchmark::State& state)
{
    runToolBenchmark(state, "djpeg", QStringList(kDjpegFast) << fixtures().photo);
}
BENCHMARK(BM_Djpeg_Photo_FullSize)->Apply(measured);

// What the viewer does to show a big picture in a 480x320 pane.
void BM_DecodePhoto_ReducedFor480x320(benchmark::State& state)
{
    const QString path = fixtures().photo;
    platform::JpegImage jpeg;
    for (auto _ : state) {
        jpeg.loadFromFile(path, QSize(480, 320));
        benchmark::DoNotOptimize(jpeg.bitmap().constBits());
    }
    state.SetLabel(QStringLiteral("%1x%2").arg(jpeg.bitmap().width()).arg(jpeg.bitmap().height()).toStdString());
}
BENCHMARK(BM_DecodePhoto_ReducedFor480x320)->Apply(measured);

void BM_Djpeg_Photo_Scale1_8(benchmark::State& state)
{
    runToolBenchmark(state, "djpeg", QStringList(kDjpegFast) << QStringLiteral("-scale") << QStringLiteral("1/8") << fixtures().photo);
}
BENCHMARK(BM_Djpeg_Photo_Scale1_8)->Apply(measured);

// From a reduced bitmap to the full one, as a zoom past the reduced size does.
void BM_EnsureFullSize_FromReduced(benchmark::State& state)
{
    const QString path = fixtures().photo;
    platform::JpegImage jpeg;
    for (auto _ : state) {
        state.PauseTiming();
        jpeg.loadFromFile(path, QSize(480, 320));
        state.ResumeTiming();
        jpeg.ensureFullSize();
        benchmark::DoNotOptimize(jpeg.bitmap().constBits());
    }
}
BENCHMARK(BM_EnsureFullSize_FromReduced)->Apply(measured);

void BM_Paired_DecodeFull_vs_Djpeg(benchmark::State& state)
{
    const QString path = fixtures().photo;
    platform::JpegImage jpeg;
    runPaired(state, [&] { jpeg.loadFromFile(path); }, "djpeg", QStringList(kDjpegFast) << path);
}
BENCHMARK(BM_Paired_DecodeFull_vs_Djpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(31);

void BM_Paired_DecodeReduced_vs_DjpegFull(benchmark::State& state)
{
    const QString path = fixtures().photo;
    platform::JpegImage jpeg;
    runPaired(state, [&] { jpeg.loadFromFile(path, QSize(480, 320)); }, "djpeg", QStringList(kDjpegFast) << path);
}
BENCHMARK(BM_Paired_DecodeReduced_vs_DjpegFull)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(31);

void BM_Djpeg_TinyFile(benchmark::State& state)
{
    runToolBenchmark(state, "djpeg", QStringList(kDjpegFast) << fixtures().tinyJpeg);
}
BENCHMARK(BM_Djpeg_TinyFile)->Apply(measured);

// ------------------------------------------------------------- encoding

void BM_EncodeExport_1024x768(benchmark::State& state)
{
    const QImage& canvas = fixtures().exportCanvas;
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = platform::encodeJpeg(canvas);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetLabel(std::to_string(size) + " bytes");
}
BENCHMARK(BM_EncodeExport_1024x768)->Apply(measured);

void BM_SaveExport_1024x768(benchmark::State& state)
{
    const QImage& canvas = fixtures().exportCanvas;
    const QString path = fixtures().folder.filePath(QStringLiteral("saved.jpg"));
    for (auto _ : state)
        platform::saveJpeg(canvas, path);
}
BENCHMARK(BM_SaveExport_1024x768)->Apply(measured);

void BM_Cjpeg_Export_1024x768(benchmark::State& state)
{
    runToolBenchmark(state, "cjpeg", QStringList(kCjpegExport) << fixtures().exportPpm);
}
BENCHMARK(BM_Cjpeg_Export_1024x768)->Apply(measured);

// cjpeg writing a real file, to set against BM_SaveExport (which also
// syncs the file to disk before putting it in place).
void BM_Cjpeg_Export_1024x768_ToFile(benchmark::State& state)
{
    QStringList arguments = kCjpegExport;
    arguments.removeLast();
    arguments << fixtures().folder.filePath(QStringLiteral("cjpeg.jpg")) << fixtures().exportPpm;
    runToolBenchmark(state, "cjpeg", arguments);
}
BENCHMARK(BM_Cjpeg_Export_1024x768_ToFile)->Apply(measured);

void BM_Paired_Encode_vs_Cjpeg(benchmark::State& state)
{
    const QImage& canvas = fixtures().exportCanvas;
    runPaired(state, [&] { benchmark::DoNotOptimize(platform::encodeJpeg(canvas).constData()); },
              "cjpeg", QStringList(kCjpegExport) << fixtures().exportPpm);
}
BENCHMARK(BM_Paired_Encode_vs_Cjpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(101);

void BM_Paired_Save_vs_CjpegToFile(benchmark::State& state)
{
    const QImage& canvas = fixtures().exportCanvas;
    const QString path = fixtures().folder.filePath(QStringLiteral("paired.jpg"));
    QStringList arguments = kCjpegExport;
    arguments.removeLast();
    arguments << fixtures().folder.filePath(QStringLiteral("paired-cjpeg.jpg")) << fixtures().exportPpm;
    runPaired(state, [&] { platform::saveJpeg(canvas, path); }, "cjpeg", arguments);
}
BENCHMARK(BM_Paired_Save_vs_CjpegToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(101);

void BM_Cjpeg_TinyFile(benchmark::State& state)
{
    runToolBenchmark(state, "cjpeg", QStringList(kCjpegExport) << fixtures().tinyPpm);
}
BENCHMARK(BM_Cjpeg_TinyFile)->Apply(measured);

}  // namespace
