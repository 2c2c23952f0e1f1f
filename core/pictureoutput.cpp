#include "pictureoutput.h"

#include "apptitle.h"
#include "canvas.h"
#include "errors.h"
#include "printjob.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

bool isGrayIndexed(const QImage& image)
{
    if (image.format() == QImage::Format_Grayscale8)
        return true;
    if (image.format() != QImage::Format_Indexed8)
        return false;
    const QList<QRgb> table = image.colorTable();
    if (table.size() != 256)
        return false;
    for (int i = 0; i < 256; ++i) {
        if (table[i] != qRgb(i, i, i))
            return false;
    }
    return true;
}

// sums[i] = the sum of rows[r][i] over the rows, for every byte of a large
// picture: the bulk of an export's time. GCC at -O2 leaves such loops
// scalar, so on x86 they are spelled out with vector instructions: SSE2,
// which every x86-64 processor has, or AVX2 where the processor has it
// (twice the bytes per step). Each step adds up a run of all rows in
// registers and stores it once.
void sumRowsTail(std::uint16_t* sums, const uchar* const* rows, int rowCount, int from, int count)
{
    for (int i = from; i < count; ++i) {
        std::uint16_t sum = 0;
        for (int r = 0; r < rowCount; ++r)
            sum = std::uint16_t(sum + rows[r][i]);
        sums[i] = sum;
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
#define TESSALY_X86_VECTORS 1

void sumRowsSse2(std::uint16_t* sums, const uchar* const* rows, int rowCount, int count)
{
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i low = zero;
        __m128i high = zero;
        for (int r = 0; r < rowCount; ++r) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + i));
            low = _mm_add_epi16(low, _mm_unpacklo_epi8(bytes, zero));
            high = _mm_add_epi16(high, _mm_unpackhi_epi8(bytes, zero));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i + 8), high);
    }
    sumRowsTail(sums, rows, rowCount, i, count);
}

__attribute__((target("avx2"))) void sumRowsAvx2(std::uint16_t* sums, const uchar* const* rows, int rowCount,
                                                 int count)
{
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        __m256i low = _mm256_setzero_si256();
        __m256i high = _mm256_setzero_si256();
        for (int r = 0; r < rowCount; ++r) {
            const auto* run = reinterpret_cast<const __m128i*>(rows[r] + i);
            low = _mm256_add_epi16(low, _mm256_cvtepu8_epi16(_mm_loadu_si128(run)));
            high = _mm256_add_epi16(high, _mm256_cvtepu8_epi16(_mm_loadu_si128(run + 1)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i + 16), high);
    }
    sumRowsTail(sums, rows, rowCount, i, count);
}
#endif

void sumRows(std::uint16_t* sums, const uchar* const* rows, int rowCount, int count)
{
#if defined(TESSALY_X86_VECTORS)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        sumRowsAvx2(sums, rows, rowCount, count);
    else
        sumRowsSse2(sums, rows, rowCount, count);
#else
    sumRowsTail(sums, rows, rowCount, 0, count);
#endif
}

// Column sums of up to this many rows fit 16 bits (257 x 255 < 65536).
constexpr int kMaxRowsPerSum = 257;
// Block sums of up to this many pixels stay below 2^24, which the rounding
// division of boxAverage() needs.
constexpr int kMaxBlockArea = 65536;

// Whether boxAverage() can shrink picture to size: at least two source
// pixels per target pixel each way, so every target pixel averages a block
// of two or more, and blocks whose sums fit.
bool boxAverageFits(const QImage& picture, QSize size, int channels)
{
    if (channels == 0 || picture.width() < 2 * size.width() || picture.height() < 2 * size.height())
        return false;
    const int maxColumns = (picture.width() + size.width() - 1) / size.width();
    const int maxRows = (picture.height() + size.height() - 1) / size.height();
    return maxRows <= kMaxRowsPerSum && std::int64_t(maxColumns) * maxRows <= kMaxBlockArea;
}

// Shrinks the picture by averaging: target pixel (x, y) is the mean of the
// source block from column x * sw / dw up to (x + 1) * sw / dw and the same
// for rows. The blocks tile the picture, so every source pixel counts once;
// at the two or more pixels per block that boxAverageFits() asks, blocks one
// pixel larger or smaller than their neighbours are not to be seen.
//
// A band of rows is summed first, byte by byte across the full width, with
// vector additions (sumRows); only the band's sums are then added up pixel
// by pixel. This reads every byte once, which smooth scaling of a 24-bit
// picture of 6000x4000 does tens of times more slowly.
QImage boxAverage(const QImage& picture, QSize size, int channels)
{
    const int sourceWidth = picture.width();
    const int sourceHeight = picture.height();
    const int width = size.width();
    const int height = size.height();
    std::vector<int> columnStarts(static_cast<std::size_t>(width) + 1);
    for (int x = 0; x <= width; ++x)
        columnStarts[std::size_t(x)] = int(std::int64_t(x) * sourceWidth / width);
    std::vector<int> rowStarts(static_cast<std::size_t>(height) + 1);
    for (int y = 0; y <= height; ++y)
        rowStarts[std::size_t(y)] = int(std::int64_t(y) * sourceHeight / height);

    // sum / area, rounded, as a multiplication: sums stay below 2^24.
    const int maxColumns = (sourceWidth + width - 1) / width;
    const int maxRows = (sourceHeight + height - 1) / height;
    std::vector<std::uint64_t> reciprocals(static_cast<std::size_t>(maxColumns) * std::size_t(maxRows) + 1);
    for (std::size_t area = 1; area < reciprocals.size(); ++area)
        reciprocals[area] = ((std::uint64_t(1) << 40) + area / 2) / area;
    const auto average = [](std::uint32_t sum, std::uint64_t reciprocal) {
        return int((sum * reciprocal + (std::uint64_t(1) << 39)) >> 40);
    };

    // Blocks are baseWidth or baseWidth + 1 columns wide, unevenly mixed. The
    // loop over a block's columns always runs baseWidth times, so the
    // processor predicts it, and the odd column is added branch-free, times
    // 0 or 1; that reads one pixel past the last block, hence the padding.
    const int baseWidth = sourceWidth / width;
    QImage result(size, QImage::Format_RGB32);
    const int rowValues = sourceWidth * channels;
    std::vector<std::uint16_t> columnSums(static_cast<std::size_t>(rowValues + channels));
    std::vector<const uchar*> rows(static_cast<std::size_t>(maxRows));
    for (int y = 0; y < height; ++y) {
        const int firstRow = rowStarts[std::size_t(y)];
        const int band = rowStarts[std::size_t(y) + 1] - firstRow;
        for (int r = 0; r < band; ++r)
            rows[std::size_t(r)] = picture.constScanLine(firstRow + r);
        sumRows(columnSums.data(), rows.data(), band, rowValues);

        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        const std::uint16_t* sums = columnSums.data();
        for (int x = 0; x < width; ++x) {
            const int blockWidth = columnStarts[std::size_t(x) + 1] - columnStarts[std::size_t(x)];
            const std::uint32_t odd = std::uint32_t(blockWidth - baseWidth);
            const std::uint64_t reciprocal = reciprocals[std::size_t(blockWidth * band)];
            if (channels == 3) {
                std::uint32_t red = 0;
                std::uint32_t green = 0;
                std::uint32_t blue = 0;
                for (int k = 0; k < baseWidth; ++k, sums += 3) {
                    red += sums[0];
                    green += sums[1];
                    blue += sums[2];
                }
                red += odd * sums[0];
                green += odd * sums[1];
                blue += odd * sums[2];
                sums += 3 * odd;
                out[x] = qRgb(average(red, reciprocal), average(green, reciprocal), average(blue, reciprocal));
            } else {
                std::uint32_t gray = 0;
                for (int k = 0; k < baseWidth; ++k)
                    gray += *sums++;
                gray += odd * *sums;
                sums += odd;
                const int level = average(gray, reciprocal);
                out[x] = qRgb(level, level, level);
            }
        }
    }
    return result;
}

// The picture stretched to size, whatever its proportions, as 32-bit RGB.
// A picture at least twice as large each way (a photograph shown reduced,
// or at full size) is averaged down by boxAverage(); anything else is small
// enough for Qt's smooth scaling, which weighs partial pixels too.
QImage stretched(const QImage& picture, QSize size)
{
    const int channels = isGrayIndexed(picture) ? 1 : picture.format() == QImage::Format_RGB888 ? 3 : 0;
    if (boxAverageFits(picture, size, channels))
        return boxAverage(picture, size, channels);
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    if (source.size() == size)
        return source;
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

TRect toTRect(const QRect& rect)
{
    return TRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

void drawLegends(platform::Canvas& canvas, const QRect& target, const TLinks& links)
{
    const TRect box = toTRect(target);
    for (int i = 0; i < links.Count; ++i)
        DrawLegend(canvas, box, links, i);
}

}  // namespace

QImage RenderPictureForExport(const QImage& picture, const TLinks& links, bool legends)
{
    // Drawn in 32 bits, where Qt paints fastest, and handed over in the
    // 24 bits the JPEG encoder and the clipboard take. A zero-byte picture
    // file holds no picture: stretching it draws nothing on the blank bitmap,
    // and the legends go over that as over any picture.
    QImage bitmap;
    if (picture.isNull()) {
        bitmap = QImage(kExportSize, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
    } else {
        bitmap = stretched(picture, kExportSize);
    }
    if (legends) {
        QPainter painter(&bitmap);
        platform::PainterCanvas canvas(painter);
        drawLegends(canvas, QRect(QPoint(0, 0), kExportSize), links);
    }
    return bitmap.convertToFormat(QImage::Format_RGB888);
}

QRect FitToPage(QSize pageSize, QSize pictureSize)
{
    const std::int64_t pageWidth = pageSize.width();
    const std::int64_t pageHeight = pageSize.height();
    const std::int64_t pictureWidth = pictureSize.width();
    const std::int64_t pictureHeight = pictureSize.height();
    if (pictureWidth <= 0 || pictureHeight <= 0 || pageWidth <= 0 || pageHeight <= 0)
        return QRect();
    // k = PW / pw; the picture is too tall at full page width when
    // k * ph > PH. Whole-number arithmetic keeps trunc() exact where the
    // result is a whole number (4.8 * 500 is 2399.999... in floating point).
    std::int64_t width = pageWidth;
    std::int64_t height = pageWidth * pictureHeight / pictureWidth;
    if (pageWidth * pictureHeight > pageHeight * pictureWidth) {
        width = pageHeight * pictureWidth / pictureHeight;
        height = pageHeight;
    }
    const std::int64_t left = (pageWidth - width) / 2;
    const std::int64_t top = (pageHeight - height) / 2;
    return QRect(int(left), int(top), int(width), int(height));
}

void PrintPicture(platform::PrintJob& job, const QImage& picture, QSize pictureSize, const TLinks& links, bool legends)
{
    if (picture.isNull() || pictureSize.isEmpty())
        throw platform::Error(QStringLiteral("No picture to print"));
    job.beginDoc(AppTitle);
    const QRect target = FitToPage(job.pageSize(), pictureSize);
    if (target.isEmpty())
        throw platform::Error(QStringLiteral("The page has no printable area"));
    platform::Canvas& canvas = job.canvas();
    canvas.stretchDraw(target, picture);
    if (legends)
        drawLegends(canvas, target, links);
    job.endDoc();
}
