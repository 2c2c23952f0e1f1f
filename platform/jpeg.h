#pragma once
// The JPEG component, on libjpeg-turbo's C API.
//
// Decoding reads a whole file at full size with the fast integer inverse DCT
// and no fancy upsampling, into 24-bit RGB for colour files or 8-bit indexed
// with a 256-step gray palette for grayscale files. CMYK and YCCK files are
// refused with "BMP output must be grayscale or RGB". Every library error and
// the first library warning become a JpegError with the library's message.
// The picture held is replaced only after a complete decode; a zero-byte file
// clears it without an error.
//
// A file is refused like a broken one, with a JpegError, before anything
// large is allocated when its header claims more than 134 million pixels or
// a decode that needs more than 192 MB (the bitmap, and for a file of
// several scans, progressive or not, the coefficients of the whole picture,
// which the library keeps at full resolution whatever the scale), or more
// than 32 scans, or scans that together pass over the whole picture more
// than 24 times (counted from the file's markers before the first scan is
// decoded). Every kind of file counts alike: an arithmetic-coded file of a
// few hundred bytes may stand for a picture of any size, as its coding lets
// the data end early and the rest decode as zeros.
//
// A picture far larger than the screen can also be decoded reduced (the DCT
// scaled by 1/8 .. 8/8), which costs a fraction of a full decode; the file's
// bytes are kept so that the full resolution can be decoded later, when a
// zoom needs it. Whatever the bitmap's scale, width() and height() are the
// picture's own pixel size, the pw x ph of the viewer's fit and zoom
// arithmetic; bitmap().size() is what was decoded:
//   6000x4000 file, loadFromFile(path)                -> width() 6000, bitmap 6000x4000
//   6000x4000 file, loadFromFile(path, QSize(480,320)) -> width() 6000, bitmap 750x500 (1/8)
//   6000x4000 file, loadFromFile(path, QSize(800,600)) -> width() 6000, bitmap 1500x1000 (2/8)
//
// Encoding writes baseline JFIF, YCbCr sampled 2x2/1x1/1x1, IJG quality
// scaling, fast integer forward DCT, standard Huffman tables, density 1:1
// with no unit.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QRect>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace platform {

// Asked now and then while a decode runs; true stops it with JpegDecodeCancelled.
using DecodeCancelled = std::function<bool()>;

// A decode stopped because its caller no longer wanted it; never shown.
class JpegDecodeCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "decode cancelled"; }
};

class JpegImage {
public:
    // Decodes at full size. Throws FileOpenError when the file cannot be opened
    // (looked up ignoring case like all content), JpegError when it does not
    // decode; either way the picture held before stays.
    void loadFromFile(const QString& path);
    void loadFromMemory(const QByteArray& bytes);

    // Decodes at the smallest DCT scale whose bitmap still covers minimumSize
    // in both directions (full size when nothing smaller does). The whole file
    // is still decoded, so the same files fail with the same messages as a
    // full decode.
    void loadFromFile(const QString& path, QSize minimumSize);
    void loadFromMemory(const QByteArray& bytes, QSize minimumSize);
    // The same, on a thread that may be told to stop: throws
    // JpegDecodeCancelled as soon as `cancelled` says so, keeping the picture held.
    void loadFromMemory(const QByteArray& bytes, QSize minimumSize, const DecodeCancelled& cancelled);

    bool isEmpty() const { return bitmap_.isNull(); }
    // The picture's own pixel size, also while the bitmap is reduced; 0x0 when empty.
    int width() const { return fullSize_.width(); }
    int height() const { return fullSize_.height(); }
    QSize fullSize() const { return fullSize_; }
    // Format_RGB888 for colour, Format_Indexed8 with a gray palette for
    // grayscale; fullSize() unless the picture was decoded reduced.
    const QImage& bitmap() const { return bitmap_; }
    bool isReduced() const { return !bitmap_.isNull() && bitmap_.size() != fullSize_; }

    // Re-decodes a reduced picture from its kept bytes when its bitmap is
    // smaller than needed in either direction (say, the size a zoom draws it
    // at), at the smallest scale that covers needed. Does nothing for a full
    // size or empty picture. Throws JpegError on failure and keeps the bitmap held.
    void ensureResolution(QSize needed);
    void ensureFullSize();

    // Gives back the memory kept for the next decode (the bitmap replaced
    // last), for a picture that is to be held a while without another.
    void dropSpare();

    // Drops the picture, the bytes kept for it and the memory kept for the next.
    void clear();

private:
    void decode(const QByteArray& bytes, QSize minimumSize, const DecodeCancelled& cancelled);

    QImage bitmap_;
    // The bitmap replaced last, decoded into next when it has the size wanted:
    // memory touched for the first time costs more here than the decode.
    QImage spare_;
    QSize fullSize_{0, 0};
    QByteArray source_;  // the file's bytes while the bitmap is reduced
};

// The numerator n of the DCT scale n/8 (1..8) that gives the smallest bitmap
// at least minimumSize in both directions; a scaled side is ceil(side * n / 8).
//   6000x4000 for 480x320  -> 1 (750x500)
//   6000x4000 for 751x320  -> 2 (1500x1000)
//   6000x4000 for 6000x4000 -> 8;   for 7000x1 -> 8 (nothing covers it)
//   227x149  for 0x0      -> 1 (29x19)
int jpegScaleFor(QSize pictureSize, QSize minimumSize);

// The bitmap's size for a picture decoded at the DCT scale n/8.
//   6000x4000 at 1 -> 750x500     227x149 at 3 -> 86x56
QSize jpegScaledSize(QSize pictureSize, int eighths);

// The part `region` of the picture decoded at the DCT scale n/8 (region in
// the pixels of that scaled picture, clipped to it), pixel for pixel what the
// same rectangle of a whole decode at that scale holds, in the same formats.
// Only the rows down to the region's last are decoded, and of those only the
// region's columns are transformed and converted: a screenful of a
// 12000x9000 picture costs a fraction of decoding the picture. The file is
// refused by the same limits as a whole decode (the memory counted is the
// region's); since the rows below the region are not read, damage there
// goes unreported. Throws JpegError, or JpegDecodeCancelled when `cancelled`
// says so. Null for a region outside the picture.
//   6000x4000 file, eighths 8, region (3000, 2000, 640, 480) -> 640x480 from (3000, 2000) of the full picture
//   6000x4000 file, eighths 2, region (1400, 900, 200, 200)  -> 100x100: the scaled picture is 1500x1000
QImage decodeJpegRegion(const QByteArray& bytes, int eighths, QRect region, const DecodeCancelled& cancelled = {});

// The whole picture at full size in the screen's own pixel format
// (Format_RGB32), for artwork shown as it is: a pixmap takes the bitmap over
// without converting it. Gray pictures come out gray in it. The same limits
// as any decode apply; throws JpegError.
QImage decodeJpegForScreen(const QByteArray& bytes);

// The DCT scale n/8 of a decode for minimumSize (jpegScaleFor), lowered as
// far as needed for the decode to fit the memory a decode may take, for
// output that can do with fewer pixels than it asked for (a printed page).
// Throws the JpegError of any decode when even 1/8 does not fit.
//   6000x4000 baseline for 6000x4000 -> 8;   12000x9000 baseline for 12000x9000 -> 6 (9000x6750, 174 MB)
int jpegAffordableScale(const QByteArray& bytes, QSize minimumSize);

// A file of several scans (progressive, say) as one baseline scan with the
// very same coefficients, which decodes to the very same pixels: any part of
// it decodes at a baseline file's cost, where each part of the original
// costs a decode of all its scans over the whole picture. Empty for a file
// of one scan, and for a progressive file whose scans leave low coefficients
// incomplete, which the library smooths when it decodes the original. The
// limits of a decode apply; throws JpegError, or JpegDecodeCancelled.
QByteArray jpegSequentialCopy(const QByteArray& bytes, const DecodeCancelled& cancelled = {});

// The size of the bitmap a decode of the file's bytes gives (at full size, or
// at the scale for minimumSize), from the file's header alone and after the
// checks a decode makes before it allocates anything: a file those refuse is
// refused here with the same JpegError. Nothing is decoded, so a file whose
// header is sound may still fail later, in its data. Zero bytes give 0x0, as
// a zero-byte file gives an empty picture.
//   120x90 thumbnail -> 120x90;  "not a picture" -> JpegError "Not a JPEG file: ..."
QSize jpegDecodedSize(const QByteArray& bytes);
QSize jpegDecodedSize(const QByteArray& bytes, QSize minimumSize);

// The picture's size from the frame header of a JPEG file's bytes, without
// decoding it; nothing when no frame header comes before the first scan. Only
// a hint for choosing a decode's scale: a file that is not a JPEG fails in the
// decode itself, with the decoder's message.
std::optional<QSize> jpegFrameSize(const QByteArray& bytes);

// Encodes an image (converted to 24-bit RGB first when it is not) at the given quality.
QByteArray encodeJpeg(const QImage& image, int quality = 65);

// Writes encodeJpeg(image, quality) to path with writeOutputFile: the file is
// put in place only when complete, so a failure leaves an existing file
// untouched and no partial file. Throws JpegError when encoding fails,
// FileCreateError when the file cannot be created (or the name is not that
// of a plain writable file), and FileWriteError "Cannot write file <path>:
// <reason>" when writing it fails (a full disk).
void saveJpeg(const QImage& image, const QString& path, int quality = 65);

}  // namespace platform
