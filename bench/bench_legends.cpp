// Legends at their worst: a full legend set drawn on the export bitmap, and
// the loading of a legend file.

#include "canvas.h"
#include "textfile.h"
#include "vestro_uteis.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// 513 legends spread over an 800x600 reference picture, each with 20 leader
// lines fanning out to points all over it.
std::unique_ptr<TLinks> fullLegendSet()
{
    auto links = std::make_unique<TLinks>();
    links->BaseRes = QPoint(800, 600);
    links->Count = MaxLinks;
    for (int i = 0; i < MaxLinks; ++i) {
        TLink& item = links->Items[i];
        item.Text = QStringLiteral("Legenda %1|segunda linha").arg(i);
        // Every third legend has a LinkTo and the rest have none, so both kinds are drawn.
        item.LinkTo = i % 3 == 0 ? QStringLiteral("outra") : QString();
        // The centres stay inside the 800x600 reference. x runs from 40 to 759 and y from 30 to
        // 569. For i=20, x is 40+(740%720)=60 and y is 30+(1060%540)=550.
        item.TextCenter = QPoint(40 + (i * 37) % 720, 30 + (i * 53) % 540);
        item.LineCount = MaxLines;
        // The end points are wrapped into 0..799 and 0..599. For i=1 and j=2 the point is (7+82,
        // 11+58) = (89, 69).
        for (int j = 0; j < MaxLines; ++j)
            item.Lines[j] = QPoint((i * 7 + j * 41) % 800, (i * 11 + j * 29) % 600);
    }
    return links;
}

void BM_DrawFullLegendSet(benchmark::State& state)
{
    // The argument is a QImage::Format value passed through the int registered with Arg, so one
    // function measures both formats.
    const auto format = static_cast<QImage::Format>(state.range(0));
    const auto links = fullLegendSet();
    // The bitmap is made once, outside the timed loop. The fill below resets it, so each iteration
    // draws onto a white bitmap.
    QImage image(1024, 768, format);
    for (auto _ : state) {
        image.fill(Qt::white);
        // A painter is made and ended inside each iteration, so its setup and teardown count in
        // the time.
        QPainter painter(&image);
        platform::PainterCanvas canvas(painter);
        // Every legend up to Count is drawn into a rect that covers the whole 1024x768 bitmap.
        for (int i = 0; i < links->Count; ++i)
            DrawLegend(canvas, TRect{0, 0, 1024, 768}, *links, i);
    }
    // Only two formats are registered, so any format other than RGB888 gets the RGB32 label.
    state.SetLabel(format == QImage::Format_RGB888 ? "RGB888" : "RGB32");
}
BENCHMARK(BM_DrawFullLegendSet)
    ->Arg(QImage::Format_RGB888)
    ->Arg(QImage::Format_RGB32)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// A typical legend file: a dozen legends with a few leader lines each.
void BM_LoadLinksTypical(benchmark::State& state)
{
    QTemporaryDir dir;
    QStringList lines = {QStringLiteral("BaseRes=800,600"), QStringLiteral("Titulo=Vista geral da cidade")};
    for (int i = 0; i < 12; ++i) {
        // Odd legends link to "torre". Even ones get an empty "LinkTo=" line.
        lines << QStringLiteral("{") << QStringLiteral("Text=Legenda %1|da igreja").arg(i)
              << QStringLiteral("LinkTo=%1").arg(i % 2 ? QStringLiteral("torre") : QString())
              << QStringLiteral("TextCenter=%1,%2").arg(50 + i * 60).arg(40 + i * 45)
              << QStringLiteral("LineCount=3");
        for (int j = 0; j < 3; ++j)
            lines << QStringLiteral("Line%1=%2,%3").arg(j).arg(100 + j * 200).arg(80 + j * 150);
        lines << QStringLiteral("}");
    }
    const QString path = dir.filePath(QStringLiteral("vista.txt"));
    // The file is written once before timing, so only LoadLinks is measured.
    platform::writeLines(lines, path);
    for (auto _ : state)
        LoadLinks(path);
    // Links.Count is read after the loop so the repeated loading is kept.
    benchmark::DoNotOptimize(Links.Count);
}
BENCHMARK(BM_LoadLinksTypical)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The largest file the record takes: 513 legends with 20 leader lines each.
void BM_LoadLinksFull(benchmark::State& state)
{
    QTemporaryDir dir;
    QStringList lines = {QStringLiteral("BaseRes=800,600"), QStringLiteral("Titulo=Cheio")};
    for (int i = 0; i < MaxLinks; ++i) {
        // These legends have a one-line Text and no LinkTo line. Since i stays below 600, each
        // TextCenter lies on the diagonal (i, i).
        lines << QStringLiteral("{") << QStringLiteral("Text=Legenda %1").arg(i)
              << QStringLiteral("TextCenter=%1,%2").arg(i % 800).arg(i % 600)
              << QStringLiteral("LineCount=20");
        for (int j = 0; j < MaxLines; ++j)
            lines << QStringLiteral("Line%1=%2,%3").arg(j).arg(j * 40).arg(j * 30);
        lines << QStringLiteral("}");
    }
    const QString path = dir.filePath(QStringLiteral("cheio.txt"));
    platform::writeLines(lines, path);
    for (auto _ : state)
        LoadLinks(path);
    benchmark::DoNotOptimize(Links.Count);
}
BENCHMARK(BM_LoadLinksFull)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Stretching a 6000x4000 photograph onto a 1024x768 bitmap, from the two
// pixel formats a decoded picture may have.
void BM_StretchDraw(benchmark::State& state)
{
    const auto format = static_cast<QImage::Format>(state.range(0));
    QImage picture(6000, 4000, format);
    // The fill walks bytesPerLine bytes, not width, so padding and any fourth byte per pixel also
    // get the pattern. At x=1, y=1 the byte is 7+13=20.
    for (int y = 0; y < picture.height(); ++y) {
        uchar* line = picture.scanLine(y);
        for (qsizetype x = 0; x < picture.bytesPerLine(); ++x)
            line[x] = uchar((x * 7 + y * 13) & 0xFF);
    }
    // The destination is RGB888 whichever format the source has.
    QImage image(1024, 768, QImage::Format_RGB888);
    for (auto _ : state) {
        QPainter painter(&image);
        platform::PainterCanvas canvas(painter);
        canvas.stretchDraw(QRect(0, 0, 1024, 768), picture);
    }
    state.SetLabel(format == QImage::Format_RGB888 ? "from RGB888" : "from RGB32");
}
BENCHMARK(BM_StretchDraw)
    ->Arg(QImage::Format_RGB888)
    ->Arg(QImage::Format_RGB32)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
