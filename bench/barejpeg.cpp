/*
 * Wraps libjpeg-turbo's decompress and compress APIs with a setjmp/longjmp error path, so that a
 * library error ends in false or an empty array instead of ending the process. Decoding reads from
 * memory into a Pixels buffer that is replaced only when the new output is larger, and large
 * buffers are asked to sit on 2 MB pages. Encoding starts in a malloc'd buffer that the library
 * may swap for its own. Saving encodes, writes to path plus ".part", syncs, closes and renames
 * over path.
 */
#include "barejpeg.h"

#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <jpeglib.h>
#include <sys/mman.h>
#include <unistd.h>

namespace bare {
namespace {

// manager must stay the first member: errorExit casts the library's jpeg_error_mgr pointer back to
// ErrorManager.
struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf failed;
};

void errorExit(j_common_ptr info)
{
    // Jumps back to the setjmp in decodeJpeg or encodeJpeg; libjpeg's error_exit must not return.
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->failed, 1);
}

// Fresh memory touched page by page costs more here than a decode; on 2 MB
// pages far less. Where the kernel declines, this is an ordinary allocation.
unsigned char* allocate(size_t bytes)
{
    constexpr size_t kHugePage = size_t(2) << 20;
    if (bytes < 4 * kHugePage)
        return static_cast<unsigned char*>(std::malloc(bytes));
    // aligned_alloc needs a size that is a multiple of the alignment: a 6000x4000 RGB decode
    // (72,000,000 bytes) rounds up to 35 pages, 73,400,320 bytes.
    const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void* data = std::aligned_alloc(kHugePage, rounded);
#ifdef MADV_HUGEPAGE
    // madvise is only a hint; if it fails, the memory is still usable.
    if (data)
        madvise(data, rounded, MADV_HUGEPAGE);
#endif
    return static_cast<unsigned char*>(data);
}

}  // namespace

void Pixels::Free::operator()(unsigned char* data) const
{
    // Matches both malloc and aligned_alloc from allocate().
    std::free(data);
}

bool decodeJpeg(const QByteArray& bytes, int numerator, Pixels& pixels)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = errorExit;
    // setjmp returns nonzero only when errorExit jumps here.
    if (setjmp(errors.failed)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // The output is scaled by numerator/8, e.g. 1 turns 6000x4000 into 750x500.
    info.scale_num = unsigned(numerator);
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    if (info.jpeg_color_space != JCS_GRAYSCALE)
        info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t stride = size_t(info.output_width) * info.output_components;
    // size records the buffer's capacity, not this image's byte count, so a smaller image reuses
    // the memory.
    if (pixels.size < stride * info.output_height) {
        pixels.size = stride * info.output_height;
        pixels.data.reset(allocate(pixels.size));
        if (!pixels.data) {
            jpeg_destroy_decompress(&info);
            return false;
        }
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data.get() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

QByteArray encodeJpeg(const QImage& rgb888, int quality)
{
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = errorExit;
    // Room for the whole file from the start, as the program gives it: quality
    // 65 stays well under half a byte per pixel.
    unsigned long size = std::max<unsigned long>(static_cast<unsigned long>(rgb888.width()) * rgb888.height() / 2, 16384);
    auto* const given = static_cast<unsigned char*>(std::malloc(size));
    unsigned char* buffer = given;
    // The library may have replaced buffer with its own, so the caller's buffer is freed
    // separately.
    if (setjmp(errors.failed)) {
        jpeg_destroy_compress(&info);
        if (buffer != given)
            std::free(given);
        std::free(buffer);
        return QByteArray();
    }
    jpeg_create_compress(&info);
    // When the given buffer fills, the library allocates a larger one and updates buffer and size;
    // after finishing, size is the encoded length.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(rgb888.width());
    info.image_height = JDIMENSION(rgb888.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.dct_method = JDCT_IFAST;
    info.optimize_coding = FALSE;
    // Luma 2x2 with chroma left at 1x1 gives 4:2:0 subsampling.
    info.comp_info[0].h_samp_factor = 2;
    info.comp_info[0].v_samp_factor = 2;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The const_cast is needed because the library only reads the rows it is given.
        JSAMPROW row = const_cast<JSAMPROW>(rgb888.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    // The library moves to a larger buffer of its own when the given one fills.
    if (buffer != given)
        std::free(given);
    std::free(buffer);
    return bytes;
}

bool saveJpeg(const QImage& rgb888, const QString& path, int quality)
{
    const QByteArray bytes = encodeJpeg(rgb888, quality);
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".part";
    const int file = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0)
        return false;
    // A short write counts as a failure; fsync puts the data on disk before the rename makes it
    // visible under path.
    const bool written = ::write(file, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(file) == 0;
    // close runs first, so the file is closed whatever happened earlier.
    return ::close(file) == 0 && written && std::rename(temporary.constData(), target.constData()) == 0;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace bare
