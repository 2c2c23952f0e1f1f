#pragma once
// libjpeg-turbo on its own, with the settings the program uses: the other side
// of the benchmarks that ask what the JPEG component adds to the library.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstddef>
#include <memory>

namespace bare {

// A decoded bitmap's memory: allocated without being cleared, on transparent
// huge pages when it is large (the best this machine offers for fresh memory,
// and what the program asks for), and reused by the next decode when large
// enough.
struct Pixels {
    struct Free {
        void operator()(unsigned char* data) const;
    };
    std::unique_ptr<unsigned char, Free> data;
    size_t size = 0;
};

// Decodes a JPEG file's bytes at the DCT scale numerator/8 into pixels (RGB,
// or one byte for grayscale): a fresh Pixels gives fresh memory, a reused one
// memory already touched. Fast integer IDCT, no fancy upsampling, as the
// program decodes. False when the library fails.
bool decodeJpeg(const QByteArray& bytes, int numerator, Pixels& pixels);

// Encodes 24-bit RGB pixels as the program does (baseline, 2x2/1x1/1x1,
// fast integer DCT, no optimised tables) into memory.
QByteArray encodeJpeg(const QImage& rgb888, int quality);

// encodeJpeg() written to a temporary file beside path, synced and renamed
// into place, as the program saves; false when any step fails.
bool saveJpeg(const QImage& rgb888, const QString& path, int quality);

// The whole file, or nothing.
QByteArray readFile(const QString& path);

}  // namespace bare
