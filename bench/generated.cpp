#include "generated.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <stdexcept>

namespace generated {

QImage photoLike(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB888);
    quint32 state = seed | 1;
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int grain = int(state & 15) - 8;
            row[3 * x] = uchar(qBound(0, 40 + 180 * y / size.height() + grain, 255));
            row[3 * x + 1] = uchar(qBound(0, 200 - 120 * x / size.width() + grain, 255));
            row[3 * x + 2] = uchar(qBound(0, 90 + 60 * ((x / 97 + y / 131) % 3) + grain, 255));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 16; ++i) {
        painter.setPen(QPen(QColor(255 - 12 * i, 20 * (i % 8), 60), qMax(1, size.width() / 660)));
        painter.setBrush(QColor(30 + 13 * i, 150, 220 - 11 * i, 140));
        const QRect box(size.width() * ((i * 7) % 16) / 16, size.height() * ((i * 5) % 12) / 12, size.width() / 7,
                        size.height() / 6);
        if (i % 2)
            painter.drawEllipse(box);
        else
            painter.drawRect(box);
    }
    return image;
}

IndexFiles topicIndexFiles(int topicCount)
{
    IndexFiles files;
    files.topics = "; generated content\r\n";
    const auto titleOf = [](int i) { return "T\xF3pico de refer\xEAncia " + QByteArray::number(i); };
    for (int i = 0; i < topicCount; ++i) {
        const QByteArray title = titleOf(i);
        files.topics += (i % 50 == 0 ? "*" : "") + title + "\r\n";

        files.images += "[" + title + "]\r\n";
        if (i % 1000 == 999) {
            files.images += "*\r\n";
        } else {
            for (int p = 0; p < 9; ++p)
                files.images += "imagem_ref_" + QByteArray::number(i) + "_" + QByteArray::number(p) + "\r\n";
        }
        files.images += "\r\n";

        files.texts += "[" + title + "]\r\n<p><b>" + title + "</b></p>\r\n";
        for (int paragraph = 0; paragraph < 9; ++paragraph) {
            files.texts += "<p>Par\xE1grafo " + QByteArray::number(paragraph + 1) +
                           " do texto explicativo, com acentua\xE7\xE3o, v\xEDrgulas e palavras de tamanho comum: "
                           "rio, serra, planalto, litoral, cerrado, caatinga, pampa e floresta; o relevo, o clima e "
                           "a vegeta\xE7\xE3o da regi\xE3o, com uma liga\xE7\xE3o para <a href=\"GOTO://" +
                           titleOf((i + 1) % topicCount) + "\">o pr\xF3ximo t\xF3pico</a> e mais algumas frases.</p>\r\n";
        }
        files.texts += "<ul><li>primeiro item da lista</li><li>segundo item da lista</li><li>terceiro item</li></ul>\r\n"
                       "<p>Fim do texto.</p>\r\n\r\n";
    }
    return files;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace generated
