// Writes a large, valid content folder for timing the content checker:
// COUNT topics, each with a text that links to the next topic and one
// 640x480 picture with its 120x90 thumbnail and a legend file of five
// legends. The pictures repeat a few dozen distinct images so that making
// the folder is quick; decoding costs the same whatever the bytes repeat.
//
//   checker-benchcontent FOLDER COUNT

#include "generated.h"
#include "jpeg.h"
#include "textfile.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

// Builds the test folder in one pass from main: makeFolder encodes kDistinctImages pictures and
// thumbnails once, then writes one picture, thumbnail and legend file per topic, reusing the
// encoded bytes in turn. It builds the topic, text and image lists in memory as it goes and writes
// them only after every topic's files. photoLike makes each source picture from its seed alone, so
// each run writes the same folder. Exit code 2 means wrong arguments, and 1 means an exception
// while writing.
constexpr int kDistinctImages = 48;

using generated::writeBytes;

// The generator is seeded from `seed`, so the same seed gives the same picture.
QImage photoLike(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB888);
    QRandomGenerator random(quint32(seed + 1));
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor::fromHsv(random.bounded(360), 120, 230));
    sky.setColorAt(1, QColor::fromHsv(random.bounded(360), 160, 120));
    painter.fillRect(image.rect(), sky);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), random.bounded(256), random.bounded(256)));
        painter.setPen(Qt::NoPen);
        // Ellipse widths run from 4 up to a third of the width plus 3, with heights two thirds of
        // that.
        const int w = random.bounded(size.width() / 3) + 4;
        painter.drawEllipse(random.bounded(size.width()), random.bounded(size.height()), w, w * 2 / 3);
    }
    painter.end();
    // Some grain, as a photograph has, so the entropy-coded data is not trivial.
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = image.scanLine(y);
        // Only the 3 bytes per pixel of RGB888 are touched (1920 for a 640-wide row), never any
        // row padding. Each byte moves by -8 to +8, clamped to 0..255.
        for (int x = 0; x < size.width() * 3; ++x)
            row[x] = uchar(std::clamp(int(row[x]) + int(random.bounded(17)) - 8, 0, 255));
    }
    return image;
}

void makeFolder(const QString& folder, int count)
{
    QDir().mkpath(folder + QStringLiteral("/img"));
    QDir().mkpath(folder + QStringLiteral("/prev"));

    std::vector<QByteArray> pictures;
    std::vector<QByteArray> thumbnails;
    // Encoded once and shared by index i % kDistinctImages, so topic 50 reuses picture 2.
    for (int i = 0; i < kDistinctImages; ++i) {
        const QImage image = photoLike(QSize(640, 480), i);
        pictures.push_back(platform::encodeJpeg(image, 75));
        thumbnails.push_back(platform::encodeJpeg(image.scaled(120, 90, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 75));
    }

    QStringList topics{QStringLiteral("; Conteúdo gerado para medir o verificador")};
    QStringList texts;
    QStringList images;
    // Numbers are zero-padded to five digits (7 gives "Tópico 00007") so names sort in numeric
    // order.
    const auto title = [](int i) { return QStringLiteral("Tópico %1").arg(i, 5, 10, QLatin1Char('0')); };
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("foto%1").arg(i, 5, 10, QLatin1Char('0'));
        topics << title(i);
        // The link wraps with (i + 1) % count, so with a count of 3 topic 2 links back to topic 0.
        // The modulo only runs inside the loop, where count is at least 1.
        texts << QStringLiteral("[%1]").arg(title(i))
              << QStringLiteral("<h2>%1</h2>").arg(title(i))
              << QStringLiteral("<p>Um texto curto sobre a água, com um <b>destaque</b> e um link para o "
                                "<a href=\"GOTO://%1\">próximo tópico</a>.</p>")
                     .arg(title((i + 1) % count))
              << QString();
        // Each image entry is the topic's section header, the picture name and a blank line.
        images << QStringLiteral("[%1]").arg(title(i)) << name << QString();

        writeBytes(folder + QStringLiteral("/img/") + name + QStringLiteral(".jpg"), pictures[size_t(i % kDistinctImages)]);
        writeBytes(folder + QStringLiteral("/prev/") + name + QStringLiteral(".jpg"), thumbnails[size_t(i % kDistinctImages)]);
        QStringList legend{QStringLiteral("BaseRes=640,480"), QStringLiteral("Titulo=Foto %1").arg(i)};
        for (int b = 0; b < 5; ++b) {
            legend << QStringLiteral("{") << QStringLiteral("Text=Legenda %1|segunda linha").arg(b)
                   << QStringLiteral("TextCenter=%1,%2").arg(60 + b * 100).arg(80 + b * 60) << QStringLiteral("LineCount=2")
                   << QStringLiteral("Line0=%1,%2").arg(30 + b * 100).arg(200) << QStringLiteral("Line1=%1,%2").arg(90 + b * 100).arg(300);
            // Only the first legend links, to the next topic's picture, wrapping as the text links
            // do.
            if (b == 0)
                legend << QStringLiteral("LinkTo=foto%1").arg((i + 1) % count, 5, 10, QLatin1Char('0'));
            legend << QStringLiteral("}");
        }
        platform::writeLines(legend, folder + QStringLiteral("/img/") + name + QStringLiteral(".txt"));
    }
    platform::writeLines(topics, folder + QStringLiteral("/topicos.txt"));
    platform::writeLines(texts, folder + QStringLiteral("/textos.txt"));
    platform::writeLines(images, folder + QStringLiteral("/imagens.txt"));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: checker-benchcontent FOLDER COUNT\n");
        return 2;
    }
    try {
        // atoi gives 0 for a non-number, and then only the header line of the topic list is
        // written.
        makeFolder(QString::fromLocal8Bit(argv[1]), std::atoi(argv[2]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "checker-benchcontent: %s\n", error.what());
        return 1;
    }
    return 0;
}
