// Content made to hurt: files that would block the program, feed it without
// end or ask for more memory than a machine has. Each is made here by a small
// generator (nothing large is stored), and each must be refused with the
// message a broken file gets, within a second of CPU and 300 MB of memory.

#include "content.h"
#include "contentfiles.h"
#include "errors.h"
#include "hostilejpeg.h"
#include "htmltext.h"
#include "htmlview.h"
#include "hostiletexts.h"
#include "imagemaps.h"
#include "textbounds.h"
#include "textdocument.h"
#include "textoutput.h"
#include "jpeg.h"
#include "testsupport.h"
#include "textfile.h"
#include "vestro_main.h"
#include "vestro_uteis.h"
#include "display.h"

#include <QApplication>
#include <QTextBlock>
#include <QTreeWidget>
#include <QTextDocument>
#include <QPixmap>
#include <QUrl>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>  // jpeglib.h needs FILE declared first
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kCpuSecondsAllowed = 1.0;
constexpr double kMegabytesAllowed = 300.0;
// A case that blocks ends the test program instead of hanging the suite.
constexpr unsigned kWatchdogSeconds = 60;

// Runs the work and checks that it took less than the CPU time and memory
// allowed. Work that blocks ends the test program instead of hanging.
void expectCheap(const std::function<void()>& work)
{
    testsupport::AddressSpaceLimit addressSpace(rlim_t(4) << 30);
    alarm(kWatchdogSeconds);
    const testsupport::ResourceMeter meter;
    work();
    const double cpu = meter.cpuSeconds();
    const double megabytes = meter.peakGrowthMegabytes();
    alarm(0);
    if (cpu > 0.05 || megabytes > 10)
        std::printf("           %.2f s of CPU, peak memory %+.0f MB\n", cpu, megabytes);
    if (testsupport::kSanitizedBuild)
        return;  // what is refused, and that nothing hangs, still counts there
    EXPECT_LT(cpu, kCpuSecondsAllowed);
    EXPECT_LT(megabytes, kMegabytesAllowed);
}

// Checks one refusal: the work throws a platform error whose message begins
// with `message`, cheaply.
void expectRefusedCheaply(const std::function<void()>& work, const QString& message)
{
    QString thrown;
    expectCheap([&] {
        try {
            work();
        } catch (const platform::Error& e) {
            thrown = e.message();
        } catch (const std::exception& e) {
            thrown = QStringLiteral("not a platform error: ") + QString::fromUtf8(e.what());
        }
    });
    EXPECT_TRUE(thrown.startsWith(message)) << thrown.toStdString() << "\nexpected: " << message.toStdString();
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

// The topic texts are read in pieces rather than whole, so they have a larger
// limit of their own; what is not a plain file is refused as by every other
// reader, and so is a file over that limit, cheaply.
TEST(HostileFiles, theTextIndexReadInPiecesRefusesWhatIsNotAPlainFileOfItsSensibleSize)
{
    for (const HostileFile& file : hostileFiles()) {
        SCOPED_TRACE(file.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("textos.txt"));
        file.make(path);
        QFileInfo info(path);
        if (info.isFile() && info.size() <= platform::kStreamedFileLimit)
            expectCheap([&] { EXPECT_EQ(SectionFile::openFile(path).joinedBytes().size(), 0); });
        else
            expectRefusedCheaply([&] { SectionFile::openFile(path); }, QString::fromLatin1(file.message) + path);
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("textos.txt"));
    makeSparse(path, platform::kStreamedFileLimit);
    expectCheap([&] { SectionFile::openFile(path); });
    makeSparse(path, platform::kStreamedFileLimit + 1);
    expectRefusedCheaply([&] { SectionFile::openFile(path); },
                         QStringLiteral("Cannot open file ") + path + QStringLiteral(": arquivo maior que 256 MB"));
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

// ---------------------------------------------------------------------------
// Pictures that ask for too much

using hostilejpeg::claimingSize;
using hostilejpeg::encodeFlat;

// One AC scan per coefficient from first to last, each a pass over the
// whole grey picture.
std::vector<hostilejpeg::AcScan> bandScans(int first, int last)
{
    std::vector<hostilejpeg::AcScan> scans;
    for (int k = first; k <= last; ++k)
        scans.push_back({k, k, 0, 0});
    return scans;
}

struct HostilePicture {
    const char* name;
    std::function<QByteArray()> make;
    const char* message;
};

const std::vector<HostilePicture>& hostilePictures()
{
    static const std::vector<HostilePicture> pictures = {
        {"headerClaims65500x65500", [] { return claimingSize(encodeFlat(16, 16, false), 65500, 65500); },
         "Imagem grande demais: 65500x65500 pixels"},
        {"progressiveClaims30000x30000", [] { return claimingSize(encodeFlat(16, 16, true), 30000, 30000); },
         "Imagem grande demais: 30000x30000 pixels"},
        // Few enough pixels, but its coefficients alone would take 768 MB.
        {"progressiveFullChromaClaims16000x8000",
         [] { return claimingSize(encodeFlat(16, 16, true, true), 16000, 8000); },
         "Memória insuficiente: a imagem de 16000x8000 pixels pede"},
        // Few enough pixels, but its coefficients alone would take 346 MB.
        {"progressiveClaims11000x11000", [] { return claimingSize(encodeFlat(16, 16, true), 11000, 11000); },
         "Memória insuficiente: a imagem de 11000x11000 pixels pede"},
        {"4096x4096With191Scans",
         [] { return encodeFlat(4096, 4096, false, false, hostilejpeg::oneScanPerCoefficient()); },
         "Imagem com varreduras demais (mais de 32)"},
        // Its coefficients alone take 128 MB, paid during the first scan.
        {"8192x8192GrayWith190Scans",
         [] { return hostilejpeg::flatProgressiveGray(8192, hostilejpeg::threeGrayScansPerCoefficient()); },
         "Imagem com varreduras demais (mais de 32)"},
        // Few enough scans, but each is a pass over the whole picture.
        {"4096x4096GrayWith31Passes", [] { return hostilejpeg::flatProgressiveGray(4096, bandScans(1, 30)); },
         "Imagem com varreduras demais (31 varreduras, 31 passagens pela imagem; o limite é de 24)"},
    };
    return pictures;
}

TEST(HostilePictures, areRefusedBeforeTheyCostMuchAndThePictureHeldStays)
{
    const std::vector<std::pair<const char*, std::function<void(platform::JpegImage&, const QString&)>>> loads = {
        {"full size", [](platform::JpegImage& jpeg, const QString& p) { jpeg.loadFromFile(p); }},
        {"viewer fit", [](platform::JpegImage& jpeg, const QString& p) { jpeg.loadFromFile(p, QSize(800, 600)); }},
        {"thumbnail", [](platform::JpegImage& jpeg, const QString& p) { jpeg.loadFromFile(p, QSize(120, 90)); }},
        {"part on screen of a zoom",
         [](platform::JpegImage&, const QString& p) {
             platform::decodeJpegRegion(testsupport::fileBytes(p), 8, QRect(0, 0, 640, 480));
         }},
    };
    QTemporaryDir dir;
    for (const HostilePicture& picture : hostilePictures()) {
        const QString path = dir.filePath(QLatin1String(picture.name) + QStringLiteral(".jpg"));
        testsupport::writeFile(path, picture.make());
        // Not a structured binding: C++17 lets no lambda capture one.
        for (const auto& load : loads) {
            SCOPED_TRACE(std::string(picture.name) + ", " + load.first);
            platform::JpegImage jpeg;
            jpeg.loadFromMemory(encodeFlat(40, 30, false));
            expectRefusedCheaply([&] { load.second(jpeg, path); }, QString::fromUtf8(picture.message));
            EXPECT_EQ(jpeg.fullSize(), QSize(40, 30));
        }
    }
}

// A file of a few hundred bytes that claims 11000x11000 pixels, coded
// arithmetically: that coding lets the data end early and the rest decode as
// zeros, so it is a sound picture of 363 MB. Whole (a thumbnail is decoded
// whole) it took 386 MB and 1.3 s; it is refused from its header. Reduced for
// the viewer's fitted view it is an ordinary, cheap decode.
TEST(HostilePictures, aTinyArithmeticFileClaimingAHugePictureIsRefusedWholeAndCheapReduced)
{
    const QByteArray bytes = claimingSize(hostilejpeg::encodeWithLibrary(
                                              16, 16, 3, JCS_RGB, [](jpeg_compress_struct& info) { info.arith_code = TRUE; },
                                              [](JDIMENSION) {
                                                  static const std::vector<unsigned char> grey(16 * 3, 128);
                                                  return grey.data();
                                              }),
                                          11000, 11000);
    ASSERT_LT(bytes.size(), 400);
    const QString refusal = QStringLiteral("Memória insuficiente: a imagem de 11000x11000 pixels pede");
    expectRefusedCheaply([&] { platform::JpegImage().loadFromMemory(bytes); }, refusal);
    expectRefusedCheaply([&] { platform::jpegDecodedSize(bytes); }, refusal);
    platform::JpegImage fitted;
    expectCheap([&] { fitted.loadFromMemory(bytes, QSize(800, 600)); });
    EXPECT_EQ(fitted.fullSize(), QSize(11000, 11000));
    EXPECT_EQ(fitted.bitmap().size(), QSize(1375, 1375));
}

// Reading only the header, as a gallery does to lay its thumbnails out,
// refuses the same files before anything is allocated; the scan count is
// only known while decoding.
TEST(HostilePictures, areRefusedFromTheHeaderAlone)
{
    for (const HostilePicture& picture : hostilePictures()) {
        SCOPED_TRACE(picture.name);
        if (QByteArray(picture.name).contains("Scans"))
            continue;
        const QByteArray bytes = picture.make();
        for (const QSize minimum : {QSize(120, 90), QSize(100000, 100000)})
            expectRefusedCheaply([&] { platform::jpegDecodedSize(bytes, minimum); }, QString::fromUtf8(picture.message));
    }
}

// The limits leave real pictures alone: a progressive file with the
// library's usual ten scans decodes at every scale.
TEST(HostilePictures, ordinaryProgressiveFilesStillDecode)
{
    const QByteArray bytes = encodeFlat(1200, 900, true);
    for (const QSize wanted : {QSize(1200, 900), QSize(300, 225), QSize(100, 80)}) {
        platform::JpegImage jpeg;
        jpeg.loadFromMemory(bytes, wanted);
        EXPECT_EQ(jpeg.fullSize(), QSize(1200, 900));
        jpeg.ensureFullSize();
        EXPECT_EQ(jpeg.bitmap().size(), QSize(1200, 900));
    }
}

// What encoders write passes the limits on scans: the library's script (what
// its cjpeg and jpegtran -progressive write), a finer script of twenty
// scans in colour, and in grey one scan per pass up to the limit of passes.
TEST(HostilePictures, theScanScriptsOfEncodersPass)
{
    const std::vector<jpeg_scan_info> finer = {
        {1, {0, 0, 0, 0}, 0, 0, 0, 1},   {1, {1, 0, 0, 0}, 0, 0, 0, 1},  {1, {2, 0, 0, 0}, 0, 0, 0, 1},
        {1, {0, 0, 0, 0}, 1, 2, 0, 2},   {1, {0, 0, 0, 0}, 3, 5, 0, 2},  {1, {0, 0, 0, 0}, 6, 12, 0, 2},
        {1, {0, 0, 0, 0}, 13, 63, 0, 2}, {1, {1, 0, 0, 0}, 1, 1, 0, 1},  {1, {1, 0, 0, 0}, 2, 2, 0, 1},
        {1, {1, 0, 0, 0}, 3, 63, 0, 1},  {1, {2, 0, 0, 0}, 1, 1, 0, 1},  {1, {2, 0, 0, 0}, 2, 2, 0, 1},
        {1, {2, 0, 0, 0}, 3, 63, 0, 1},  {1, {0, 0, 0, 0}, 1, 63, 2, 1}, {1, {0, 0, 0, 0}, 1, 63, 1, 0},
        {1, {0, 0, 0, 0}, 0, 0, 1, 0},   {1, {1, 0, 0, 0}, 0, 0, 1, 0},  {1, {2, 0, 0, 0}, 0, 0, 1, 0},
        {1, {1, 0, 0, 0}, 1, 63, 1, 0},  {1, {2, 0, 0, 0}, 1, 63, 1, 0},
    };
    struct File {
        const char* name;
        std::function<QByteArray()> make;
        QSize size;
    };
    const File files[] = {
        {"library's script", [] { return encodeFlat(640, 480, true); }, QSize(640, 480)},
        {"library's script, full chroma", [] { return encodeFlat(640, 480, true, true); }, QSize(640, 480)},
        {"twenty scans", [&] { return encodeFlat(640, 480, false, false, finer); }, QSize(640, 480)},
        {"twenty scans, full chroma", [&] { return encodeFlat(640, 480, false, true, finer); }, QSize(640, 480)},
        {"grey, 24 passes", [] { return hostilejpeg::flatProgressiveGray(600, bandScans(1, 23)); }, QSize(600, 600)},
    };
    for (const File& file : files) {
        SCOPED_TRACE(file.name);
        const QByteArray bytes = file.make();
        for (const QSize wanted : {file.size, file.size / 8}) {
            platform::JpegImage jpeg;
            EXPECT_NO_THROW(jpeg.loadFromMemory(bytes, wanted));
            EXPECT_EQ(jpeg.fullSize(), file.size);
        }
    }
}

// ---------------------------------------------------------------------------
// Names that lead outside the content folder

// A content folder with a picture, a thumbnail, and next to it (outside) a
// picture that no name in the content may reach.
class Confinement : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::writeFile(content.path(QStringLiteral("img/dentro.jpg")), testsupport::jpegBytes(QSize(30, 20)));
        testsupport::writeFile(content.path(QStringLiteral("img/notas.txt")), "BaseRes=10,10\r\n");
        testsupport::writeFile(content.path(QStringLiteral("prev/dentro.jpg")), testsupport::jpegBytes(QSize(12, 9)));
        testsupport::writeFile(outside(), testsupport::jpegBytes(QSize(50, 40)));
        linkTo(outside(), content.path(QStringLiteral("img/ligacao.jpg")));
        makeFifo(content.path(QStringLiteral("img/fifo.jpg")));
        linkTo(QStringLiteral("/dev/zero"), content.path(QStringLiteral("img/zero.jpg")));
    }

    QString outside() const { return content.root() + QStringLiteral("segredo.jpg"); }

    testsupport::ContentFolder content;
};

TEST_F(Confinement, contentNamesThatLeadOutsideAreRefusedLikeMissingFiles)
{
    // A folder that is a link to outside, and links that stay inside.
    QDir(content.root()).mkpath(QStringLiteral("fora"));
    testsupport::writeFile(content.root() + QStringLiteral("fora/x.jpg"), testsupport::jpegBytes(QSize(5, 5)));
    linkTo(content.root() + QStringLiteral("fora"), content.path(QStringLiteral("pasta")));
    linkTo(content.path(QStringLiteral("img/dentro.jpg")), content.path(QStringLiteral("img/mesma.jpg")));
    linkTo(content.path(QStringLiteral("prev")), content.path(QStringLiteral("img/miniaturas")));
    struct Case {
        QString belowDados;
        bool refused;
    };
    const Case cases[] = {
        {QStringLiteral("img/dentro.jpg"), false},
        {QStringLiteral("img/../prev/dentro.jpg"), false},
        {QStringLiteral("img/..\\Prev\\DENTRO.jpg"), false},
        {QStringLiteral("img/../../segredo.jpg"), true},
        {QStringLiteral("img/..\\..\\segredo.jpg"), true},
        {QStringLiteral("img/ligacao.jpg"), true},
        {QStringLiteral("pasta/x.jpg"), true},
        {QStringLiteral("img/mesma.jpg"), false},
        {QStringLiteral("img/miniaturas/dentro.jpg"), false},
        {QStringLiteral("img/./dentro.jpg"), false},
        {QStringLiteral("img/../../../../../../../..") + outside(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.belowDados.toStdString());
        if (!c.refused) {
            EXPECT_EQ(ContentPath(c.belowDados), AppPath + QStringLiteral("dados/") + c.belowDados);
            continue;
        }
        try {
            ContentPath(c.belowDados);
            ADD_FAILURE() << "not refused";
        } catch (const platform::FileOpenError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + AppPath + QStringLiteral("dados/") + c.belowDados);
        }
    }
}

// The text's pictures load from inside the content folder only; anything
// else, a FIFO or a device included, loads nothing, and neither does Qt's
// own reader in the view's place (it once read /dev/zero until memory ran
// out).
TEST_F(Confinement, textPicturesLoadFromInsideTheContentFolderOnly)
{
    QDir::setCurrent(content.path(QStringLiteral("img")));
    platform::HtmlView view;
    view.setContentFolder(content.path(QString()));
    view.resize(400, 300);
    view.show();
    struct Case {
        QString reference;
        QSize size;  // 0x0: nothing loaded
    };
    const QString inside = content.path(QStringLiteral("img/dentro.jpg"));
    const Case cases[] = {
        {QStringLiteral("dentro.jpg"), QSize(30, 20)},
        {QStringLiteral("../prev/dentro.jpg"), QSize(12, 9)},
        {inside, QSize(30, 20)},
        {QStringLiteral("file://") + inside, QSize(30, 20)},
        {QStringLiteral("../../segredo.jpg"), QSize()},
        {QStringLiteral("..\\..\\segredo.jpg"), QSize()},
        {outside(), QSize()},
        {QStringLiteral("file://") + outside(), QSize()},
        {QStringLiteral("ligacao.jpg"), QSize()},
        {QStringLiteral("fifo.jpg"), QSize()},
        {QStringLiteral("zero.jpg"), QSize()},
        {QStringLiteral("/dev/zero"), QSize()},
        {QStringLiteral("notas.txt"), QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference.toStdString());
        QVariant resource;
        expectCheap([&] {
            view.loadFromString(QStringLiteral("<p><img src=\"") + c.reference + QStringLiteral("\"></p>"));
            view.document()->size();
            view.grab();  // painting loads the pictures too
            resource = view.document()->resource(QTextDocument::ImageResource, QUrl(c.reference));
        });
        // A refused name shows the small broken-image picture or nothing,
        // never the file.
        const QSize loaded = resource.value<QImage>().size();
        if (c.size.isValid())
            EXPECT_EQ(loaded, c.size);
        else
            EXPECT_TRUE(loaded == QSize(0, 0) || loaded == QSize(16, 16)) << loaded.width() << "x" << loaded.height();
    }
    // Style sheets are never read.
    expectCheap([&] {
        view.loadFromString(QStringLiteral("<link rel=\"stylesheet\" href=\"/dev/zero\"><p>x</p>"));
        view.document()->size();
        view.grab();
    });
}

// Started from a folder holding a picture, with no topic listing "*" so that
// the current folder stays the one it was started from, a text once showed
// that picture: its relative name resolved there, and the check that keeps
// pictures inside took that folder's parent for the content folder.
TEST_F(Confinement, aTextShowsNoPictureFromTheFolderTheProgramWasStartedFrom)
{
    platform::setDisplayColorsOverride(platform::DisplayColors{24, 0});
    content.topics({QStringLiteral("Rios")});
    content.images({});
    content.texts({QStringLiteral("[Rios]"),
                   QStringLiteral("<p><img src=\"outside_secret.jpg\"><img src=\"../rel/outside_secret.jpg\">"
                                  "<img src=\"OUTSIDE_SECRET.JPG\"><img src=\"./outside_secret.jpg?x\"></p>")});
    QTemporaryDir start;
    testsupport::writeFile(start.filePath(QStringLiteral("rel/outside_secret.jpg")), testsupport::jpegBytes(QSize(50, 40)));
    QDir::setCurrent(start.filePath(QStringLiteral("rel")));
    {
        TformVestro form;
        form.show();
        form.Topicos->setCurrentItem(form.Topicos->topLevelItem(0));
        form.html->grab();  // painting loads the pictures
        int pictures = 0;
        for (auto it = form.html->document()->begin().begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            const QSize loaded = form.html->document()
                                     ->resource(QTextDocument::ImageResource, QUrl::fromEncoded(name.toUtf8()))
                                     .value<QPixmap>()
                                     .size();
            EXPECT_TRUE(loaded == QSize(0, 0) || loaded == QSize(16, 16)) << name.toStdString();
            ++pictures;
        }
        EXPECT_EQ(pictures, 4);
    }
    platform::setDisplayColorsOverride(std::nullopt);
}

// ---------------------------------------------------------------------------
// Texts that would take the layout minutes or its stack

QString nested(const QString& open, const QString& inner, const QString& close, int levels)
{
    return open.repeated(levels) + inner + close.repeated(levels);
}

QString sizedSpans(int count)
{
    QString html = QStringLiteral("<p>");
    for (int i = 0; i < count; ++i)
        html += QStringLiteral("<span style=\"font-size:%1pt\">palavra</span> ").arg(10 + i % 8);
    return html + QStringLiteral("</p>");
}

TEST(HostileTexts, areShownOrRefusedQuickly)
{
    struct Case {
        const char* name;
        QString html;
        const char* refusal;  // nullptr: shown
    };
    const QString table = QStringLiteral("<table><tr><td>");
    const QString tableEnd = QStringLiteral("</td></tr></table>");
    const Case cases[] = {
        {"8 nested tables", nested(table, QStringLiteral("x"), tableEnd, 8), nullptr},
        {"20 nested tables", nested(table, QStringLiteral("x"), tableEnd, 20),
         "Texto com tabelas aninhadas demais (mais de 8 níveis)"},
        {"10,000 nested tables", nested(table, QStringLiteral("x"), tableEnd, 10000),
         "Texto com tabelas aninhadas demais"},
        {"100,000 nested lists", nested(QStringLiteral("<ul><li>"), QStringLiteral("x"), QStringLiteral("</li></ul>"), 100000),
         "Texto com marcas aninhadas demais (mais de 128 níveis)"},
        {"100,000 nested divs", nested(QStringLiteral("<div>"), QStringLiteral("x"), QStringLiteral("</div>"), 100000),
         "Texto com marcas aninhadas demais"},
        {"100,000 nested bolds", nested(QStringLiteral("<b>"), QStringLiteral("x"), QStringLiteral("</b>"), 100000),
         "Texto com marcas aninhadas demais"},
        {"1,000 unclosed paragraphs and items",
         QStringLiteral("<ul>") + QStringLiteral("<li><p>item").repeated(500) + QStringLiteral("</ul>"), nullptr},
        {"20,000 closed bolds in a row", QStringLiteral("<b>x</b> ").repeated(20000), nullptr},
        {"2,000 sized spans in one paragraph", sizedSpans(2000), nullptr},
        {"80,000 selects", QStringLiteral("<select>").repeated(80000) + QStringLiteral("x"), nullptr},
        {"80,000 closed selects", QStringLiteral("a<select><option>b</select>").repeated(80000), nullptr},
        {"3 million characters", QStringLiteral("<p>") + QString(3000000, QLatin1Char('x')),
         "Texto grande demais para mostrar (mais de 2 milhões de caracteres)"},
    };
    platform::HtmlView view;
    view.resize(600, 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.loadFromString(QStringLiteral("<p>anterior</p>"));
        if (c.refusal) {
            expectRefusedCheaply([&] { view.loadFromString(c.html); }, QString::fromUtf8(c.refusal));
            EXPECT_TRUE(view.document()->toPlainText().isEmpty());
        } else {
            expectCheap([&] {
                view.loadFromString(c.html);
                view.document()->size();
                view.selectAll();
                view.selectedPlainText();
            });
        }
    }
}

// The written sizes still scale by 9/12 when they are done in one edit.
TEST(HostileTexts, everySizedSpanOfALongParagraphIsScaled)
{
    platform::HtmlView view;
    view.loadFromString(sizedSpans(300));
    int spans = 0;
    for (auto it = view.document()->begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (!format.hasProperty(QTextFormat::FontPointSize))
            continue;
        ++spans;
        const double written = 10 + (spans - 1) % 8;
        EXPECT_DOUBLE_EQ(format.fontPointSize(), written * 9 / 12) << spans;
    }
    EXPECT_EQ(spans, 300);
}

// The one-pass removal of form controls does what the regular expression
// it replaced did, on texts full of near misses.
TEST(HostileTexts, formControlsGoAsTheRegularExpressionTookThem)
{
    const QRegularExpression reference(
        QStringLiteral("<(select|textarea|button)\\b[^>]*>.*?</\\1\\s*>|<(input|select|textarea|button)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QStringList pieces = {
        QStringLiteral("<select>"), QStringLiteral("</select>"), QStringLiteral("</SELECT >"), QStringLiteral("<selects>"),
        QStringLiteral("<Button type=x>"), QStringLiteral("</button>"), QStringLiteral("<textarea"), QStringLiteral(">"),
        QStringLiteral("</textarea\n>"), QStringLiteral("<input>"), QStringLiteral("<inputx>"), QStringLiteral("<input/>"),
        QStringLiteral("texto"), QStringLiteral("<"), QStringLiteral("</"), QStringLiteral("<p>"), QStringLiteral("<select_"),
        QStringLiteral("</select"), QStringLiteral("<selectá>"), QStringLiteral("<option>"),
    };
    quint32 seed = 1;
    for (int round = 0; round < 3000; ++round) {
        QString html;
        const int count = 1 + round % 9;
        for (int i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            html += pieces[int((seed >> 16) % quint32(pieces.size()))];
        }
        QString expected = html;
        expected.remove(reference);
        ASSERT_EQ(platform::withoutFormControls(html), expected) << html.toStdString();
    }
}

TEST(HostileTexts, nestingIsCountedAsTheParserNestsElements)
{
    const QString div = QStringLiteral("<div>");
    const QString divEnd = QStringLiteral("</div>");
    struct Case {
        QString html;
        bool within;
    };
    const Case cases[] = {
        {nested(div, QString(), divEnd, 128), true},
        {nested(div, QString(), divEnd, 129), false},
        // An end tag closes everything opened inside its element.
        {(QStringLiteral("<div>") + QStringLiteral("<b>").repeated(100) + QStringLiteral("</div>")).repeated(10), true},
        // Elements that hold nothing or that their next sibling ends.
        {QStringLiteral("<br><img src=x><hr><p><li><td><tr>").repeated(1000), true},
        {QStringLiteral("<div/>").repeated(1000), true},
        // Comments hold no elements.
        {QStringLiteral("<!--") + div.repeated(1000) + QStringLiteral("-->"), true},
        {nested(QStringLiteral("<table><tr><td>"), QString(), QStringLiteral("</td></tr></table>"), 8), true},
        {nested(QStringLiteral("<TABLE><tr><td>"), QString(), QStringLiteral("</td></tr></TABLE>"), 9), false},
        // Tables one after another are not nested.
        {QStringLiteral("<table><tr><td>x</table>").repeated(1000), true},
        {QStringLiteral("<").repeated(100000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html.left(80).toStdString());
        EXPECT_EQ(platform::htmlBeyondLimits(c.html).isEmpty(), c.within) << platform::htmlBeyondLimits(c.html).toStdString();
    }
}

// ---------------------------------------------------------------------------
// Texts that would take the layout minutes or gigabytes: the second round

// Runs the work under the watchdog and checks that it held less than the
// memory allowed; prints its CPU time, which the benchmark
// (tests/e2e/bench-hostile-texts.sh) holds to its target.
void expectBoundedMemory(const std::function<void()>& work)
{
    testsupport::AddressSpaceLimit addressSpace(rlim_t(4) << 30);
    alarm(kWatchdogSeconds);
    const testsupport::ResourceMeter meter;
    work();
    const double megabytes = meter.peakGrowthMegabytes();
    alarm(0);
    std::printf("           %.2f s of CPU, peak memory %+.0f MB\n", meter.cpuSeconds(), megabytes);
    if (!testsupport::kSanitizedBuild)
        EXPECT_LT(megabytes, kMegabytesAllowed);
}

// What a hostile text comes to.
enum class Outcome {
    Refused,  // an error instead of the text, as for a broken file
    Cut,      // shown up to a limit, then the note
    Shown,    // shown whole, its sizes held to what a page can show
};

Outcome expectedOutcome(const std::string& name)
{
    static const std::map<std::string, Outcome> outcomes = {
        {"line-height-100000-over-600-lines", Outcome::Shown},
        {"tables-8-nested-around-1.8MB-of-words", Outcome::Cut},
        {"list-of-100000-items", Outcome::Cut},
        {"list-of-10000-items-with-paragraphs", Outcome::Cut},
        {"list-of-20000-items", Outcome::Cut},
        {"2000-spans-at-9000pt", Outcome::Shown},
        {"picture-16MP-under-240-names", Outcome::Shown},
        {"data-pictures-5600x5600-in-2MB", Outcome::Shown},
        {"colspan-1000-in-1000-rows", Outcome::Cut},
        {"colspan-and-rowspan-100000", Outcome::Shown},
        {"narrow-column-of-700000-words", Outcome::Cut},
        {"word-of-1.8-million-characters", Outcome::Cut},
        {"paragraph-of-1.8-million-characters", Outcome::Shown},
        {"200000-lines-at-36pt", Outcome::Cut},
        {"background-dev-zero", Outcome::Shown},
        {"table-background-dev-urandom", Outcome::Shown},
        {"style-import-dev-zero", Outcome::Shown},
        {"img-src-dev-zero", Outcome::Shown},
        {"tables-15-nested", Outcome::Refused},
        {"tables-20-nested", Outcome::Refused},
        {"tables-10000-nested", Outcome::Refused},
        {"ul-100000-nested", Outcome::Refused},
        {"div-100000-nested", Outcome::Refused},
        {"b-100000-nested", Outcome::Refused},
        {"2000-sized-spans", Outcome::Shown},
        {"80000-selects", Outcome::Shown},
        {"3-million-characters", Outcome::Refused},
    };
    return outcomes.at(name);
}

// Each text shown as a click on its topic shows it, and laid out again as
// printing and copying lay it out; each once took minutes, gigabytes or
// never finished (see tests/hostiletexts.cpp). Every one is now refused, cut
// with the note or shown, within the memory allowed, and its layout stays
// well below the height at which the layout never ends.
TEST(HostileTexts, everyOneIsLaidOutWithinBoundsOnScreenAndForPrinting)
{
    testsupport::ContentFolder content;
    const std::vector<hostiletexts::Case> cases = hostiletexts::cases();
    for (const hostiletexts::Case& text : cases) {
        for (const hostiletexts::File& file : text.files)
            testsupport::writeFile(content.path(file.belowDados), file.bytes);
    }
    // Where relative pictures are looked up once a topic lists "*".
    QDir::setCurrent(content.path(QStringLiteral("img")));
    platform::HtmlView screen;
    screen.setContentFolder(content.path(QString()));
    screen.resize(600, 400);
    screen.show();
    platform::HtmlView printing;
    printing.hide();
    printing.setContentFolder(content.path(QString()));
    SetUpPrintView(printing);

    const QString note = platform::textCutNote() + QStringLiteral("\r\n");
    for (const hostiletexts::Case& text : cases) {
        for (platform::HtmlView* view : {&screen, &printing}) {
            SCOPED_TRACE(text.name + (view == &screen ? " on screen" : " for printing"));
            QString refusal;
            QString plain;
            expectBoundedMemory([&] {
                view->loadFromString(QStringLiteral("<p>anterior</p>"));
                try {
                    view->loadFromString(text.html);
                } catch (const platform::Error& e) {
                    refusal = e.message();
                }
                view->document()->size();
                view->grab();  // painting loads the pictures
                view->selectAll();
                plain = view->selectedPlainText();
            });
            const Outcome expected = expectedOutcome(text.name);
            EXPECT_EQ(!refusal.isEmpty(), expected == Outcome::Refused) << refusal.toStdString();
            EXPECT_EQ(plain.endsWith(note), expected == Outcome::Cut);
            EXPECT_LT(view->document()->size().height(), platform::kLayoutHeightLimit);
            EXPECT_LE(view->document()->blockCount(), 2 * platform::kTextBlockLimit);
        }
    }
}

// The bounds leave real texts alone: every text of the bundled content is
// parsed into exactly the document it was before, and passes no limit.
TEST(HostileTexts, theBundledTextsPassNoLimitAndAreLaidOutAsWritten)
{
    const SectionFile texts = SectionFile::fromFile(QStringLiteral(CONTENT_DIR) + QStringLiteral("/textos.txt"));
    const std::vector<TopicEntry> topics =
        ParseTopicList(platform::readLines(QStringLiteral(CONTENT_DIR) + QStringLiteral("/topicos.txt")));
    int checked = 0;
    for (const TopicEntry& topic : topics) {
        const QString body = texts.body(topic.title);
        if (body.trimmed().isEmpty())
            continue;
        SCOPED_TRACE(topic.title.toStdString());
        const QString prepared = platform::withoutFormControls(platform::withDoubleQuotedAttributes(body));
        const platform::BoundedHtml bounded = platform::boundHtml(prepared);
        EXPECT_EQ(bounded.html, prepared);
        EXPECT_TRUE(bounded.bounds.empty());

        QTextDocument document;
        document.setDefaultFont(platform::textFont());
        document.setHtml(prepared);
        const QString before = document.toHtml();
        EXPECT_TRUE(platform::boundDocument(document, {}).empty());
        EXPECT_EQ(document.toHtml(), before);
        ++checked;
    }
    EXPECT_GT(checked, 5);
}

// ---- Pictures of a text

class TextPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir::setCurrent(content.path(QStringLiteral("img")));
        view.setContentFolder(content.path(QString()));
        view.resize(600, 400);
        view.show();
    }

    // Shows the text, as a click on its topic does.
    void show(const QString& html)
    {
        view.loadFromString(html);
        view.document()->size();
        view.grab();
    }

    QVariant resourceOf(const QString& name) const
    {
        return view.document()->resource(QTextDocument::ImageResource, QUrl::fromEncoded(name.toUtf8()));
    }

    testsupport::ContentFolder content;
    platform::HtmlView view;
};

// One picture under 240 names once took gigabytes: each name was decoded anew.
TEST_F(TextPictures, aFileIsDecodedOnceWhateverItsNamesInTheText)
{
    const hostiletexts::Case text = hostiletexts::caseNamed("picture-16MP-under-240-names");
    for (const hostiletexts::File& file : text.files)
        testsupport::writeFile(content.path(file.belowDados), file.bytes);
    expectBoundedMemory([&] { show(text.html); });

    std::set<qint64> pixmaps;
    int images = 0;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().charFormat().isImageFormat())
                continue;
            const QTextImageFormat image = it.fragment().charFormat().toImageFormat();
            const QPixmap pixmap = resourceOf(image.name()).value<QPixmap>();
            pixmaps.insert(pixmap.cacheKey());
            // Laid out at its own size, though decoded at the size a page shows.
            EXPECT_EQ(QSizeF(image.width(), image.height()), QSizeF(4096, 4096));
            EXPECT_LE(std::max(pixmap.width(), pixmap.height()), 2 * platform::kShownSideLimit);
            ++images;
        }
    }
    EXPECT_EQ(images, 240);
    EXPECT_EQ(pixmaps.size(), 1u);
}

TEST_F(TextPictures, pictureSizesAndTheBudgetOfAText)
{
    // Five pictures of 4 MP each, a budget of 16 MP: the fifth is not decoded.
    for (int i = 0; i < 5; ++i)
        testsupport::writeFile(content.path(QStringLiteral("img/p%1.jpg").arg(i)), hostilejpeg::encodeFlat(2048, 2048, false));
    testsupport::writeFile(content.path(QStringLiteral("img/pequena.jpg")), testsupport::jpegBytes(QSize(64, 48)));
    testsupport::writeFile(content.path(QStringLiteral("img/grande.jpg")), hostilejpeg::encodeFlat(6000, 4000, false));

    show(QStringLiteral("<img src=\"p0.jpg\"><img src=\"p1.jpg\"><img src=\"p2.jpg\"><img src=\"p3.jpg\">"
                        "<img src=\"p4.jpg\">"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(resourceOf(QStringLiteral("p%1.jpg").arg(i)).value<QPixmap>().size(), QSize(2048, 2048)) << i;
    EXPECT_EQ(resourceOf(QStringLiteral("p4.jpg")).value<QPixmap>().size(), QSize(16, 16));
    // The next text has the whole budget again.
    show(QStringLiteral("<img src=\"p4.jpg\">"));
    EXPECT_EQ(resourceOf(QStringLiteral("p4.jpg")).value<QPixmap>().size(), QSize(2048, 2048));

    // A small picture is decoded whole by Qt's reader, pixel for pixel as before.
    show(QStringLiteral("<img src=\"pequena.jpg\" width=32 height=24>"));
    EXPECT_EQ(resourceOf(QStringLiteral("pequena.jpg")).value<QPixmap>().toImage().convertToFormat(QImage::Format_RGB32),
              QImage(content.path(QStringLiteral("img/pequena.jpg"))).convertToFormat(QImage::Format_RGB32));

    // A large one at the smallest scale that covers the size it is shown at.
    show(QStringLiteral("<img src=\"grande.jpg\" width=600>"));
    EXPECT_EQ(resourceOf(QStringLiteral("grande.jpg")).value<QPixmap>().size(), QSize(750, 500));
    // Shown at its own size, held to 4096 pixels, and decoded as a page
    // shows it, at most 2048 pixels wide.
    show(QStringLiteral("<img src=\"grande.jpg\">"));
    EXPECT_EQ(resourceOf(QStringLiteral("grande.jpg")).value<QPixmap>().size(), QSize(2250, 1500));
    const QTextImageFormat laidOut = view.document()->find(QString(QChar::ObjectReplacementCharacter)).charFormat().toImageFormat();
    EXPECT_EQ(QSizeF(laidOut.width(), laidOut.height()), QSizeF(4096, 2730));
}

// Pictures written into the text itself once took 3 GB; they are refused like
// any address outside the content.
TEST_F(TextPictures, dataAddressesAreRefused)
{
    const QString data = QString::fromLatin1(testsupport::jpegBytes(QSize(40, 30)).toBase64());
    show(QStringLiteral("<img src=\"data:image/jpeg;base64,%1\">").arg(data));
    EXPECT_EQ(resourceOf(QStringLiteral("data:image/jpeg;base64,") + data).value<QPixmap>().size(), QSize(16, 16));
}

// ---------------------------------------------------------------------------
// Legend files far larger than any real one

QByteArray legendFile(qint64 textBytes, int blocks)
{
    QByteArray file = "BaseRes=800,600\r\nTitulo=Grande\r\n";
    for (int b = 0; b < blocks; ++b) {
        file += "{\r\nText=";
        file += QByteArray(textBytes / blocks, 'x');
        file += "|fim\r\nTextCenter=10,20\r\nLineCount=1\r\nLine0=5,5\r\n}\r\n";
    }
    return file;
}

TEST(HostileLegends, hugeFilesAreRefusedAndLargeOnesReadInOnePass)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grande.txt"));
    for (const qint64 megabytes : {96, 100}) {
        SCOPED_TRACE(megabytes);
        makeSparse(path, megabytes << 20);
        expectRefusedCheaply([&] { LoadLinks(path); },
                             QStringLiteral("Cannot open file ") + path + QStringLiteral(": arquivo maior que 16 MB"));
    }
    // Within the limit, one long block or 700 blocks parse without copying
    // the rest of the file for each block.
    for (const int blocks : {1, 700}) {
        SCOPED_TRACE(blocks);
        testsupport::writeFile(path, legendFile(qint64(15) << 20, blocks));
        expectCheap([&] { LoadLinks(path); });
        EXPECT_EQ(Links.Count, std::min(blocks, MaxLinks));
        EXPECT_EQ(Links.Titulo, QStringLiteral("Grande"));
        EXPECT_TRUE(Links.Items[0].Text.endsWith(QStringLiteral("x\r\nfim")));
        EXPECT_EQ(Links.Items[0].Lines[0], QPoint(5, 5));
        ClearLinks();
    }
}

// ---------------------------------------------------------------------------
// A disk that fills up

// A picture export to a full disk once said only "Cannot create file X".
TEST(FullDisk, aPictureExportSaysWhyItFailedAsATextExportDoes)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("figura.jpg"));
    const QString text = dir.filePath(QStringLiteral("texto.txt"));
    QString pictureMessage;
    QString textMessage;
    {
        testsupport::FileSizeLimit limit(256);
        try {
            platform::saveJpeg(QImage(300, 200, QImage::Format_RGB32), picture);
        } catch (const platform::Error& e) {
            pictureMessage = e.message();
        }
        try {
            platform::writeLines(QStringList(1000, QStringLiteral("linha")), text);
        } catch (const platform::Error& e) {
            textMessage = e.message();
        }
    }
    const QString reason = textMessage.mid(textMessage.indexOf(QStringLiteral(": ")));
    ASSERT_TRUE(textMessage.startsWith(QStringLiteral("Cannot write file ") + text + QStringLiteral(": ")));
    EXPECT_EQ(pictureMessage.toStdString(), (QStringLiteral("Cannot write file ") + picture + reason).toStdString());
}

}  // namespace
