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
// Encoding writes baseline JFIF, YCbCr sampled 2x2/1x1/1x1, IJG quality
// scaling, fast integer forward DCT, standard Huffman tables, density 1:1
// with no unit.

#include <QImage>
#include <QString>

namespace platform {

class JpegImage {
public:
    // Throws FileOpenError when the file cannot be opened (looked up ignoring
    // case like all content), JpegError when it does not decode.
    void loadFromFile(const QString& path);
    void loadFromMemory(const QByteArray& bytes);

    bool isEmpty() const { return bitmap_.isNull(); }
    int width() const { return bitmap_.width(); }
    int height() const { return bitmap_.height(); }
    // Format_RGB888 for colour, Format_Indexed8 with a gray palette for grayscale.
    const QImage& bitmap() const { return bitmap_; }
    void clear() { bitmap_ = QImage(); }

private:
    QImage bitmap_;
};

// Encodes an image (converted to 24-bit RGB first when it is not) at the given quality.
QByteArray encodeJpeg(const QImage& image, int quality = 65);

// Writes encodeJpeg(image, quality) to path; the file is put in place only when
// complete, so a failure leaves an existing file untouched and no partial file.
void saveJpeg(const QImage& image, const QString& path, int quality = 65);

}  // namespace platform
