// The JPEG component against libjpeg-turbo doing the same work: decoding a
// 6000x4000 photograph (full size, and reduced to 1/8 for a 480x320 fit) and
// encoding the 1024x768 export.
//
// The BM_Paired_* benchmarks run both sides by turns and report each side's
// median and their ratio; both sides do the same work on the same file, at the
// same scale, into the same kind of memory:
//   - in process: the component with a fresh JpegImage against the library's
//     own API into a fresh buffer, or encoding the same pixels into memory or
//     to a synced file;
//   - as processes: this executable started again to decode with the
//     component, against djpeg at the same scale, both fresh processes
//     writing no pixels anywhere (djpeg's output goes to /dev/null).
// The tools' solo figures (djpeg, cjpeg) include their process start and, for
// cjpeg, reading a PPM file; the "tiny" runs show those costs on their own.

#include "barejpeg.h"
#include "generated.h"
#include "jpeg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

extern char** environ;

namespace {

using generated::writeBytes;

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
        writeBytes(photo, platform::encodeJpeg(photoLike(6000, 4000), 90));
        exportCanvas = photoLike(1024, 768);
        exportPpm = folder.filePath(QStringLiteral("export.ppm"));
        writeBytes(exportPpm, toPpm(exportCanvas));
        const QImage tiny = photoLike(1, 1);
        tinyJpeg = folder.filePath(QStringLiteral("tiny.jpg"));
        writeBytes(tinyJpeg, platform::encodeJpeg(tiny));
        tinyPpm = folder.filePath(QStringLiteral("tiny.ppm"));
        writeBytes(tinyPpm, toPpm(tiny));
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

// Two ways of doing the same work, by turns in every iteration, so that a load
// that comes and goes on a shared machine weighs on both alike; the counters
// are the medians of each side's wall-clock time and of their ratio.
void runPaired(benchmark::State& state, const std::function<bool()>& ours, const std::function<bool()>& theirs)
{
    std::vector<double> oursMs, theirsMs, ratios;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool oursOk = ours();
        const double component = timer.nsecsElapsed() / 1e6;
        timer.restart();
        const bool theirsOk = theirs();
        const double other = timer.nsecsElapsed() / 1e6;
        if (!oursOk || !theirsOk) {
            state.SkipWithError("a side failed");
            return;
        }
        oursMs.push_back(component);
        theirsMs.push_back(other);
        ratios.push_back(component / other);
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["ours_ms"] = median(oursMs);
    state.counters["theirs_ms"] = median(theirsMs);
    state.counters["ratio"] = median(ratios);
}

void pairedRuns(benchmark::internal::Benchmark* run, int iterations)
{
    run->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
}

// This executable started again to decode one file with the component and
// end: the process side of the component, told by the environment what to do.
constexpr char kDecodeFileVariable[] = "TESSALY_BENCH_DECODE_FILE";
constexpr char kDecodeScaleVariable[] = "TESSALY_BENCH_DECODE_SCALE";

[[noreturn]] void runAsDecodeProcess()
{
    const QString path = qEnvironmentVariable(kDecodeFileVariable);
    const int numerator = qEnvironmentVariableIntValue(kDecodeScaleVariable);
    try {
        platform::JpegImage jpeg;
        if (numerator >= 8) {
            jpeg.loadFromFile(path);
        } else {
            const std::optional<QSize> size = platform::jpegFrameSize(bare::readFile(path));
            if (!size)
                std::_Exit(1);
            jpeg.loadFromFile(path, QSize(size->width() * numerator / 8, size->height() * numerator / 8));
        }
        std::_Exit(jpeg.bitmap().isNull() ? 1 : 0);
    } catch (...) {
        std::_Exit(1);
    }
}

// Before main(), so that the decoding process does no more than it must.
const bool runningAsDecodeProcess = [] {
    if (qEnvironmentVariableIsSet(kDecodeFileVariable))
        runAsDecodeProcess();
    return false;
}();

bool runDecodeProcess(const QString& path, int numerator)
{
    qputenv(kDecodeFileVariable, path.toLocal8Bit());
    qputenv(kDecodeScaleVariable, QByteArray::number(numerator));
    double unused = 0;
    const bool ok = runTool(QCoreApplication::applicationFilePath().toLocal8Bit().constData(), QStringList(), unused);
    qunsetenv(kDecodeFileVariable);
    qunsetenv(kDecodeScaleVariable);
    return ok;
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

// A fresh JpegImage and a fresh buffer: memory the system has yet to hand
// over, on both sides, as when a picture is opened.
void decodeInProcessPair(benchmark::State& state, int numerator)
{
    const QString path = fixtures().photo;
    const QSize fullSize(6000, 4000);
    runPaired(
        state,
        [&] {
            platform::JpegImage jpeg;
            if (numerator >= 8)
                jpeg.loadFromFile(path);
            else
                jpeg.loadFromFile(path, fullSize * numerator / 8);
            return jpeg.bitmap().width() == (fullSize.width() * numerator + 7) / 8;
        },
        [&] {
            bare::Pixels pixels;
            return bare::decodeJpeg(bare::readFile(path), numerator, pixels);
        });
    state.SetLabel(numerator >= 8 ? "full size" : "1/8");
}

void BM_Paired_DecodeFull_vs_Libjpeg(benchmark::State& state)
{
    decodeInProcessPair(state, 8);
}
BENCHMARK(BM_Paired_DecodeFull_vs_Libjpeg)->Apply([](benchmark::internal::Benchmark* run) { pairedRuns(run, 31); });

void BM_Paired_DecodeReduced1_8_vs_Libjpeg1_8(benchmark::State& state)
{
    decodeInProcessPair(state, 1);
}
BENCHMARK(BM_Paired_DecodeReduced1_8_vs_Libjpeg1_8)->Apply([](benchmark::internal::Benchmark* run) { pairedRuns(run, 31); });

// Fresh process against fresh process at the same scale (the argument is the
// numerator of n/8). The component's process also loads Qt, which djpeg does
// not: that is part of what a Qt program pays to decode.
void BM_Paired_DecodeProcess_vs_Djpeg(benchmark::State& state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("djpeg")).isEmpty()) {
        state.SkipWithError("djpeg is not installed");
        return;
    }
    const int numerator = int(state.range(0));
    const QString path = fixtures().photo;
    const QStringList djpegArguments = QStringList(kDjpegFast)
                                       << QStringLiteral("-scale") << QStringLiteral("%1/8").arg(numerator) << path;
    double unused = 0;
    runPaired(
        state, [&] { return runDecodeProcess(path, numerator); },
        [&] { return runTool("djpeg", djpegArguments, unused); });
}
BENCHMARK(BM_Paired_DecodeProcess_vs_Djpeg)->Arg(8)->Arg(1)->Apply([](benchmark::internal::Benchmark* run) { pairedRuns(run, 21); });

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

// The same 1024x768 pixels, the same settings, into memory on both sides.
void BM_Paired_Encode_vs_Libjpeg(benchmark::State& state)
{
    const QImage& canvas = fixtures().exportCanvas;
    runPaired(
        state, [&] { return !platform::encodeJpeg(canvas).isEmpty(); },
        [&] { return !bare::encodeJpeg(canvas, 65).isEmpty(); });
}
BENCHMARK(BM_Paired_Encode_vs_Libjpeg)->Apply([](benchmark::internal::Benchmark* run) { pairedRuns(run, 101); });

// And written to a file that is synced and then put in place, on both sides.
void BM_Paired_Save_vs_LibjpegSave(benchmark::State& state)
{
    const QImage& canvas = fixtures().exportCanvas;
    const QString ours = fixtures().folder.filePath(QStringLiteral("paired.jpg"));
    const QString theirs = fixtures().folder.filePath(QStringLiteral("paired-bare.jpg"));
    runPaired(
        state,
        [&] {
            platform::saveJpeg(canvas, ours);
            return true;
        },
        [&] { return bare::saveJpeg(canvas, theirs, 65); });
}
BENCHMARK(BM_Paired_Save_vs_LibjpegSave)->Apply([](benchmark::internal::Benchmark* run) { pairedRuns(run, 101); });

void BM_Cjpeg_TinyFile(benchmark::State& state)
{
    runToolBenchmark(state, "cjpeg", QStringList(kCjpegExport) << fixtures().tinyPpm);
}
BENCHMARK(BM_Cjpeg_TinyFile)->Apply(measured);

}  // namespace
