// Content folders for the end-to-end benchmark (Windows-1252, CR LF, like the
// real content):
//
//   e2e_make_content topics N DIR   N topics with about 3 KB of HTML each
//   e2e_make_content search DIR     30,000 topics with about 3 KB of HTML each and
//     10,000 pictures with legend files, for searching (no picture files)
//   e2e_make_content hostile-texts DIR   DIR/<name>/dados for every hostile
//     text of tests/hostiletexts.cpp: the topic "Teste" first, holding it
//   e2e_make_content pictures DIR   three marked topics, in this order:
//       "Galeria"       1,000 thumbnails (120x90) with legend files
//       "Foto 24 MP"    one 6000x4000 photograph, thumbnail all #C91FCA
//       "Foto 108 MP"   one 12000x9000 photograph, thumbnail all #1FC9CA
//     The photographs have 100 legends each; the plain-coloured thumbnails
//     let a script find them on screen.
// The others write DIR/dados/.

#include "generated.h"
#include "hostiletexts.h"
#include "jpeg.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <exception>

namespace {

using generated::photoLike;
using generated::writeBytes;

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

void makeTopics(int count, const QString& dados)
{
    for (int i = 0; i < 8; ++i)
        writeBytes(dados + QStringLiteral("img/foto%1.jpg").arg(i), platform::encodeJpeg(photoLike(QSize(64, 48), i)));
    const generated::IndexFiles files = generated::topicIndexFiles(count);
    writeBytes(dados + QStringLiteral("topicos.txt"), files.topics);
    writeBytes(dados + QStringLiteral("imagens.txt"), files.images);
    writeBytes(dados + QStringLiteral("textos.txt"), files.texts);
    std::printf("%d topics, textos.txt %.1f MB\n", count, files.texts.size() / 1e6);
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
        if (arguments.size() == 3 && arguments[1] == QLatin1String("search")) {
            const generated::SearchContent made = generated::writeSearchContent(arguments[2] + QStringLiteral("/dados"));
            std::printf("%lld topics, textos.txt %.1f MB, legend files %.1f MB\n", qint64(made.titles.size()),
                        made.textBytes / 1e6, made.legendBytes / 1e6);
            return 0;
        }
        if (arguments.size() == 3 && arguments[1] == QLatin1String("hostile-texts")) {
            for (const hostiletexts::Case& text : hostiletexts::cases())
                hostiletexts::writeContent(text, arguments[2] + QLatin1Char('/') + QString::fromStdString(text.name));
            std::printf("%zu hostile texts\n", hostiletexts::cases().size());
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
    std::fprintf(stderr, "usage: e2e_make_content topics N DIR | search DIR | hostile-texts DIR | pictures DIR\n");
    return 2;
}
