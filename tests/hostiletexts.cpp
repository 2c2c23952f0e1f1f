/*
 * Builds the hostile topic texts and lays one of them out as a content folder. Most cases are a
 * single string repeated or nested thousands of times. Two cases carry JPEGs from hostilejpeg: one
 * as a file beside the text, and one base64-encoded inside it. cases() rebuilds the whole list on
 * every call, including megabytes of text and two encoded pictures, and caseNamed does the same
 * before picking one. writeContent writes topicos.txt, imagens.txt and textos.txt below
 * folder/dados, plus the case's own files.
 */
#include "hostiletexts.h"

#include "hostilejpeg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace hostiletexts {
namespace {

QString nested(const QString& open, const QString& inner, const QString& close, int levels)
{
    // levels copies of open, then inner, then levels copies of close: nested("<b>", "x", "</b>",
    // 2) gives "<b><b>x</b></b>".
    return open.repeated(levels) + inner + close.repeated(levels);
}

QString words(qsizetype characters)
{
    // Each "palavra " is 8 characters, so the length is characters rounded down to a multiple of
    // 8: 1800000 gives 225000 words.
    return QStringLiteral("palavra ").repeated(characters / 8);
}

// One picture of 4096x4096 pixels named 240 ways: with "./" before it, in
// other letter cases, with a query or a fragment after it.
Case onePictureUnderManyNames()
{
    const QStringList spellings = {QStringLiteral("foto.jpg"), QStringLiteral("FOTO.JPG"), QStringLiteral("Foto.jpg"),
                                   QStringLiteral("fOtO.JpG"), QStringLiteral("FOTO.jpg"), QStringLiteral("foto.JPG")};
    QString html = QStringLiteral("<p>");
    for (int i = 0; i < 240; ++i) {
        // i % 4 adds zero to three "./" prefixes, and the spelling changes every fourth picture: i
        // = 5 gives "./FOTO.JPG", followed by "?v=5" because 5 is odd.
        QString name = QStringLiteral("./").repeated(i % 4) + spellings[i / 4 % spellings.size()];
        name += i % 2 ? QStringLiteral("?v=%1").arg(i) : QStringLiteral("#f%1").arg(i);
        html += QStringLiteral("<img src=\"%1\">\r\n").arg(name);
    }
    // Only the lower-case img/foto.jpg is written, a baseline 4096x4096 grey picture that every
    // spelling above names.
    return {"picture-16MP-under-240-names", html + QStringLiteral("</p>"),
            {{QStringLiteral("img/foto.jpg"), hostilejpeg::encodeFlat(4096, 4096, false)}}};
}

// Pictures of 5600x5600 pixels written into the text itself, as many as 2 MB
// hold, each address a little different.
Case picturesInsideTheText()
{
    // The picture is encoded and base64-coded once, and that one string is repeated in every tag.
    const QString data = QString::fromLatin1(hostilejpeg::encodeFlat(5600, 5600, false).toBase64());
    QString html = QStringLiteral("<p>");
    // The test runs before each append, so the text ends within one picture's length of 2,000,000
    // characters; the "#i" fragment makes each address differ.
    for (int i = 0; html.size() + data.size() < 2000000; ++i)
        html += QStringLiteral("<img src=\"data:image/jpeg;base64,%1#%2\">\r\n").arg(data).arg(i);
    return {"data-pictures-5600x5600-in-2MB", html + QStringLiteral("</p>"), {}};
}

}  // namespace

std::vector<Case> cases()
{
    const QString table = QStringLiteral("<table><tr><td>");
    const QString tableEnd = QStringLiteral("</td></tr></table>");
    std::vector<Case> all = {
        // Second round.
        {"line-height-100000-over-600-lines",
         QStringLiteral("<p style=\"line-height:100000%\">") + QStringLiteral("linha<br>").repeated(600) + QStringLiteral("</p>"),
         {}},
        {"tables-8-nested-around-1.8MB-of-words", nested(table, words(1800000), tableEnd, 8), {}},
        {"list-of-100000-items", QStringLiteral("<ul>") + QStringLiteral("<li>x").repeated(100000) + QStringLiteral("</ul>"), {}},
        {"list-of-10000-items-with-paragraphs",
         QStringLiteral("<ul>") + QStringLiteral("<li><p>x").repeated(10000) + QStringLiteral("</ul>"), {}},
        {"list-of-20000-items", QStringLiteral("<ul>") + QStringLiteral("<li>x").repeated(20000) + QStringLiteral("</ul>"), {}},
        {"2000-spans-at-9000pt",
         QStringLiteral("<p>") + QStringLiteral("<span style=\"font-size:9000pt\">x</span>\r\n").repeated(2000)
             + QStringLiteral("</p>"),
         {}},
        onePictureUnderManyNames(),
        picturesInsideTheText(),
        {"colspan-1000-in-1000-rows",
         QStringLiteral("<table>") + QStringLiteral("<tr><td colspan=1000>x</td></tr>").repeated(1000) + QStringLiteral("</table>"),
         {}},
        {"colspan-and-rowspan-100000",
         QStringLiteral("<table>") + QStringLiteral("<tr><td colspan=100000 rowspan=100000>x</td></tr>").repeated(10)
             + QStringLiteral("</table>"),
         {}},
        // Also found: a column one word wide, one word longer than any line,
        // a paragraph as long as a text may be, lines that add up past what
        // the layout can count, and pictures and style sheets read from devices.
        {"narrow-column-of-700000-words",
         QStringLiteral("<table><tr><td width=1>") + QStringLiteral("x ").repeated(700000) + QStringLiteral("</td></tr></table>"),
         {}},
        {"word-of-1.8-million-characters", QStringLiteral("<p>") + QString(1800000, QLatin1Char('x')) + QStringLiteral("</p>"), {}},
        {"paragraph-of-1.8-million-characters", QStringLiteral("<p>") + words(1800000) + QStringLiteral("</p>"), {}},
        {"200000-lines-at-36pt",
         QStringLiteral("<p style=\"font-size:36pt\">") + QStringLiteral("x<br>").repeated(200000) + QStringLiteral("</p>"), {}},
        {"background-dev-zero", QStringLiteral("<body background=\"/dev/zero\"><p>x</p></body>"), {}},
        {"table-background-dev-urandom",
         QStringLiteral("<table background=\"/dev/urandom\"><tr><td>x</td></tr></table>"), {}},
        {"style-import-dev-zero", QStringLiteral("<style>@import url(/dev/zero);</style><p>x</p>"), {}},
        // First round.
        {"img-src-dev-zero", QStringLiteral("<p>x<img src=\"/dev/zero\"></p>"), {}},
        {"tables-15-nested", nested(table, QStringLiteral("x"), tableEnd, 15), {}},
        {"tables-20-nested", nested(table, QStringLiteral("x"), tableEnd, 20), {}},
        {"tables-10000-nested", nested(table, QStringLiteral("x"), tableEnd, 10000), {}},
        {"ul-100000-nested", nested(QStringLiteral("<ul><li>"), QStringLiteral("x"), QStringLiteral("</li></ul>"), 100000), {}},
        {"div-100000-nested", nested(QStringLiteral("<div>"), QStringLiteral("x"), QStringLiteral("</div>"), 100000), {}},
        {"b-100000-nested", nested(QStringLiteral("<b>"), QStringLiteral("x"), QStringLiteral("</b>"), 100000), {}},
        {"2000-sized-spans", [] {
             // Sizes cycle through 10 to 17 points, so the 2000 spans use eight different sizes.
             QString html = QStringLiteral("<p>");
             for (int i = 0; i < 2000; ++i)
                 html += QStringLiteral("<span style=\"font-size:%1pt\">palavra</span> ").arg(10 + i % 8);
             return html + QStringLiteral("</p>");
         }(), {}},
        {"80000-selects", QStringLiteral("<select>").repeated(80000) + QStringLiteral("x"), {}},
        {"3-million-characters", QStringLiteral("<p>") + QString(3000000, QLatin1Char('x')), {}},
    };
    return all;
}

Case caseNamed(const std::string& name)
{
    // The temporary list lives until the loop ends, so the matching element can be moved out; if a
    // name were repeated, the first case would be returned.
    for (Case& text : cases()) {
        if (text.name == name)
            return std::move(text);
    }
    throw std::out_of_range("no hostile text named " + name);
}

void writeContent(const Case& text, const QString& folder)
{
    const QString dados = folder + QStringLiteral("/dados/");
    const auto write = [&](const QString& belowDados, const QByteArray& bytes) {
        const QString path = dados + belowDados;
        // Parent folders are made for each file, so belowDados may name a subfolder, such as
        // img/foto.jpg.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A failed open or a short write throws, naming the path.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write " + path.toStdString());
    };
    // img and prev exist even for a case that brings no files.
    QDir().mkpath(dados + QStringLiteral("img"));
    QDir().mkpath(dados + QStringLiteral("prev"));
    write(QStringLiteral("topicos.txt"), "Teste\r\n*Todas as imagens\r\n");
    write(QStringLiteral("imagens.txt"), "[Todas as imagens]\r\n*\r\n");
    // The texts are Windows-1252; these hold only ASCII.
    write(QStringLiteral("textos.txt"), "[Teste]\r\n" + text.html.toLatin1() + "\r\n");
    for (const File& file : text.files)
        write(file.belowDados, file.bytes);
}

}  // namespace hostiletexts
