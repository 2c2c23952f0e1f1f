#include "errors.h"
#include "hostilejpeg.h"
#include "jpeg.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include <jpeglib.h>

using platform::JpegImage;

namespace {

QString testImage(const char* name)
{
    return QStringLiteral(TEST_DATA_DIR "/") + QLatin1String(name);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

// Runs one of libjpeg-turbo's command-line tools; empty when it is missing or fails.
QByteArray runTool(const QString& tool, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

bool haveTool(const char* tool)
{
    return !QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty();
}

// The reference decode: djpeg with the component's settings (fast integer
// IDCT, no fancy upsampling), read back through Qt's PNM reader.
QImage djpegDecode(const QString& jpegPath, const QString& scale = QString())
{
    QStringList arguments{QStringLiteral("-dct"), QStringLiteral("fast"), QStringLiteral("-nosmooth"), QStringLiteral("-pnm")};
    if (!scale.isEmpty())
        arguments << QStringLiteral("-scale") << scale;
    arguments << jpegPath;
    return QImage::fromData(runTool(QStringLiteral("djpeg"), arguments));
}

bool samePixels(const QImage& a, const QImage& b)
{
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

QByteArray toPpm(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray ppm = QByteArrayLiteral("P6\n") + QByteArray::number(rgb.width()) + ' ' + QByteArray::number(rgb.height()) + "\n255\n";
    for (int y = 0; y < rgb.height(); ++y)
        ppm.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    return ppm;
}

// Encodes raw samples with libjpeg directly, for the kinds of file the
// component itself never writes (grayscale, CMYK, YCCK).
QByteArray encodeRaw(int width, int height, int components, J_COLOR_SPACE input, J_COLOR_SPACE stored,
                     const std::vector<unsigned char>& samples,
                     const std::function<void(jpeg_compress_struct&)>& configure = {})
{
    return hostilejpeg::encodeWithLibrary(
        width, height, components, input,
        [&](jpeg_compress_struct& info) {
            jpeg_set_colorspace(&info, stored);
            jpeg_set_quality(&info, 90, TRUE);
            if (configure)
                configure(info);
        },
        [&](JDIMENSION y) { return samples.data() + size_t(y) * width * components; });
}

std::vector<unsigned char> patternSamples(int width, int height, int components)
{
    std::vector<unsigned char> samples(size_t(width) * height * components);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                samples[(size_t(y) * width + x) * components + c] = static_cast<unsigned char>((x * (c + 1) + y * 3 + c * 40) & 0xFF);
    return samples;
}

QByteArray grayJpeg(int width, int height)
{
    return encodeRaw(width, height, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, patternSamples(width, height, 1));
}

// Something like a photograph: smooth gradients, a few hard-edged shapes and
// fine noise, so every kind of DCT block turns up.
QImage photoLike(int width, int height, QImage::Format format = QImage::Format_RGB888)
{
    QImage image(width, height, QImage::Format_RGB888);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28) - 8;
            row[3 * x + 0] = uchar(qBound(0, 255 * x / width + noise, 255));
            row[3 * x + 1] = uchar(qBound(0, 255 * y / height + noise, 255));
            row[3 * x + 2] = uchar(qBound(0, 128 + (x - y) / 8 + noise, 255));
        }
    }
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 3));
    painter.setBrush(QColor(200, 40, 40));
    painter.drawEllipse(QRect(width / 5, height / 5, width / 3, height / 3));
    painter.setBrush(QColor(30, 90, 220));
    painter.drawRect(QRect(width / 2, height / 2, width / 3, height / 4));
    painter.end();
    return image.convertToFormat(format);
}

// The JPEG marker segments up to and including the start of scan, and the
// entropy-coded rest.
struct Segment {
    int marker;
    QByteArray payload;
};

struct ParsedJpeg {
    std::vector<Segment> segments;
    QByteArray afterScanHeader;
};

ParsedJpeg parseJpeg(const QByteArray& bytes)
{
    ParsedJpeg parsed;
    if (bytes.size() < 2 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xD8)
        return parsed;
    parsed.segments.push_back({0xD8, {}});
    qsizetype at = 2;
    while (at + 4 <= bytes.size() && uchar(bytes[at]) == 0xFF) {
        const int marker = uchar(bytes[at + 1]);
        const int length = uchar(bytes[at + 2]) * 256 + uchar(bytes[at + 3]);
        parsed.segments.push_back({marker, bytes.mid(at + 4, length - 2)});
        at += 2 + length;
        if (marker == 0xDA) {
            parsed.afterScanHeader = bytes.mid(at);
            break;
        }
    }
    return parsed;
}

// Where the entropy-coded data begins: just after the start-of-scan header.
qsizetype scanDataOffset(const QByteArray& bytes)
{
    const ParsedJpeg parsed = parseJpeg(bytes);
    return bytes.size() - parsed.afterScanHeader.size();
}

class JpegTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        testsupport::writeFile(path, bytes);
        return path;
    }

    QTemporaryDir folder;
};

// ---------------------------------------------------------------- decoding

struct DecodeCase {
    const char* name;
    QByteArray bytes;
    QSize size;
    QImage::Format format;
};

TEST_F(JpegTest, decodesEveryKindOfFile_atFullSize)
{
    const DecodeCase cases[] = {
        {"baseline", readFile(testImage("testorig.jpg")), QSize(227, 149), QImage::Format_RGB888},
        {"progressive", readFile(testImage("testimgint.jpg")), QSize(227, 149), QImage::Format_RGB888},
        {"arithmetic", readFile(testImage("testimgari.jpg")), QSize(227, 149), QImage::Format_RGB888},
        {"grayscale", grayJpeg(61, 33), QSize(61, 33), QImage::Format_Indexed8},
        {"exported", platform::encodeJpeg(photoLike(1024, 768)), QSize(1024, 768), QImage::Format_RGB888},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        JpegImage jpeg;
        jpeg.loadFromFile(write(QLatin1String(c.name) + QStringLiteral(".jpg"), c.bytes));
        EXPECT_FALSE(jpeg.isEmpty());
        EXPECT_EQ(jpeg.bitmap().size(), c.size);
        EXPECT_EQ(jpeg.fullSize(), c.size);
        EXPECT_EQ(QSize(jpeg.width(), jpeg.height()), c.size);
        EXPECT_FALSE(jpeg.isReduced());
        EXPECT_EQ(jpeg.bitmap().format(), c.format);
    }
}

// Artwork is decoded straight into the screen's 32-bit pixels; they must be
// the very pixels of the ordinary decode, colour and gray alike, and a file
// the ordinary decode refuses is refused the same way.
TEST_F(JpegTest, screenDecode_givesTheSamePixelsIn32Bits)
{
    const std::pair<const char*, QByteArray> files[] = {
        {"baseline", readFile(testImage("testorig.jpg"))},
        {"progressive", readFile(testImage("testimgint.jpg"))},
        {"grayscale", grayJpeg(61, 33)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        JpegImage jpeg;
        jpeg.loadFromMemory(bytes);
        const QImage screen = platform::decodeJpegForScreen(bytes);
        EXPECT_EQ(screen.format(), QImage::Format_RGB32);
        EXPECT_TRUE(samePixels(screen, jpeg.bitmap()));
    }
    QByteArray truncated = readFile(testImage("testorig.jpg"));
    truncated.truncate(300);
    EXPECT_THROW(platform::decodeJpegForScreen(truncated), platform::JpegError);
    EXPECT_THROW(platform::decodeJpegForScreen(readFile(testImage("monkey12.jpg"))), platform::JpegError);
}

TEST_F(JpegTest, grayscaleFile_hasA256StepGrayPalette)
{
    JpegImage jpeg;
    jpeg.loadFromMemory(grayJpeg(16, 16));
    const QList<QRgb> palette = jpeg.bitmap().colorTable();
    ASSERT_EQ(palette.size(), 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(palette[i], qRgb(i, i, i)) << "entry " << i;
}

// The pixels must be those of the fast integer IDCT without fancy
// upsampling, which djpeg gives with -dct fast -nosmooth.
TEST_F(JpegTest, decodedPixels_matchDjpegFastNoSmooth)
{
    if (!haveTool("djpeg"))
        GTEST_SKIP() << "djpeg is not installed";
    const QString files[] = {
        testImage("testorig.jpg"),
        testImage("testimgint.jpg"),
        testImage("testimgari.jpg"),
        write(QStringLiteral("gray.jpg"), grayJpeg(61, 33)),
        write(QStringLiteral("photo.jpg"), platform::encodeJpeg(photoLike(640, 480))),
        // Big enough for the bitmap to be allocated on huge pages.
        write(QStringLiteral("large.jpg"), platform::encodeJpeg(photoLike(2048, 1536), 90)),
    };
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        JpegImage jpeg;
        jpeg.loadFromFile(file);
        const QImage reference = djpegDecode(file);
        ASSERT_FALSE(reference.isNull());
        EXPECT_TRUE(samePixels(jpeg.bitmap(), reference));
    }
}

// Large bitmaps live in memory of the component's own allocation; a copy
// handed out must stay valid after the picture is replaced or dropped.
TEST_F(JpegTest, bitmapCopies_outliveThePicture)
{
    const QImage original = photoLike(2048, 1536);
    QImage kept;
    QImage reference;
    {
        JpegImage jpeg;
        jpeg.loadFromMemory(platform::encodeJpeg(original, 90));
        kept = jpeg.bitmap();
        reference = kept.copy();
        jpeg.loadFromMemory(grayJpeg(8, 8));
        jpeg.clear();
    }
    EXPECT_EQ(kept, reference);
    kept.setPixel(0, 0, qRgb(1, 2, 3));  // writing detaches from nothing that is gone
    EXPECT_EQ(kept.pixel(0, 0), qRgb(1, 2, 3));
}

// Pictures of one size are decoded into the memory of the picture before the
// last, but never into memory someone still holds a copy of.
TEST_F(JpegTest, sameSizePictures_reuseMemory_butNeverAHeldCopy)
{
    const QByteArray first = platform::encodeJpeg(photoLike(320, 240));
    const QByteArray second = platform::encodeJpeg(photoLike(320, 240).mirrored(true, false));
    const QByteArray third = platform::encodeJpeg(photoLike(320, 240).mirrored(false, true));

    JpegImage jpeg;
    jpeg.loadFromMemory(first);
    const uchar* const firstMemory = jpeg.bitmap().constBits();
    jpeg.loadFromMemory(second);
    jpeg.loadFromMemory(third);
    EXPECT_EQ(jpeg.bitmap().constBits(), firstMemory);

    JpegImage alone;
    alone.loadFromMemory(second);
    const QImage held = jpeg.bitmap();  // the third picture
    const QImage heldPixels = held.copy();
    jpeg.loadFromMemory(first);
    jpeg.loadFromMemory(second);  // the third's memory is the spare now, but held
    EXPECT_EQ(held, heldPixels);
    EXPECT_NE(jpeg.bitmap().constBits(), held.constBits());
    EXPECT_EQ(jpeg.bitmap(), alone.bitmap());
}

TEST_F(JpegTest, fileName_isLookedUpIgnoringCase)
{
    write(QStringLiteral("Fotos/Ponte.JPG"), readFile(testImage("testorig.jpg")));
    JpegImage jpeg;
    jpeg.loadFromFile(folder.filePath(QStringLiteral("fotos/ponte.jpg")));
    EXPECT_EQ(jpeg.fullSize(), QSize(227, 149));
}

struct FailureCase {
    const char* name;
    QByteArray bytes;
    QString messagePattern;
};

QString exactly(const QString& message)
{
    return QRegularExpression::escape(message);
}

std::vector<FailureCase> failureCases()
{
    const QByteArray original = readFile(testImage("testorig.jpg"));

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");

    // Fixed pseudo-random bytes, so the expected message is known.
    QByteArray noise(4096, '\0');
    quint32 seed = 7;
    for (char& byte : noise) {
        seed = seed * 1103515245u + 12345u;
        byte = char(seed >> 24);
    }
    const QString noiseMessage = QStringLiteral("Not a JPEG file: starts with 0x%1 0x%2")
                                     .arg(uchar(noise[0]), 2, 16, QLatin1Char('0'))
                                     .arg(uchar(noise[1]), 2, 16, QLatin1Char('0'));

    // Right after the 18-byte JFIF segment.
    QByteArray junkBetweenMarkers = original;
    junkBetweenMarkers.insert(20, "xy");
    // The entropy decoder reads a few bytes ahead, so it reports only the part
    // of the padding it did not swallow.
    QByteArray junkBeforeEnd = original;
    junkBeforeEnd.insert(junkBeforeEnd.size() - 2, QByteArray(40, '\0'));

    const std::vector<unsigned char> fourChannels = patternSamples(24, 16, 4);
    return {
        {"truncated", original.left(original.size() / 2), exactly(QStringLiteral("Premature end of JPEG file"))},
        {"cut after the header", original.left(scanDataOffset(original)), exactly(QStringLiteral("Premature end of JPEG file"))},
        {"random bytes", noise, exactly(noiseMessage)},
        {"PNG file", png, exactly(QStringLiteral("Not a JPEG file: starts with 0x89 0x50"))},
        {"CMYK file", encodeRaw(24, 16, 4, JCS_CMYK, JCS_CMYK, fourChannels), exactly(QStringLiteral("BMP output must be grayscale or RGB"))},
        {"YCCK file", encodeRaw(24, 16, 4, JCS_CMYK, JCS_YCCK, fourChannels), exactly(QStringLiteral("BMP output must be grayscale or RGB"))},
        {"12-bit samples", readFile(testImage("monkey12.jpg")), exactly(QStringLiteral("Unsupported JPEG data precision 12"))},
        // A warning the library would step over still fails the load.
        {"junk between markers", junkBetweenMarkers, exactly(QStringLiteral("Corrupt JPEG data: 2 extraneous bytes before marker 0xdb"))},
        // Only read when the decode goes on to the end marker after the last row.
        {"junk before the end marker", junkBeforeEnd, QStringLiteral("Corrupt JPEG data: \\d+ extraneous bytes before marker 0xd9")},
    };
}

TEST_F(JpegTest, undecodableFile_givesLibraryMessage_andKeepsPreviousPicture)
{
    for (const FailureCase& c : failureCases()) {
        const QString path = write(QLatin1String(c.name) + QStringLiteral(".jpg"), c.bytes);
        // A reduced decode must fail just like a full one.
        for (const bool reduced : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reduced ? ", reduced" : ", full size"));
            JpegImage jpeg;
            jpeg.loadFromFile(testImage("testorig.jpg"));
            const qint64 previous = jpeg.bitmap().cacheKey();
            try {
                if (reduced)
                    jpeg.loadFromFile(path, QSize(40, 30));
                else
                    jpeg.loadFromFile(path);
                ADD_FAILURE() << "no error";
            } catch (const platform::JpegError& e) {
                EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(c.messagePattern)).match(e.message()).hasMatch())
                    << e.message().toStdString();
            }
            EXPECT_EQ(jpeg.bitmap().cacheKey(), previous);
            EXPECT_EQ(jpeg.fullSize(), QSize(227, 149));
            EXPECT_FALSE(jpeg.isReduced());
        }
    }
}

// The header alone gives the size a decode gives, and refuses with the same
// message every file the decode refuses before it reaches the picture's
// data; what is wrong in the data only the decode finds.
TEST_F(JpegTest, decodedSizeFromTheHeader_agreesWithTheDecode)
{
    for (const QSize minimum : {QSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()), QSize(40, 30)}) {
        SCOPED_TRACE(minimum.width());
        const QByteArray files[] = {readFile(testImage("testorig.jpg")), readFile(testImage("testimgint.jpg")),
                                    readFile(testImage("testimgari.jpg")), grayJpeg(61, 33)};
        for (const QByteArray& bytes : files) {
            JpegImage jpeg;
            jpeg.loadFromMemory(bytes, minimum);
            EXPECT_EQ(platform::jpegDecodedSize(bytes, minimum), jpeg.bitmap().size());
        }
    }
    EXPECT_EQ(platform::jpegDecodedSize(readFile(testImage("testorig.jpg"))), QSize(227, 149));
    EXPECT_EQ(platform::jpegDecodedSize(QByteArray()), QSize(0, 0));

    const QStringList foundOnlyInTheData{QStringLiteral("truncated"), QStringLiteral("cut after the header"),
                                         QStringLiteral("junk before the end marker")};
    for (const FailureCase& c : failureCases()) {
        SCOPED_TRACE(c.name);
        QString decodeMessage;
        try {
            JpegImage().loadFromMemory(c.bytes);
            ADD_FAILURE() << "the decode took it";
        } catch (const platform::JpegError& e) {
            decodeMessage = e.message();
        }
        try {
            const QSize size = platform::jpegDecodedSize(c.bytes);
            EXPECT_TRUE(foundOnlyInTheData.contains(QLatin1String(c.name))) << "header taken: " << size.width();
        } catch (const platform::JpegError& e) {
            EXPECT_FALSE(foundOnlyInTheData.contains(QLatin1String(c.name)));
            EXPECT_EQ(e.message(), decodeMessage);
        }
    }
}

TEST_F(JpegTest, failedLoadFromMemory_keepsReducedPictureAndItsBytes)
{
    JpegImage jpeg;
    jpeg.loadFromFile(testImage("testorig.jpg"), QSize(20, 10));
    ASSERT_TRUE(jpeg.isReduced());
    EXPECT_THROW(jpeg.loadFromMemory(QByteArrayLiteral("GIF89a....")), platform::JpegError);
    // The kept bytes are still those of the reduced picture.
    jpeg.ensureFullSize();
    EXPECT_EQ(jpeg.bitmap().size(), QSize(227, 149));
}

TEST_F(JpegTest, zeroByteFile_clearsPictureWithoutError)
{
    JpegImage jpeg;
    jpeg.loadFromFile(testImage("testorig.jpg"));
    EXPECT_NO_THROW(jpeg.loadFromFile(write(QStringLiteral("empty.jpg"), {})));
    EXPECT_TRUE(jpeg.isEmpty());
    EXPECT_TRUE(jpeg.bitmap().isNull());
    EXPECT_EQ(jpeg.width(), 0);
    EXPECT_EQ(jpeg.height(), 0);
    EXPECT_FALSE(jpeg.isReduced());
}

TEST_F(JpegTest, missingFileOrFolder_cannotBeOpened_andKeepsPreviousPicture)
{
    QDir(folder.path()).mkpath(QStringLiteral("pasta.jpg"));
    const QString paths[] = {folder.filePath(QStringLiteral("nada.jpg")), folder.filePath(QStringLiteral("pasta.jpg"))};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        JpegImage jpeg;
        jpeg.loadFromFile(testImage("testorig.jpg"));
        const qint64 previous = jpeg.bitmap().cacheKey();
        try {
            jpeg.loadFromFile(path);
            ADD_FAILURE() << "no error";
        } catch (const platform::FileOpenError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + path);
        }
        EXPECT_EQ(jpeg.bitmap().cacheKey(), previous);
    }
}

// ------------------------------------------------------- reduced decoding

TEST(JpegScale, smallestScaleThatCoversTheMinimum)
{
    struct Case {
        QSize picture, minimum;
        int eighths;
    };
    const Case cases[] = {
        {{6000, 4000}, {480, 320}, 1},    // 750x500
        {{6000, 4000}, {750, 500}, 1},    // exactly covered
        {{6000, 4000}, {751, 320}, 2},    // width needs 1500
        {{6000, 4000}, {480, 501}, 2},    // height needs 1000
        {{6000, 4000}, {5251, 10}, 8},    // 7/8 gives 5250
        {{6000, 4000}, {5250, 10}, 7},
        {{6000, 4000}, {6000, 4000}, 8},
        {{6000, 4000}, {7000, 1}, 8},     // nothing covers it: full size
        {{227, 149}, {0, 0}, 1},          // 29x19, sides rounded up
        {{227, 149}, {29, 19}, 1},
        {{227, 149}, {30, 19}, 2},        // 57x38
        {{227, 149}, {-1, -1}, 1},
        {{1, 1}, {1, 1}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::jpegScaleFor(c.picture, c.minimum), c.eighths)
            << c.picture.width() << "x" << c.picture.height() << " for " << c.minimum.width() << "x" << c.minimum.height();
}

TEST(JpegFrameSize, readsTheFrameHeaderWithoutDecoding)
{
    const QByteArray baseline = readFile(testImage("testorig.jpg"));
    const QByteArray progressive = readFile(testImage("testimgint.jpg"));
    EXPECT_EQ(platform::jpegFrameSize(baseline), QSize(227, 149));
    EXPECT_EQ(platform::jpegFrameSize(progressive), QSize(227, 149));
    // Only a hint: anything without a frame header before its first scan gives nothing.
    EXPECT_FALSE(platform::jpegFrameSize(QByteArray("\x89PNG\r\n\x1a\n", 8)));
    EXPECT_FALSE(platform::jpegFrameSize(QByteArray()));
    EXPECT_FALSE(platform::jpegFrameSize(baseline.left(4)));
}

TEST_F(JpegTest, reducedLoad_keepsFullSize_andMatchesDjpegScaled)
{
    JpegImage jpeg;
    jpeg.loadFromFile(testImage("testorig.jpg"), QSize(50, 30));
    EXPECT_EQ(jpeg.bitmap().size(), QSize(57, 38));  // 2/8
    EXPECT_EQ(jpeg.fullSize(), QSize(227, 149));
    EXPECT_EQ(jpeg.width(), 227);
    EXPECT_EQ(jpeg.height(), 149);
    EXPECT_TRUE(jpeg.isReduced());
    EXPECT_EQ(jpeg.bitmap().format(), QImage::Format_RGB888);
    if (haveTool("djpeg")) {
        EXPECT_TRUE(samePixels(jpeg.bitmap(), djpegDecode(testImage("testorig.jpg"), QStringLiteral("2/8"))));
    }
}

TEST_F(JpegTest, reducedGrayscaleLoad_staysIndexedGray)
{
    JpegImage jpeg;
    jpeg.loadFromMemory(grayJpeg(64, 48), QSize(8, 6));
    EXPECT_EQ(jpeg.bitmap().size(), QSize(8, 6));
    EXPECT_EQ(jpeg.bitmap().format(), QImage::Format_Indexed8);
    EXPECT_EQ(jpeg.bitmap().colorCount(), 256);
}

TEST_F(JpegTest, reducedLoad_coveringTheWholePicture_isFullSize)
{
    JpegImage jpeg;
    jpeg.loadFromFile(testImage("testorig.jpg"), QSize(200, 149));
    EXPECT_EQ(jpeg.bitmap().size(), QSize(227, 149));
    EXPECT_FALSE(jpeg.isReduced());
}

TEST_F(JpegTest, ensureResolution_redecodesOnlyWhenTheBitmapIsTooSmall)
{
    const QString path = write(QStringLiteral("foto.jpg"), readFile(testImage("testorig.jpg")));
    JpegImage jpeg;
    jpeg.loadFromFile(path, QSize(20, 10));
    ASSERT_EQ(jpeg.bitmap().size(), QSize(29, 19));

    // The bytes were kept: the file itself is no longer needed.
    QFile::remove(path);

    jpeg.ensureResolution(QSize(29, 19));
    EXPECT_EQ(jpeg.bitmap().size(), QSize(29, 19));

    jpeg.ensureResolution(QSize(100, 60));
    EXPECT_EQ(jpeg.bitmap().size(), QSize(114, 75));  // 4/8
    EXPECT_TRUE(jpeg.isReduced());

    const qint64 unchanged = jpeg.bitmap().cacheKey();
    jpeg.ensureResolution(QSize(50, 50));
    EXPECT_EQ(jpeg.bitmap().cacheKey(), unchanged);

    jpeg.ensureFullSize();
    EXPECT_EQ(jpeg.bitmap().size(), QSize(227, 149));
    EXPECT_FALSE(jpeg.isReduced());
    EXPECT_EQ(jpeg.fullSize(), QSize(227, 149));

    JpegImage full;
    full.loadFromFile(testImage("testorig.jpg"));
    EXPECT_TRUE(samePixels(jpeg.bitmap(), full.bitmap()));

    const qint64 final = jpeg.bitmap().cacheKey();
    jpeg.ensureResolution(QSize(5000, 5000));
    EXPECT_EQ(jpeg.bitmap().cacheKey(), final);
}

TEST_F(JpegTest, ensureResolution_onAnEmptyPicture_doesNothing)
{
    JpegImage jpeg;
    EXPECT_NO_THROW(jpeg.ensureFullSize());
    EXPECT_TRUE(jpeg.isEmpty());
}

TEST_F(JpegTest, fullLoadAfterReducedLoad_isNoLongerReduced)
{
    JpegImage jpeg;
    jpeg.loadFromFile(testImage("testorig.jpg"), QSize(20, 10));
    jpeg.loadFromMemory(grayJpeg(40, 30));
    EXPECT_FALSE(jpeg.isReduced());
    EXPECT_EQ(jpeg.bitmap().size(), QSize(40, 30));
    EXPECT_EQ(jpeg.fullSize(), QSize(40, 30));
}

// ---------------------------------------------------------------- parts of a picture

// A photograph-like picture stored with the given chroma sampling of the
// luminance (2x2 is 4:2:0, 2x1 4:2:2, 1x1 4:4:4, 1x2 4:4:0), baseline or
// progressive, optionally with restart markers.
QByteArray encodeSampled(const QImage& picture, int hSamp, int vSamp, bool progressive, int restartRows = 0)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    std::vector<unsigned char> samples(size_t(rgb.width()) * rgb.height() * 3);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(samples.data() + size_t(y) * rgb.width() * 3, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    return encodeRaw(rgb.width(), rgb.height(), 3, JCS_RGB, JCS_YCbCr, samples, [&](jpeg_compress_struct& info) {
        info.comp_info[0].h_samp_factor = hSamp;
        info.comp_info[0].v_samp_factor = vSamp;
        info.restart_in_rows = restartRows;
        if (progressive)
            jpeg_simple_progression(&info);
    });
}

struct RegionFile {
    const char* name;
    QByteArray bytes;
};

// The viewer decodes only the part of a large picture that is on screen;
// what it shows must be the very pixels a whole decode at that scale has
// there, whatever the file's kind, sampling, size and the part's place
// (iMCU boundaries, odd offsets, the last partial block row and column).
TEST(JpegRegion, equalsTheSameRectangleOfAWholeDecodeAtEveryScale)
{
    const RegionFile files[] = {
        {"baseline 227x149", readFile(testImage("testorig.jpg"))},
        {"progressive 227x149", readFile(testImage("testimgint.jpg"))},
        {"arithmetic 227x149", readFile(testImage("testimgari.jpg"))},
        {"grayscale 61x33", grayJpeg(61, 33)},
        {"4:2:0 301x203", encodeSampled(photoLike(301, 203), 2, 2, false)},
        {"4:2:2 301x203", encodeSampled(photoLike(301, 203), 2, 1, false)},
        {"4:4:4 301x203", encodeSampled(photoLike(301, 203), 1, 1, false)},
        {"4:4:0 157x211", encodeSampled(photoLike(157, 211), 1, 2, false)},
        {"progressive 4:2:0 301x203", encodeSampled(photoLike(301, 203), 2, 2, true)},
        {"restart markers 4:2:0 333x250", encodeSampled(photoLike(333, 250), 2, 2, false, 1)},
        {"exported 1024x768", platform::encodeJpeg(photoLike(1024, 768))},
    };
    for (const RegionFile& file : files) {
        for (int eighths = 1; eighths <= 8; ++eighths) {
            JpegImage whole;
            const QSize fullSize = platform::jpegFrameSize(file.bytes).value_or(QSize());
            const QSize scaled = platform::jpegScaledSize(fullSize, eighths);
            whole.loadFromMemory(file.bytes, scaled);
            ASSERT_EQ(whole.bitmap().size(), scaled) << file.name << " at " << eighths << "/8";
            const int w = scaled.width();
            const int h = scaled.height();
            const QRect regions[] = {
                {0, 0, w, h},                          // all of it
                {0, 0, 1, 1},                          // first pixel
                {w - 1, h - 1, 1, 1},                  // last pixel
                {1, 1, w - 2, h - 2},                  // all but a frame
                {w / 3, h / 3, w / 3 + 1, h / 4 + 1},  // inside
                {5, 7, 17, 13},                        // odd offsets and sizes
                {0, h / 2 + 1, w, 1},                  // one row at an odd place
                {w / 2 + 1, 0, 1, h},                  // one column
                {w / 2, h / 2, w, h},                  // past the right and bottom: clipped
                {-3, h - 2, 10, 10},                   // before the left edge: clipped
            };
            for (const QRect& region : regions) {
                const QRect inside = region & QRect(0, 0, w, h);
                if (inside.isEmpty())
                    continue;
                SCOPED_TRACE(std::string(file.name) + " at " + std::to_string(eighths) + "/8, region "
                             + std::to_string(region.x()) + "," + std::to_string(region.y()) + " "
                             + std::to_string(region.width()) + "x" + std::to_string(region.height()));
                const QImage part = platform::decodeJpegRegion(file.bytes, eighths, region);
                ASSERT_EQ(part.size(), inside.size());
                EXPECT_EQ(part.format(), whole.bitmap().format());
                EXPECT_TRUE(samePixels(part, whole.bitmap().copy(inside)));
            }
        }
    }
}

TEST(JpegRegion, outsideThePicture_isNull)
{
    const QByteArray bytes = readFile(testImage("testorig.jpg"));
    EXPECT_TRUE(platform::decodeJpegRegion(bytes, 8, QRect(227, 0, 10, 10)).isNull());
    EXPECT_TRUE(platform::decodeJpegRegion(bytes, 1, QRect(29, 19, 10, 10)).isNull());  // 1/8 is 29x19
}

// A decode the caller no longer wants stops with its own exception, which
// nothing shows, and a picture held stays as it was.
TEST(JpegRegion, cancelledDecodes_stopAndKeepThePictureHeld)
{
    const QByteArray baseline = platform::encodeJpeg(photoLike(640, 480));
    const QByteArray progressive = encodeSampled(photoLike(640, 480), 2, 2, true);
    int asked = 0;
    const platform::DecodeCancelled stopAtOnce = [&asked] {
        ++asked;
        return true;
    };
    for (const QByteArray& bytes : {baseline, progressive}) {
        EXPECT_THROW(platform::decodeJpegRegion(bytes, 8, QRect(0, 300, 640, 100), stopAtOnce),
                     platform::JpegDecodeCancelled);
        JpegImage jpeg;
        jpeg.loadFromMemory(grayJpeg(40, 30));
        EXPECT_THROW(jpeg.loadFromMemory(bytes, QSize(640, 480), stopAtOnce), platform::JpegDecodeCancelled);
        EXPECT_EQ(jpeg.fullSize(), QSize(40, 30));
        EXPECT_EQ(jpeg.bitmap().format(), QImage::Format_Indexed8);
    }
    EXPECT_GT(asked, 0);

    // Asked and never stopping, the decode is the ordinary one.
    const platform::DecodeCancelled never = [] { return false; };
    JpegImage jpeg;
    jpeg.loadFromMemory(baseline, QSize(640, 480), never);
    JpegImage plain;
    plain.loadFromMemory(baseline);
    EXPECT_TRUE(samePixels(jpeg.bitmap(), plain.bitmap()));
}

// Damage before or inside the part is reported like a whole decode's.
TEST(JpegRegion, brokenFile_givesTheLibrarysMessage)
{
    const QByteArray bytes = readFile(testImage("testorig.jpg"));
    try {
        platform::decodeJpegRegion(bytes.left(bytes.size() / 2), 8, QRect(0, 100, 227, 49));
        ADD_FAILURE() << "no error";
    } catch (const platform::JpegError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Premature end of JPEG file"));
    }
    try {
        platform::decodeJpegRegion(QByteArrayLiteral("\x89PNG\r\n\x1a\n0000000000"), 8, QRect(0, 0, 8, 8));
        ADD_FAILURE() << "no error";
    } catch (const platform::JpegError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Not a JPEG file: starts with 0x89 0x50"));
    }
}

// ---------------------------------------------------------------- encoding

// The IJG example tables (JPEG standard, Annex K.1), row by row.
const int kLuminanceTable[64] = {
    16, 11, 10, 16, 24, 40, 51, 61,      12, 12, 14, 19, 26, 58, 60, 55,
    14, 13, 16, 24, 40, 57, 69, 56,      14, 17, 22, 29, 51, 87, 80, 62,
    18, 22, 37, 56, 68, 109, 103, 77,    24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101,  72, 92, 95, 98, 112, 100, 103, 99,
};
const int kChrominanceTable[64] = {
    17, 18, 24, 47, 99, 99, 99, 99,  18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99,  47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,  99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,  99, 99, 99, 99, 99, 99, 99, 99,
};

// Row-major index of each coefficient in the file's zigzag order.
std::vector<int> zigzagOrder()
{
    std::vector<int> order;
    for (int diagonal = 0; diagonal < 15; ++diagonal) {
        for (int i = 0; i < 8; ++i) {
            const int row = diagonal % 2 == 0 ? diagonal - i : i;
            const int column = diagonal - row;
            if (row >= 0 && row < 8 && column >= 0 && column < 8)
                order.push_back(row * 8 + column);
        }
    }
    return order;
}

// Quality 65 scales the tables to 70 %.
QByteArray expectedQuantTable(const int (&base)[64])
{
    QByteArray table;
    for (const int index : zigzagOrder())
        table.append(char(qBound(1, (base[index] * 70 + 50) / 100, 255)));
    return table;
}

// The standard Huffman tables (JPEG standard, Annex K.3): class and id, 16
// code-length counts, then the symbols.
QByteArray huffmanTable(int classAndId, std::initializer_list<int> counts, std::initializer_list<int> symbols)
{
    QByteArray table(1, char(classAndId));
    for (const int count : counts)
        table.append(char(count));
    for (const int symbol : symbols)
        table.append(char(symbol));
    return table;
}

std::vector<QByteArray> standardHuffmanTables()
{
    return {
        huffmanTable(0x00, {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
        huffmanTable(0x10, {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
                     {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
                      0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0,
                      0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28,
                      0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
                      0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
                      0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
                      0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
                      0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5,
                      0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
                      0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
                      0xf9, 0xfa}),
        huffmanTable(0x01, {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
        huffmanTable(0x11, {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
                     {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71,
                      0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0,
                      0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26,
                      0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
                      0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
                      0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
                      0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5,
                      0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
                      0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
                      0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
                      0xf9, 0xfa}),
    };
}

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes.append(char(value));
    return bytes;
}

// Reads the exported file back marker by marker; every field of the format
// is checked against the standard's own numbers, not against the library.
TEST(JpegExport, fileIsBaselineJfifWithQuality65TablesAndStandardHuffmanCodes)
{
    const QByteArray bytes = platform::encodeJpeg(photoLike(1024, 768));
    const ParsedJpeg parsed = parseJpeg(bytes);

    std::vector<int> markers;
    for (const Segment& segment : parsed.segments)
        markers.push_back(segment.marker);
    // SOI, APP0, DQT x2, SOF0, DHT x4, SOS: baseline, nothing else.
    EXPECT_EQ(markers, (std::vector<int>{0xD8, 0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA}));
    ASSERT_EQ(parsed.segments.size(), 10u);

    // JFIF 1.01, density 1:1 with no unit, no thumbnail.
    EXPECT_EQ(parsed.segments[1].payload, QByteArray("JFIF\0", 5) + bytesOf({1, 1, 0, 0, 1, 0, 1, 0, 0}));

    // 8-bit tables 0 (luminance) and 1 (chrominance).
    EXPECT_EQ(parsed.segments[2].payload, bytesOf({0x00}) + expectedQuantTable(kLuminanceTable));
    EXPECT_EQ(parsed.segments[3].payload, bytesOf({0x01}) + expectedQuantTable(kChrominanceTable));

    // 8-bit samples, 768 rows of 1024, Y 2x2 on table 0, Cb and Cr 1x1 on table 1.
    EXPECT_EQ(parsed.segments[4].payload,
              bytesOf({8, 0x03, 0x00, 0x04, 0x00, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));

    const std::vector<QByteArray> huffman = standardHuffmanTables();
    for (size_t i = 0; i < huffman.size(); ++i)
        EXPECT_EQ(parsed.segments[5 + i].payload, huffman[i]) << "DHT " << i;

    // One interleaved scan of all three components over the whole spectrum.
    EXPECT_EQ(parsed.segments[9].payload, bytesOf({3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
    EXPECT_TRUE(parsed.afterScanHeader.endsWith(bytesOf({0xFF, 0xD9})));
}

TEST(JpegExport, decodesBackCloseToTheOriginal)
{
    const QImage original = photoLike(1024, 768);
    JpegImage jpeg;
    jpeg.loadFromMemory(platform::encodeJpeg(original));
    ASSERT_EQ(jpeg.bitmap().size(), original.size());
    qint64 difference = 0;
    for (int y = 0; y < original.height(); ++y) {
        const uchar* a = original.constScanLine(y);
        const uchar* b = jpeg.bitmap().constScanLine(y);
        for (int i = 0; i < original.width() * 3; ++i)
            difference += std::abs(int(a[i]) - int(b[i]));
    }
    const double mean = double(difference) / (original.width() * original.height() * 3);
    EXPECT_LT(mean, 6.0);
}

// The exported file must be exactly what cjpeg writes from the same pixels
// with the same settings; any input format is converted to 24-bit RGB first.
TEST(JpegExport, bytesEqualCjpegOfTheSamePixels)
{
    if (!haveTool("cjpeg"))
        GTEST_SKIP() << "cjpeg is not installed";
    QTemporaryDir folder;
    struct Case {
        const char* name;
        QImage image;
    };
    const Case cases[] = {
        {"export canvas", photoLike(1024, 768)},
        {"odd size", photoLike(227, 149)},
        {"one pixel", photoLike(1, 1)},
        {"32-bit input", photoLike(320, 200, QImage::Format_RGB32)},
        {"gray input", photoLike(100, 75, QImage::Format_Grayscale8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString ppm = folder.filePath(QLatin1String(c.name) + QStringLiteral(".ppm"));
        testsupport::writeFile(ppm, toPpm(c.image));
        const QByteArray reference = runTool(QStringLiteral("cjpeg"),
                                             {QStringLiteral("-quality"), QStringLiteral("65"), QStringLiteral("-dct"), QStringLiteral("fast"),
                                              QStringLiteral("-sample"), QStringLiteral("2x2,1x1,1x1"), QStringLiteral("-baseline"), ppm});
        ASSERT_FALSE(reference.isEmpty());
        EXPECT_TRUE(platform::encodeJpeg(c.image) == reference);
    }
}

TEST(JpegExport, emptyImage_givesLibraryMessage)
{
    try {
        platform::encodeJpeg(QImage());
        ADD_FAILURE() << "no error";
    } catch (const platform::JpegError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Empty JPEG image (DNL not supported)"));
    }
}

TEST_F(JpegTest, saveJpeg_writesTheEncodedBytes_overAnExistingFile)
{
    const QImage image = photoLike(1024, 768);
    const QString path = write(QStringLiteral("export.jpg"), QByteArrayLiteral("old content"));
    platform::saveJpeg(image, path);
    EXPECT_EQ(readFile(path), platform::encodeJpeg(image));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("export.jpg")});
}

TEST_F(JpegTest, saveJpeg_whereNoFileCanBeCreated_throwsCannotCreateFile)
{
    write(QStringLiteral("ficheiro"), "x");
    QDir(folder.path()).mkpath(QStringLiteral("pasta.jpg"));
    const QString paths[] = {
        folder.filePath(QStringLiteral("nao/existe/export.jpg")),  // no such folder
        folder.filePath(QStringLiteral("ficheiro/export.jpg")),    // a file where a folder should be
        folder.filePath(QStringLiteral("pasta.jpg")),              // a folder in the file's place
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        try {
            platform::saveJpeg(photoLike(64, 48), path);
            ADD_FAILURE() << "no error";
        } catch (const platform::FileCreateError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Cannot create file ") + path);
        }
    }
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("pasta.jpg"))).isDir());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("ficheiro"), QStringLiteral("pasta.jpg")}));
}

TEST_F(JpegTest, failedSave_leavesExistingFileUntouched)
{
    const QString path = write(QStringLiteral("export.jpg"), QByteArrayLiteral("previous export"));
    EXPECT_THROW(platform::saveJpeg(QImage(), path), platform::JpegError);
    EXPECT_EQ(readFile(path), QByteArrayLiteral("previous export"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("export.jpg")});
}

}  // namespace

// ---------------------------------------------------------------- a copy of one scan

namespace {

QByteArray encodeWithScans(const QImage& picture, const std::function<void(jpeg_compress_struct&)>& configure)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    std::vector<unsigned char> samples(size_t(rgb.width()) * rgb.height() * 3);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(samples.data() + size_t(y) * rgb.width() * 3, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    return encodeRaw(rgb.width(), rgb.height(), 3, JCS_RGB, JCS_YCbCr, samples, configure);
}

// One scan per component, each over the whole picture: several scans, none progressive.
const jpeg_scan_info kOneScanPerComponent[] = {
    {1, {0, 0, 0, 0}, 0, 63, 0, 0}, {1, {1, 0, 0, 0}, 0, 63, 0, 0}, {1, {2, 0, 0, 0}, 0, 63, 0, 0}};
// Progressive scans that stop short: the luminance's AC coefficients lack
// their last bit, which the library makes up for by smoothing the blocks.
const jpeg_scan_info kScansThatStopShort[] = {
    {3, {0, 1, 2, 0}, 0, 0, 0, 0}, {1, {0, 0, 0, 0}, 1, 63, 0, 1}, {1, {1, 0, 0, 0}, 1, 63, 0, 0},
    {1, {2, 0, 0, 0}, 1, 63, 0, 0}};

}  // namespace

// The viewer decodes the parts of a zoomed file of several scans from a copy
// of it in one scan; each part must be the very pixels the original has.
TEST(JpegSequentialCopy, decodesToThePixelsOfTheOriginalAtEveryScale)
{
    const QImage picture = photoLike(301, 203);
    const RegionFile files[] = {
        {"progressive 4:2:0", encodeSampled(picture, 2, 2, true)},
        {"progressive 4:4:4", encodeSampled(picture, 1, 1, true)},
        {"progressive arithmetic",
         encodeWithScans(picture, [](jpeg_compress_struct& info) {
             info.arith_code = TRUE;
             jpeg_simple_progression(&info);
         })},
        {"progressive grey",
         encodeRaw(97, 61, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, patternSamples(97, 61, 1),
                   [](jpeg_compress_struct& info) { jpeg_simple_progression(&info); })},
        {"one scan per component", encodeWithScans(picture, [](jpeg_compress_struct& info) {
             info.scan_info = kOneScanPerComponent;
             info.num_scans = 3;
         })},
    };
    for (const RegionFile& file : files) {
        SCOPED_TRACE(file.name);
        const QByteArray copy = platform::jpegSequentialCopy(file.bytes);
        ASSERT_FALSE(copy.isEmpty());
        EXPECT_TRUE(platform::jpegSequentialCopy(copy).isEmpty());  // one scan now
        for (int eighths = 1; eighths <= 8; ++eighths) {
            const QSize scaled = platform::jpegScaledSize(platform::jpegFrameSize(file.bytes).value_or(QSize()), eighths);
            JpegImage original;
            original.loadFromMemory(file.bytes, scaled);
            JpegImage copied;
            copied.loadFromMemory(copy, scaled);
            ASSERT_EQ(copied.bitmap().size(), scaled) << eighths;
            EXPECT_TRUE(samePixels(copied.bitmap(), original.bitmap())) << eighths;
            const QRect part(scaled.width() / 3, scaled.height() / 3, scaled.width() / 2, scaled.height() / 2);
            EXPECT_TRUE(samePixels(platform::decodeJpegRegion(copy, eighths, part), original.bitmap().copy(part)))
                << eighths;
        }
    }
}

TEST(JpegSequentialCopy, isNotMadeOfOneScanNorOfScansThatStopShort)
{
    const QImage picture = photoLike(160, 120);
    EXPECT_TRUE(platform::jpegSequentialCopy(platform::encodeJpeg(picture)).isEmpty());
    const QByteArray short_ = encodeWithScans(picture, [](jpeg_compress_struct& info) {
        info.scan_info = kScansThatStopShort;
        info.num_scans = 4;
    });
    JpegImage decoded;
    decoded.loadFromMemory(short_);  // a sound file all the same
    EXPECT_TRUE(platform::jpegSequentialCopy(short_).isEmpty());
    EXPECT_THROW(platform::jpegSequentialCopy(QByteArray("not a picture")), platform::JpegError);
}

// A print at a printer's resolution asks for as many pixels of a huge picture
// as one decode may hold, and no fewer.
TEST(JpegAffordableScale, lowersTheScaleOnlyAsFarAsADecodeMayHold)
{
    const QByteArray baseline = hostilejpeg::encodeFlat(16, 16, false);
    const QByteArray progressive = hostilejpeg::encodeFlat(16, 16, true);
    const struct {
        const char* name;
        QByteArray bytes;
        QSize wanted;
        int eighths;
    } cases[] = {
        {"6000x4000 whole", hostilejpeg::claimingSize(baseline, 6000, 4000), QSize(6000, 4000), 8},
        {"6000x4000 for a screen", hostilejpeg::claimingSize(baseline, 6000, 4000), QSize(750, 500), 1},
        // 324 MB whole; 9000x6750 is 174 MB.
        {"12000x9000 whole", hostilejpeg::claimingSize(baseline, 12000, 9000), QSize(12000, 9000), 6},
        // Its coefficients take 144 MB whatever the scale; 5000x3750 adds 54.
        {"progressive 8000x6000 whole", hostilejpeg::claimingSize(progressive, 8000, 6000), QSize(8000, 6000), 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::jpegAffordableScale(c.bytes, c.wanted), c.eighths) << c.name;
    // Its coefficients alone pass the limit.
    EXPECT_THROW(platform::jpegAffordableScale(hostilejpeg::claimingSize(progressive, 11000, 11000), QSize(100, 100)),
                 platform::JpegError);
}
