// The viewer and the artwork on a screen of several device pixels to a
// logical one. Run by CTest with QT_SCALE_FACTOR=2 and 1.5 (see
// CMakeLists.txt); at a ratio of 1 there is nothing to check and the tests
// skip.

#include "vestro_img.h"
#include "vestro_main.h"

#include "canvas.h"
#include "cursors.h"
#include "display.h"
#include "jpeg.h"
#include "testsupport.h"
#include "vestro_uteis.h"
#include "viewgeometry.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QtMath>
#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace {

using testsupport::ContentFolder;
using testsupport::FakeDialogs;

// Fine detail: stripes 8 pixels apart across a 2000x1000 picture, with a
// slow gradient over them. Fitted to the 480-pixel pane they come 3.8 device
// pixels apart at a ratio of 2: visible there, a blur at 1.9 pixels on a 1x
// screen.
QImage detailedPicture()
{
    QImage image(2000, 1000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int stripes = int(110 * std::sin(2 * M_PI * (x + y / 3) / 8.0));
            const int base = 60 + 120 * x / image.width();
            line[x] = qRgb(qBound(0, base + stripes, 255), qBound(0, 128 + stripes / 2, 255), qBound(0, base, 255));
        }
    }
    return image;
}

QByteArray jpegOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

// The mean difference per channel of two pictures of the same size.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(x.size(), y.size());
    if (x.size() != y.size())
        return 1e9;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                   + std::abs(qBlue(p[col]) - qBlue(q[col]));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

// The bounding box of the pixels of one colour, in device pixels.
QRect boxOf(const QImage& image, QColor colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

class HiDpi : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qApp->devicePixelRatio() < 1.25)
            GTEST_SKIP() << "run with QT_SCALE_FACTOR=2 or 1.5";
        source = detailedPicture();
        testsupport::writeFile(content.path(QStringLiteral("img/fina.jpg")), jpegOf(source));
        content.write(QStringLiteral("img/fina.txt"),
                      {QStringLiteral("BaseRes=2000,1000"), QStringLiteral("Titulo=Listras"), QStringLiteral("{"),
                       QStringLiteral("Text=Ponte"), QStringLiteral("LinkTo=fina"),
                       QStringLiteral("TextCenter=600,300"), QStringLiteral("LineCount=0"), QStringLiteral("}"),
                       QStringLiteral("{"), QStringLiteral("Text=Margem"), QStringLiteral("LinkTo="),
                       QStringLiteral("TextCenter=1400,700"), QStringLiteral("LineCount=0"), QStringLiteral("}")});
    }

    TformImg& open()
    {
        form = std::make_unique<TformImg>();
        form->setMinimumSize(0, 0);
        form->resize(632, 408);
        form->ImageName = QStringLiteral("fina");
        form->show();
        QApplication::processEvents();
        return *form;
    }

    ContentFolder content;
    FakeDialogs dialogs;
    QImage source;
    std::unique_ptr<TformImg> form;
};

TEST_F(HiDpi, pictureIsDrawnFromDevicePixelsNotBlownUpFromLogicalOnes)
{
    TformImg& viewer = open();
    viewer.cbLegendas->setChecked(false);
    const qreal ratio = viewer.iFigura->devicePixelRatioF();
    const QSize logical = viewer.iFigura->size();
    // The same logical geometry as at 96 dpi: fitted to the pane.
    ASSERT_EQ(logical, FitPicture(QSize(2000, 1000), viewer.scroll->size()).size());
    const QImage shown = viewer.iFigura->grab().toImage();
    const QSize device = shown.size();
    ASSERT_EQ(device, QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));

    const QImage full = source.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage blownUp = source.scaled(logical, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double toFull = meanDifference(shown, full);
    const double toBlownUp = meanDifference(shown, blownUp);
    std::cout << "ratio " << ratio << ": mean difference per channel from a render of the full picture " << toFull
              << ", from a 1x render blown up " << toBlownUp << std::endl;
    EXPECT_LT(toFull, toBlownUp);
    EXPECT_LT(toFull, 0.6 * toBlownUp);
}

TEST_F(HiDpi, legendsKeepTheirLogicalPlacesAndAreDrawnAtDeviceResolution)
{
    TformImg& viewer = open();
    const qreal ratio = viewer.iFigura->devicePixelRatioF();
    const QSize logical = viewer.iFigura->size();
    const auto recorded = HitBoxes;

    // The boxes a 96-dpi screen would record: the legends drawn at the
    // logical size on a plain bitmap.
    QImage plain(logical, QImage::Format_RGB32);
    QPainter painter(&plain);
    platform::PainterCanvas canvas(painter);
    for (int i = 0; i < Links.Count; ++i)
        DrawLegend(canvas, TRect{0, 0, logical.width(), logical.height()}, Links, i);
    painter.end();
    for (int i = 0; i < Links.Count; ++i) {
        EXPECT_EQ(recorded[i], HitBoxes[i]) << i;
    }

    // The linked box's colour on screen, in device pixels, covers the
    // recorded box at the ratio (its 1-pixel frame drawn inside it).
    const QImage shown = viewer.iFigura->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect cyan = boxOf(shown, QColor(0x00, 0xFF, 0xFF));
    ASSERT_FALSE(cyan.isEmpty());
    const TRect& box = recorded[0];
    EXPECT_NEAR(cyan.left() / ratio, box.Left, 1.5);
    EXPECT_NEAR(cyan.top() / ratio, box.Top, 1.5);
    EXPECT_NEAR((cyan.right() + 1) / ratio, box.Right, 1.5);
    EXPECT_NEAR((cyan.bottom() + 1) / ratio, box.Bottom, 1.5);

    // The link is still followed where it is drawn.
    testsupport::sendMouse(viewer.iFigura, QEvent::MouseMove,
                           QPoint((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2));
    EXPECT_EQ(viewer.iFigura->cursor().shape(), platform::cursors::cursorOf(platform::cursors::Hand).shape());
}

TEST_F(HiDpi, bannersComeFromTheirTwiceAsFineArtworkAtTheSameLogicalSize)
{
    platform::setDisplayColorsOverride(platform::DisplayColors{24, 0});
    content.topics({QStringLiteral("Um")});
    content.texts({QStringLiteral("[Um]"), QStringLiteral("<p>Texto.</p>")});
    content.images({});
    TformVestro main;
    TformImg& viewer = open();
    platform::setDisplayColorsOverride(std::nullopt);

    const QPixmap mainBanner = main.iLogo->pixmap();
    EXPECT_EQ(mainBanner.devicePixelRatio(), 2.0);
    EXPECT_EQ(mainBanner.size(), QSize(2560, 236));
    EXPECT_EQ(main.iLogo->size(), QSize(1280, 118));
    const QPixmap viewerBanner = viewer.iTopo->pixmap();
    EXPECT_EQ(viewerBanner.devicePixelRatio(), 2.0);
    EXPECT_EQ(viewerBanner.deviceIndependentSize().toSize(), QSize(632, 41));

    const QCursor hand = platform::cursors::cursorOf(platform::cursors::Hand);
    EXPECT_EQ(hand.pixmap().size(), QSize(64, 64));
    EXPECT_EQ(hand.hotSpot(), QPoint(6, 0));
}

}  // namespace
