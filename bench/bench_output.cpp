// What exporting a picture costs: a 6000x4000 photograph with 100 legends
// rendered at 1024x768, encoded and written, set against libjpeg's own API
// encoding the same rendered 1024x768 bitmap with the same settings and
// writing it the same way (synced, then put in place), in the same process.
// The goal is at most twice that yardstick's median.
//
// The viewer may hold the picture at full size (after zooming in) or decoded
// reduced for the screen (2/8 of 6000x4000 is 1500x1000); both are measured,
// and an export that first decodes the file again.
//
// Run with --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
// to get medians.

#include "barejpeg.h"
#include "jpeg.h"
#include "pictureoutput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

// Smooth shading with fine detail and a little noise, so neither the
// averaging nor the encoder meets an easy flat picture.
QImage photoLike(QSize size)
{
    QImage picture(size, QImage::Format_RGB888);
    std::uint32_t noise = 12345;
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28) - 8;
            const double wave = std::sin(x * 0.01) * std::cos(y * 0.013);
            row[3 * x] = uchar(std::clamp(int(128 + 90 * wave) + grain, 0, 255));
            row[3 * x + 1] = uchar(std::clamp(x * 255 / size.width() + grain, 0, 255));
            row[3 * x + 2] = uchar(std::clamp(y * 255 / size.height() + grain, 0, 255));
        }
    }
    return picture;
}

TLinks hundredLegends()
{
    TLinks links;
    links.BaseRes = QPoint(800, 600);
    links.Count = 100;
    for (int i = 0; i < links.Count; ++i) {
        TLink& link = links.Items[i];
        link.Text = QStringLiteral("Legenda n\u00famero %1\r\nsegunda linha").arg(i);
        link.LinkTo = i % 3 == 0 ? QStringLiteral("outra") : QString();
        link.TextCenter = QPoint(40 + (i % 10) * 80, 30 + (i / 10) * 60);
        link.LineCount = 2;
        link.Lines[0] = QPoint(link.TextCenter.x() + 30, link.TextCenter.y() + 25);
        link.Lines[1] = QPoint(link.TextCenter.x() - 30, link.TextCenter.y() - 25);
    }
    return links;
}

const QImage& fullPicture()
{
    static const QImage picture = photoLike(QSize(6000, 4000));
    return picture;
}

const QImage& reducedPicture()
{
    static const QImage picture = photoLike(QSize(1500, 1000));
    return picture;
}

// Made before the benchmarks start, so that no measurement includes them.
const bool picturesReady = (fullPicture(), reducedPicture(), true);

void exportFrom(benchmark::State& state, const QImage& picture)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.jpg"));
    const TLinks links = hundredLegends();
    for (auto _ : state)
        platform::saveJpeg(RenderPictureForExport(picture, links, true), path, 65);
}

void BM_ExportFullPicture(benchmark::State& state)
{
    exportFrom(state, fullPicture());
}
BENCHMARK(BM_ExportFullPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportReducedPicture(benchmark::State& state)
{
    exportFrom(state, reducedPicture());
}
BENCHMARK(BM_ExportReducedPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// The viewer usually holds the picture decoded for its pane, which for a
// small pane is less than 1024x768 (1/8 of 6000x4000 is 750x500); export
// then decodes the file's bytes again at the scale that covers 1024x768.
void BM_ExportDecodingFromFileBytes(benchmark::State& state)
{
    static const QByteArray bytes = platform::encodeJpeg(fullPicture(), 90);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.jpg"));
    const TLinks links = hundredLegends();
    for (auto _ : state) {
        platform::JpegImage covering;
        covering.loadFromMemory(bytes, kExportSize);
        platform::saveJpeg(RenderPictureForExport(covering.bitmap(), links, true), path, 65);
    }
}
BENCHMARK(BM_ExportDecodingFromFileBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of the full-picture export, to see where the time goes.
void BM_RenderFullPictureNoLegends(benchmark::State& state)
{
    const TLinks none;
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderPictureForExport(fullPicture(), none, false));
}
BENCHMARK(BM_RenderFullPictureNoLegends)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderFullPictureWithLegends(benchmark::State& state)
{
    const TLinks links = hundredLegends();
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderPictureForExport(fullPicture(), links, true));
}
BENCHMARK(BM_RenderFullPictureWithLegends)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodeAndWrite1024x768(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("export.jpg"));
    const QImage bitmap = RenderPictureForExport(fullPicture(), hundredLegends(), true);
    for (auto _ : state)
        platform::saveJpeg(bitmap, path, 65);
}
BENCHMARK(BM_EncodeAndWrite1024x768)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: libjpeg alone saving the same 1024x768 bitmap.
void BM_LibjpegSave1024x768(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bitmap.jpg"));
    const QImage bitmap = RenderPictureForExport(fullPicture(), hundredLegends(), true).convertToFormat(QImage::Format_RGB888);
    for (auto _ : state) {
        if (!bare::saveJpeg(bitmap, path, 65)) {
            state.SkipWithError("libjpeg could not save");
            return;
        }
    }
}
BENCHMARK(BM_LibjpegSave1024x768)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
