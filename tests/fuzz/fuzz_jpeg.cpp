// Feeds arbitrary bytes to the JPEG component as a picture file: decoded at
// every DCT scale, a part of it alone at that scale, then brought up to a
// larger resolution and to full size, as the gallery, the viewer's fit and
// its zoom do. Every failure must be a
// JpegError that keeps the picture held; every success must give a bitmap
// of the scale asked for. The sanitizers and libFuzzer's memory limit catch
// the rest (a decode may ask for at most 512 MB).
//
// A few hundred bytes may claim a picture of a hundred million pixels that
// decodes (arithmetic coding reads zeros past the end of its data without a
// warning), which takes seconds per decode under the sanitizers: such a
// picture is decoded once, at 1/8, which still goes through every check of
// its header and scans, and not at every scale and full size.

#include "errors.h"
#include "jpeg.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_jpeg: %s\n", what);
    std::abort();
}

constexpr qint64 kPixelsDecodedAtEveryScale = 4'000'000;

bool large(QSize size)
{
    return qint64(size.width()) * size.height() > kPixelsDecodedAtEveryScale;
}

int scaled(int side, int eighths)
{
    return int((qint64(side) * eighths + 7) / 8);
}

// A successful decode holds a bitmap at the scale chosen for `wanted`.
void checkHeld(const platform::JpegImage& jpeg, QSize wanted)
{
    if (jpeg.isEmpty())
        return;
    const QSize full = jpeg.fullSize();
    if (full.isEmpty())
        fail("a picture without a size");
    const int eighths = platform::jpegScaleFor(full, wanted);
    const QSize expected(scaled(full.width(), eighths), scaled(full.height(), eighths));
    if (jpeg.bitmap().size() != expected && jpeg.bitmap().size() != full)
        fail("a bitmap of another scale than the one asked for");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QSize> frame = platform::jpegFrameSize(bytes);
    const QSize full = frame ? *frame : QSize(64, 64);
    const int scales = large(full) ? 1 : 8;
    for (int eighths = 1; eighths <= scales; ++eighths) {
        const QSize wanted(scaled(full.width(), eighths), scaled(full.height(), eighths));
        platform::JpegImage jpeg;
        try {
            jpeg.loadFromMemory(bytes, wanted);
        } catch (const platform::JpegError&) {
            if (!jpeg.isEmpty())
                fail("a failed decode left a picture");
            continue;
        }
        checkHeld(jpeg, wanted);
        if (jpeg.isEmpty())
            return 0;  // a zero-byte file
        if (large(jpeg.fullSize()))
            return 0;  // its header was not found before the library's
        // The part of it on screen at a zoom, decoded alone: the same pixels
        // as the whole decode has there, or a JpegError.
        if (jpeg.fullSize() == full) {
            const QRect part(wanted.width() / 3, wanted.height() / 3, wanted.width() / 3 + 1, wanted.height() / 3 + 1);
            try {
                const QImage region = platform::decodeJpegRegion(bytes, eighths, part);
                const QRect inside = part & QRect(QPoint(0, 0), wanted);
                if (region.size() != inside.size())
                    fail("a part of another size than the one asked for");
                if (jpeg.bitmap().size() == wanted && platform::jpegScaleFor(full, wanted) == eighths
                    && region != jpeg.bitmap().copy(inside))
                    fail("a part that differs from the whole decode's");
            } catch (const platform::JpegError&) {
            }
        }
        // A failed re-decode keeps the bitmap held.
        QSize held = jpeg.bitmap().size();
        try {
            jpeg.ensureResolution(QSize(jpeg.width() / 2 + 1, jpeg.height() / 2 + 1));
            held = jpeg.bitmap().size();
            jpeg.ensureFullSize();
        } catch (const platform::JpegError&) {
            if (jpeg.bitmap().size() != held)
                fail("a failed re-decode lost the picture held");
            continue;
        }
        if (jpeg.bitmap().size() != jpeg.fullSize())
            fail("full size is not the picture's size");
    }
    return 0;
}
