// One case of hostile content, made in a scratch folder and handed to the
// program's own readers, decoder, text view or legend loader, in a fresh
// process so that tools/hostile-figures.sh can measure its CPU time and peak
// memory. Prints what came of it: "ok" or the message of the refusal.
//
//   hostile_case make <case> <scratch folder>   makes the case's files
//   hostile_case <case> <scratch folder>        runs it on them
//   hostile_case list

#include "htmlview.h"
#include "contentfiles.h"
#include "errors.h"
#include "jpeg.h"
#include "textfile.h"
#include "vestro_uteis.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextDocument>
#include <QWidget>

#include <cstdio>  // jpeglib.h needs FILE declared first
#include <cstdlib>
#include <functional>
#include <jpeglib.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The folder named on the command line; every case's files go under it through at().
QString scratch;

QString at(const char* name)
{
    return scratch + QLatin1Char('/') + QLatin1String(name);
}

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed write aborts the make step, so a run never starts on missing files.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

// A flat picture, with the library's scan script or the one given.
QByteArray encode(int width, int height, bool progressive, const std::vector<jpeg_scan_info>& scans = {})
{
    // The picture is mid grey, with every sample 128. libjpeg's standard error manager ends the
    // process on any error. jpeg_mem_dest allocates the output buffer, which is copied out and
    // freed below.
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    if (progressive)
        jpeg_simple_progression(&info);
    // A given scan script replaces the progression set above. scan_info points into `scans`, which
    // lives until the compression is finished.
    if (!scans.empty()) {
        info.scan_info = scans.data();
        info.num_scans = int(scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    // One row of three bytes per pixel is reused for every scanline.
    std::vector<unsigned char> row(size_t(width) * 3, 128);
    JSAMPROW rowPointer = row.data();
    while (info.next_scanline < info.image_height)
        jpeg_write_scanlines(&info, &rowPointer, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

QByteArray claimingSize(QByteArray bytes, int width, int height)
{
    // After FF C0 or FF C2 come a two-byte length and a precision byte, so the height sits at
    // i+5..6 and the width at i+7..8, big-endian. The search skips the two-byte start marker, and
    // the i + 9 bound keeps every write inside the array. Only the header changes; the data still
    // codes 16x16. For example, 65500 writes FF DC to each pair.
    for (qsizetype i = 2; i + 9 < bytes.size(); ++i) {
        const uchar marker = uchar(bytes[i + 1]);
        if (uchar(bytes[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            bytes[i + 5] = char(height >> 8);
            bytes[i + 6] = char(height);
            bytes[i + 7] = char(width >> 8);
            bytes[i + 8] = char(width);
            break;
        }
    }
    return bytes;
}

// A real, complete progressive grey picture of side x side pixels: a DC scan
// in which every block codes a difference of 0 in one bit, and one AC scan
// made of end-of-band runs. A 30000x30000 file is 1.8 MB.
QByteArray flatProgressiveGray(int side)
{
    QByteArray out;
    // A big-endian 16-bit value, the form of every JPEG length and size, so `side` must fit in 16
    // bits.
    const auto word = [&](int value) {
        out.append(char(value >> 8));
        out.append(char(value));
    };
    out.append("\xFF\xD8", 2);
    out.append("\xFF\xDB", 2);  // quantisation table 0, all ones
    // 67 = 2 length bytes + 1 table byte + 64 entries.
    word(67);
    out.append('\0');
    out.append(QByteArray(64, '\1'));
    out.append("\xFF\xC2", 2);  // progressive frame, one component
    // 11 = 2 length + 1 precision + 2 height + 2 width + 1 count + 3 for the one component.
    word(11);
    out.append('\x08');
    word(side);
    word(side);
    out.append("\x01\x01\x11\x00", 4);
    // DC table 0: one code of one bit for category 0.
    out.append("\xFF\xC4", 2);
    // Each table's length is 2 length bytes, 1 class and id byte, 16 code counts, then its
    // symbols.
    word(2 + 1 + 16 + 1);
    out.append('\x00');
    out.append('\x01');
    out.append(QByteArray(15, '\0'));
    out.append('\x00');
    // AC table 0: four-bit codes for the end-of-band runs of categories 0..14.
    out.append("\xFF\xC4", 2);
    // Fifteen codes of length four are assigned 0000 to 1110 in symbol order, so a category's code
    // equals the category itself.
    word(2 + 1 + 16 + 15);
    out.append('\x10');
    out.append(QByteArray(3, '\0'));
    out.append('\x0F');
    out.append(QByteArray(12, '\0'));
    for (int category = 0; category < 15; ++category)
        out.append(char(category << 4));
    // DC scan: one zero bit per block, padded with ones.
    out.append("\xFF\xDA", 2);
    word(8);
    out.append("\x01\x01\x00\x00\x00\x00", 6);
    // Blocks per side round up. A side of 30000 gives 3750 per side, 14062500 blocks, and 1757812
    // zero bytes plus one.
    const qint64 blocks = qint64((side + 7) / 8) * ((side + 7) / 8);
    out.append(QByteArray(blocks / 8, '\0'));
    if (blocks % 8)
        out.append(char(0xFF >> (blocks % 8)));
    // AC scan 1..63: runs of up to 32767 blocks.
    out.append("\xFF\xDA", 2);
    word(8);
    out.append("\x01\x01\x00\x01\x3F\x00", 6);
    QByteArray bits;
    quint32 accumulator = 0;
    int count = 0;
    // Appends the low `length` bits of value, most significant first. A 0xFF byte gets a 0x00
    // stuffed after it, as JPEG entropy data requires.
    const auto put = [&](quint32 value, int length) {
        accumulator = (accumulator << length) | value;
        count += length;
        while (count >= 8) {
            const char byte = char(accumulator >> (count - 8));
            bits.append(byte);
            if (byte == char(0xFF))
                bits.append('\0');
            count -= 8;
        }
    };
    for (qint64 left = blocks; left > 0;) {
        // An end-of-band run is its category in four bits, then run minus 2^category in `category`
        // extra bits. For example, 32767 gives category 14 followed by 16383 in 14 bits. 14062500
        // blocks take 430 runs.
        const quint32 run = quint32(std::min<qint64>(left, 32767));
        int category = 0;
        while ((run >> (category + 1)) != 0)
            ++category;
        put(quint32(category), 4);
        put(run - (1u << category), category);
        left -= run;
    }
    // Pads with ones up to a byte boundary.
    while (count % 8)
        put(1, 1);
    out.append(bits);
    out.append("\xFF\xD9", 2);
    return out;
}

std::vector<jpeg_scan_info> manyScans()
{
    std::vector<jpeg_scan_info> scans;
    // Fields are component count, component indexes, first and last coefficient, and the previous
    // and current bit shift. The DC term is sent at shift 1 and then refined to 0.
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 1});
    scans.push_back({3, {0, 1, 2, 0}, 0, 0, 1, 0});
    for (int component = 0; component < 3; ++component)
        for (int k = 1; k < 64; ++k) {
            // Each AC coefficient of each component gets a first pass at shift 2, then refinements
            // to 1 and 0. That makes 2 + 3 x 63 x 3 = 569 scans.
            scans.push_back({1, {component, 0, 0, 0}, k, k, 0, 2});
            scans.push_back({1, {component, 0, 0, 0}, k, k, 2, 1});
            scans.push_back({1, {component, 0, 0, 0}, k, k, 1, 0});
        }
    return scans;
}

QString nested(const QString& open, const QString& inner, const QString& close, int levels)
{
    QString html;
    // `levels` copies of `open`, then `inner`, then `levels` copies of `close`. A `levels` of zero
    // gives `inner` alone.
    for (int i = 0; i < levels; ++i)
        html += open;
    html += inner;
    for (int i = 0; i < levels; ++i)
        html += close;
    return html;
}

void showText(const QString& html)
{
    platform::HtmlView view;
    view.resize(600, 400);
    view.show();
    view.loadFromString(html);
    // Asking the document's size forces layout before painting.
    view.document()->size();
    // Painting is what loads a text's pictures.
    view.grab();
}

QByteArray legend(qint64 bytes, int blocks)
{
    QByteArray file = "BaseRes=800,600\r\nTitulo=x\r\n";
    // Integer division drops the remainder. For example, 100 MB over 700 blocks gives 149796 bytes
    // each, not 149796.57.
    const qint64 perBlock = bytes / blocks;
    for (int b = 0; b < blocks; ++b) {
        file += "{\r\nText=";
        file += QByteArray(perBlock, 'x');
        file += "\r\nTextCenter=10,10\r\n}\r\n";
    }
    return file;
}

// Each case's making (files in the scratch folder) and its work, run by
// separate processes so that the figures are the work's alone.
struct Case {
    std::function<void()> make;
    std::function<void()> run;
};

QByteArray fileBytes(const char* name)
{
    // Reads through the program's content reader rather than a plain QFile.
    return platform::readWholeContentFile(at(name));
}

QString fileText(const char* name)
{
    QFile file(at(name));
    file.open(QIODevice::ReadOnly);
    // Read as UTF-8 to match writeText.
    return QString::fromUtf8(file.readAll());
}

void writeText(const char* name, const QString& html)
{
    write(at(name), html.toUtf8());
}

const std::map<std::string, Case>& cases()
{
    // Built once, on the first call. The map's keys are the case names, so "list" prints them in
    // sorted order.
    static const std::map<std::string, Case> all = {
        {"fifo-text",
         {[] { mkfifo(QFile::encodeName(at("textos.txt")).constData(), 0600); },
          [] { platform::readLines(at("textos.txt")); }}},
        {"thumbnail-link-to-dev-zero",
         {[] { QFile::link(QStringLiteral("/dev/zero"), at("x.jpg")); },
          [] { platform::JpegImage().loadFromMemory(fileBytes("x.jpg")); }}},
        {"img-src-dev-zero", {[] {}, [] { showText(QStringLiteral("<p>x<img src=\"/dev/zero\"></p>")); }}},
        {"thumbnail-header-65500",
         {[] { write(at("x.jpg"), claimingSize(encode(16, 16, false), 65500, 65500)); },
          [] { platform::JpegImage().loadFromMemory(fileBytes("x.jpg")); }}},
        {"viewer-progressive-30000",
         {[] { write(at("x.jpg"), flatProgressiveGray(30000)); },
          [] { platform::JpegImage().loadFromMemory(fileBytes("x.jpg"), QSize(1024, 768)); }}},
        {"thumbnail-progressive-30000",
         {[] { write(at("x.jpg"), flatProgressiveGray(30000)); },
          [] { platform::JpegImage().loadFromMemory(fileBytes("x.jpg")); }}},
        {"viewer-8192-with-569-scans-and-a-zoom",
         {[] { write(at("x.jpg"), encode(8192, 8192, false, manyScans())); },
          [] {
              // Opened first at the viewer's 1024x768, then asked for 2048x2048 as a zoom step
              // would.
              platform::JpegImage jpeg;
              jpeg.loadFromMemory(fileBytes("x.jpg"), QSize(1024, 768));
              jpeg.ensureResolution(QSize(2048, 2048));
          }}},
        {"tables-nested-15",
         {[] { writeText("t.html", nested("<table><tr><td>", "x", "</td></tr></table>", 15)); },
          [] { showText(fileText("t.html")); }}},
        {"tables-nested-20",
         {[] { writeText("t.html", nested("<table><tr><td>", "x", "</td></tr></table>", 20)); },
          [] { showText(fileText("t.html")); }}},
        {"tables-nested-10000",
         {[] { writeText("t.html", nested("<table><tr><td>", "x", "</td></tr></table>", 10000)); },
          [] { showText(fileText("t.html")); }}},
        {"ul-nested-100000",
         {[] { writeText("t.html", nested("<ul><li>", "x", "</li></ul>", 100000)); },
          [] { showText(fileText("t.html")); }}},
        {"div-nested-100000",
         {[] { writeText("t.html", nested("<div>", "x", "</div>", 100000)); },
          [] { showText(fileText("t.html")); }}},
        {"b-nested-100000",
         {[] { writeText("t.html", nested("<b>", "x", "</b>", 100000)); },
          [] { showText(fileText("t.html")); }}},
        {"sized-spans-2000",
         {[] {
              QString html = QStringLiteral("<p>");
              // The 2000 spans cycle through font sizes 10 to 17 pt.
              for (int i = 0; i < 2000; ++i)
                  html += QStringLiteral("<span style=\"font-size:%1pt\">palavra</span> ").arg(10 + i % 8);
              writeText("t.html", html + QStringLiteral("</p>"));
          },
          [] { showText(fileText("t.html")); }}},
        {"selects-80000",
         {[] { writeText("t.html", QStringLiteral("<select>").repeated(80000) + QStringLiteral("x")); },
          [] { showText(fileText("t.html")); }}},
        {"legend-96MB-one-block",
         {[] { write(at("l.txt"), legend(qint64(96) << 20, 1)); }, [] { LoadLinks(at("l.txt")); }}},
        {"legend-100MB-700-blocks",
         {[] { write(at("l.txt"), legend(qint64(100) << 20, 700)); }, [] { LoadLinks(at("l.txt")); }}},
        {"legend-15MB-one-block",
         {[] { write(at("l.txt"), legend(qint64(15) << 20, 1)); }, [] { LoadLinks(at("l.txt")); }}},
        {"legend-15MB-700-blocks",
         {[] { write(at("l.txt"), legend(qint64(15) << 20, 700)); }, [] { LoadLinks(at("l.txt")); }}},
    };
    return all;
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before QApplication exists, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 2 && std::string(argv[1]) == "list") {
        for (const auto& entry : cases())
            std::printf("%s\n", entry.first.c_str());
        return 0;
    }
    const bool make = argc == 4 && std::string(argv[1]) == "make";
    // In both forms the case is argv[argc - 2] and the folder argv[argc - 1]: argc is 3 without
    // "make" and 4 with it. Any other count, or an unknown case, prints usage and exits with 2.
    if ((argc != 3 && !make) || !cases().count(argv[argc - 2])) {
        std::fprintf(stderr, "usage: hostile_case [make] <case> <scratch folder> | list\n");
        return 2;
    }
    const Case& chosen = cases().at(argv[argc - 2]);
    scratch = QString::fromLocal8Bit(argv[argc - 1]);
    QDir().mkpath(scratch);
    if (make) {
        chosen.make();
        return 0;
    }
    // Only std::exception types are reported as refusals. Both outcomes exit with 0, so the
    // printed line, not the exit status, tells them apart.
    try {
        chosen.run();
        std::printf("ok\n");
    } catch (const std::exception& e) {
        std::printf("refused: %s\n", platform::messageOf(e).toUtf8().constData());
    }
    return 0;
}
