// Content made to hurt: files that would block the program, feed it without
// end or ask for more memory than a machine has. Each is made here by a small
// generator (nothing large is stored), and each must be refused with the
// message a broken file gets, within a second of CPU and 300 MB of memory.

#include "content.h"
#include "contentfiles.h"
#include "errors.h"
#include "jpeg.h"
#include "testsupport.h"
#include "textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>
#include <sys/stat.h>

namespace {

constexpr double kCpuSecondsAllowed = 1.0;
constexpr double kMegabytesAllowed = 300.0;
// A case that blocks ends the test program instead of hanging the suite.
constexpr unsigned kWatchdogSeconds = 60;

// Checks one refusal: the work throws a platform error whose message begins
// with `message`, cheaply, without blocking.
void expectRefusedCheaply(const std::function<void()>& work, const QString& message)
{
    testsupport::AddressSpaceLimit addressSpace(rlim_t(4) << 30);
    alarm(kWatchdogSeconds);
    const testsupport::ResourceMeter meter;
    QString thrown;
    try {
        work();
    } catch (const platform::Error& e) {
        thrown = e.message();
    } catch (const std::exception& e) {
        thrown = QStringLiteral("not a platform error: ") + QString::fromUtf8(e.what());
    }
    const double cpu = meter.cpuSeconds();
    const double megabytes = meter.peakGrowthMegabytes();
    alarm(0);
    EXPECT_TRUE(thrown.startsWith(message)) << thrown.toStdString() << "\nexpected: " << message.toStdString();
    EXPECT_LT(cpu, kCpuSecondsAllowed);
    EXPECT_LT(megabytes, kMegabytesAllowed);
}

// Makers of files that are not what they claim to be.
struct HostileFile {
    const char* name;
    std::function<void(const QString& path)> make;
    const char* message;  // what the refusal begins with, before the path
};

void makeFifo(const QString& path)
{
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

void linkTo(const QString& target, const QString& path)
{
    ASSERT_TRUE(QFile::link(target, path));
}

// A file of the given size that takes no disk: a hole.
void makeSparse(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

const std::vector<HostileFile>& hostileFiles()
{
    static const std::vector<HostileFile> files = {
        {"fifo", makeFifo, "Cannot open file "},
        {"linkToDevZero", [](const QString& p) { linkTo(QStringLiteral("/dev/zero"), p); }, "Cannot open file "},
        {"linkToDevice", [](const QString& p) { linkTo(QStringLiteral("/dev/null"), p); }, "Cannot open file "},
        {"linkToFifo",
         [](const QString& p) {
             makeFifo(p + QStringLiteral(".fifo"));
             linkTo(p + QStringLiteral(".fifo"), p);
         },
         "Cannot open file "},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, "Cannot open file "},
        {"sparse100MB", [](const QString& p) { makeSparse(p, qint64(100) << 20); }, "Cannot open file "},
        {"sparse8GB", [](const QString& p) { makeSparse(p, qint64(8) << 30); }, "Cannot open file "},
    };
    return files;
}

// Every way the program reads a content file.
struct Reader {
    const char* name;
    std::function<void(const QString& path)> read;
};

const std::vector<Reader>& readers()
{
    static const std::vector<Reader> list = {
        {"wholeFile", [](const QString& p) { platform::readWholeContentFile(p); }},
        {"lines", [](const QString& p) { platform::readLines(p); }},
        {"joinedBytes", [](const QString& p) { platform::readJoinedBytes(p); }},
        {"sectionFile", [](const QString& p) { SectionFile::fromFile(p); }},
        {"picture", [](const QString& p) { platform::JpegImage().loadFromFile(p); }},
        {"reducedPicture", [](const QString& p) { platform::JpegImage().loadFromFile(p, QSize(120, 90)); }},
    };
    return list;
}

TEST(HostileFiles, everyReaderRefusesWhatIsNotAPlainFileOfSensibleSize)
{
    for (const HostileFile& file : hostileFiles()) {
        for (const Reader& reader : readers()) {
            SCOPED_TRACE(std::string(file.name) + " read as " + reader.name);
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("textos.txt"));
            file.make(path);
            expectRefusedCheaply([&] { reader.read(path); }, QString::fromLatin1(file.message) + path);
        }
    }
}

TEST(HostileFiles, aFileJustUnderTheLimitIsReadAndOneByteMoreIsNot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    makeSparse(path, platform::kContentFileLimit);
    EXPECT_EQ(platform::readWholeContentFile(path).size(), platform::kContentFileLimit);
    makeSparse(path, platform::kContentFileLimit + 1);
    try {
        platform::readWholeContentFile(path);
        ADD_FAILURE() << "a file over the limit was read";
    } catch (const platform::FileTooLargeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + path + QStringLiteral(": arquivo maior que 64 MB"));
    }
}

// Regular files that claim no size, like those of /proc, are read to their
// end, and only as far as the limit.
TEST(HostileFiles, aFileThatClaimsNoSizeIsStillReadWhole)
{
    const QByteArray status = platform::readWholeContentFile(QStringLiteral("/proc/self/status"));
    EXPECT_TRUE(status.contains("VmRSS:"));
    expectRefusedCheaply([] { platform::readWholeContentFile(QStringLiteral("/proc/self/status"), 16); },
                         QStringLiteral("Cannot open file /proc/self/status: arquivo maior que 0 MB"));
}

// The "*" listing once listed a link to /dev/zero among the pictures.
TEST(HostileFiles, theStarListingListsPlainFilesOnly)
{
    QTemporaryDir dir;
    const auto at = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    testsupport::writeFile(at("plain.jpg"), testsupport::jpegBytes(QSize(8, 8)));
    linkTo(at("plain.jpg"), at("linkToPlain.jpg"));
    linkTo(QStringLiteral("/dev/zero"), at("zero.jpg"));
    makeFifo(at("fifo.jpg"));
    linkTo(at("fifo.jpg"), at("linkToFifo.jpg"));
    linkTo(at("missing.jpg"), at("dangling.jpg"));
    ASSERT_TRUE(QDir().mkpath(at("folder.jpg")));
    EXPECT_EQ(ListJpegNames(dir.path()), QStringList({QStringLiteral("linkToPlain"), QStringLiteral("plain")}));
}

}  // namespace
