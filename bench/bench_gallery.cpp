// Building a gallery of 100 thumbnails (120x90) with the titles from their
// legend files, laid out and painted, set against the least that work can
// cost: a bare libjpeg loop that decodes the same 100 thumbnails and reads
// the same 100 legend files. Goal: the gallery within 1.5x of that floor.
//
// BM_GalleryAgainstFloor runs the two round for round and reports both
// medians and their ratio; the other two measure each alone, for profiling.

#include "barejpeg.h"
#include "generated.h"
#include "jpeg.h"
#include "vestro_main.h"
#include "vestro_uteis.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kPictures = 100;

using generated::writeBytes;

// A thumbnail with the detail of a reduced photograph: gradients, noise and
// shapes, so its DCT blocks cost what real ones do.
QImage thumbnailPicture(int index)
{
    QImage image(120, 90, QImage::Format_RGB888);
    quint32 seed = 77 + index;
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 27) - 16;
            row[3 * x + 0] = uchar(qBound(0, 2 * x + index + noise, 255));
            row[3 * x + 1] = uchar(qBound(0, 60 + 2 * y + noise, 255));
            row[3 * x + 2] = uchar(qBound(0, 200 - x - y + noise, 255));
        }
    }
    QPainter painter(&image);
    painter.setBrush(QColor(180, 40 + index, 60));
    painter.drawEllipse(QRect(10 + index % 50, 20, 40, 30));
    return image;
}

// A legend file of the usual size: a title and twenty legends.
QByteArray legendFile(int index)
{
    QByteArray text = "BaseRes=1024,768\r\nTitulo=  Vista n\xFAmero " + QByteArray::number(index) +
                      " do rel\xEAvo e da vegeta\xE7\xE3o  \r\n";
    for (int legend = 0; legend < 20; ++legend) {
        text += "{\r\nText=Legenda " + QByteArray::number(legend) + "|segunda linha\r\n";
        text += "TextCenter=" + QByteArray::number(100 + legend * 30) + "," + QByteArray::number(80 + legend * 20) + "\r\n";
        text += "LineCount=2\r\nLine0=10,20\r\nLine1=300,400\r\n";
        if (legend % 4 == 0)
            text += "LinkTo=outra" + QByteArray::number(legend) + "\r\n";
        text += "}\r\n";
    }
    return text;
}

class GalleryContent {
public:
    explicit GalleryContent(int pictures = kPictures)
    {
        const QString dados = root() + QStringLiteral("dados/");
        QDir().mkpath(dados + QStringLiteral("img"));
        QDir().mkpath(dados + QStringLiteral("prev"));
        QByteArray images = "[Galeria]\r\n";
        for (int i = 0; i < pictures; ++i) {
            const QString name = QStringLiteral("foto%1").arg(i, 3, 10, QLatin1Char('0'));
            names_ << name;
            images += name.toLatin1() + "\r\n";
            writeBytes(dados + QStringLiteral("prev/") + name + QStringLiteral(".jpg"), platform::encodeJpeg(thumbnailPicture(i)));
            writeBytes(dados + QStringLiteral("img/") + name + QStringLiteral(".txt"), legendFile(i));
        }
        writeBytes(dados + QStringLiteral("topicos.txt"), "*Galeria\r\n");
        writeBytes(dados + QStringLiteral("imagens.txt"), images);
        writeBytes(dados + QStringLiteral("textos.txt"), "[Galeria]\r\n<p>x</p>\r\n");
    }

    QString root() const { return dir_.path() + QLatin1Char('/'); }
    const QStringList& names() const { return names_; }

private:
    QTemporaryDir dir_;
    QStringList names_;
};

const GalleryContent& content()
{
    static const GalleryContent made;
    return made;
}

// ---------------------------------------------------------------------------
// The floor: libjpeg and file reads, nothing else.

// One round of the floor: every thumbnail read and decoded, every legend file read.
bool readAndDecodeBare(const GalleryContent& gallery, bare::Pixels& pixels)
{
    const QString dados = gallery.root() + QStringLiteral("dados/");
    qsizetype legendBytes = 0;
    for (const QString& name : gallery.names()) {
        if (!bare::decodeJpeg(bare::readFile(dados + QStringLiteral("prev/") + name + QStringLiteral(".jpg")), 8, pixels))
            return false;
        legendBytes += bare::readFile(dados + QStringLiteral("img/") + name + QStringLiteral(".txt")).size();
    }
    benchmark::DoNotOptimize(pixels.data.get());
    benchmark::DoNotOptimize(legendBytes);
    return true;
}

void BM_GalleryFloorBareDecodeAndRead(benchmark::State& state)
{
    bare::Pixels pixels;
    for (auto _ : state) {
        if (!readAndDecodeBare(content(), pixels)) {
            state.SkipWithError("a thumbnail did not decode");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_GalleryFloorBareDecodeAndRead)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The gallery as the program builds it.

// The main window on the generated content, shown at its design size.
class ShownWindow {
public:
    explicit ShownWindow(const GalleryContent& gallery = content())
        : form_((AppPath = gallery.root(), nullptr))
    {
        form_.show();
        form_.resize(632, 406);
        QCoreApplication::processEvents();
    }
    TformVestro& form() { return form_; }
    QTreeWidgetItem* topic() { return form_.Topicos->topLevelItem(0); }

private:
    TformVestro form_;
};

// Selecting the topic frees the gallery on display, builds the new one (100
// thumbnails and captions, with their files read), lays it out and shows it;
// then the event loop paints the window and deletes the freed controls, as
// after a click. The thumbnails out of view, which the program decodes after
// the first paint, are decoded too: the floor decodes every one.
bool showGallery(ShownWindow& window)
{
    window.form().TopicosChange(window.topic());
    window.form().FinishThumbnails();
    // A bare processEvents() outside a running loop leaves deleteLater() for
    // later, so the freed controls are deleted explicitly, as the loop would.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.form().Thumbs().size() == size_t(kPictures);
}

void BM_GalleryBuildLayOutAndShow(benchmark::State& state)
{
    ShownWindow window;
    for (auto _ : state) {
        if (!showGallery(window)) {
            state.SkipWithError("the gallery is incomplete");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_GalleryBuildLayOutAndShow)->Unit(benchmark::kMillisecond);

// A gallery of 1,000: from the selection to the end of the first paint (the
// thumbnails in view decoded), and on until the background has decoded every
// other thumbnail, with the event loop running as it would.
void BM_Gallery1000FirstPaintThenAllDecoded(benchmark::State& state)
{
    static const GalleryContent thousand(1000);
    ShownWindow window(thousand);
    std::vector<double> paints;
    std::vector<double> wholes;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        window.form().TopicosChange(window.topic());
        window.form().repaint();
        paints.push_back(double(timer.nsecsElapsed()) / 1e6);
        while (window.form().ThumbnailsPending())
            QCoreApplication::processEvents();
        wholes.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (window.form().Thumbs().size() != 1000u) {
            state.SkipWithError("the gallery is incomplete");
            return;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::sort(paints.begin(), paints.end());
    std::sort(wholes.begin(), wholes.end());
    state.counters["first_paint_ms"] = paints[paints.size() / 2];
    state.counters["all_decoded_ms"] = wholes[wholes.size() / 2];
}
BENCHMARK(BM_Gallery1000FirstPaintThenAllDecoded)->Unit(benchmark::kMillisecond)->MinTime(2.0);

double secondsOf(const std::function<bool()>& work, bool& ok)
{
    QElapsedTimer timer;
    timer.start();
    ok = work() && ok;
    return double(timer.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The two side by side, round for round, so that a machine busy with other
// work slows both alike: the iteration time is the gallery's, and the
// counters give both medians and their ratio (goal: ratio <= 1.5).
void BM_GalleryAgainstFloor(benchmark::State& state)
{
    ShownWindow window;
    bare::Pixels pixels;
    std::vector<double> floorTimes;
    std::vector<double> galleryTimes;
    bool ok = true;
    for (auto _ : state) {
        floorTimes.push_back(secondsOf([&] { return readAndDecodeBare(content(), pixels); }, ok));
        galleryTimes.push_back(secondsOf([&] { return showGallery(window); }, ok));
        state.SetIterationTime(galleryTimes.back());
    }
    if (!ok) {
        state.SkipWithError("a round failed");
        return;
    }
    const double floorMedian = median(floorTimes);
    const double galleryMedian = median(galleryTimes);
    state.counters["floor_ms"] = floorMedian * 1e3;
    state.counters["gallery_ms"] = galleryMedian * 1e3;
    state.counters["ratio"] = galleryMedian / floorMedian;
}
BENCHMARK(BM_GalleryAgainstFloor)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

}  // namespace
