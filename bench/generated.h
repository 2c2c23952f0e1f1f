#pragma once
// Generated fixtures shared by the benchmarks and the end-to-end helpers.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace generated {

// Colour washes, grain and hard-edged shapes: the mix of smooth and busy DCT
// blocks that makes a photograph cost what it costs to decode. The seed
// changes the grain.
QImage photoLike(QSize size, quint32 seed = 12345);

// The three index files of topicCount topics, shaped like the real ones:
// accented titles, every fiftieth topic marked, about 200 bytes of picture
// names and 3 KB of HTML per topic, and one topic in a thousand listing the
// whole image folder with "*". Windows-1252, CR LF.
struct IndexFiles {
    QByteArray topics;
    QByteArray images;
    QByteArray texts;
};
IndexFiles topicIndexFiles(int topicCount);

// Writes the file, making its folder first; throws std::runtime_error on failure.
void writeBytes(const QString& path, const QByteArray& bytes);

}  // namespace generated
