// Files written for the user, by an export or by printing to a file: a name
// that is no plain file is refused without being opened or replaced, and a
// failed write (a full disk) says why and leaves what was there.

#include "errors.h"
#include "jpeg.h"
#include "outputfile.h"
#include "printing.h"
#include "testsupport.h"
#include "textfile.h"
#include "textoutput.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::unique_ptr<QPrinter> pdfPrinter(const QString& path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}

// A picture whose JPEG takes tens of kilobytes.
QImage noisyPicture()
{
    QImage picture(640, 480, QImage::Format_RGB32);
    quint32 seed = 1;
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = 0xFF000000u | (seed >> 8);
        }
    }
    return picture;
}

// Every way the program writes a file the user chose, each with enough to
// write for a few pages of PDF or several blocks of a file system.
struct Writer {
    const char* name;
    std::function<void(const QString& path)> write;
};

const std::vector<Writer>& writers()
{
    static const std::vector<Writer> list = {
        {"text export", [](const QString& p) { platform::writeLines(QStringList(2000, QStringLiteral("linha")), p); }},
        {"picture export", [](const QString& p) { platform::saveJpeg(noisyPicture(), p); }},
        {"large file", [](const QString& p) { platform::writeOutputFile(p, QByteArray(1 << 20, 'x')); }},
        {"text printed to a file",
         [](const QString& p) {
             PrintTextLines(*platform::printJobFor(pdfPrinter(p)),
                            PrintedLines(QStringLiteral("Rios"), QStringList(200, QStringLiteral("Linha de texto"))));
         }},
    };
    return list;
}

// What the system says of a write beyond the file size limit, the stand-in
// here for a full disk.
QString fileTooLarge()
{
    return QString::fromLocal8Bit(std::strerror(EFBIG));
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The kind of the name itself (a link stays a link), and where it leads.
struct Node {
    mode_t kind = 0;
    QString target;
    bool operator==(const Node& other) const { return kind == other.kind && target == other.target; }
};

Node nodeAt(const QString& path)
{
    struct stat status {};
    if (lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {status.st_mode & S_IFMT, QFile::symLinkTarget(path)};
}

// A write that opened a FIFO would wait for a reader for ever; the watchdog
// ends the test program instead.
class Watchdog {
public:
    Watchdog() { alarm(60); }
    ~Watchdog() { alarm(0); }
};

// Exporting over a FIFO or a device node put a plain file in its place, and
// printing to a FIFO held the window in its opening for as long as nothing
// read it.
TEST(OutputFile, aNameThatIsNoPlainFileIsRefusedUntouched)
{
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
        const char* reason;
    } targets[] = {
        {"fifo", [](const QString& p) { ASSERT_EQ(mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         "não é um arquivo comum"},
        {"link to a device", [](const QString& p) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), p)); },
         "não é um arquivo comum"},
        {"link to a fifo",
         [](const QString& p) {
             ASSERT_EQ(mkfifo(QFile::encodeName(p + QStringLiteral(".fifo")).constData(), 0600), 0);
             ASSERT_TRUE(QFile::link(p + QStringLiteral(".fifo"), p));
         },
         "não é um arquivo comum"},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, "é uma pasta"},
    };
    for (const auto& target : targets) {
        for (const Writer& writer : writers()) {
            SCOPED_TRACE(std::string(target.name) + ", " + writer.name);
            QTemporaryDir folder;
            const QString path = folder.filePath(QStringLiteral("saida"));
            target.make(path);
            const Node before = nodeAt(path);
            const QStringList entries = entriesOf(folder.path());
            QString reason;
            {
                const Watchdog watchdog;
                try {
                    writer.write(path);
                } catch (const platform::FileCreateError& error) {
                    EXPECT_EQ(error.path(), path);
                    reason = error.reason();
                }
            }
            EXPECT_EQ(reason, QString::fromUtf8(target.reason));
            EXPECT_TRUE(nodeAt(path) == before);
            EXPECT_EQ(entriesOf(folder.path()), entries);
        }
    }
}

// A full disk: printing to a file over an existing one left it cut off and
// unreadable, and to a new name left an empty file, both without a word; a
// picture export on a disk with room for part of it said "Unknown error".
TEST(OutputFile, aFullDiskSaysWhyAndLeavesWhatWasThere)
{
    for (const bool existing : {true, false}) {
        for (const Writer& writer : writers()) {
            SCOPED_TRACE(std::string(writer.name) + (existing ? ", over a file" : ", new name"));
            QTemporaryDir folder;
            const QString path = folder.filePath(QStringLiteral("saida.pdf"));
            const QByteArray before(3000, 'a');
            if (existing)
                testsupport::writeFile(path, before);
            QString message;
            {
                // Room for part of what is written, as on a disk that fills up.
                testsupport::FileSizeLimit limit(4096);
                try {
                    writer.write(path);
                } catch (const platform::FileWriteError& error) {
                    EXPECT_EQ(error.path(), path);
                    EXPECT_EQ(error.reason(), fileTooLarge());
                    message = error.message();
                }
            }
            EXPECT_EQ(message, QStringLiteral("Cannot write file ") + path + QStringLiteral(": ") + fileTooLarge());
            EXPECT_EQ(entriesOf(folder.path()), existing ? QStringList{QStringLiteral("saida.pdf")} : QStringList());
            if (existing) {
                EXPECT_EQ(testsupport::fileBytes(path), before);
            }
        }
    }
}

// Printing to a file replaces a file that was there with the whole document,
// and leaves nothing else behind.
TEST(OutputFile, printingToAFileReplacesItWithTheWholeDocument)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("texto.pdf"));
    testsupport::writeFile(path, QByteArray(3000, 'a'));
    PrintTextLines(*platform::printJobFor(pdfPrinter(path)),
                   PrintedLines(QStringLiteral("Rios"), QStringList(200, QStringLiteral("Linha de texto"))));

    const QByteArray pdf = testsupport::fileBytes(path);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    EXPECT_GT(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))), 2);
    EXPECT_EQ(entriesOf(folder.path()), QStringList{QStringLiteral("texto.pdf")});
}

// A print to a file that fails before its end (the printer's own error, or
// the program's) writes nothing: the file that was there stays.
TEST(OutputFile, aPrintThatStopsHalfwayWritesNothing)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("texto.pdf"));
    const QByteArray before(3000, 'a');
    testsupport::writeFile(path, before);
    {
        auto job = platform::printJobFor(pdfPrinter(path));
        job->beginDoc(QStringLiteral("Tessaly"));
        job->canvas().drawText(QRect(0, 0, 1000, 200), QStringLiteral("meia página"), platform::TextAlign::Left);
    }
    EXPECT_EQ(testsupport::fileBytes(path), before);
    EXPECT_EQ(entriesOf(folder.path()), QStringList{QStringLiteral("texto.pdf")});
}

}  // namespace
