// One case of hostile content, made in a scratch folder and handed to the
// program's own readers, decoder, text view or legend loader, in a fresh
// process so that bench/hostile-figures.sh can measure its CPU time and peak
// memory. Prints what came of it: "ok" or the message of the refusal.
//
//   hostile_case make <case> <scratch folder>   makes the case's files
//   hostile_case <case> <scratch folder>        runs it on them
//   hostile_case list

#include "htmlview.h"
#include "contentfiles.h"
#include "hostiletexts.h"
#include "printing.h"
#include "textfile.h"
#include "textoutput.h"
#include "vestro_main.h"
#include "errors.h"
#include "hostilejpeg.h"
#include "jpeg.h"
#include "textfile.h"
#include "vestro_uteis.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QFile>
#include <QTextDocument>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// main sets this from the last argument before make or run is called, and every path from at()
// lies under it.
QString scratch;

QString at(const char* name)
{
    return scratch + QLatin1Char('/') + QLatin1String(name);
}

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // On failure this aborts instead of throwing, so a case whose files could not be written ends
    // with a failing status and prints nothing.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

using hostilejpeg::claimingSize;
using hostilejpeg::flatProgressiveGray;

QByteArray encode(int width, int height, bool progressive, const std::vector<jpeg_scan_info>& scans = {})
{
    return hostilejpeg::encodeFlat(width, height, progressive, false, scans);
}

QString nested(const QString& open, const QString& inner, const QString& close, int levels)
{
    // Wraps inner in levels copies of open and close; for example, nested("<b>", "x", "</b>", 2)
    // gives "<b><b>x</b></b>".
    QString html;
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
    // The size query before the grab makes the text laid out as well as painted.
    view.document()->size();
    // Painting is what loads a text's pictures.
    view.grab();
}

// Where the view may read pictures from; a tree older than that setting took
// the current folder's parent.
void setContentFolder(platform::HtmlView& view, const QString& dados)
{
#if __has_include("textdocument.h")
    // This call is only compiled when textdocument.h can be included; otherwise the view gets no
    // folder.
    view.setContentFolder(dados);
#else
    Q_UNUSED(view);
    Q_UNUSED(dados);
#endif
}

// A hostile text shown as its topic's click shows it, inside its content
// folder; the picture folder is the current one, as when a topic lists "*".
void showHostileText(const std::string& name)
{
    const QString dados = at("dados");
    // Relative picture names in the text resolve against scratch/dados/img, under the folder that
    // make wrote into.
    QDir::setCurrent(dados + QStringLiteral("/img"));
    platform::HtmlView view;
    setContentFolder(view, dados);
    view.resize(600, 400);
    view.show();
    // The HTML comes from the case itself, not from a file; only its pictures are read from disk.
    view.loadFromString(hostiletexts::caseNamed(name).html);
    view.document()->size();
    view.grab();
}

// The same text printed to a PDF file, as "Imprimir" prints it.
void printHostileText(const std::string& name)
{
    platform::HtmlView view;
    // The view stays hidden. The printed lines are its selected plain text, split into lines under
    // the title "Teste".
    view.hide();
    setContentFolder(view, at("dados"));
    SetUpPrintView(view);
    view.loadFromString(hostiletexts::caseNamed(name).html);
    view.selectAll();
    const QStringList body = platform::splitLines(view.selectedPlainText());
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(at("texto.pdf"));
    // The PDF goes to texto.pdf in the scratch folder, and the printer's ownership passes to
    // printJobFor.
    const std::unique_ptr<platform::PrintJob> job = platform::printJobFor(std::move(printer));
    PrintTextLines(*job, PrintedLines(QStringLiteral("Teste"), body));
}

QByteArray legend(qint64 bytes, int blocks)
{
    QByteArray file = "BaseRes=800,600\r\nTitulo=x\r\n";
    // The bytes are split evenly and the remainder is dropped: 100 MiB over 700 blocks gives
    // 149,796 bytes per block. The headers and block markers then make the file slightly larger
    // than bytes.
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
    // make writes files under scratch and run works on them. main calls only one of the two per
    // process.
    std::function<void()> make;
    std::function<void()> run;
};

QByteArray fileBytes(const char* name)
{
    // The read goes through the program's own content reader, so reading, even through a link to
    // /dev/zero, is part of the measured work.
    return platform::readWholeContentFile(at(name));
}

QString fileText(const char* name)
{
    QFile file(at(name));
    file.open(QIODevice::ReadOnly);
    // The text is decoded as UTF-8, the encoding writeText uses.
    return QString::fromUtf8(file.readAll());
}

void writeText(const char* name, const QString& html)
{
    write(at(name), html.toUtf8());
}

const std::map<std::string, Case>& cases()
{
    // The map is built on the first call, and its names are printed in sorted order by list.
    static std::map<std::string, Case> all = {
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
         {[] { write(at("x.jpg"), encode(8192, 8192, false, hostilejpeg::threeScansPerCoefficient())); },
          [] {
              platform::JpegImage jpeg;
              jpeg.loadFromMemory(fileBytes("x.jpg"), QSize(1024, 768));
              // The image is decoded at the viewer size first, then the same image is asked for
              // 2048x2048.
              jpeg.ensureResolution(QSize(2048, 2048));
          }}},
        {"viewer-8192-gray-with-190-scans",
         {[] { write(at("x.jpg"), flatProgressiveGray(8192, hostilejpeg::threeGrayScansPerCoefficient())); },
          [] { platform::JpegImage().loadFromMemory(fileBytes("x.jpg"), QSize(1024, 768)); }}},
        {"viewer-8192-gray-with-31-passes",
         {[] {
              std::vector<hostilejpeg::AcScan> scans;
              for (int k = 1; k <= 30; ++k)
                  scans.push_back({k, k, 0, 0});
              write(at("x.jpg"), flatProgressiveGray(8192, scans));
          },
          [] { platform::JpegImage().loadFromMemory(fileBytes("x.jpg"), QSize(1024, 768)); }}},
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
              // 2,000 spans cycle through eight font sizes, 10 to 17 pt.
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
    static const bool texts = [] {
        // This runs once and adds a "text-" and a "print-" case for each hostile text, both
        // sharing one make. emplace leaves any entry that already has the name untouched.
        for (const hostiletexts::Case& text : hostiletexts::cases()) {
            const std::string name = text.name;
            // name is captured by value because the loop variable is gone before the lambdas run.
            // make writes the content into scratch, where both runs look for dados.
            const auto make = [name] { hostiletexts::writeContent(hostiletexts::caseNamed(name), scratch); };
            all.emplace("text-" + name, Case{make, [name] { showHostileText(name); }});
            all.emplace("print-" + name, Case{make, [name] { printHostileText(name); }});
        }
        return true;
    }();
    Q_UNUSED(texts);
    return all;
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, so the cases run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 2 && std::string(argv[1]) == "list") {
        for (const auto& entry : cases())
            std::printf("%s\n", entry.first.c_str());
        return 0;
    }
    // The case name is always the second-to-last argument and the folder the last, with or without
    // "make".
    const bool make = argc == 4 && std::string(argv[1]) == "make";
    if ((argc != 3 && !make) || !cases().count(argv[argc - 2])) {
        std::fprintf(stderr, "usage: hostile_case [make] <case> <scratch folder> | list\n");
        return 2;
    }
    const Case& chosen = cases().at(argv[argc - 2]);
    scratch = QString::fromLocal8Bit(argv[argc - 1]);
    // The folder is created in both modes, so mkfifo and links find their parent in place.
    QDir().mkpath(scratch);
    if (make) {
        // Making happens in its own invocation, so a later run's CPU time and memory cover only
        // the work.
        chosen.make();
        return 0;
    }
    // A refusal arrives as a std::exception and is printed through platform::messageOf. Both
    // outcomes return 0, so only a crash or an abort fails the process.
    try {
        chosen.run();
        std::printf("ok\n");
    } catch (const std::exception& e) {
        std::printf("refused: %s\n", platform::messageOf(e).toUtf8().constData());
    }
    return 0;
}
