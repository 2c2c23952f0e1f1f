// The image viewer opening a 6000x4000 photograph with 100 legends (decode,
// legends, fit and first paint, offscreen), set against the least that open
// can cost: reading the file and decoding it with libjpeg alone at the scale
// the viewer used, into fresh memory as the viewer's is; and zoom steps at
// the picture's largest zoom, as the user interface's thread takes them and
// until the worker's sharper decode is painted.

#include "barejpeg.h"
#include "dialogs.h"
#include "generated.h"
#include "printing.h"
#include "jpeg.h"
#include "viewgeometry.h"
#include "vestro_img.h"
#include "vestro_uteis.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>


#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr QSize kPhotoSize(6000, 4000);
constexpr int kLegendCount = 100;

// A legend file like the content's: a title, the picture's own size as the
// reference, and legends of one or two lines with leader lines, every third
// one a link.
QByteArray legendFile()
{
    QByteArray text = "BaseRes=6000,4000\r\nTitulo=Fotografia de refer\xEAncia\r\n";
    for (int i = 0; i < kLegendCount; ++i) {
        const int x = 300 + (i % 10) * 560;
        const int y = 200 + (i / 10) * 380;
        text += "{\r\nText=Legenda " + QByteArray::number(i) + (i % 2 ? "|segunda linha" : "") + "\r\n";
        text += "LinkTo=" + (i % 3 == 0 ? "photo" : QByteArray()) + "\r\n";
        text += "TextCenter=" + QByteArray::number(x) + "," + QByteArray::number(y) + "\r\n";
        text += "LineCount=2\r\nLine0=" + QByteArray::number(x + 200) + "," + QByteArray::number(y + 150) +
                "\r\nLine1=" + QByteArray::number(x - 150) + "," + QByteArray::number(y + 120) + "\r\n}\r\n";
    }
    return text;
}

using generated::writeBytes;

// Error boxes would wait for a person; the benchmark counts them instead.
class CountingDialogs : public platform::DialogHandler {
public:
    int errors = 0;
    void messageBox(QWidget*, const QString&, const QString&, platform::MessageIcon) override { ++errors; }
    std::optional<QString> saveFileName(QWidget*, const platform::SaveDialogOptions&) override { return std::nullopt; }
    std::unique_ptr<platform::PrintJob> printDialog(QWidget*) override { return nullptr; }
};

// The content folder and a viewer window on screen (offscreen), made once.
struct Fixture {
    QTemporaryDir folder;
    QString photo;
    CountingDialogs dialogs;
    // Left to the end of the process: the application object is gone before
    // statics are destroyed, and a window must not outlive it.
    TformImg* viewer = nullptr;

    Fixture()
    {
        AppPath = folder.path() + QLatin1Char('/');
        photo = AppPath + QStringLiteral("dados/img/photo.jpg");
        writeBytes(photo, platform::encodeJpeg(generated::photoLike(kPhotoSize), 90));
        writeBytes(AppPath + QStringLiteral("dados/img/photo.txt"), legendFile());
        platform::setDialogHandler(&dialogs);
        viewer = new TformImg;
        viewer->ImageName = QStringLiteral("photo");
        viewer->show();
        QCoreApplication::processEvents();
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// Paints what changed now, as the event loop would next.
void paintNow(TformImg& viewer)
{
    viewer.iFigura->repaint();
    QCoreApplication::processEvents();
}

// Medians of repeated runs: the machine is shared and noisy.
void measured(benchmark::internal::Benchmark* run)
{
    run->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
}

// FormShow as a link or the history runs it, then the first paint, with the
// picture held before dropped (and the memory kept for the next with it), as
// for the first picture opened; by turns with the floor: the same file read
// and decoded at the scale the viewer chose, into a fresh buffer. Counters:
// each side's median and their ratio (goal: at most 1.3).
void BM_Paired_ViewerOpen_vs_DecodeFloor(benchmark::State& state)
{
    Fixture& f = fixture();
    TformImg& viewer = *f.viewer;
    std::vector<double> openMs, floorMs, ratios;
    int numerator = 8;
    bool ok = true;
    for (auto _ : state) {
        state.PauseTiming();
        viewer.JPEGImage.clear();
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        viewer.ImageName = QStringLiteral("photo");
        viewer.FormShow();
        paintNow(viewer);
        const double open = timer.nsecsElapsed() / 1e6;

        numerator = std::max(1, viewer.JPEGImage.bitmap().width() * 8 / kPhotoSize.width());
        timer.restart();
        bare::Pixels pixels;
        ok = bare::decodeJpeg(bare::readFile(f.photo), numerator, pixels) && ok;
        const double floor = timer.nsecsElapsed() / 1e6;
        openMs.push_back(open);
        floorMs.push_back(floor);
        ratios.push_back(open / floor);
    }
    const QSize shown = viewer.iFigura->size();
    if (!ok || f.dialogs.errors || Links.Count != kLegendCount
        || shown != FitPicture(kPhotoSize, viewer.scroll->size()).size())
        state.SkipWithError("the photograph did not open as expected");
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    state.counters["open_ms"] = median(openMs);
    state.counters["floor_ms"] = median(floorMs);
    state.counters["ratio"] = median(ratios);
    const QSize held = viewer.JPEGImage.bitmap().size();
    state.SetLabel(QStringLiteral("%1x%2 shown from %3x%4 (%5/8)")
                       .arg(shown.width()).arg(shown.height()).arg(held.width()).arg(held.height()).arg(numerator)
                       .toStdString());
}
BENCHMARK(BM_Paired_ViewerOpen_vs_DecodeFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(31);

// The sizes "+ Zoom" goes through from the fitted view; the last is the
// largest zoom.
std::vector<QSize> zoomSizes(TformImg& viewer)
{
    std::vector<QSize> sizes{viewer.iFigura->size()};
    while (const auto next = ZoomIn(sizes.back(), viewer.PictureSize()))
        sizes.push_back(*next);
    return sizes;
}

// Runs the event loop until the worker has brought the view's sharp bitmap.
void waitForSharp(TformImg& viewer)
{
    while (viewer.decodePending())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    paintNow(viewer);
}

// The last "+ Zoom" step, into the largest zoom, as reached by zooming in
// step by step: the bitmap held before it is the one the previous step
// decoded. The step itself paints from the pixels held (what the user
// interface's thread does); with `untilSharp` it lasts until the worker's
// decode of the part on screen at full size is painted.
void zoomStepToLargest(benchmark::State& state, bool untilSharp)
{
    Fixture& f = fixture();
    TformImg& viewer = *f.viewer;
    viewer.FormShow();
    const std::vector<QSize> sizes = zoomSizes(viewer);
    const QSize before = sizes[sizes.size() - 2];
    for (auto _ : state) {
        state.PauseTiming();
        viewer.FormShow();
        viewer.iFigura->resize(before);
        viewer.JPEGImage.loadFromFile(f.photo, before);
        viewer.DrawImage();
        waitForSharp(viewer);
        state.ResumeTiming();

        viewer.bMaisZoomClick();
        paintNow(viewer);
        if (untilSharp)
            waitForSharp(viewer);
    }
    if (f.dialogs.errors || viewer.iFigura->size() != sizes.back())
        state.SkipWithError("the zoom did not reach the largest size");
    state.SetLabel(QStringLiteral("%1x%2 to %3x%4")
                       .arg(before.width()).arg(before.height())
                       .arg(sizes.back().width()).arg(sizes.back().height()).toStdString());
}

void BM_Viewer_ZoomStepToLargest_Stepwise(benchmark::State& state)
{
    zoomStepToLargest(state, false);
}
BENCHMARK(BM_Viewer_ZoomStepToLargest_Stepwise)->Apply(measured);

void BM_Viewer_ZoomStepToLargest_UntilSharp(benchmark::State& state)
{
    zoomStepToLargest(state, true);
}
BENCHMARK(BM_Viewer_ZoomStepToLargest_UntilSharp)->Apply(measured);

// Zoom steps at the largest zoom once the full picture is held (after the
// step above, or any later one): "+ Zoom" into the largest size and "- Zoom"
// out of it.
void zoomStepWithFullPictureHeld(benchmark::State& state, bool zoomIn)
{
    Fixture& f = fixture();
    TformImg& viewer = *f.viewer;
    viewer.FormShow();
    const std::vector<QSize> sizes = zoomSizes(viewer);
    const QSize from = zoomIn ? sizes[sizes.size() - 2] : sizes.back();
    viewer.JPEGImage.loadFromFile(f.photo);
    for (auto _ : state) {
        state.PauseTiming();
        viewer.iFigura->resize(from);
        viewer.DrawImage();
        waitForSharp(viewer);
        state.ResumeTiming();

        if (zoomIn)
            viewer.bMaisZoomClick();
        else
            viewer.bMenosZoomClick();
        paintNow(viewer);
    }
    if (f.dialogs.errors || viewer.JPEGImage.isReduced() || viewer.iFigura->size() == from)
        state.SkipWithError("the step did not happen with the full picture held");
    state.SetLabel(QStringLiteral("%1x%2 to %3x%4")
                       .arg(from.width()).arg(from.height())
                       .arg(viewer.iFigura->width()).arg(viewer.iFigura->height()).toStdString());
}

void BM_Viewer_ZoomInToLargest_FullHeld(benchmark::State& state)
{
    zoomStepWithFullPictureHeld(state, true);
}
BENCHMARK(BM_Viewer_ZoomInToLargest_FullHeld)->Apply(measured);

void BM_Viewer_ZoomOutFromLargest_FullHeld(benchmark::State& state)
{
    zoomStepWithFullPictureHeld(state, false);
}
BENCHMARK(BM_Viewer_ZoomOutFromLargest_FullHeld)->Apply(measured);

}  // namespace
