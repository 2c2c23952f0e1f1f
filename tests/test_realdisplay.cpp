// Checks that need a real window system (run under Xvfb on the xcb platform):
// what the X server shows, read back from the screen itself. On any other
// platform they are skipped.

#include "vestro_img.h"
#include "vestro_status.h"

#include "fakeprinting.h"
#include "jpeg.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Where the suite asks for a real display, not getting one is a failure.
bool onRealDisplay()
{
    const bool xcb = QGuiApplication::platformName() == QLatin1String("xcb");
    if (!xcb && qEnvironmentVariableIsSet("TESSALY_REAL_DISPLAY"))
        ADD_FAILURE() << "asked to run on a real display, got " << QGuiApplication::platformName().toStdString();
    return xcb;
}

struct Inks {
    int dark = 0;
    int light = 0;
    int total = 0;
};

Inks inksOf(const QImage& image)
{
    Inks inks;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int gray = qGray(image.pixel(x, y));
            inks.dark += gray < 100;
            inks.light += gray > 200;
            ++inks.total;
        }
    }
    return inks;
}

// The status box was shown and given one pass of the event loop; on a real
// X server its window was not yet mapped then, so it stayed blank for the
// whole print job.
TEST(RealDisplay, statusBoxIsOnScreenWithItsTextWhileThePictureIsPrinted)
{
    if (!onRealDisplay())
        GTEST_SKIP() << "needs a real X display (run under xvfb-run with QT_QPA_PLATFORM=xcb)";

    testsupport::ContentFolder content;
    testsupport::FakeDialogs dialogs;
    testsupport::writeFile(content.path(QStringLiteral("img/foto.jpg")), testsupport::jpegBytes(QSize(400, 300)));
    content.write(QStringLiteral("img/foto.txt"), {QStringLiteral("BaseRes=400,300"), QStringLiteral("Titulo=Foto")});

    auto status = std::make_unique<TformStatus>();
    formStatus = status.get();
    auto viewer = std::make_unique<TformImg>();
    viewer->ImageName = QStringLiteral("foto");
    viewer->show();
    QApplication::processEvents();

    testsupport::RecordingPrintJob job;
    QImage onScreen;
    QImage drawn;
    job.onBegin = [&] {
        // What the X server shows where the box is, while the job runs.
        const QPoint at = formStatus->mapToGlobal(QPoint(0, 0));
        onScreen = formStatus->screen()->grabWindow(0, at.x(), at.y(), formStatus->width(), formStatus->height()).toImage();
        drawn = formStatus->grab().toImage();
    };
    dialogs.printAnswer = [&] {
        // A print dialog comes and goes first, as a person answers it.
        QDialog printDialog(viewer.get());
        printDialog.resize(400, 300);
        QTimer::singleShot(300, &printDialog, &QDialog::accept);
        printDialog.exec();
        return std::make_unique<testsupport::ForwardingJob>(job);
    };
    testsupport::click(viewer->bImprimir);

    ASSERT_TRUE(job.ended) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(formStatus->lStatus->text(), QStringLiteral("Aguarde. Imprimindo..."));
    ASSERT_FALSE(onScreen.isNull());
    const Inks screen = inksOf(onScreen);
    const Inks expected = inksOf(drawn);
    ASSERT_GT(expected.dark, 30);
    // The box's light background with its dark text, as the box draws itself.
    EXPECT_GT(screen.light, screen.total / 2) << screen.light << " of " << screen.total;
    EXPECT_GT(screen.dark, expected.dark * 3 / 4) << screen.dark << " against " << expected.dark;
    EXPECT_LT(screen.dark, expected.dark * 5 / 4) << screen.dark << " against " << expected.dark;

    viewer.reset();
    formStatus = nullptr;
}

}  // namespace
