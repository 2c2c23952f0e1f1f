// The content checker: one broken content folder with every kind of problem
// at a known line, the bundled content passing clean, and the program's exit
// statuses.

#include "contentcheck.h"
#include "jpeg.h"
#include "search.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <iterator>
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using contentcheck::Severity;
using testsupport::windowsText;
using testsupport::writeFile;

// A solid-colour 64x48 picture by default, the 4:3 size that goodLegend's BaseRes matches;
// thumbnails use 16x12.
QByteArray tinyJpeg(QSize size = QSize(64, 48))
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(QColor(40, 120, 200));
    return platform::encodeJpeg(image);
}

// A legend the checker accepts: BaseRes equal to tinyJpeg's default size, and one block with a
// text, its centre and a single line.
QStringList goodLegend(const QString& title)
{
    return {QStringLiteral("BaseRes=64,48"), QStringLiteral("Titulo=") + title, QStringLiteral("{"),
            QStringLiteral("Text=a"),        QStringLiteral("TextCenter=10,10"),  QStringLiteral("LineCount=1"),
            QStringLiteral("Line0=20,20"),   QStringLiteral("}")};
}

// A content folder with one problem of each kind, each at a known place.
class BrokenFolder {
public:
    // Every line written here sits at the position its row in kBrokenFolderProblems expects, so
    // adding or moving a line shifts the expected line numbers.
    BrokenFolder()
    {
        // Lines are: 1 comment, 2 Água, 3 Rios, 4 Rios again (error), 5 RIOS (two warnings), 6
        // Vazio, 7 *Galeria. The six non-comment lines are what report.topics counts.
        topics({QStringLiteral("; comentário"), QStringLiteral("Água"), QStringLiteral("Rios"), QStringLiteral("Rios"),
                QStringLiteral("RIOS"), QStringLiteral("Vazio"), QStringLiteral("*Galeria")});
        QByteArray texts = windowsText({
            QStringLiteral("[Água]"),
            QStringLiteral("<p><a href=\"GOTO://rios\">ok</a> <a href=\"GOTO://Mares\">x</a></p>"),
            QStringLiteral("<p><a href=\"file:///etc/passwd\">y</a></p>"),
            QStringLiteral("<p><img src=\"nada.jpg\"></p>"),
            QStringLiteral("<p><img src=\"gota.jpg\"></p>"),
            QStringLiteral("[Rios]"),
            QStringLiteral("<p>rios #</p>"),
            QStringLiteral("[Perdido]"),
            QStringLiteral("<p>x</p>"),
        });
        // The byte is inserted after encoding so that it reaches the file as 0x9D, which
        // Windows-1252 leaves undefined.
        texts.replace('#', '\x9D');
        writeFile(path(QStringLiteral("textos.txt")), texts);
        write(QStringLiteral("imagens.txt"),
              {QStringLiteral("[Água]"), QStringLiteral("gota"), QStringLiteral("semlegenda"), QStringLiteral("cortada"),
               QStringLiteral("[Rios]"), QStringLiteral("gota"), QStringLiteral("vazia"), QStringLiteral("fifo"),
               QStringLiteral("laco"), QStringLiteral("../../fora"), QStringLiteral("[Galeria]"), QStringLiteral("*")});
        // A name that leads out of the content folder, to a picture that is there.
        writeFile(dir_.path() + QStringLiteral("/fora.jpg"), tinyJpeg());

        // Each of the eleven names gets a 16x12 thumbnail, a legend unless it is semlegenda, and a
        // picture unless it is fifo or laco; several of these files are replaced below with broken
        // versions.
        for (const char* name : {"gota", "semlegenda", "cortada", "vazia", "legendas", "zero", "utf8", "grande", "enorme", "fifo", "laco"}) {
            const QString n = QString::fromLatin1(name);
            writeFile(path(QStringLiteral("prev/") + n + QStringLiteral(".jpg")), tinyJpeg(QSize(16, 12)));
            if (n != QLatin1String("semlegenda"))
                write(QStringLiteral("img/") + n + QStringLiteral(".txt"), goodLegend(n));
            if (n != QLatin1String("fifo") && n != QLatin1String("laco"))
                writeFile(path(QStringLiteral("img/") + n + QStringLiteral(".jpg")), tinyJpeg());
        }
        // Two thumbnails whose names differ only in case.
        writeFile(path(QStringLiteral("prev/Gota.jpg")), tinyJpeg(QSize(16, 12)));
        // A cut picture, an empty one, one whose header claims 65,000 x 65,000.
        writeFile(path(QStringLiteral("img/cortada.jpg")), tinyJpeg().left(300));
        // An empty file is expected as a warning (jpeg-vazio), not as a decode error.
        writeFile(path(QStringLiteral("img/vazia.jpg")), QByteArray());
        QByteArray huge = tinyJpeg();
        // This is the baseline frame header of encodeJpeg's output; height and width at offsets
        // 5..8 are each set to 0xFDE8, which is 65,000.
        const qsizetype frame = huge.indexOf("\xFF\xC0");
        huge[frame + 5] = char(0xFD);
        huge[frame + 6] = char(0xE8);
        huge[frame + 7] = char(0xFD);
        huge[frame + 8] = char(0xE8);
        writeFile(path(QStringLiteral("img/grande.jpg")), huge);
        // A FIFO named like a picture, and a link that points at itself.
        EXPECT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("img/fifo.jpg"))).constData(), 0644), 0);
        EXPECT_EQ(::symlink("laco.jpg", QFile::encodeName(path(QStringLiteral("img/laco.jpg"))).constData()), 0);
        // A 100 MB legend file (sparse, so cheap to make).
        QFile enorme(path(QStringLiteral("img/enorme.txt")));
        // resize extends the file to 100 << 20 = 104,857,600 bytes without writing data, replacing
        // the good legend the loop wrote.
        EXPECT_TRUE(enorme.open(QIODevice::WriteOnly) && enorme.resize(qint64(100) << 20));

        write(QStringLiteral("img/legendas.txt"),
              {
                  QStringLiteral("BaseRes=640,400"),   // 1: not the picture's 4:3
                  QStringLiteral("Titulo=Legendas"),   // 2
                  QStringLiteral("Cor=azul"),          // 3: unknown key
                  QStringLiteral("{"),                 // 4
                  QStringLiteral("Text=Centro fora"),  // 5
                  QStringLiteral("TextCenter=700,10"), // 6: outside BaseRes
                  QStringLiteral("LineCount=abc"),     // 7: not a number
                  QStringLiteral("}"),                 // 8
                  QStringLiteral("{"),                 // 9
                  QStringLiteral("Text=Linhas"),       // 10
                  QStringLiteral("TextCenter=10,10"),  // 11
                  QStringLiteral("LineCount=2"),       // 12: Line1 missing
                  QStringLiteral("Line0=5,5"),         // 13
                  QStringLiteral("Line3=1,1"),         // 14: beyond LineCount
                  QStringLiteral(" LinkTo=gota"),      // 15: indented
                  QStringLiteral("}"),                 // 16
                  QStringLiteral("{"),                 // 17
                  QStringLiteral("Text=Link quebrado"),// 18
                  QStringLiteral("LinkTo=naoexiste"),  // 19: no such picture
                  QStringLiteral("TextCenter=10,10"),  // 20
                  QStringLiteral("LineCount=25"),      // 21: above 20
                  QStringLiteral("}"),                 // 22
                  QStringLiteral("{"),                 // 23
                  QStringLiteral("Text=") + QString(300, QLatin1Char('x')),  // 24: over 255 characters
                  QStringLiteral("TextCenter=1,1"),    // 25
                  QStringLiteral("}"),                 // 26
                  QStringLiteral("{"),                 // 27: never closed
                  QStringLiteral("Text=sem fim"),      // 28
              });
        write(QStringLiteral("img/zero.txt"), {QStringLiteral("BaseRes=0,0"), QStringLiteral("Titulo=Zero"), QStringLiteral("{"),
                                               QStringLiteral("Text=a"), QStringLiteral("TextCenter=1,1"), QStringLiteral("}")});
        writeFile(path(QStringLiteral("img/utf8.txt")),
                  QByteArray("BaseRes=64,48\r\nTitulo=\xC3\x81gua\r\n{\r\nText=a\r\nTextCenter=1,1\r\n}\r\n"));
    }

    // dados is one level below the temporary folder, so fora.jpg sits just outside it.
    QString folder() const { return dir_.path() + QStringLiteral("/dados"); }
    QString path(const QString& below) const { return folder() + QLatin1Char('/') + below; }
    void write(const QString& below, const QStringList& lines) { writeFile(path(below), windowsText(lines)); }
    void topics(const QStringList& lines) { write(QStringLiteral("topicos.txt"), lines); }

private:
    // QTemporaryDir removes the whole tree when the BrokenFolder is destroyed.
    QTemporaryDir dir_;
};

// One row of the expected report; file is relative to dados, and line is 0 for a problem with a
// whole file.
struct Expected {
    const char* file;
    int line;
    Severity severity;
    const char* code;
};

// Both describe forms produce "file:line erro|aviso code", the Problem form with its message
// added, so a failure shows expected and got side by side.
QString describe(const contentcheck::Problem& p)
{
    return QStringLiteral("%1:%2 %3 %4 (%5)")
        .arg(p.file)
        .arg(p.line)
        .arg(p.severity == Severity::Error ? QStringLiteral("erro") : QStringLiteral("aviso"), p.code, p.message);
}

QString describe(const Expected& e)
{
    return QStringLiteral("%1:%2 %3 %4")
        .arg(QString::fromUtf8(e.file))
        .arg(e.line)
        .arg(e.severity == Severity::Error ? QStringLiteral("erro") : QStringLiteral("aviso"), QString::fromUtf8(e.code));
}

// Short names keep each row of the expected table on one line.
constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;

// Every problem of the broken folder, in the order the report sorts them.
const Expected kBrokenFolderProblems[] = {
    {"imagens.txt", 3, E, "arquivo-ausente"},     // semlegenda: no legend file
    {"imagens.txt", 9, E, "arquivo-ausente"},     // laco: a link that points at itself
    {"imagens.txt", 10, E, "fora-da-pasta"},      // ../../fora: img/../../fora.jpg is outside
    {"imagens.txt", 10, E, "fora-da-pasta"},      //   and so is its thumbnail
    {"imagens.txt", 10, E, "arquivo-ausente"},    //   and its legend file is missing
    {"img/cortada.jpg", 0, E, "jpeg"},            // cut in half
    {"img/enorme.txt", 0, E, "grande-demais"},    // 100 MB legend file
    {"img/fifo.jpg", 0, E, "nao-e-arquivo"},      // a FIFO named like a picture
    {"img/grande.jpg", 0, E, "jpeg"},             // header claims 65,000 x 65,000
    {"img/legendas.txt", 1, W, "proporcao"},
    {"img/legendas.txt", 3, W, "chave-ignorada"}, // unknown key
    {"img/legendas.txt", 6, W, "fora-da-base"},
    {"img/legendas.txt", 7, E, "linecount"},      // not a number
    {"img/legendas.txt", 12, E, "linecount"},     // Line1 missing
    {"img/legendas.txt", 14, W, "linecount"},     // Line3 beyond LineCount
    {"img/legendas.txt", 15, W, "chave-ignorada"},// indented key
    {"img/legendas.txt", 19, E, "linkto"},
    {"img/legendas.txt", 21, E, "linecount"},     // above 20
    {"img/legendas.txt", 24, W, "texto-longo"},
    {"img/legendas.txt", 27, E, "bloco-aberto"},  // "{" without "}"
    {"img/utf8.txt", 2, E, "utf8"},
    {"img/vazia.jpg", 0, W, "jpeg-vazio"},
    {"img/zero.txt", 1, E, "baseres"},
    {"prev/gota.jpg", 0, W, "nome-ambiguo"},
    {"textos.txt", 2, E, "goto-sem-destino"},     // GOTO://Mares
    {"textos.txt", 3, E, "link-recusado"},        // file:///etc/passwd
    {"textos.txt", 4, E, "imagem-ausente"},       // <img src="nada.jpg">
    {"textos.txt", 7, E, "byte-indefinido"},      // 0x9D
    {"textos.txt", 8, W, "secao-sem-topico"},     // [Perdido]
    {"topicos.txt", 4, E, "topico-duplicado"},    // Rios again
    {"topicos.txt", 5, W, "topico-duplicado"},    // RIOS
    {"topicos.txt", 5, W, "sem-texto"},           // RIOS has pictures, no text of its own
    {"topicos.txt", 6, E, "topico-vazio"},        // Vazio
};

TEST(ContentChecker, brokenFolder_reportsEveryProblemAtItsLine)
{
    const BrokenFolder content;
    contentcheck::Options options;
    // With three threads, the test also checks that the report order does not depend on which
    // thread finishes first.
    options.threads = 3;
    const contentcheck::Report report = contentcheck::checkFolder(content.folder(), options);

    QStringList found;
    for (const contentcheck::Problem& p : report.problems)
        found << describe(p);
    const QString all = found.join(QLatin1Char('\n'));
    // Counts are compared first so that the loop below never reads past the table; on failure the
    // whole report is printed.
    ASSERT_EQ(report.problems.size(), std::size(kBrokenFolderProblems)) << qPrintable(all);
    // Rows are compared pairwise, so the report's sort order is tested as well as its content.
    for (size_t i = 0; i < report.problems.size(); ++i) {
        const contentcheck::Problem& p = report.problems[i];
        const Expected& e = kBrokenFolderProblems[i];
        EXPECT_TRUE(p.file == QString::fromUtf8(e.file) && p.line == e.line && p.severity == e.severity
                    && p.code == QString::fromUtf8(e.code))
            << "expected " << qPrintable(describe(e)) << "\n     got " << qPrintable(describe(p));
    }
    EXPECT_EQ(report.topics, 6);
    // Status 2 means errors were found; the program tests below cover 0, 1 and 3 as well.
    EXPECT_EQ(contentcheck::exitStatus(report), 2);
}

TEST(ContentChecker, brokenFolder_messagesNameTheDecoderAndTheFix)
{
    const BrokenFolder content;
    // Default options here; the messages checked are the ones a user reads.
    const QString text = contentcheck::formatText(contentcheck::checkFolder(content.folder()));
    for (const char* line : {
             "img/cortada.jpg: erro: o JPEG não abre: Premature end of JPEG file\n",
             "textos.txt:2: erro: link \"GOTO://Mares\": nenhum tópico se chama \"Mares\"\n",
             "img/legendas.txt:21: erro: LineCount=25 passa de 20: só as 20 primeiras linhas são desenhadas\n",
             "img/legendas.txt:12: erro: LineCount=2, mas falta Line1",
             "imagens.txt:3: erro: imagem \"semlegenda\": falta img/semlegenda.txt\n",
         })
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\nin\n" << qPrintable(text);
    // 22 and 11 are the E and W rows of kBrokenFolderProblems, 33 rows in all.
    EXPECT_TRUE(text.endsWith(QStringLiteral("22 erros, 11 avisos em 6 tópicos e 12 imagens\n"))) << qPrintable(text);
}

TEST(ContentChecker, json_holdsTheSameProblemsAsObjects)
{
    const BrokenFolder content;
    const contentcheck::Report report = contentcheck::checkFolder(content.folder());
    // If the output did not parse, fromJson would give a null document and an empty object, and
    // the size assertion below would fail.
    const QJsonObject root = QJsonDocument::fromJson(contentcheck::formatJson(report)).object();
    const QJsonArray problems = root.value(QStringLiteral("problems")).toArray();
    ASSERT_EQ(size_t(problems.size()), report.problems.size());
    const QJsonObject first = problems.first().toObject();
    EXPECT_EQ(first.value(QStringLiteral("file")).toString(), report.problems.front().file);
    EXPECT_EQ(first.value(QStringLiteral("line")).toInt(), report.problems.front().line);
    EXPECT_EQ(first.value(QStringLiteral("severity")).toString(), QStringLiteral("erro"));
    EXPECT_EQ(first.value(QStringLiteral("code")).toString(), report.problems.front().code);
    EXPECT_EQ(first.value(QStringLiteral("message")).toString(), report.problems.front().message);
    EXPECT_EQ(root.value(QStringLiteral("errors")).toInt(), report.errors());
    // A problem without a line has a null line, not 0.
    EXPECT_TRUE(problems[5].toObject().value(QStringLiteral("line")).isNull());  // img/cortada.jpg
}

// The viewer's tree takes the first 100,000 topics; the checker says where
// the list passes that.
TEST(ContentChecker, topicListPastTheLimit_isReportedAtTheLastTopicShown)
{
    QTemporaryDir dir;
    QByteArray list;
    for (int i = 0; i < 100002; ++i)
        list += (i == 50 ? QByteArray("; nota\r\n") : QByteArray()) + "T" + QByteArray::number(i) + "\r\n";
    testsupport::writeFile(dir.filePath(QStringLiteral("dados/topicos.txt")), list);
    // Texts and picture lists are empty, so only the topic list can produce the limit problem.
    testsupport::writeFile(dir.filePath(QStringLiteral("dados/textos.txt")), QByteArray());
    testsupport::writeFile(dir.filePath(QStringLiteral("dados/imagens.txt")), QByteArray());
    const contentcheck::Report report = contentcheck::checkFolder(dir.filePath(QStringLiteral("dados")));
    std::vector<contentcheck::Problem> limit;
    // Other problems these topics raise are ignored; only topicos-demais is counted.
    std::copy_if(report.problems.begin(), report.problems.end(), std::back_inserter(limit),
                 [](const contentcheck::Problem& p) { return p.code == QLatin1String("topicos-demais"); });
    ASSERT_EQ(limit.size(), 1u);
    EXPECT_EQ(limit[0].file, QStringLiteral("topicos.txt"));
    EXPECT_EQ(limit[0].line, 100001);  // T99999, after the comment line
    EXPECT_EQ(limit[0].severity, contentcheck::Severity::Error);
    // Topics past the limit are not counted.
    EXPECT_EQ(report.topics, 100000);
}

TEST(ContentChecker, bundledContent_passesWithoutErrorsOrWarnings)
{
    const contentcheck::Report report = contentcheck::checkFolder(QStringLiteral(CONTENT_DIR));
    EXPECT_TRUE(report.problems.empty()) << qPrintable(contentcheck::formatText(report));
    EXPECT_GT(report.topics, 0);
    EXPECT_GT(report.pictures, 0);
}

// ---- Hostile texts ------------------------------------------------------------------

// Topics each holding one hostile text on the line after its header.
struct HostileText {
    const char* title;
    QString html;
    const char* code;  // nullptr: nothing to report
    // The severity of the expected problem; it also decides whether that problem lands on the
    // header line or the text line.
    Severity severity;
};

// One text per topic, each a case that once hung the checker or exhausted its memory, with the
// single problem each should raise.
std::vector<HostileText> hostileTexts()
{
    const auto nested = [](const char* open, const char* close, int levels) {
        return QString::fromLatin1(open).repeated(levels) + QStringLiteral("x") + QString::fromLatin1(close).repeated(levels);
    };
    // The first three read devices and must report nothing; each of the other six raises exactly
    // one problem.
    return {
        {"Zero", QStringLiteral("<body background=\"/dev/zero\"><p>x</p></body>"), nullptr, W},
        {"Aleatorio", QStringLiteral("<table background=\"/dev/urandom\"><tr><td>x</td></tr></table>"), nullptr, W},
        {"Importa", QStringLiteral("<style>@import url(/dev/zero);</style><p>x</p>"), nullptr, W},
        {"Divs", nested("<div>", "</div>", 100000), "texto-recusado", E},
        {"Negritos", nested("<b>", "</b>", 100000), "texto-recusado", E},
        {"Itens", QStringLiteral("<ul>") + QStringLiteral("<li>x").repeated(100000) + QStringLiteral("</ul>"), "lista-longa", W},
        {"Fonte", QStringLiteral("<p style=\"font-size:9000pt\">x</p>"), "fonte", W},
        {"Colunas", QStringLiteral("<table><tr><td colspan=100000>x</td></tr></table>"), "colspan", W},
        {"Palavra", QStringLiteral("<p>") + QString(1800000, QLatin1Char('x')) + QStringLiteral("</p>"), "palavra-longa", W},
    };
}

// The checker once parsed texts without the viewer's limits or its loader: a
// background or a style sheet on /dev/zero was read until memory ran out and
// the checker aborted, and deep nesting or a long list took minutes. It
// reads them as the viewer does now, and says where each passes a limit.
TEST(ContentChecker, hostileTexts_areReportedAtTheirLinesWithinBoundedMemory)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/dados");
    const std::vector<HostileText> texts = hostileTexts();
    QStringList topics;
    QStringList lines;
    for (const HostileText& text : texts) {
        topics << QString::fromLatin1(text.title);
        lines << QStringLiteral("[%1]").arg(QString::fromLatin1(text.title)) << text.html;
    }
    writeFile(folder + QStringLiteral("/topicos.txt"), windowsText(topics));
    writeFile(folder + QStringLiteral("/textos.txt"), windowsText(lines));
    writeFile(folder + QStringLiteral("/imagens.txt"), QByteArray());

    contentcheck::Report report;
    // 4 << 30 bytes is 4 GiB, the address-space cap in force while the check runs.
    testsupport::AddressSpaceLimit addressSpace(rlim_t(4) << 30);
    // If the check hangs, SIGALRM ends the test process after 120 s; alarm(0) cancels the timer
    // once the check returns.
    alarm(120);
    const testsupport::ResourceMeter meter;
    report = contentcheck::checkFolder(folder);
    const double megabytes = meter.peakGrowthMegabytes();
    alarm(0);
    std::printf("           %.2f s of CPU, peak memory %+.0f MB\n", meter.cpuSeconds(), megabytes);
    // The 300 MB bound is checked only outside sanitized builds.
    if (!testsupport::kSanitizedBuild)
        EXPECT_LT(megabytes, 300);

    std::vector<Expected> expected;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!texts[i].code)
            continue;
        // A refused text is reported at its header, a limit at the line that passes it.
        const int line = int(2 * i) + (texts[i].severity == E ? 1 : 2);
        expected.push_back({"textos.txt", line, texts[i].severity, texts[i].code});
    }
    QStringList found;
    for (const contentcheck::Problem& p : report.problems)
        found << describe(p);
    // Problems must come in the order of the texts, one for each case that has a code.
    ASSERT_EQ(report.problems.size(), expected.size()) << qPrintable(found.join(QLatin1Char('\n')));
    for (size_t i = 0; i < expected.size(); ++i) {
        const contentcheck::Problem& p = report.problems[i];
        EXPECT_TRUE(p.file == QString::fromUtf8(expected[i].file) && p.line == expected[i].line
                    && p.severity == expected[i].severity && p.code == QString::fromUtf8(expected[i].code))
            << "expected " << qPrintable(describe(expected[i])) << "\n     got " << qPrintable(describe(p));
    }
}

// A million empty topics once took the checker 925 MB, a report line and
// its message each. Past the first thousand of a kind in a file the
// problems are counted, not listed, and the counts stay whole.
TEST(ContentChecker, manyProblemsOfOneKind_areCountedPastTheFirstThousand)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/dados");
    QByteArray topics;
    // 2500 topics with neither text nor pictures give 2500 topico-vazio errors, with topic i on
    // line i + 1.
    for (int i = 0; i < 2500; ++i)
        topics += "Vazio " + QByteArray::number(i) + "\r\n";
    writeFile(folder + QStringLiteral("/topicos.txt"), topics);
    writeFile(folder + QStringLiteral("/textos.txt"), QByteArray());
    writeFile(folder + QStringLiteral("/imagens.txt"), QByteArray());

    const contentcheck::Report report = contentcheck::checkFolder(folder);
    EXPECT_EQ(report.problems.size(), size_t(contentcheck::kListedOfAKind));
    EXPECT_EQ(report.problems.back().line, contentcheck::kListedOfAKind);
    ASSERT_EQ(report.omitted.size(), 1u);
    EXPECT_EQ(report.omitted[0].code, QStringLiteral("topico-vazio"));
    // 2500 - 1000 = 1500 are left out and given as a single count for the code in this file.
    EXPECT_EQ(report.omitted[0].count, 1500);
    // errors() counts the omitted problems too.
    EXPECT_EQ(report.errors(), 2500);
    const QString text = contentcheck::formatText(report);
    EXPECT_TRUE(text.endsWith(QStringLiteral(
        "topicos.txt: erro: mais 1500 como \"topico-vazio\" não listados (só os 1000 primeiros de cada tipo em cada "
        "arquivo são)\n2500 erros, 0 avisos em 2500 tópicos e 0 imagens\n")))
        << qPrintable(text.right(300));
    const QJsonObject json = QJsonDocument::fromJson(contentcheck::formatJson(report)).object();
    EXPECT_EQ(json.value(QStringLiteral("omitted")).toArray()[0].toObject().value(QStringLiteral("count")).toInt(), 1500);
    EXPECT_EQ(json.value(QStringLiteral("errors")).toInt(), 2500);
}

// ---- The program ----------------------------------------------------------------

struct ProgramRun {
    // -1 when the process did not exit normally.
    int status = -1;
    QString output;
};

// Runs the built program at VERIFICAR_PATH and waits up to 120 s; a crash gives status -1, and
// only standard output is kept.
ProgramRun runChecker(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(VERIFICAR_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput())};
}

TEST(ContentCheckerProgram, exitStatusTellsCleanWarningsErrorsAndUnreadableFolder)
{
    QTemporaryDir clean;
    ASSERT_TRUE(clean.isValid());
    // The smallest clean folder: one topic with a text, and one picture with its thumbnail and
    // legend.
    const QString cleanFolder = clean.path() + QStringLiteral("/dados");
    writeFile(cleanFolder + QStringLiteral("/topicos.txt"), windowsText({QStringLiteral("Rios")}));
    writeFile(cleanFolder + QStringLiteral("/textos.txt"), windowsText({QStringLiteral("[Rios]"), QStringLiteral("<p>x</p>")}));
    writeFile(cleanFolder + QStringLiteral("/imagens.txt"), windowsText({QStringLiteral("[Rios]"), QStringLiteral("rio")}));
    writeFile(cleanFolder + QStringLiteral("/img/rio.jpg"), tinyJpeg());
    writeFile(cleanFolder + QStringLiteral("/prev/rio.jpg"), tinyJpeg(QSize(16, 12)));
    writeFile(cleanFolder + QStringLiteral("/img/rio.txt"), windowsText(goodLegend(QStringLiteral("Rio"))));

    const ProgramRun ok = runChecker({cleanFolder});
    EXPECT_EQ(ok.status, 0) << qPrintable(ok.output);
    EXPECT_EQ(ok.output, QStringLiteral("0 erros, 0 avisos em 1 tópico e 1 imagem\n"));

    QStringList legend = goodLegend(QStringLiteral("Rio"));
    legend << QStringLiteral("Cor=azul");
    writeFile(cleanFolder + QStringLiteral("/img/rio.txt"), windowsText(legend));
    const ProgramRun warned = runChecker({cleanFolder});
    EXPECT_EQ(warned.status, 1) << qPrintable(warned.output);
    EXPECT_TRUE(warned.output.startsWith(QStringLiteral("img/rio.txt:9: aviso: chave desconhecida \"Cor\"")))
        << qPrintable(warned.output);

    const BrokenFolder broken;
    // Errors give status 2 whether the report is text or JSON, and the JSON lists the same 33
    // problems.
    EXPECT_EQ(runChecker({broken.folder()}).status, 2);
    const ProgramRun json = runChecker({QStringLiteral("--json"), broken.folder()});
    EXPECT_EQ(json.status, 2);
    EXPECT_EQ(QJsonDocument::fromJson(json.output.toUtf8()).object().value(QStringLiteral("problems")).toArray().size(),
              qsizetype(std::size(kBrokenFolderProblems)));

    // A folder that does not exist gives status 3.
    EXPECT_EQ(runChecker({clean.path() + QStringLiteral("/nada")}).status, 3);
    const ProgramRun help = runChecker({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.startsWith(QStringLiteral("Uso: vestro-verificar")));
    EXPECT_EQ(runChecker({QStringLiteral("--version")}).status, 0);
}

// "--indice" makes the search index beside the content, the one the viewer
// opens first; the check itself is as without it, and a folder where the
// index cannot be written says so with status 3.
TEST(ContentCheckerProgram, indiceMakesTheSearchIndexTheViewerOpens)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/dados");
    writeFile(folder + QStringLiteral("/topicos.txt"), windowsText({QStringLiteral("Rios")}));
    // Same clean folder as the status test, with "Piracema" in the text for the search to find.
    writeFile(folder + QStringLiteral("/textos.txt"), windowsText({QStringLiteral("[Rios]"), QStringLiteral("<p>Piracema</p>")}));
    writeFile(folder + QStringLiteral("/imagens.txt"), windowsText({QStringLiteral("[Rios]"), QStringLiteral("rio")}));
    writeFile(folder + QStringLiteral("/img/rio.jpg"), tinyJpeg());
    writeFile(folder + QStringLiteral("/prev/rio.jpg"), tinyJpeg(QSize(16, 12)));
    writeFile(folder + QStringLiteral("/img/rio.txt"), windowsText(goodLegend(QStringLiteral("Rio"))));

    const ProgramRun run = runChecker({QStringLiteral("--indice"), folder});
    EXPECT_EQ(run.status, 0) << qPrintable(run.output);
    EXPECT_TRUE(run.output.startsWith(QStringLiteral("0 erros, 0 avisos em 1 tópico e 1 imagem\n"))) << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains(QStringLiteral("índice de busca: ") + folder + QStringLiteral("/indice.db (1 tópicos, 1 imagens")))
        << qPrintable(run.output);
    const search::Sources sources = search::Sources::fromFolder(folder);
    // The index is opened the way the viewer opens the shipped file, then searched in lower case
    // for the text's word.
    const auto index = search::Index::open(sources, search::Index::shippedFile(folder));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->find(search::Query(QStringLiteral("piracema"))).topics.size(), 1u);
    // The index changes nothing the check sees.
    EXPECT_EQ(runChecker({folder}).output, QStringLiteral("0 erros, 0 avisos em 1 tópico e 1 imagem\n"));

    // A folder in the index's place: nothing is written over it.
    QFile::remove(search::Index::shippedFile(folder));
    // A folder at the index's path: the program must stop with status 3, leave the folder in
    // place, and leave no indice.db.* file behind.
    ASSERT_TRUE(QDir().mkpath(search::Index::shippedFile(folder)));
    EXPECT_EQ(runChecker({QStringLiteral("--indice"), folder}).status, 3);
    EXPECT_TRUE(QFileInfo(search::Index::shippedFile(folder)).isDir());
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("indice.db.*")}, QDir::AllEntries), QStringList());
}

// A background on /dev/zero once ended the program with an uncaught
// std::bad_alloc (exit 134) and no report.
TEST(ContentCheckerProgram, aTextReadingADeviceIsCheckedAndReported)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/dados");
    writeFile(folder + QStringLiteral("/topicos.txt"), windowsText({QStringLiteral("Zero")}));
    writeFile(folder + QStringLiteral("/textos.txt"),
              windowsText({QStringLiteral("[Zero]"), QStringLiteral("<body background=\"/dev/zero\"><style>@import url(/dev/urandom);</style>"),
                           QStringLiteral("<p style=\"font-size:9000pt\">x</p></body>")}));
    writeFile(folder + QStringLiteral("/imagens.txt"), QByteArray());
    const ProgramRun run = runChecker({folder});
    // Only a warning, so status 1; the expected message gives 6750 for the 9000pt font, three
    // quarters of it, and the cap of 72.
    EXPECT_EQ(run.status, 1) << qPrintable(run.output);
    EXPECT_TRUE(run.output.startsWith(QStringLiteral("textos.txt:3: aviso: fonte de 6750 pontos: o programa mostra no máximo 72\n")))
        << qPrintable(run.output);
}

TEST(ContentCheckerProgram, checksTheContentBesideItByDefault)
{
    // With no arguments the checker takes the content beside the program, which must be clean.
    const ProgramRun run = runChecker({});
    EXPECT_EQ(run.status, 0) << qPrintable(run.output);
    EXPECT_TRUE(run.output.startsWith(QStringLiteral("0 erros, 0 avisos em "))) << qPrintable(run.output);
}

}  // namespace
