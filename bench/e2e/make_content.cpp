// Content folders for the end-to-end benchmark (Windows-1252, CR LF, like the
// real content):
//
//   e2e_make_content topics N DIR   N topics with about 3 KB of HTML each
//   e2e_make_content pictures DIR   three marked topics, in this order:
//       "Galeria"       1,000 thumbnails (120x90) with legend files
//       "Foto 24 MP"    one 6000x4000 photograph, thumbnail all #C91FCA
//       "Foto 108 MP"   one 12000x9000 photograph, thumbnail all #1FC9CA
//     The photographs have 100 legends each; the plain-coloured thumbnails
//     let a script find them on screen.
// Either writes DIR/dados/.

#include "jpeg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>
#include <stdexcept>

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Colour washes, grain and hard-edged shapes: the mix of smooth and busy DCT
// blocks that makes a photograph cost what it costs to decode.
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
        painter.setPen(QPen(QColor(255 - 12 * i, 20 * (i % 8), 60), qMax(1, size.width() / 600)));
        painter.setBrush(QColor(30 + 13 * i, 150, 220 - 11 * i, 140));
        const QRect box(size.width() * ((i * 7 + int(seed)) % 16) / 16, size.height() * ((i * 5) % 12) / 12,
                        size.width() / 7, size.height() / 6);
        if (i % 2)
            painter.drawEllipse(box);
        else
            painter.drawRect(box);
    }
    return image;
}

QByteArray legendFile(QSize base, const QByteArray& title, int count)
{
    QByteArray text = "BaseRes=" + QByteArray::number(base.width()) + "," + QByteArray::number(base.height()) +
                      "\r\nTitulo=" + title + "\r\n";
    for (int i = 0; i < count; ++i) {
        const int x = base.width() / 20 + (i % 10) * base.width() / 11;
        const int y = base.height() / 20 + (i / 10 % 10) * base.height() / 11;
        text += "{\r\nText=Legenda " + QByteArray::number(i) + (i % 2 ? "|segunda linha" : "") + "\r\n";
        text += "LinkTo=\r\nTextCenter=" + QByteArray::number(x) + "," + QByteArray::number(y) + "\r\n";
        text += "LineCount=1\r\nLine0=" + QByteArray::number(x + base.width() / 30) + "," +
                QByteArray::number(y + base.height() / 30) + "\r\n}\r\n";
    }
    return text;
}

// About 3 KB of HTML: a title, paragraphs with accents and a link, a list.
QByteArray topicText(const QByteArray& title, const QByteArray& next)
{
    QByteArray text = "<p><b>" + title + "</b></p>\r\n";
    for (int paragraph = 0; paragraph < 9; ++paragraph) {
        text += "<p>Par\xE1grafo " + QByteArray::number(paragraph + 1) +
                " do texto explicativo, com acentua\xE7\xE3o, v\xEDrgulas e palavras de tamanho comum: rio, "
                "serra, planalto, litoral, cerrado, caatinga, pampa e floresta; o relevo, o clima e a "
                "vegeta\xE7\xE3o da regi\xE3o, com uma liga\xE7\xE3o para <a href=\"GOTO://" + next +
                "\">o pr\xF3ximo t\xF3pico</a> e mais algumas frases.</p>\r\n";
    }
    text += "<ul><li>primeiro item da lista</li><li>segundo item da lista</li><li>terceiro item</li></ul>\r\n";
    text += "<p>Fim do texto.</p>\r\n";
    return text;
}

void makeTopics(int count, const QString& dados)
{
    for (int i = 0; i < 8; ++i)
        writeBytes(dados + QStringLiteral("img/foto%1.jpg").arg(i), platform::encodeJpeg(photoLike(QSize(64, 48), i)));
    QByteArray topics, images, texts;
    auto titleOf = [](int i) { return "T\xF3pico de refer\xEAncia " + QByteArray::number(i); };
    for (int i = 0; i < count; ++i) {
        const QByteArray title = titleOf(i);
        topics += (i % 50 == 0 ? "*" : "") + title + "\r\n";
        images += "[" + title + "]\r\n";
        if (i % 1000 == 999) {
            images += "*\r\n";
        } else {
            for (int p = 0; p < 9; ++p)
                images += "imagem_ref_" + QByteArray::number(i) + "_" + QByteArray::number(p) + "\r\n";
        }
        images += "\r\n";
        texts += "[" + title + "]\r\n" + topicText(title, titleOf((i + 1) % count)) + "\r\n";
    }
    writeBytes(dados + QStringLiteral("topicos.txt"), topics);
    writeBytes(dados + QStringLiteral("imagens.txt"), images);
    writeBytes(dados + QStringLiteral("textos.txt"), texts);
    std::printf("%d topics, textos.txt %.1f MB\n", count, texts.size() / 1e6);
}

QImage plain(QColor colour)
{
    QImage image(120, 90, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

void makePictures(const QString& dados)
{
    QByteArray images = "[Galeria]\r\n";
    for (int i = 0; i < 1000; ++i) {
        const QByteArray name = "g" + QByteArray::number(i).rightJustified(4, '0');
        images += name + "\r\n";
        writeBytes(dados + QStringLiteral("prev/") + QString::fromLatin1(name) + QStringLiteral(".jpg"),
                   platform::encodeJpeg(photoLike(QSize(120, 90), quint32(i + 7)), 75));
        writeBytes(dados + QStringLiteral("img/") + QString::fromLatin1(name) + QStringLiteral(".txt"),
                   legendFile(QSize(1024, 768), "Vista n\xFAmero " + QByteArray::number(i), 20));
    }
    struct Photo {
        const char* topic;
        const char* name;
        QSize size;
        QColor thumbnail;
    };
    const Photo photos[] = {{"Foto 24 MP", "p24", QSize(6000, 4000), QColor(201, 31, 202)},
                            {"Foto 108 MP", "p108", QSize(12000, 9000), QColor(31, 201, 202)}};
    QByteArray topics = "*Galeria\r\n";
    QByteArray texts = "[Galeria]\r\n<p>Galeria</p>\r\n";
    for (const Photo& photo : photos) {
        const QString name = QString::fromLatin1(photo.name);
        topics += QByteArray("*") + photo.topic + "\r\n";
        images += QByteArray("[") + photo.topic + "]\r\n" + photo.name + "\r\n";
        texts += QByteArray("[") + photo.topic + "]\r\n<p>" + photo.topic + "</p>\r\n";
        writeBytes(dados + QStringLiteral("prev/") + name + QStringLiteral(".jpg"), platform::encodeJpeg(plain(photo.thumbnail), 95));
        writeBytes(dados + QStringLiteral("img/") + name + QStringLiteral(".txt"),
                   legendFile(photo.size, QByteArray("Fotografia ") + photo.topic, 100));
        writeBytes(dados + QStringLiteral("img/") + name + QStringLiteral(".jpg"),
                   platform::encodeJpeg(photoLike(photo.size, 12345), 90));
    }
    writeBytes(dados + QStringLiteral("topicos.txt"), topics);
    writeBytes(dados + QStringLiteral("imagens.txt"), images);
    writeBytes(dados + QStringLiteral("textos.txt"), texts);
    std::printf("gallery of 1000, photographs of 24 and 108 MP\n");
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication::setAttribute(Qt::AA_Use96Dpi);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // fonts for the shapes' painter
    const QStringList arguments = QCoreApplication::arguments();
    try {
        if (arguments.size() == 4 && arguments[1] == QLatin1String("topics")) {
            makeTopics(arguments[2].toInt(), arguments[3] + QStringLiteral("/dados/"));
            return 0;
        }
        if (arguments.size() == 3 && arguments[1] == QLatin1String("pictures")) {
            makePictures(arguments[2] + QStringLiteral("/dados/"));
            return 0;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "e2e_make_content: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: e2e_make_content topics N DIR | pictures DIR\n");
    return 2;
}
