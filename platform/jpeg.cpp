#include "jpeg.h"

#include "contentfiles.h"
#include "errors.h"
#include "outputfile.h"

#include <algorithm>
#include <optional>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

namespace {

// What a picture may ask for. A 6000x4000 photograph has 24 million pixels
// and needs 72 MB decoded at full size; a file whose header claims far more
// (a 630-byte file may claim 65500x65500) is refused before anything is
// allocated. A progressive file keeps every coefficient of the whole picture
// while its scans come in, whatever the scale it is decoded at, so that
// buffer counts too; and every scan is a pass over the whole picture, so a
// file with hundreds of scans would take seconds.
constexpr qint64 kPixelLimit = qint64(1) << 27;          // 134 million pixels
// The most any one decode may take, bitmap and coefficients together: with
// what the program holds besides, a picture never takes it past 300 MB. A
// 214-byte arithmetic-coded file may claim 11000x11000 pixels (363 MB
// decoded), as its coding lets a file end early and stand for zeros.
constexpr qint64 kDecodeMemoryLimit = qint64(192) << 20;  // bitmap plus coefficients
constexpr int kScanLimit = 32;                           // real files have about ten
// Counted in blocks, a scan of one of three components is a third of a pass
// or less; encoders' scripts make five to ten passes over the whole picture.
constexpr int kPassLimit = 24;

QString tooManyScans()
{
    return QStringLiteral("Imagem com varreduras demais (mais de %1)").arg(kScanLimit);
}

// libjpeg reports errors through a callback that must not return. It jumps
// back to the C++ frame that made the call, which then throws; an exception
// thrown from the callback itself would have to unwind through the library's
// C frames.
struct ErrorHandler {
    jpeg_error_mgr manager;  // first, so the library's pointer to it is a pointer to this
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool tooManyScans;  // set instead of a message when the scan limit stopped the decode
    const DecodeCancelled* cancelled;  // asked while decoding; may be null
    bool wasCancelled;  // set instead of a message when the caller asked to stop
};

[[noreturn]] void jumpOut(j_common_ptr info)
{
    auto* handler = reinterpret_cast<ErrorHandler*>(info->err);
    (*info->err->format_message)(info, handler->message);
    std::longjmp(handler->jump, 1);
}

void onMessage(j_common_ptr info, int level)
{
    // Level -1 is a warning (corrupt data the library would step over); the
    // first one ends the decode like an error. Higher levels are trace output.
    if (level < 0) {
        ++info->err->num_warnings;
        jumpOut(info);
    }
}

jpeg_error_mgr* installHandler(ErrorHandler& handler)
{
    jpeg_error_mgr* manager = jpeg_std_error(&handler.manager);
    manager->error_exit = jumpOut;
    manager->emit_message = onMessage;
    handler.message[0] = '\0';
    handler.tooManyScans = false;
    handler.cancelled = nullptr;
    handler.wasCancelled = false;
    return manager;
}

// Runs a group of library calls; an error inside them lands here and is
// thrown as a JpegError. The jump skips the calls' own frames, so they must
// not own anything with a destructor: every buffer lives outside.
template <typename Calls>
void runGuarded(ErrorHandler& handler, Calls&& calls)
{
    if (setjmp(handler.jump) != 0) {
        if (handler.wasCancelled)
            throw JpegDecodeCancelled();
        if (handler.tooManyScans)
            throw JpegError(tooManyScans());
        throw JpegError(QString::fromLatin1(handler.message));
    }
    calls();
}

// Called by the library before each piece of input it consumes and each
// group of rows it puts out; a file past the scan limit is stopped here,
// before its next scan is decoded, and so is a decode its caller no longer
// wants.
void checkScanCount(j_common_ptr common)
{
    if (!common->is_decompressor)
        return;
    const auto* info = reinterpret_cast<j_decompress_ptr>(common);
    auto* handler = reinterpret_cast<ErrorHandler*>(common->err);
    if (info->input_scan_number > kScanLimit) {
        handler->tooManyScans = true;
        std::longjmp(handler->jump, 1);
    }
    if (handler->cancelled && *handler->cancelled && (*handler->cancelled)()) {
        handler->wasCancelled = true;
        std::longjmp(handler->jump, 1);
    }
}

void createStruct(jpeg_decompress_struct* info) { jpeg_create_decompress(info); }
void createStruct(jpeg_compress_struct* info) { jpeg_create_compress(info); }
void destroyStruct(jpeg_decompress_struct* info) { jpeg_destroy_decompress(info); }
void destroyStruct(jpeg_compress_struct* info) { jpeg_destroy_compress(info); }

// Owns a jpeg_decompress_struct or jpeg_compress_struct for its whole life,
// whatever path an error takes.
template <typename Info>
class LibjpegStruct {
public:
    LibjpegStruct()
    {
        std::memset(&info_, 0, sizeof info_);
        info_.err = installHandler(handler_);
        try {
            run([this] { createStruct(&info_); });
        } catch (...) {
            destroyStruct(&info_);
            throw;
        }
    }
    ~LibjpegStruct() { destroyStruct(&info_); }
    LibjpegStruct(const LibjpegStruct&) = delete;
    LibjpegStruct& operator=(const LibjpegStruct&) = delete;

    Info& info() { return info_; }
    ErrorHandler& handler() { return handler_; }
    template <typename Calls>
    void run(Calls&& calls) { runGuarded(handler_, std::forward<Calls>(calls)); }

private:
    ErrorHandler handler_;
    Info info_;
};

using Decompressor = LibjpegStruct<jpeg_decompress_struct>;
using Compressor = LibjpegStruct<jpeg_compress_struct>;

const QSize kFullSize(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());

int scaledSide(int side, int eighths)
{
    return int((qint64(side) * eighths + 7) / 8);
}

// A 6000x4000 bitmap is 72 MB. Touching freshly mapped memory 4 KB page by
// page costs more here than the whole decode (about 180 ms against 8 ms for
// the same memory on 2 MB pages), so big bitmaps ask for transparent huge
// pages. Where the kernel declines, this is an ordinary allocation.
QImage allocateBitmap(int width, int height, QImage::Format format)
{
    const int bytesPerPixel = QImage::toPixelFormat(format).bitsPerPixel() / 8;
    const qint64 bytesPerLine = (qint64(width) * bytesPerPixel + 3) & ~qint64(3);
    const qint64 bytes = bytesPerLine * height;
    constexpr qint64 kHugePage = qint64(2) << 20;
    if (bytes < 4 * kHugePage || bytesPerLine > std::numeric_limits<int>::max())
        return QImage(width, height, format);

    const size_t rounded = size_t((bytes + kHugePage - 1) & ~(kHugePage - 1));
    void* data = std::aligned_alloc(size_t(kHugePage), rounded);
    if (!data)
        return QImage();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(data, rounded, MADV_HUGEPAGE);
#endif
    QImage image(static_cast<uchar*>(data), width, height, qsizetype(bytesPerLine), format,
                 [](void* memory) { std::free(memory); }, data);
    if (image.isNull())
        std::free(data);
    return image;
}

QList<QRgb> grayPalette()
{
    QList<QRgb> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = qRgb(i, i, i);
    return palette;
}

// The memory the library keeps for a file that has several scans: every
// coefficient block of every component, at full resolution.
qint64 coefficientBytes(jpeg_decompress_struct& info)
{
    if (!jpeg_has_multiple_scans(&info))
        return 0;
    const auto roundUp = [](qint64 value, qint64 step) { return (value + step - 1) / step * step; };
    qint64 bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        bytes += roundUp(component.width_in_blocks, component.h_samp_factor)
                 * roundUp(component.height_in_blocks, component.v_samp_factor) * qint64(sizeof(JBLOCK));
    }
    return bytes;
}

void refuseTooManyPixels(const jpeg_decompress_struct& info)
{
    if (qint64(info.image_width) * info.image_height > kPixelLimit)
        throw JpegError(QStringLiteral("Imagem grande demais: %1x%2 pixels (o limite é de %3 milhões de pixels)")
                            .arg(info.image_width)
                            .arg(info.image_height)
                            .arg(kPixelLimit / 1000000));
}

// Every scan of a file, counted from its markers before the library decodes
// any: a scan's header names its components, and its coded data runs to the
// next marker that is not a restart marker or a stuffed byte. The library
// reads the same markers in the same way, and stops with an error where this
// walk stops early.
struct ScanWork {
    int scans = 0;
    qint64 blocks = 0;  // blocks decoded, summed over the scans
};

ScanWork scanWorkOf(const QByteArray& bytes, const jpeg_decompress_struct& info)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    const auto byteAt = [&](qsizetype i) { return i < size ? data[i] : uchar(0); };
    const auto blocksOf = [&](int id) {
        for (int c = 0; c < info.num_components; ++c) {
            if (info.comp_info[c].component_id == id)
                return qint64(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
        }
        return qint64(0);
    };
    ScanWork work;
    qsizetype i = 2;  // after the start of image
    while (i + 1 < size && byteAt(i) == 0xFF) {
        const uchar marker = byteAt(i + 1);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0xD9)  // end of image
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        const int length = (byteAt(i + 2) << 8) | byteAt(i + 3);
        if (length < 2)
            break;
        if (marker == 0xDA) {
            ++work.scans;
            for (int k = 0; k < byteAt(i + 4); ++k)
                work.blocks += blocksOf(byteAt(i + 5 + 2 * k));
            i += 2 + length;
            // The coded data: 0xFF is followed by a stuffed 0, a restart
            // marker, or another fill byte before the next marker.
            while (i < size) {
                const void* next = std::memchr(data + i, 0xFF, size_t(size - i));
                if (!next) {
                    i = size;
                    break;
                }
                i = static_cast<const uchar*>(next) - data;
                const uchar after = byteAt(i + 1);
                if (after == 0xFF)
                    ++i;
                else if (after == 0x00 || (after >= 0xD0 && after <= 0xD7))
                    i += 2;
                else
                    break;
            }
            continue;
        }
        i += 2 + length;
    }
    return work;
}

// Each scan is a pass over the coefficients of the components it holds, so a
// file with hundreds of them takes seconds whatever the scale; it is refused
// before the first is decoded.
void refuseTooManyScans(const QByteArray& bytes, jpeg_decompress_struct& info)
{
    if (!jpeg_has_multiple_scans(&info))
        return;
    const ScanWork work = scanWorkOf(bytes, info);
    if (work.scans > kScanLimit)
        throw JpegError(tooManyScans());
    qint64 pictureBlocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        pictureBlocks += qint64(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
    const qint64 passes = (work.blocks + pictureBlocks - 1) / std::max<qint64>(pictureBlocks, 1);
    if (passes > kPassLimit)
        throw JpegError(QStringLiteral("Imagem com varreduras demais (%1 varreduras, %2 passagens pela imagem; o limite é de %3)")
                            .arg(work.scans)
                            .arg(passes)
                            .arg(kPassLimit));
}

void refuseTooMuchMemory(const jpeg_decompress_struct& info, qint64 bitmapBytes, qint64 coefficients)
{
    const qint64 needed = bitmapBytes + coefficients;
    if (needed > kDecodeMemoryLimit)
        throw JpegError(QStringLiteral("Memória insuficiente: a imagem de %1x%2 pixels pede %3 MB (o limite é de %4 MB)")
                            .arg(info.image_width)
                            .arg(info.image_height)
                            .arg(needed >> 20)
                            .arg(kDecodeMemoryLimit >> 20));
}

// Whether the library smooths the blocks of this progressive file when it
// decodes it: when some of the low coefficients of a component are not
// complete after the last scan (a file whose scans stop short), it blurs
// them. A copy with the same coefficients in one scan would decode without
// that; such a file is not copied.
bool smoothedWhenDecoded(const jpeg_decompress_struct& info)
{
    if (!info.progressive_mode || !info.coef_bits || !info.do_block_smoothing)
        return false;
    // The library looks at the DC and the first nine AC coefficients.
    constexpr int kCoefficientsLookedAt = 10;
    for (int c = 0; c < info.num_components; ++c) {
        for (int k = 0; k < kCoefficientsLookedAt; ++k) {
            if (info.coef_bits[c][k] != 0)
                return true;
        }
    }
    return false;
}

// Decoded for the screen, a picture takes the raster's own 32-bit pixels
// (0xffRRGGBB words), which a pixmap takes over without converting; any
// other is kept in 3 bytes a pixel (1 when gray), for the memory.
enum class PixelLayout { Compact, Screen };

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE kScreenColorSpace = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE kScreenColorSpace = JCS_EXT_XRGB;
#endif

// What the header said, once a decode is set up.
struct DecodeSetup {
    QSize fullSize;
    bool gray = false;
    PixelLayout layout = PixelLayout::Compact;
    qint64 coefficients = 0;  // what a file of several scans keeps besides the bitmap
};

// Reads the header and sets the decode up as every decode here is done (fast
// integer inverse DCT, no fancy upsampling, RGB or gray) at the DCT scale
// n/8 that scaleFor picks from the picture's own size. The header alone says
// what the decode will ask for: a file the limits refuse is refused here,
// before anything large is allocated. The output size is in the struct.
template <typename ScaleFor>
DecodeSetup setUpDecode(Decompressor& decompressor, jpeg_progress_mgr& progress, const QByteArray& bytes,
                        ScaleFor&& scaleFor, PixelLayout layout = PixelLayout::Compact)
{
    jpeg_decompress_struct& info = decompressor.info();
    progress.progress_monitor = checkScanCount;
    decompressor.run([&] {
        info.mem->max_memory_to_use = long(kDecodeMemoryLimit);
        info.progress = &progress;
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
    });

    refuseTooManyPixels(info);
    refuseTooManyScans(bytes, info);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        throw JpegError(QStringLiteral("BMP output must be grayscale or RGB"));
    DecodeSetup setup;
    setup.gray = info.jpeg_color_space == JCS_GRAYSCALE;
    setup.fullSize = QSize(int(info.image_width), int(info.image_height));
    setup.layout = layout;
    info.out_color_space = layout == PixelLayout::Screen ? kScreenColorSpace : setup.gray ? JCS_GRAYSCALE : JCS_RGB;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.quantize_colors = FALSE;
    info.scale_num = unsigned(scaleFor(setup.fullSize));
    info.scale_denom = 8;
    decompressor.run([&] {
        jpeg_calc_output_dimensions(&info);
        setup.coefficients = coefficientBytes(info);
    });
    return setup;
}

QImage::Format formatOf(const DecodeSetup& setup)
{
    if (setup.layout == PixelLayout::Screen)
        return QImage::Format_RGB32;
    return setup.gray ? QImage::Format_Indexed8 : QImage::Format_RGB888;
}

int bytesPerPixelOf(const DecodeSetup& setup)
{
    return QImage::toPixelFormat(formatOf(setup)).bitsPerPixel() / 8;
}

// Sets up the decode of the whole picture at the scale for minimumSize, and
// refuses it when the bitmap and the coefficients together would need more
// memory than a decode may take.
DecodeSetup setUpWholeDecode(Decompressor& decompressor, jpeg_progress_mgr& progress, const QByteArray& bytes,
                             QSize minimumSize, PixelLayout layout = PixelLayout::Compact)
{
    const DecodeSetup setup = setUpDecode(
        decompressor, progress, bytes, [&](QSize fullSize) { return jpegScaleFor(fullSize, minimumSize); }, layout);
    const jpeg_decompress_struct& info = decompressor.info();
    refuseTooMuchMemory(info, qint64(info.output_width) * bytesPerPixelOf(setup) * info.output_height,
                        setup.coefficients);
    return setup;
}

// Decodes into target, which is reused when it has the right size and format
// and nobody else holds it (writing into it then copies nothing), else
// replaced by a new bitmap. On failure target holds a partial decode. Returns
// the picture's own size.
QSize decodeJpeg(const QByteArray& bytes, QSize minimumSize, QImage& target, const DecodeCancelled& cancelled,
                 PixelLayout layout = PixelLayout::Compact)
{
    Decompressor decompressor;
    decompressor.handler().cancelled = &cancelled;
    jpeg_decompress_struct& info = decompressor.info();
    jpeg_progress_mgr progress{};
    const DecodeSetup setup = setUpWholeDecode(decompressor, progress, bytes, minimumSize, layout);

    const int width = int(info.output_width);
    const int height = int(info.output_height);
    const QImage::Format format = formatOf(setup);
    if (target.width() != width || target.height() != height || target.format() != format || !target.isDetached()) {
        target = QImage();  // gives its memory back before asking for more
        target = allocateBitmap(width, height, format);
        if (target.isNull())
            throw JpegError(QStringLiteral("Memória insuficiente para uma imagem de %1x%2 pixels").arg(width).arg(height));
    }
    if (format == QImage::Format_Indexed8)
        target.setColorTable(grayPalette());

    // The library writes straight into the bitmap's rows, as many per call as
    // it has ready, so no row is copied.
    std::vector<JSAMPROW> rows(static_cast<size_t>(height));
    uchar* const first = target.bits();
    const qsizetype stride = target.bytesPerLine();
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = first + y * stride;

    JSAMPROW* const rowList = rows.data();
    decompressor.run([&] {
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height)
            jpeg_read_scanlines(&info, rowList + info.output_scanline, info.output_height - info.output_scanline);
        // Reading on to the end marker is what reports junk between the last
        // scan and the end of the file.
        jpeg_finish_decompress(&info);
    });
    return setup.fullSize;
}

// Collects the encoder's output in a QByteArray grown by doubling.
struct ByteArrayDestination {
    jpeg_destination_mgr manager;  // first, so the library's pointer to it is a pointer to this
    QByteArray* bytes;
    qsizetype initialSize;
};

ByteArrayDestination& destinationOf(j_compress_ptr info)
{
    return *reinterpret_cast<ByteArrayDestination*>(info->dest);
}

// Resizing may throw, which must not cross the library's frames: a failure
// becomes the library's own out-of-memory error instead.
bool resizeOutput(j_compress_ptr info, qsizetype size)
{
    ByteArrayDestination& destination = destinationOf(info);
    try {
        destination.bytes->resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void startOutput(j_compress_ptr info)
{
    ByteArrayDestination& destination = destinationOf(info);
    if (!resizeOutput(info, destination.initialSize))
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 1);
    destination.manager.next_output_byte = reinterpret_cast<JOCTET*>(destination.bytes->data());
    destination.manager.free_in_buffer = size_t(destination.bytes->size());
}

boolean growOutput(j_compress_ptr info)
{
    ByteArrayDestination& destination = destinationOf(info);
    const qsizetype used = destination.bytes->size();
    if (!resizeOutput(info, used * 2))
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 2);
    destination.manager.next_output_byte = reinterpret_cast<JOCTET*>(destination.bytes->data()) + used;
    destination.manager.free_in_buffer = size_t(destination.bytes->size() - used);
    return TRUE;
}

void finishOutput(j_compress_ptr info)
{
    ByteArrayDestination& destination = destinationOf(info);
    destination.bytes->truncate(destination.bytes->size() - qsizetype(destination.manager.free_in_buffer));
}

}  // namespace

QSize jpegDecodedSize(const QByteArray& bytes)
{
    return jpegDecodedSize(bytes, kFullSize);
}

QSize jpegDecodedSize(const QByteArray& bytes, QSize minimumSize)
{
    if (bytes.isEmpty())
        return QSize(0, 0);
    Decompressor decompressor;
    jpeg_decompress_struct& info = decompressor.info();
    jpeg_progress_mgr progress{};
    setUpWholeDecode(decompressor, progress, bytes, minimumSize);
    return QSize(int(info.output_width), int(info.output_height));
}

int jpegAffordableScale(const QByteArray& bytes, QSize minimumSize)
{
    Decompressor decompressor;
    jpeg_decompress_struct& info = decompressor.info();
    jpeg_progress_mgr progress{};
    const DecodeSetup setup = setUpDecode(
        decompressor, progress, bytes, [&](QSize fullSize) { return jpegScaleFor(fullSize, minimumSize); });
    const auto bitmapBytes = [&](int eighths) {
        const QSize scaled = jpegScaledSize(setup.fullSize, eighths);
        return qint64(scaled.width()) * bytesPerPixelOf(setup) * scaled.height();
    };
    int eighths = int(info.scale_num);
    while (eighths > 1 && bitmapBytes(eighths) + setup.coefficients > kDecodeMemoryLimit)
        --eighths;
    refuseTooMuchMemory(info, bitmapBytes(eighths), setup.coefficients);
    return eighths;
}

QByteArray jpegSequentialCopy(const QByteArray& bytes, const DecodeCancelled& cancelled)
{
    Decompressor decompressor;
    decompressor.handler().cancelled = &cancelled;
    jpeg_decompress_struct& info = decompressor.info();
    jpeg_progress_mgr progress{};
    const DecodeSetup setup = setUpDecode(decompressor, progress, bytes, [](QSize) { return 8; });
    if (!jpeg_has_multiple_scans(&info))
        return QByteArray();
    refuseTooMuchMemory(info, 0, setup.coefficients);
    jvirt_barray_ptr* coefficients = nullptr;
    decompressor.run([&] { coefficients = jpeg_read_coefficients(&info); });
    if (smoothedWhenDecoded(info))
        return QByteArray();

    QByteArray copy;
    ByteArrayDestination destination{{}, &copy, std::max<qsizetype>(bytes.size() + bytes.size() / 2, 16384)};
    destination.manager.init_destination = startOutput;
    destination.manager.empty_output_buffer = growOutput;
    destination.manager.term_destination = finishOutput;
    Compressor compressor;
    jpeg_compress_struct& output = compressor.info();
    compressor.run([&] {
        output.dest = &destination.manager;
        // The library's defaults for what the source does not fix: one
        // interleaved scan, the standard Huffman tables, which code every
        // coefficient an 8-bit file can hold.
        jpeg_copy_critical_parameters(&info, &output);
        output.arith_code = FALSE;
        output.optimize_coding = FALSE;
        jpeg_write_coefficients(&output, coefficients);
        jpeg_finish_compress(&output);
    });
    return copy;
}

int jpegScaleFor(QSize pictureSize, QSize minimumSize)
{
    for (int eighths = 1; eighths < 8; ++eighths) {
        if (scaledSide(pictureSize.width(), eighths) >= minimumSize.width()
            && scaledSide(pictureSize.height(), eighths) >= minimumSize.height())
            return eighths;
    }
    return 8;
}

QSize jpegScaledSize(QSize pictureSize, int eighths)
{
    return QSize(scaledSide(pictureSize.width(), eighths), scaledSide(pictureSize.height(), eighths));
}

void JpegImage::loadFromFile(const QString& path)
{
    loadFromFile(path, kFullSize);
}

void JpegImage::loadFromFile(const QString& path, QSize minimumSize)
{
    decode(readWholeContentFile(path), minimumSize, {});
}

QImage decodeJpegForScreen(const QByteArray& bytes)
{
    QImage bitmap;
    decodeJpeg(bytes, kFullSize, bitmap, {}, PixelLayout::Screen);
    return bitmap;
}

void JpegImage::loadFromMemory(const QByteArray& bytes)
{
    decode(bytes, kFullSize, {});
}

void JpegImage::loadFromMemory(const QByteArray& bytes, QSize minimumSize)
{
    decode(bytes, minimumSize, {});
}

void JpegImage::loadFromMemory(const QByteArray& bytes, QSize minimumSize, const DecodeCancelled& cancelled)
{
    decode(bytes, minimumSize, cancelled);
}

void JpegImage::decode(const QByteArray& bytes, QSize minimumSize, const DecodeCancelled& cancelled)
{
    if (bytes.isEmpty()) {
        clear();
        return;
    }
    const QSize fullSize = decodeJpeg(bytes, minimumSize, spare_, cancelled);
    // Only a complete decode gets here, so the previous picture is replaced
    // all at once or not at all; its memory becomes the next decode's target.
    bitmap_.swap(spare_);
    fullSize_ = fullSize;
    source_ = isReduced() ? bytes : QByteArray();
}

void JpegImage::ensureResolution(QSize needed)
{
    if (!isReduced() || (bitmap_.width() >= needed.width() && bitmap_.height() >= needed.height()))
        return;
    decodeJpeg(source_, needed, spare_, {});
    bitmap_.swap(spare_);
    if (!isReduced())
        source_ = QByteArray();
}

void JpegImage::ensureFullSize()
{
    ensureResolution(kFullSize);
}

void JpegImage::dropSpare()
{
    spare_ = QImage();
}

void JpegImage::clear()
{
    bitmap_ = QImage();
    spare_ = QImage();
    fullSize_ = QSize(0, 0);
    source_ = QByteArray();
}

QImage decodeJpegRegion(const QByteArray& bytes, int eighths, QRect region, const DecodeCancelled& cancelled)
{
    Decompressor decompressor;
    decompressor.handler().cancelled = &cancelled;
    jpeg_decompress_struct& info = decompressor.info();
    jpeg_progress_mgr progress{};
    const DecodeSetup setup = setUpDecode(decompressor, progress, bytes, [eighths](QSize) { return qBound(1, eighths, 8); });
    const QRect wanted = region & QRect(0, 0, int(info.output_width), int(info.output_height));
    if (wanted.isEmpty())
        return QImage();
    refuseTooMuchMemory(info, qint64(wanted.width()) * bytesPerPixelOf(setup) * wanted.height(), setup.coefficients);

    // The library starts a cropped row at the column of an iMCU boundary at
    // or before the one asked for, and may make it wider: the strip decoded
    // holds the region at an offset.
    JDIMENSION left = JDIMENSION(wanted.x());
    JDIMENSION width = JDIMENSION(wanted.width());
    decompressor.run([&] {
        jpeg_start_decompress(&info);
        jpeg_crop_scanline(&info, &left, &width);
    });
    QImage strip(int(width), wanted.height(), formatOf(setup));
    if (strip.isNull())
        throw JpegError(QStringLiteral("Memória insuficiente para uma imagem de %1x%2 pixels").arg(width).arg(wanted.height()));
    if (setup.gray)
        strip.setColorTable(grayPalette());
    std::vector<JSAMPROW> rows(static_cast<size_t>(wanted.height()));
    for (int y = 0; y < wanted.height(); ++y)
        rows[size_t(y)] = strip.scanLine(y);

    const JDIMENSION top = JDIMENSION(wanted.top());
    const JDIMENSION end = JDIMENSION(wanted.bottom() + 1);
    JSAMPROW* const rowList = rows.data();
    decompressor.run([&] {
        // Rows above the region are entropy-decoded only (a baseline file
        // has no other way to find where the region's data begins); in
        // steps, so a caller that no longer wants the region stops it soon.
        // Each step but the last is whole rows of blocks: the library
        // resumes a skip that ended inside one at the wrong row.
#if JPEG_LIB_VERSION >= 70
        const JDIMENSION blockRows = JDIMENSION(info.max_v_samp_factor * info.min_DCT_v_scaled_size);
#else
        const JDIMENSION blockRows = JDIMENSION(info.max_v_samp_factor * info.min_DCT_scaled_size);
#endif
        const JDIMENSION skipStep = 32 * blockRows;
        while (info.output_scanline < top) {
            if (cancelled && cancelled())
                throw JpegDecodeCancelled();
            jpeg_skip_scanlines(&info, std::min(skipStep, top - info.output_scanline));
        }
        while (info.output_scanline < end)
            jpeg_read_scanlines(&info, rowList + (info.output_scanline - top), end - info.output_scanline);
    });
    // The rows below the region are never decoded: destroying the struct
    // abandons the decode. The whole file has been decoded once when it was
    // opened, which is where a broken end is reported.
    if (int(left) == wanted.x() && int(width) == wanted.width())
        return strip;
    return strip.copy(wanted.x() - int(left), 0, wanted.width(), wanted.height());
}

QByteArray encodeJpeg(const QImage& image, int quality)
{
    const QImage rgb = image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
    const int height = rgb.height();
    std::vector<JSAMPROW> rows(static_cast<size_t>(std::max(height, 1)));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = const_cast<JSAMPROW>(rgb.constScanLine(y));  // the library only reads them

    QByteArray bytes;
    // Quality 65 gives well under half a byte per pixel for photographs, so
    // this seldom grows; pages beyond the written part are never touched.
    ByteArrayDestination destination{{}, &bytes, std::max<qsizetype>(qsizetype(rgb.width()) * height / 2, 16384)};
    destination.manager.init_destination = startOutput;
    destination.manager.empty_output_buffer = growOutput;
    destination.manager.term_destination = finishOutput;

    Compressor compressor;
    jpeg_compress_struct& info = compressor.info();
    JSAMPROW* const rowList = rows.data();
    compressor.run([&] {
        info.dest = &destination.manager;
        info.image_width = JDIMENSION(rgb.width());
        info.image_height = JDIMENSION(height);
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, quality, TRUE);
        info.dct_method = JDCT_IFAST;
        info.optimize_coding = FALSE;
        info.comp_info[0].h_samp_factor = 2;
        info.comp_info[0].v_samp_factor = 2;
        for (int c = 1; c < 3; ++c) {
            info.comp_info[c].h_samp_factor = 1;
            info.comp_info[c].v_samp_factor = 1;
        }
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height)
            jpeg_write_scanlines(&info, rowList + info.next_scanline, info.image_height - info.next_scanline);
        jpeg_finish_compress(&info);
    });
    return bytes;
}

void saveJpeg(const QImage& image, const QString& path, int quality)
{
    // Encoded before the file is touched, so an encoder failure leaves no trace.
    writeOutputFile(path, encodeJpeg(image, quality));
}

std::optional<QSize> jpegFrameSize(const QByteArray& bytes)
{
    const auto byteAt = [&](qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : 0; };
    const auto wordAt = [&](qsizetype i) { return (byteAt(i) << 8) | byteAt(i + 1); };
    if (byteAt(0) != 0xFF || byteAt(1) != 0xD8)
        return std::nullopt;
    qsizetype i = 2;
    while (i + 1 < bytes.size()) {
        if (byteAt(i) != 0xFF)
            return std::nullopt;
        const uchar marker = byteAt(i + 1);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)  // end of image, start of scan
            return std::nullopt;
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            const QSize size(wordAt(i + 7), wordAt(i + 5));
            return size.isEmpty() ? std::nullopt : std::optional<QSize>(size);
        }
        i += 2 + wordAt(i + 2);
    }
    return std::nullopt;
}

}  // namespace platform
