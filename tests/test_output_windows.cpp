// The output commands of both windows, driven through their labels offscreen:
// the viewer's export, copy and print of the picture, and the main window's
// print, copy and export of the topic text.

#include "vestro_img.h"
#include "vestro_main.h"
#include "vestro_status.h"

#include "ansi.h"
#include "cursors.h"
#include "display.h"
#include "application.h"
#include "fakeprinting.h"
#include "htmlview.h"
#include "jpeg.h"
#include "testsupport.h"
#include "textoutput.h"
#include "vestro_uteis.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextDocument>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::CanvasCall;
using testsupport::ContentFolder;
using testsupport::FakeDialogs;
using testsupport::ForwardingJob;
using testsupport::RecordingPrintJob;

// Builds a QString from a UTF-16 literal, so the accented Portuguese texts below compare exactly,
// whatever the byte encoding of the source file.
QString u(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Expected message texts, compared whole against what FakeDialogs records. On a print failure the
// viewer and the main window report different texts: kNoPrinter in the viewer, kPrintError in the
// main window.
const QString kCopied = u(u"Imagem copiada para a área de transferência");
const QString kNoPrinter = u(u"Erro de impressão. Não há impressora instalada");
const QString kPrintError = u(u"Erro de impressão");
// The fill colours of the linked legend box, the plain legend box and the picture itself. JPEG
// checks go through near() because lossy encoding shifts these colours, while clipboard checks
// compare them exactly.
const QColor kAqua(0x00, 0xFF, 0xFF);
const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kPictureColor(200, 30, 30);

using testsupport::click;
using testsupport::sendMouse;

// Integer midpoint of a box. For a box from (1150, 2640) to (1250, 2760) it gives (1200, 2700).
QPoint centreOf(const TRect& box)
{
    return QPoint((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
}

// True when each of red, green and blue differs by at most the tolerance. Alpha is not compared.
bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

using testsupport::fileBytes;

using testsupport::FileSizeLimit;

// A job printing to a PDF file, as the print dialog gives one when "print to
// file" is chosen.
std::unique_ptr<platform::PrintJob> pdfJob(const QString& path)
{
    // HighResolution uses the printer's full device resolution. The PDF format and the file name
    // make the job write to the chosen path instead of to a device.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return platform::printJobFor(std::move(printer));
}

// The strerror text for EFBIG. Print messages are expected to quote it when FileSizeLimit stops a
// write from growing a file past the allowed size.
QString fileTooLarge()
{
    return QString::fromLocal8Bit(std::strerror(EFBIG));
}

bool isFifo(const QString& path)
{
    // lstat does not follow a symbolic link, so this tells whether the entry itself is still a
    // FIFO and has not been replaced by a regular file.
    struct stat status {};
    return lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

void makeFifo(const QString& path)
{
    // ASSERT_EQ inside a void helper returns only from the helper, not from the calling test. Mode
    // 0600 lets the owner read and write.
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

// ---------------------------------------------------------------------------
// The viewer

// "wide" is 1000x500 with two legends over a 1000x500 reference: a link
// (aqua) at (250, 125) and a plain legend (yellow) at (750, 375). Their texts
// are blanks, so the boxes are all fill.
class ViewerOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The picture is one flat colour, so any pixel that differs after export belongs to a
        // legend box.
        QImage picture(1000, 500, QImage::Format_RGB32);
        picture.fill(kPictureColor);
        testsupport::writeFile(content.path(QStringLiteral("img/wide.jpg")), platform::encodeJpeg(picture));
        // BaseRes is the reference that the TextCenter points are measured against. The first
        // block has a LinkTo and the second has none, which gives the aqua box and the yellow box
        // the tests look for.
        content.write(QStringLiteral("img/wide.txt"),
                      {QStringLiteral("BaseRes=1000,500"), QStringLiteral("Titulo=Vista larga"), QStringLiteral("{"),
                       QStringLiteral("Text=        "), QStringLiteral("LinkTo=tall"),
                       QStringLiteral("TextCenter=250,125"), QStringLiteral("}"), QStringLiteral("{"),
                       QStringLiteral("Text=        "), QStringLiteral("TextCenter=750,375"), QStringLiteral("}")});
        // The status box is made and published in formStatus before the viewer is built. TearDown
        // undoes this in reverse order, so the viewer is gone before the status box it shows is
        // destroyed.
        status = std::make_unique<TformStatus>();
        formStatus = status.get();

        form = std::make_unique<TformImg>();
        form->setMinimumSize(0, 0);
        // A fixed window size gives the on-screen boxes a fixed place. setMinimumSize(0, 0)
        // removes any minimum that would stop the resize.
        form->resize(632, 408);
        form->ImageName = QStringLiteral("wide");
        form->show();
        // Processing events lets the shown viewer lay out and draw, which fills HitBoxes. The copy
        // taken next is what every output command must leave in place.
        QApplication::processEvents();
        screenBoxes = HitBoxes;
    }

    void TearDown() override
    {
        form.reset();
        formStatus = nullptr;
        status.reset();
    }

    // Moves the mouse over the picture and reads back the cursor the viewer chose for that point.
    Qt::CursorShape cursorAt(QPoint at)
    {
        sendMouse(form->iFigura, QEvent::MouseMove, at);
        return form->iFigura->cursor().shape();
    }

    // The screen's boxes are back and the hand shows over the linked legend
    // (and only there).
    void expectScreenBoxes()
    {
        EXPECT_EQ(HitBoxes[0], screenBoxes[0]);
        EXPECT_EQ(HitBoxes[1], screenBoxes[1]);
        EXPECT_EQ(cursorAt(centreOf(screenBoxes[0])), hand);
        EXPECT_NE(cursorAt(centreOf(screenBoxes[1])), hand);
        // The point (2, 2) lies on the bare picture, away from both legends.
        EXPECT_NE(cursorAt(QPoint(2, 2)), hand);
    }

    ContentFolder content;
    FakeDialogs dialogs;
    std::unique_ptr<TformStatus> status;
    std::unique_ptr<TformImg> form;
    // Snapshot of HitBoxes as drawn on screen, taken in SetUp.
    std::array<TRect, MaxLinks> screenBoxes{};
    // The hand cursor's shape, which the viewer shows over a link.
    const Qt::CursorShape hand = platform::cursors::cursorOf(platform::cursors::Hand).shape();
};

TEST_F(ViewerOutput, export_writesTheStretchedPictureWithLegendsAndRestoresTheScreen)
{
    const QString path = content.root() + QStringLiteral("figura.jpg");
    // The fake save dialog answers with this path. Without a saveAnswer it cancels, which
    // exportCancelled_writesNothing relies on.
    dialogs.saveAnswer = path;
    click(form->bExportar);

    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].filter, QStringLiteral("Imagem JPEG|*.jpg"));
    EXPECT_EQ(dialogs.saveRequests[0].defaultExtension, QStringLiteral("jpg"));
    EXPECT_EQ(dialogs.saveRequests[0].initialFolder, AppPath);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();

    platform::JpegImage written;
    written.loadFromFile(path);
    // The export size does not follow the picture: 1000x500 is stretched by 1.024 across and 1.536
    // down.
    ASSERT_EQ(written.bitmap().size(), QSize(1024, 768));
    // Legends at (250, 125) * 1.024 x 1.536 and (750, 375) * 1.024 x 1.536.
    EXPECT_TRUE(near(written.bitmap().pixelColor(256, 192), kAqua, 40));
    // 750 * 1.024 = 768 and 375 * 1.536 = 576 place the yellow box. (20, 20) lies clear of both
    // boxes and must keep the picture's colour.
    EXPECT_TRUE(near(written.bitmap().pixelColor(768, 576), kYellow, 40));
    EXPECT_TRUE(near(written.bitmap().pixelColor(20, 20), kPictureColor, 40));
    // Exporting draws at another size, so the on-screen boxes and cursors are checked again
    // afterwards.
    expectScreenBoxes();
}

TEST_F(ViewerOutput, exportWithLegendsOff_writesTheBarePicture)
{
    // With cbLegendas unchecked before the click, both legend points and the centre must stay the
    // picture's colour.
    form->cbLegendas->setChecked(false);
    const QString path = content.root() + QStringLiteral("figura.jpg");
    dialogs.saveAnswer = path;
    click(form->bExportar);

    platform::JpegImage written;
    written.loadFromFile(path);
    ASSERT_EQ(written.bitmap().size(), QSize(1024, 768));
    for (const QPoint at : {QPoint(256, 192), QPoint(768, 576), QPoint(512, 384)})
        EXPECT_TRUE(near(written.bitmap().pixelColor(at), kPictureColor, 40)) << at.x();
}

TEST_F(ViewerOutput, exportCancelled_writesNothing)
{
    // With no saveAnswer the fake dialog cancels. The request is still counted, and the folder
    // must stay empty with no message.
    click(form->bExportar);
    EXPECT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(QDir(content.root()).entryList(QDir::Files).size(), 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ViewerOutput, exportIntoAFolderThatCannotBeWritten_reportsTheError)
{
    // A file where the folder should be stops even root.
    testsupport::writeFile(content.root() + QStringLiteral("blocker"), "x");
    // The path runs through the regular file "blocker", so creating it fails. The single error
    // message must contain the full path.
    const QString path = content.root() + QStringLiteral("blocker/figura.jpg");
    dialogs.saveAnswer = path;
    click(form->bExportar);

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("Tessaly"));
    EXPECT_TRUE(dialogs.messages[0].text.contains(path)) << dialogs.messages[0].text.toStdString();
    expectScreenBoxes();
}

// Exporting used to truncate the chosen file first: a write that failed
// halfway destroyed the file that was there and left a partial one. Later a
// buffered write that failed on closing (a full disk) was still put in place,
// cut off, because QSaveFile::commit() does not see that failure.
TEST_F(ViewerOutput, failedExportOverAnExistingFile_leavesItAsItWas)
{
    const QString path = content.root() + QStringLiteral("figura.jpg");
    const QByteArray before = "the picture exported last week";
    testsupport::writeFile(path, before);
    dialogs.saveAnswer = path;
    {
        // FileSizeLimit caps how large a file may grow, here 256 bytes. That is more than the 30
        // old bytes but less than a 1024x768 JPEG. The braces end the limit before the checks.
        FileSizeLimit limit(256);
        click(form->bExportar);
    }
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(fileBytes(path), before);
    // Only figura.jpg may remain, so no temporary file from the failed write is left beside it.
    EXPECT_EQ(QDir(content.root()).entryList(QDir::Files), QStringList{QStringLiteral("figura.jpg")});
    expectScreenBoxes();
}

TEST_F(ViewerOutput, copy_putsThe1024x768BitmapOnTheClipboardAndSaysSo)
{
    // Clearing first keeps a picture left by an earlier test from passing the size check.
    QGuiApplication::clipboard()->clear();
    click(form->bCopiar);

    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(1024, 768));
    // Exact colours here, since the clipboard holds the bitmap without JPEG compression.
    EXPECT_EQ(copied.pixelColor(256, 192), kAqua);
    EXPECT_EQ(copied.pixelColor(768, 576), kYellow);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, kCopied);
    EXPECT_EQ(dialogs.messages[0].icon, platform::MessageIcon::Information);
    EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("Tessaly"));
    expectScreenBoxes();
}

// A zero-byte picture file holds an empty picture: "Exportar" and "Copiar"
// stretch nothing onto the white 1024x768 bitmap and draw the legends as the
// switch says. They once refused with a message in English.
TEST_F(ViewerOutput, zeroBytePicture_exportsAndCopiesTheLegendsOnABlankBitmap)
{
    // An empty file gives a picture of size zero. Its one legend is a link at (250, 125), which
    // lands at (256, 192) on the 1024x768 bitmap.
    testsupport::writeFile(content.path(QStringLiteral("img/empty.jpg")), QByteArray());
    content.write(QStringLiteral("img/empty.txt"),
                  {QStringLiteral("BaseRes=1000,500"), QStringLiteral("Titulo=Vazia"), QStringLiteral("{"),
                   QStringLiteral("Text=        "), QStringLiteral("LinkTo=wide"), QStringLiteral("TextCenter=250,125"),
                   QStringLiteral("}")});
    form->ImageName = QStringLiteral("empty");
    // FormShow loads the new ImageName into the open viewer. The assertion makes sure the picture
    // really is empty before anything is measured.
    form->FormShow();
    ASSERT_TRUE(form->PictureSize().isEmpty());

    // Each pass clears the recorded messages and writes its own file, so the two legend settings
    // are checked independently.
    for (const bool legends : {true, false}) {
        SCOPED_TRACE(legends);
        form->cbLegendas->setChecked(legends);
        dialogs.messages.clear();
        const QString path = content.root() + QStringLiteral("vazia%1.jpg").arg(legends);
        dialogs.saveAnswer = path;
        click(form->bExportar);
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        platform::JpegImage written;
        written.loadFromFile(path);
        ASSERT_EQ(written.bitmap().size(), QSize(1024, 768));
        // White at (20, 20) shows that nothing was stretched onto the bitmap.
        EXPECT_TRUE(near(written.bitmap().pixelColor(20, 20), Qt::white, 8));
        EXPECT_TRUE(near(written.bitmap().pixelColor(256, 192), legends ? kAqua : QColor(Qt::white), 40));

        QGuiApplication::clipboard()->clear();
        click(form->bCopiar);
        const QImage copied = QGuiApplication::clipboard()->image();
        ASSERT_EQ(copied.size(), QSize(1024, 768));
        EXPECT_EQ(copied.pixelColor(20, 20), QColor(Qt::white));
        EXPECT_EQ(copied.pixelColor(256, 192), legends ? kAqua : QColor(Qt::white));
        // Only the copy's message may appear, so the export on this pass raised none.
        EXPECT_EQ(dialogs.texts(), QStringList{kCopied});
    }
}

TEST_F(ViewerOutput, print_fitsThePictureToThePageWithTheStatusBoxShown)
{
    // A page of 4800x6600 device pixels. The 1000x500 picture fits the page width at 4.8 times,
    // giving 4800x2400, centred down the page at (6600 - 2400) / 2 = 2100.
    RecordingPrintJob job(QSize(4800, 6600));
    bool enabledWhilePrinting = true;
    bool statusShown = false;
    QString statusText;
    // onBegin runs when the form begins the job, so it captures the viewer's and the status box's
    // state in the middle of printing. After the click both must be back to normal.
    job.onBegin = [&] {
        enabledWhilePrinting = form->isEnabled();
        statusShown = formStatus->isVisible();
        statusText = formStatus->lStatus->text();
    };
    // The form is handed its own job object, which passes calls on to the test's job. The recorded
    // calls stay readable after the form drops that object.
    dialogs.printAnswer = [&] { return std::make_unique<ForwardingJob>(job); };
    click(form->bImprimir);

    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(enabledWhilePrinting);
    EXPECT_TRUE(statusShown);
    EXPECT_EQ(statusText, QStringLiteral("Aguarde. Imprimindo..."));
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(formStatus->isVisible());

    EXPECT_EQ(job.title, QStringLiteral("Tessaly"));
    EXPECT_TRUE(job.ended);
    const auto pictures = job.recorder.callsOf(QStringLiteral("picture"));
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].rect, QRect(0, 2100, 4800, 2400));
    const auto pens = job.recorder.callsOf(QStringLiteral("pen"));
    const auto fonts = job.recorder.callsOf(QStringLiteral("font"));
    // One pen and one rectangle per legend.
    ASSERT_EQ(pens.size(), 2u);
    EXPECT_EQ(pens[0].number, 5);
    EXPECT_EQ(fonts[0].number, 63);
    // Legend 0 at (250 * 4.8, 2100 + 125 * 4.8), eight blanks of the
    // recorder's 10 pixels, one line of 100, margin 10.
    const auto boxes = job.recorder.callsOf(QStringLiteral("rectangle"));
    ASSERT_EQ(boxes.size(), 2u);
    // The centre is (1200, 2700). Eighty pixels of blanks plus 10 on each side make 100 wide, from
    // 1150 to 1250. The 100-pixel line plus 10 on each side makes 120 high, from 2640 to 2760.
    EXPECT_EQ(boxes[0].rect, QRect(QPoint(1150, 2640), QPoint(1250, 2760)));
    // Printing draws at page scale, so the screen boxes must be restored after it too.
    expectScreenBoxes();
}

TEST_F(ViewerOutput, printFailure_saysThereIsNoPrinterAndReenablesTheViewer)
{
    // The job fails once at its start and once at its end. Either way exactly one error is shown,
    // and the viewer comes back enabled with the status box hidden.
    for (const char* step : {"begin", "end"}) {
        SCOPED_TRACE(step);
        dialogs.messages.clear();
        RecordingPrintJob job(QSize(4800, 6600));
        job.failAt = QString::fromLatin1(step);
        dialogs.printAnswer = [&] { return std::make_unique<ForwardingJob>(job); };
        click(form->bImprimir);

        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, kNoPrinter);
        EXPECT_EQ(dialogs.messages[0].icon, platform::MessageIcon::Error);
        EXPECT_TRUE(form->isEnabled());
        EXPECT_FALSE(formStatus->isVisible());
        expectScreenBoxes();
    }
}

// Printing to a PDF file on a full disk cut an existing file short (a PDF no
// reader opens) and said nothing; the message blamed a missing printer for
// any failure.
TEST_F(ViewerOutput, printToAFileOnAFullDisk_saysWhichFileAndWhyAndKeepsIt)
{
    const QString path = content.root() + QStringLiteral("figura.pdf");
    // 3000 bytes fit under the 4096-byte limit set below, while the printed PDF does not, so the
    // write fails partway through.
    const QByteArray before(3000, 'a');
    testsupport::writeFile(path, before);
    dialogs.printAnswer = [&] { return pdfJob(path); };
    {
        FileSizeLimit limit(4096);
        click(form->bImprimir);
    }
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The message names the file and quotes strerror(EFBIG), and the old 3000 bytes must survive.
    EXPECT_EQ(dialogs.messages[0].text,
              u(u"Erro de impressão. Não foi possível gravar o arquivo ") + path + QStringLiteral(": ") + fileTooLarge()
                  + QLatin1Char('.'));
    EXPECT_EQ(dialogs.messages[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(formStatus->isVisible());
    expectScreenBoxes();

    // With room on the disk the same print replaces the file.
    dialogs.messages.clear();
    // printAnswer still makes a fresh PDF job for the same path, this time without the size limit.
    click(form->bImprimir);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(fileBytes(path).startsWith("%PDF-"));
}

// Printing to a FIFO held the window for as long as nothing read it;
// exporting over one put a plain file in its place.
TEST_F(ViewerOutput, printOrExportToAFifo_isRefusedAndLeavesIt)
{
    const QString path = content.root() + QStringLiteral("canal");
    // The FIFO has no reader, so opening it for writing would block. alarm(60) ends the process
    // with SIGALRM if a click hangs, and alarm(0) cancels the alarm once both clicks return.
    makeFifo(path);
    alarm(60);  // a FIFO opened for writing would wait for ever
    dialogs.printAnswer = [&] { return pdfJob(path); };
    click(form->bImprimir);
    dialogs.saveAnswer = path;
    click(form->bExportar);
    alarm(0);

    // Print and export each give one message, the export's in English, and the path must still be
    // a FIFO afterwards.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text,
              u(u"Erro de impressão. Não foi possível gravar o arquivo ") + path + u(u": não é um arquivo comum."));
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("Cannot create file ") + path + QLatin1Char('.'));
    EXPECT_TRUE(isFifo(path));
    EXPECT_TRUE(form->isEnabled());
    expectScreenBoxes();
}

TEST_F(ViewerOutput, printCancelled_doesNothing)
{
    click(form->bImprimir);
    // With no printAnswer the fake print dialog cancels. It is asked once, and nothing else
    // changes.
    EXPECT_EQ(dialogs.printRequests, 1);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(formStatus->isVisible());
}

// ---------------------------------------------------------------------------
// The main window

class TextOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing the terminate request both here and in TearDown keeps a request made in one
        // test out of the next.
        platform::clearTerminateRequest();
        // Overrides the display colours the code reads; TearDown removes the override.
        platform::setDisplayColorsOverride(platform::DisplayColors{24, 0});
        // Four topics. texts gives each bracketed topic heading followed by its HTML lines. "Solo"
        // has no text entry, which exportOfATopicWithoutText relies on.
        content.topics({QStringLiteral("Rios"), QStringLiteral("Solo"), u(u"Água"), u(u"Formulário")});
        content.images({QStringLiteral("[Rios]"), QStringLiteral("[Solo]"), u(u"[Água]"), u(u"[Formulário]")});
        content.texts({QStringLiteral("[Rios]"), QStringLiteral("A<br>B"), u(u"[Água]"),
                       u(u"<p>Água doce.</p>"), u(u"<p>Segundo parágrafo.</p>"), u(u"[Formulário]"),
                       QStringLiteral("Nome: <input type=text value=x><select><option>um</option></select> fim")});
        form = std::make_unique<TformVestro>();
        form->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        form.reset();
        // Runs pending deleteLater deletions now, before the display override is lifted and the
        // next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::setDisplayColorsOverride(std::nullopt);
        platform::clearTerminateRequest();
    }

    void select(const QString& title)
    {
        // Requires an exact match and exactly one hit. The selection must update pTitulo at once,
        // as the last check requires.
        const auto found = form->Topicos->findItems(title, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        form->Topicos->setCurrentItem(found.first());
        ASSERT_EQ(form->pTitulo->text(), title);
    }

    ContentFolder content;
    FakeDialogs dialogs;
    std::unique_ptr<TformVestro> form;
};

TEST_F(TextOutput, printView_isSetUpForPrinting)
{
    // htmlPrint is the hidden view that lays out the text for printing.
    const platform::HtmlView* view = form->htmlPrint;
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(view->width(), 640);
    EXPECT_EQ(view->font().family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(view->font().pointSize(), 6);
    // This layout width of 617 is what wraps the printed lines, as the next test checks.
    EXPECT_EQ(view->document()->textWidth(), 617);
}

// The layout width once held the view's 10 + 10 pixels of page margin, so
// the lines to print wrapped at 597 pixels.
TEST_F(TextOutput, printView_wrapsParagraphsAtTheWhole617Pixels)
{
    platform::HtmlView* view = form->htmlPrint;
    // 200 copies of a 12-character phrase make one long paragraph that must wrap into many lines.
    view->loadFromString(QStringLiteral("<p>") + QStringLiteral("ab cd ef gh ").repeated(200) + QStringLiteral("</p>"));
    const QTextBlock block = view->document()->firstBlock();
    ASSERT_GT(block.layout()->lineCount(), 2);
    const QTextLine line = block.layout()->lineAt(0);
    EXPECT_EQ(line.width(), 617);
    // A natural width above 600 shows the text fills past 597 pixels, up to the 617 limit.
    EXPECT_GT(line.naturalTextWidth(), 600);
    EXPECT_LE(line.naturalTextWidth(), 617);
}

TEST_F(TextOutput, print_printsTitleBlankLineAndTheTextLines)
{
    select(QStringLiteral("Rios"));
    // Default page size; only the text calls are checked.
    RecordingPrintJob job;
    dialogs.printAnswer = [&] { return std::make_unique<ForwardingJob>(job); };
    click(form->bImprimir);

    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    QStringList printed;
    for (const CanvasCall& call : job.recorder.callsOf(QStringLiteral("text")))
        printed << call.text;
    // The title, a single blank for the empty line, then one line for each part of "A<br>B".
    EXPECT_EQ(printed, (QStringList{QStringLiteral("Rios"), QStringLiteral(" "), QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(job.ended);
}

TEST_F(TextOutput, printFailureOrCancel)
{
    select(QStringLiteral("Rios"));
    // With no printAnswer the dialog is cancelled and no message follows.
    click(form->bImprimir);  // cancelled
    EXPECT_TRUE(dialogs.messages.empty());

    RecordingPrintJob job;
    job.failAt = QStringLiteral("begin");
    dialogs.printAnswer = [&] { return std::make_unique<ForwardingJob>(job); };
    click(form->bImprimir);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The main window reports kPrintError, not the viewer's kNoPrinter.
    EXPECT_EQ(dialogs.messages[0].text, kPrintError);
    EXPECT_EQ(dialogs.messages[0].icon, platform::MessageIcon::Error);
}

// The text print to a file said nothing on a full disk and left a cut-off
// file; to a FIFO it held the window.
TEST_F(TextOutput, printToAFile_failuresSayWhichFileAndWhyAndLoseNothing)
{
    select(u(u"Água"));
    const QString path = content.root() + QStringLiteral("agua.pdf");
    const QByteArray before(3000, 'a');
    testsupport::writeFile(path, before);
    dialogs.printAnswer = [&] { return pdfJob(path); };
    {
        FileSizeLimit limit(4096);
        click(form->bImprimir);
    }
    // The FIFO part runs after the size limit has ended, so only its own refusal is expected from
    // it.
    const QString fifo = content.root() + QStringLiteral("canal");
    makeFifo(fifo);
    dialogs.printAnswer = [&] { return pdfJob(fifo); };
    alarm(60);
    click(form->bImprimir);
    alarm(0);

    const QString failed = u(u"Erro de impressão. Não foi possível gravar o arquivo ");
    // Messages come in order: the full disk first, then the FIFO refused as not a regular file.
    EXPECT_EQ(dialogs.texts(), (QStringList{failed + path + QStringLiteral(": ") + fileTooLarge() + QLatin1Char('.'),
                                            failed + fifo + u(u": não é um arquivo comum.")}));
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_TRUE(isFifo(fifo));
}

TEST_F(TextOutput, copyWithoutSelection_copiesEverythingAndSelectsNothing)
{
    select(u(u"Água"));
    click(form->bCopiar);
    // Without a selection the whole text is copied. Each paragraph ends in \r\n, with a blank line
    // between paragraphs.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u(u"Água doce.\r\n\r\nSegundo parágrafo.\r\n"));
    EXPECT_EQ(form->html->selLength(), 0);
    EXPECT_FALSE(form->html->isHidden());
}

TEST_F(TextOutput, copy_leavesFormControlsOut)
{
    select(u(u"Formulário"));
    click(form->bCopiar);
    // The input's value "x" and the option "um" must be absent.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Nome: fim\r\n"));
}

TEST_F(TextOutput, copyWithSelection_copiesItAndKeepsIt)
{
    select(u(u"Água"));
    QTextCursor cursor = form->html->textCursor();
    // In "Água doce." positions 5 to 9 span "doce". The selection survives the copy with length 4.
    cursor.setPosition(5);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    form->html->setTextCursor(cursor);
    click(form->bCopiar);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("doce"));
    EXPECT_EQ(form->html->selLength(), 4);
}

TEST_F(TextOutput, export_writesTheHtmlFileByteForByte)
{
    select(u(u"Água"));
    const QString path = content.root() + QStringLiteral("agua.htm");
    dialogs.saveAnswer = path;
    click(form->bExportar);

    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].filter, QStringLiteral("Arquivo HTML|*.htm"));
    EXPECT_EQ(dialogs.saveRequests[0].defaultExtension, QStringLiteral("htm"));
    // The viewer passes AppPath as the initial folder; this window passes an empty one.
    EXPECT_EQ(dialogs.saveRequests[0].initialFolder, QString());
    // One byte per character in Latin-1 (\xC1 for Á, \xE1 for á). Each line ends in \r\n, and the
    // title comes first as a bold h2 heading.
    EXPECT_EQ(fileBytes(path), QByteArray("<html><body><h2><b>\xC1gua</b></h2>\r\n"
                                          "<p>\xC1gua doce.</p>\r\n"
                                          "<p>Segundo par\xE1grafo.</p>\r\n"
                                          "</body></html>\r\n"));
}

TEST_F(TextOutput, exportOfATopicWithoutText_writesTheHeadingAlone)
{
    select(QStringLiteral("Solo"));
    const QString path = content.root() + QStringLiteral("solo.htm");
    dialogs.saveAnswer = path;
    click(form->bExportar);
    // Without text, the heading runs straight into the closing tags on one line.
    EXPECT_EQ(fileBytes(path), QByteArray("<html><body><h2><b>Solo</b></h2></body></html>\r\n"));
}

TEST_F(TextOutput, failedExport_reportsItAndLeavesTheOldFile)
{
    select(u(u"Água"));
    const QString path = content.root() + QStringLiteral("agua.htm");
    testsupport::writeFile(path, "old");
    testsupport::writeFile(content.root() + QStringLiteral("blocker"), "x");
    // The first failure comes from a path through the regular file "blocker".
    dialogs.saveAnswer = content.root() + QStringLiteral("blocker/agua.htm");
    click(form->bExportar);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, platform::MessageIcon::Error);

    dialogs.messages.clear();
    dialogs.saveAnswer = path;
    {
        // A 10-byte limit is above the 3 bytes of "old" but below the export's size, so the write
        // fails and "old" must remain.
        FileSizeLimit limit(10);
        click(form->bExportar);
    }
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(fileBytes(path), QByteArray("old"));
}

}  // namespace
