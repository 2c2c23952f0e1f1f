// The legend editor on a 24-megapixel photograph with 100 legends: saving
// the legend file after an edit, and one step of a drag (the edit, the
// checker's rules, the layout and the paint of what changed), in process.
// bench/bench-editor.sh measures the same drag from the mouse's move to
// the pixels on a real X display, and opening the picture against the viewer.

#include "dialogs.h"
#include "printing.h"
#include "generated.h"
#include "jpeg.h"
#include "legendsession.h"
#include "legendview.h"
#include "vestro_editor_main.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr QSize kPhotoSize(6000, 4000);

// As the end-to-end content makes it: 100 legends in a 10x10 grid, each with
// one leader line, every other one of two lines.
QByteArray legendFile()
{
    const int w = kPhotoSize.width();
    const int h = kPhotoSize.height();
    QByteArray text = "BaseRes=6000,4000\r\nTitulo=Fotografia\r\n";
    for (int i = 0; i < 100; ++i) {
        const int x = w / 20 + (i % 10) * w / 11;
        const int y = h / 20 + (i / 10 % 10) * h / 11;
        text += "{\r\nText=Legenda " + QByteArray::number(i) + (i % 2 ? "|segunda linha" : "") + "\r\n";
        text += "LinkTo=\r\nTextCenter=" + QByteArray::number(x) + "," + QByteArray::number(y) + "\r\n";
        text += "LineCount=1\r\nLine0=" + QByteArray::number(x + w / 30) + "," + QByteArray::number(y + h / 30) + "\r\n}\r\n";
    }
    return text;
}

// Error boxes would wait for a person; the benchmark counts them instead.
class CountingDialogs : public platform::DialogHandler {
public:
    int errors = 0;
    void messageBox(QWidget*, const QString&, const QString&, platform::MessageIcon) override { ++errors; }
    std::optional<QString> saveFileName(QWidget*, const platform::SaveDialogOptions&) override { return std::nullopt; }
    std::unique_ptr<platform::PrintJob> printDialog(QWidget*) override { return nullptr; }
};

struct Fixture {
    QTemporaryDir folder;
    QString dados;
    CountingDialogs dialogs;
    // Left to the end of the process: the application object is gone before
    // statics are destroyed, and a window must not outlive it.
    editor::TformEditor* window = nullptr;

    Fixture()
    {
        dados = folder.path() + QStringLiteral("/dados");
        generated::writeBytes(dados + QStringLiteral("/img/foto.jpg"), platform::encodeJpeg(generated::photoLike(kPhotoSize), 90));
        generated::writeBytes(dados + QStringLiteral("/img/foto.txt"), legendFile());
        platform::setDialogHandler(&dialogs);
    }

    editor::TformEditor& shown()
    {
        if (!window) {
            window = new editor::TformEditor(dados);
            window->resize(1100, 720);
            window->show();
            window->OpenPicture(QStringLiteral("foto"));
            QCoreApplication::processEvents();
        }
        return *window;
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void measured(benchmark::internal::Benchmark* run)
{
    run->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
}

// Ctrl+S after a point was moved: the file written whole, atomically.
void BM_SaveAfterAnEdit(benchmark::State& state)
{
    Fixture& f = fixture();
    editor::LegendSession session(f.dados, QStringLiteral("foto"), kPhotoSize);
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const TLink& link = session.document().links().Items[55];
        session.apply(session.document().withPoint(55, 0, link.Lines[0] + QPoint(++step % 2 ? 7 : -7, 0)),
                      QStringLiteral("Mover ponto"));
        state.ResumeTiming();
        if (!session.save(true))
            state.SkipWithError("not saved");
    }
}
BENCHMARK(BM_SaveAfterAnEdit)->Apply(measured);

// The parts of a drag step, each alone: the edit of the document (the new
// bytes read again and checked), and the checker's legend rules on them.
void BM_DragStepEdit(benchmark::State& state)
{
    const editor::LegendDocument document = editor::LegendDocument::fromBytes(legendFile());
    const QPoint end = document.links().Items[55].Lines[0];
    int step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(document.withPoint(55, 0, end + QPoint(++step % 20, 0)));
}
BENCHMARK(BM_DragStepEdit)->Apply(measured)->Unit(benchmark::kMicrosecond);

void BM_DragStepChecker(benchmark::State& state)
{
    Fixture& f = fixture();
    const QByteArray bytes = legendFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(contentcheck::checkLegendFile(f.dados, QStringLiteral("img/foto.txt"), bytes, kPhotoSize));
}
BENCHMARK(BM_DragStepChecker)->Apply(measured)->Unit(benchmark::kMicrosecond);

void mouse(QWidget* target, QEvent::Type type, QPoint at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// One mouse move of a leader line's end being dragged, until what changed
// is painted: the edit of the document, the checker's rules on it, the
// legends laid out again and the paint of the region that moved.
void BM_DragStep(benchmark::State& state)
{
    editor::TformEditor& window = fixture().shown();
    editor::LegendView* view = window.iFigura;
    const QPoint start = view->shapes()[55].ends[0];
    mouse(view, QEvent::MouseButtonPress, start);
    int step = 0;
    for (auto _ : state) {
        // Back and forth over 60 pixels, past the drag threshold from the start.
        const int offset = 12 + (step++ % 20) * 3;
        mouse(view, QEvent::MouseMove, start + QPoint(offset, offset / 2));
        QCoreApplication::processEvents();
    }
    mouse(view, QEvent::MouseButtonRelease, start);
    window.Session()->undoStack().undo();
}
BENCHMARK(BM_DragStep)->Apply(measured);

}  // namespace
