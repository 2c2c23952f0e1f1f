/*
 * Tests how a picture with its legends is exported and printed. RenderPictureForExport stretches
 * any picture onto a 1024x768 RGB888 bitmap, averaging large ones block by block, and, when
 * legends are on, draws them scaled from the links' reference size. It records each legend's box
 * in the global HitBoxes, which later checks read back. saveJpeg writes that bitmap, and
 * frameHeaderOf parses the file's frame header to check it. FitToPage and PrintPicture place the
 * picture on a page through a RecordingPrintJob, whose recorded canvas calls the print tests
 * inspect.
 */
#include "pictureoutput.h"

#include "fakeprinting.h"
#include "jpeg.h"

#include <QFont>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

namespace {

using testsupport::CanvasCall;
using testsupport::RecordingPrintJob;

// Fill colours the renderer is expected to use for a link legend and for a plain legend, checked
// at the centres of their boxes.
const QColor kAqua(0x00, 0xFF, 0xFF);
const QColor kYellow(0xFF, 0xFF, 0x00);

// A picture whose left half is red and right half blue: where the halves land
// shows how it was stretched.
QImage halvesPicture(QSize size)
{
    // Builds one row of bytes and copies it into every scan line; with width 2049, x below 1024 is
    // red and the other 1025 columns are blue.
    QImage picture(size, QImage::Format_RGB888);
    QByteArray row;
    for (int x = 0; x < size.width(); ++x)
        row += x < size.width() / 2 ? QByteArray("\xC8\x00\x00", 3) : QByteArray("\x00\x00\xC8", 3);
    for (int y = 0; y < size.height(); ++y)
        memcpy(picture.scanLine(y), row.constData(), size_t(row.size()));
    return picture;
}

// Two legends over an 800x600 reference size: a link (aqua) at (200, 150)
// and a plain legend (yellow) at (600, 450). Their texts are blanks, so the
// boxes are all fill and no ink.
TLinks twoLegends()
{
    // Items[1] has two blank lines and one line to (790, 590); the print tests count two pens and
    // two fonts for these two legends.
    TLinks links;
    links.Count = 2;
    links.BaseRes = QPoint(800, 600);
    links.Items[0].Text = QStringLiteral("          ");
    links.Items[0].LinkTo = QStringLiteral("outra");
    links.Items[0].TextCenter = QPoint(200, 150);
    links.Items[1].Text = QStringLiteral("          \r\n          ");
    links.Items[1].TextCenter = QPoint(600, 450);
    links.Items[1].LineCount = 1;
    links.Items[1].Lines[0] = QPoint(790, 590);
    return links;
}

// Compares red, green and blue, each within the tolerance; alpha is not checked.
bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

QPoint centreOf(const TRect& box)
{
    // Integer midpoint; the box 1140..1260 by 2640..2760 gives (1200, 2700).
    return QPoint((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
}

struct FrameHeader {
    int marker = 0;
    int width = 0;
    int height = 0;
    // So 0x22 means two by two and 0x11 one by one.
    QList<int> sampling;  // horizontal * 16 + vertical, per component
};

// The first start-of-frame segment of a JPEG file.
FrameHeader frameHeaderOf(const QByteArray& bytes)
{
    FrameHeader header;
    // Reads bytes as unsigned so that values of 0x80 and above do not come out negative.
    const auto byte = [&](qsizetype i) { return int(static_cast<unsigned char>(bytes[i])); };
    // Starts past the two-byte start-of-image marker, at the first segment.
    qsizetype i = 2;
    // Stops at the end of the data or at any byte that does not open a segment; the header is then
    // left all zero, marker included.
    while (i + 4 < bytes.size() && byte(i) == 0xFF) {
        const int marker = byte(i + 1);
        // The big-endian segment length counts its own two bytes but not the marker, hence the
        // step of 2 + length below.
        const int length = byte(i + 2) * 256 + byte(i + 3);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            header.marker = marker;
            // Byte i + 4 is skipped; height comes before width, each as two big-endian bytes.
            header.height = byte(i + 5) * 256 + byte(i + 6);
            header.width = byte(i + 7) * 256 + byte(i + 8);
            const int components = byte(i + 9);
            for (int c = 0; c < components; ++c)
                header.sampling << byte(i + 11 + 3 * c);
            return header;
        }
        i += 2 + length;
    }
    return header;
}

// ---- Rendering at 1024x768 ---------------------------------------------------

TEST(RenderForExport, stretchesAnyPictureOntoTheWholeBitmap)
{
    // Wider, taller, far larger, and just over twice the bitmap's width, so that every picture is
    // distorted to fill 1024x768 exactly.
    for (const QSize size : {QSize(1000, 500), QSize(300, 900), QSize(6000, 4000), QSize(2049, 770)}) {
        const QImage bitmap = RenderPictureForExport(halvesPicture(size), TLinks{}, false);
        ASSERT_EQ(bitmap.size(), QSize(1024, 768)) << size.width();
        EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
        // Probes near the corners and at 500 and 524, away from the halves' seam near column 512,
        // where averaging blends them.
        for (const QPoint at : {QPoint(2, 2), QPoint(500, 384), QPoint(2, 765)})
            EXPECT_TRUE(near(bitmap.pixelColor(at), QColor(200, 0, 0), 2)) << size.width() << " at " << at.x();
        for (const QPoint at : {QPoint(1021, 2), QPoint(524, 384), QPoint(1021, 765)})
            EXPECT_TRUE(near(bitmap.pixelColor(at), QColor(0, 0, 200), 2)) << size.width() << " at " << at.x();
    }
}

TEST(RenderForExport, grayPicture_staysGray)
{
    // An indexed picture with a gray colour table: the top 1000 of its 2000 rows become the top
    // 384 bitmap rows, so y = 100 falls in the dark part and y = 700 in the light part.
    QImage gray(3000, 2000, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, i, i);
    gray.setColorTable(table);
    gray.fill(90);
    for (int y = 0; y < 1000; ++y)
        memset(gray.scanLine(y), 30, size_t(gray.width()));
    const QImage bitmap = RenderPictureForExport(gray, TLinks{}, false);
    EXPECT_EQ(bitmap.pixelColor(100, 100), QColor(30, 30, 30));
    EXPECT_EQ(bitmap.pixelColor(100, 700), QColor(90, 90, 90));
}

// Averaging a large picture must not let single pixels decide: a fine
// checkerboard comes out as its mean gray, not in stripes of either colour.
TEST(RenderForExport, largePicture_isAveragedNotSampled)
{
    // Neighbouring pixels alternate between 0 and 255 along rows and down columns; the mean of
    // 127.5 lands near 128, which a sampler skipping pixels would miss.
    QImage checkers(6000, 4000, QImage::Format_RGB888);
    for (int y = 0; y < checkers.height(); ++y) {
        uchar* row = checkers.scanLine(y);
        for (int i = 0; i < 3 * checkers.width(); ++i)
            row[i] = (i / 3 + y) % 2 ? 255 : 0;
    }
    const QImage bitmap = RenderPictureForExport(checkers, TLinks{}, false);
    for (const QPoint at : {QPoint(10, 10), QPoint(511, 383), QPoint(1000, 700)})
        EXPECT_TRUE(near(bitmap.pixelColor(at), QColor(128, 128, 128), 12)) << at.x() << "," << at.y();
}

// A picture two or more times the bitmap's size each way: every bitmap pixel
// is the rounded mean of its block of the picture, the blocks running from
// x * width / 1024 to (x + 1) * width / 1024 (rows likewise), so that they
// tile the picture. Uneven sizes give blocks of different widths, and rows
// whose bytes are not a whole number of vector steps.
TEST(RenderForExport, largePicture_pixelIsTheMeanOfItsBlock)
{
    for (const QSize size : {QSize(2048, 1536), QSize(2501, 1703), QSize(6001, 4003)}) {
        for (const bool gray : {false, true}) {
            QImage picture(size, gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
            // Noise covers bytesPerLine, so any row padding is filled too; the renderer must leave
            // it out of the means.
            std::uint32_t noise = 7;
            for (int y = 0; y < size.height(); ++y) {
                uchar* row = picture.scanLine(y);
                for (qsizetype i = 0; i < picture.bytesPerLine(); ++i) {
                    noise = noise * 1664525u + 1013904223u;
                    row[i] = uchar(noise >> 24);
                }
            }
            const QImage bitmap = RenderPictureForExport(picture, TLinks{}, false);
            const int channels = gray ? 1 : 3;
            for (const QPoint at : {QPoint(0, 0), QPoint(1, 1), QPoint(517, 389), QPoint(1023, 767), QPoint(1022, 5),
                                    QPoint(700, 766)}) {
                // For width 2501, x = 0 gives columns 0..2 and x = 517 gives 1262..1265, so the
                // blocks are two or three pixels wide.
                const int left = int(std::int64_t(at.x()) * size.width() / 1024);
                const int right = int(std::int64_t(at.x() + 1) * size.width() / 1024);
                const int top = int(std::int64_t(at.y()) * size.height() / 768);
                const int bottom = int(std::int64_t(at.y() + 1) * size.height() / 768);
                double sums[3] = {0, 0, 0};
                for (int y = top; y < bottom; ++y) {
                    for (int x = left; x < right; ++x) {
                        for (int c = 0; c < channels; ++c)
                            sums[c] += picture.constScanLine(y)[x * channels + c];
                    }
                }
                // Rounded mean per channel over the block, within 1 of the rendered pixel.
                const double area = double(right - left) * (bottom - top);
                const QColor expected = gray ? QColor(int(std::lround(sums[0] / area)), int(std::lround(sums[0] / area)),
                                                      int(std::lround(sums[0] / area)))
                                             : QColor(int(std::lround(sums[0] / area)), int(std::lround(sums[1] / area)),
                                                      int(std::lround(sums[2] / area)));
                EXPECT_TRUE(near(bitmap.pixelColor(at), expected, 1))
                    << size.width() << "x" << size.height() << (gray ? " gray" : " colour") << " at " << at.x() << ","
                    << at.y();
            }
        }
    }
}

TEST(RenderForExport, legendsOff_drawsTheBarePicture)
{
    // A marker value that must survive, showing that rendering with legends off leaves HitBoxes
    // alone.
    HitBoxes.fill(TRect{1, 2, 3, 4});
    const QImage bitmap = RenderPictureForExport(halvesPicture(QSize(1000, 500)), twoLegends(), false);
    // Every third pixel must be red or blue, so no legend ink or fill was drawn.
    for (int y = 0; y < bitmap.height(); y += 3) {
        for (int x = 0; x < bitmap.width(); x += 3) {
            const QColor c = bitmap.pixelColor(x, y);
            ASSERT_TRUE(near(c, QColor(200, 0, 0), 2) || near(c, QColor(0, 0, 200), 2)) << x << "," << y;
        }
    }
    EXPECT_EQ(HitBoxes[0], (TRect{1, 2, 3, 4}));
}

// A 1000x500 picture is distorted to 1024x768 and its legends are placed by
// sx = 1024 / 800, sy = 768 / 600, with pen 1, margin 2 and a 20-pixel font.
TEST(RenderForExport, legendsOn_areScaledToTheBitmap)
{
    const TLinks links = twoLegends();
    const QImage bitmap = RenderPictureForExport(halvesPicture(QSize(1000, 500)), links, true);

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(20);
    const QFontMetrics metrics(font);
    // The box depends on the renderer measuring with the same 20-pixel Arial; a font change on
    // either side breaks this.
    const int w = metrics.horizontalAdvance(links.Items[0].Text);
    const int h = metrics.height();
    const int cx = 256;  // round(200 * 1.28)
    const int cy = 192;  // round(150 * 1.28)
    // Centred text box widened by the margin of 2 on each side.
    const TRect expected{cx - w / 2 - 2, cy - h / 2 - 2, cx - w / 2 + w + 2, cy - h / 2 + h + 2};
    EXPECT_EQ(HitBoxes[0], expected);

    EXPECT_EQ(bitmap.pixelColor(centreOf(HitBoxes[0])), kAqua);
    EXPECT_EQ(bitmap.pixelColor(centreOf(HitBoxes[1])), kYellow);
    EXPECT_EQ(centreOf(HitBoxes[1]).x(), 768);  // round(600 * 1.28)
    // Pen 1: the outline is one black pixel, the fill starts right inside.
    const int y = cy;
    // The pixel outside the outline still shows the picture, so the box ends exactly at Left.
    EXPECT_EQ(bitmap.pixelColor(expected.Left, y), QColor(Qt::black));
    EXPECT_EQ(bitmap.pixelColor(expected.Left + 1, y), kAqua);
    EXPECT_TRUE(near(bitmap.pixelColor(expected.Left - 1, y), QColor(200, 0, 0), 2));
}

// ---- Export file ---------------------------------------------------------------

TEST(ExportPicture, writesA1024x768BaselineJpegWithItsLegends)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("figura.jpg"));
    const TLinks links = twoLegends();
    // Renders with legends and saves at quality 65; HitBoxes still holds the boxes from this
    // render for the colour checks below.
    platform::saveJpeg(RenderPictureForExport(halvesPicture(QSize(1000, 500)), links, true), path, 65);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Start-of-image followed straight away by the APP0 segment.
    ASSERT_TRUE(bytes.startsWith("\xFF\xD8\xFF\xE0"));  // JFIF first
    const FrameHeader header = frameHeaderOf(bytes);
    EXPECT_EQ(header.marker, 0xC0);  // baseline
    EXPECT_EQ(header.width, 1024);
    EXPECT_EQ(header.height, 768);
    // Luma at two by two, both chroma components at one by one.
    EXPECT_EQ(header.sampling, (QList<int>{0x22, 0x11, 0x11}));

    platform::JpegImage written;
    written.loadFromFile(path);
    const QImage& pixels = written.bitmap();
    // Tolerance 40 allows for JPEG loss around flat fills.
    EXPECT_TRUE(near(pixels.pixelColor(centreOf(HitBoxes[0])), kAqua, 40));
    EXPECT_TRUE(near(pixels.pixelColor(centreOf(HitBoxes[1])), kYellow, 40));
    EXPECT_TRUE(near(pixels.pixelColor(100, 700), QColor(200, 0, 0), 40));
    EXPECT_TRUE(near(pixels.pixelColor(924, 100), QColor(0, 0, 200), 40));
}

// ---- Printing ------------------------------------------------------------------

TEST(FitToPage, fitsAndCentresThePicture)
{
    struct Case {
        QSize page;
        QSize picture;
        QRect target;
    };
    // For 1000x500 on 4800x6600 the scale is 4.8, giving height 2400 and top (6600 - 2400) / 2 =
    // 2100; for 101x100 the offset 1 / 2 truncates to 0, leaving the spare column on the right; a
    // zero-width picture yields an empty rect.
    const Case cases[] = {
        {{4800, 6600}, {1000, 500}, {0, 2100, 4800, 2400}},   // wide: full width
        {{4800, 6600}, {500, 1000}, {750, 0, 3300, 6600}},    // tall: full height
        {{1000, 1000}, {7, 3}, {0, 286, 1000, 428}},          // 428.57 truncated
        {{1000, 1000}, {3, 7}, {286, 0, 428, 1000}},
        {{1000, 1000}, {10, 10}, {0, 0, 1000, 1000}},         // exactly the page
        {{101, 100}, {100, 100}, {0, 0, 100, 100}},           // odd spare pixel on the right
        {{9583, 13699}, {6000, 4000}, {0, 3655, 9583, 6388}},
        {{4800, 6600}, {0, 500}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitToPage(c.page, c.picture), c.target) << c.picture.width() << "x" << c.picture.height();
}

TEST(PrintPicture, picturePrintsFittedWithLegendsScaledToIt)
{
    // The page size given here is what the picture is fitted to.
    RecordingPrintJob job(QSize(4800, 6600));
    const TLinks links = twoLegends();
    const QImage picture = halvesPicture(QSize(1000, 500));
    PrintPicture(job, picture, picture.size(), links, true);

    EXPECT_EQ(job.title, QStringLiteral("Tessaly"));
    EXPECT_TRUE(job.ended);
    const auto pictures = job.recorder.callsOf(QStringLiteral("picture"));
    ASSERT_EQ(pictures.size(), 1u);
    // The same placement FitToPage gives for this page and picture.
    EXPECT_EQ(pictures[0].rect, QRect(0, 2100, 4800, 2400));

    const auto pens = job.recorder.callsOf(QStringLiteral("pen"));
    const auto fonts = job.recorder.callsOf(QStringLiteral("font"));
    ASSERT_EQ(pens.size(), 2u);
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(pens[0].number, 5);
    EXPECT_EQ(fonts[0].number, 63);
    EXPECT_EQ(fonts[0].text, QStringLiteral("Arial"));

    // Legend 0: centre (round(200 * 6), 2100 + round(150 * 4)) = (1200, 2700);
    // ten blanks of 10 and one line of 100 give a 100x100 text, margin 10.
    const auto boxes = job.recorder.callsOf(QStringLiteral("rectangle"));
    ASSERT_EQ(boxes.size(), 2u);
    // The scale 6 is 4800 / 800 and 4 is 2400 / 600, the fitted picture's size over the reference
    // size; the offset 2100 is the fitted top.
    EXPECT_EQ(boxes[0].rect, QRect(QPoint(1140, 2640), QPoint(1260, 2760)));
    EXPECT_EQ(HitBoxes[0], (TRect{1140, 2640, 1260, 2760}));
}

TEST(PrintPicture, legendsOff_printsOnlyThePicture)
{
    RecordingPrintJob job(QSize(4800, 6600));
    const QImage picture = halvesPicture(QSize(500, 250));
    // The bitmap held may be a reduced decode; the page fit follows the
    // picture's own size.
    PrintPicture(job, picture, QSize(1000, 500), twoLegends(), false);

    // With legends off, the only recorded call is the picture: no pens, fonts or rectangles.
    ASSERT_EQ(job.recorder.calls.size(), 1u);
    EXPECT_EQ(job.recorder.calls[0].rect, QRect(0, 2100, 4800, 2400));
    EXPECT_EQ(job.recorder.calls[0].number, 500);
}

TEST(PrintPicture, printerFailure_throws)
{
    // failAt makes the recording job fail at that step; a failure both at the start and at the end
    // must reach the caller as platform::Error.
    for (const char* step : {"begin", "end"}) {
        RecordingPrintJob job(QSize(4800, 6600));
        job.failAt = QString::fromLatin1(step);
        const QImage picture = halvesPicture(QSize(100, 50));
        EXPECT_THROW(PrintPicture(job, picture, picture.size(), twoLegends(), true), platform::Error) << step;
    }
}

}  // namespace
