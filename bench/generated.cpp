/*
 * Builds deterministic benchmark fixtures: a photograph-like RGB image, the three Windows-1252
 * index files of a synthetic topic set, and a search corpus written straight to disk. Random, a
 * 32-bit linear congruential generator whose every instance starts at 12345, drives Words, whose
 * constructor fills a 40,000-word vocabulary with its own Random. writeSearchContent draws titles,
 * sentences, marker phrases and legends from a second Random, so the same arguments write the same
 * bytes. writeBytes is the shared output step and creates folders first.
 */
#include "generated.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <cstdint>
#include <vector>
#include <stdexcept>

namespace generated {

namespace {

// A small, fixed pseudo-random sequence, so every run searches the same text.
class Random {
public:
    uint32_t next()
    {
        // Unsigned arithmetic wraps modulo 2^32. The low bits of such a generator repeat with
        // short periods, so shifting them away keeps a 24-bit value from 0 to 16,777,215.
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    double unit() { return next() / double(1u << 24); }

private:
    uint32_t state_ = 12345;
};

// Portuguese-looking words with accents, drawn with a skew like a real text's
// (a few words very often, most rarely); a few known words at known rates.
class Words {
public:
    Words()
    {
        static const char* const syllables[] = {"ba", "ca", "\xE7\xE3o", "da", "de", "fe", "ga", "lha", "ma", "nho",
                                                "pe", "que", "ra", "s\xE3", "ta", "va", "xi", "za", "r\xED", "t\xF4",
                                                "lu", "mi", "n\xE9", "so", "\xE1", "gu", "bri", "cla", "tro", "ven"};
        Random random;
        // Each word has one to four syllables from the 30 entries, so one word can sit at several
        // indices. The local Random gives the same vocabulary on every construction.
        for (int i = 0; i < 40000; ++i) {
            QByteArray word;
            const int length = 1 + int(random.next() % 4);
            for (int s = 0; s < length; ++s)
                word += syllables[random.next() % 30];
            vocabulary_.push_back(word);
        }
    }

    QByteArray next(Random& random) const
    {
        const double u = random.unit();
        // Cubing skews draws towards the start. A u below 0.5 gives an index below 0.125 × 40,000
        // = 5,000, so half of all draws fall in the first eighth. Since unit() stays below 1, the
        // index stays below the size.
        return vocabulary_[size_t(u * u * u * double(vocabulary_.size()))];
    }

    QByteArray sentence(Random& random, int words) const
    {
        QByteArray text;
        for (int i = 0; i < words; ++i) {
            if (i)
                text += ' ';
            text += next(random);
        }
        return text;
    }

private:
    std::vector<QByteArray> vocabulary_;
};

}  // namespace

QImage photoLike(QSize size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB888);
    // Xorshift stays at zero forever once there, so setting the low bit keeps the state non-zero
    // for every seed, 0 included.
    quint32 state = seed | 1;
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int grain = int(state & 15) - 8;
            // The grain runs from -8 to 7, and qBound clamps each sum to 0..255. Red rises from 40
            // at the top towards 220, green falls from 200 on the left towards 80, and blue steps
            // through 90, 150 and 210 in diagonal bands.
            row[3 * x] = uchar(qBound(0, 40 + 180 * y / size.height() + grain, 255));
            row[3 * x + 1] = uchar(qBound(0, 200 - 120 * x / size.width() + grain, 255));
            row[3 * x + 2] = uchar(qBound(0, 90 + 60 * ((x / 97 + y / 131) % 3) + grain, 255));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 16; ++i) {
        // The pen scales with the image and is at least 1 wide, so a 6000-pixel width gives 9.
        // Brush alpha 140 lets shapes blend with the washes, and each box is a seventh by a sixth
        // of the image.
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
        // Topics 999, 1999 and so on list "*" instead of nine picture names, while topics 0, 50,
        // 100 and so on get the "*" mark in topicos.txt.
        if (i % 1000 == 999) {
            files.images += "*\r\n";
        } else {
            for (int p = 0; p < 9; ++p)
                files.images += "imagem_ref_" + QByteArray::number(i) + "_" + QByteArray::number(p) + "\r\n";
        }
        files.images += "\r\n";

        files.texts += "[" + title + "]\r\n<p><b>" + title + "</b></p>\r\n";
        for (int paragraph = 0; paragraph < 9; ++paragraph) {
            // Links go to the next title, and the modulo sends the last topic's links back to
            // topic 0.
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
    // A failed open or a short write throws, so no caller goes on after a partial file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

SearchContent writeSearchContent(const QString& dados, int topicCount, int pictureEvery)
{
    QDir().mkpath(dados + QStringLiteral("/img"));
    const Words words;
    Random random;
    SearchContent made;
    QByteArray topics;
    QByteArray images;
    QByteArray texts;
    texts.reserve(qsizetype(topicCount) * 3200);
    for (int t = 0; t < topicCount; ++t) {
        const QByteArray title = "T\xF3pico " + words.next(random) + " " + QByteArray::number(t);
        made.titles << QString::fromLatin1(title);
        topics += title + "\r\n";
        texts += "[" + title + "]\r\n<h2>" + title + "</h2>\r\n";
        // About 3,000 bytes of HTML per topic.
        for (const qsizetype start = texts.size(); texts.size() - start < 2900;) {
            // Whole paragraphs are appended until at least 2,900 bytes have been added, so each
            // topic ends a little over that.
            texts += "<p>" + words.sentence(random, 12) + " <b>" + words.next(random) + "</b> "
                     + words.sentence(random, 20) + " &eacute; <a href=\"GOTO://T\xF3pico " + QByteArray::number(t)
                     + "\">" + words.next(random) + "</a> " + words.sentence(random, 8);
            // All three checks draw on every paragraph whether or not they fire, so the sequence
            // never depends on earlier markers. The rates are about 1 in 100, 1 in 200 and 1 in 5
            // paragraphs.
            if (random.next() % 100 == 0)
                texts += " a nascente do rio";
            if (random.next() % 200 == 0)
                texts += " o Rio Doce";
            if (random.next() % 5 == 0)
                texts += " \xE1gua";
            texts += ".</p>\r\n";
        }
        if (t % pictureEvery == 0) {
            // Names count pictures, not topics: with pictureEvery 3, topic 9 gets f3.
            const QByteArray name = "f" + QByteArray::number(t / pictureEvery);
            images += "[" + title + "]\r\n" + name + "\r\n";
            QByteArray legend = "BaseRes=1024,768\r\nTitulo=" + words.sentence(random, 3) + "\r\n";
            for (int b = 0; b < 4; ++b)
                legend += "{\r\nText=" + words.sentence(random, 3) + "|" + words.sentence(random, 2)
                          + "\r\nLinkTo=\r\nTextCenter=100,200\r\nLineCount=1\r\nLine0=300,400\r\n}\r\n";
            // With the default pictureEvery of 3, every multiple of 300 is also a picture topic,
            // so one legend file in a hundred gets this fifth block.
            if (t % 300 == 0)
                legend += "{\r\nText=Cachoeira da nascente\r\n}\r\n";
            writeBytes(dados + QStringLiteral("/img/") + QString::fromLatin1(name) + QStringLiteral(".txt"), legend);
            made.legendBytes += legend.size();
        }
    }
    writeBytes(dados + QStringLiteral("/topicos.txt"), topics);
    writeBytes(dados + QStringLiteral("/imagens.txt"), images);
    writeBytes(dados + QStringLiteral("/textos.txt"), texts);
    made.textBytes = texts.size();
    return made;
}

}  // namespace generated
