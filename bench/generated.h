#pragma once
// Generated fixtures shared by the benchmarks and the end-to-end helpers.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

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

// Content for searching, in `dados`: topicCount topics with about 3 KB of
// HTML each, of Portuguese-looking words with accents drawn with a skew like
// a real text's (a few words very often, most rarely) and a few known words at
// known rates ("nascente", "rio doce", "água"); every pictureEvery-th topic
// lists one picture with a legend file of four legends (one in a hundred
// holding "Cachoeira da nascente"). The same content on every call.
struct SearchContent {
    QStringList titles;
    qsizetype textBytes = 0;    // "textos.txt"
    qsizetype legendBytes = 0;  // the legend files together
};
SearchContent writeSearchContent(const QString& dados, int topicCount = 30000, int pictureEvery = 3);

// Writes the file, making its folder first; throws std::runtime_error on failure.
void writeBytes(const QString& path, const QByteArray& bytes);

}  // namespace generated
