// The thumbnail gallery: its layout arithmetic, building it from the
// thumbnails and legend files, clicks that open the viewer, failures, freeing
// and re-flowing.

#include "gallerylayout.h"
#include "vestro_main.h"

#include "ansi.h"
#include "cursors.h"
#include "display.h"
#include "htmlview.h"
#include "hostilejpeg.h"
#include "testsupport.h"
#include "textfile.h"
#include "widgets.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

QString u(const char16_t* text)
{
    return QString::fromUtf16(text);
}

using testsupport::click;

// ---------------------------------------------------------------------------
// Layout arithmetic

TEST(GalleryLayout, flowsThumbnailsInRowsThatFitThePane)
{
    struct Case {
        const char* what;
        std::vector<QSize> sizes;
        int paneWidth;
        std::vector<QPoint> images;
    };
    const QSize t(120, 90);
    const Case cases[] = {
        // 5 + 240 + 5 = 250 < 427; 130 + 245 = 375 < 427; 255 + 245 = 500: a new row at 5 + 90 + 42 + 13.
        {"three to a row in 447", {t, t, t, t, t}, 447, {{5, 5}, {130, 5}, {255, 5}, {5, 150}, {130, 150}}},
        {"two to a row in 300", {t, t, t}, 300, {{5, 5}, {130, 5}, {5, 150}}},
        {"one to a row in 250", {t, t}, 250, {{5, 5}, {5, 150}}},
        // The row test is strict: 250 < 271 - 20 fits, 250 < 270 - 20 does not.
        {"strict at the edge", {t, t}, 270, {{5, 5}, {5, 150}}},
        {"just fits", {t, t}, 271, {{5, 5}, {130, 5}}},
        {"other sizes", {QSize(100, 80), QSize(100, 80), QSize(100, 80)}, 250, {{5, 5}, {110, 5}, {5, 140}}},
        {"none", {}, 447, {}},
    };
    for (const Case& c : cases) {
        const std::vector<ThumbnailSpot> spots = LayoutThumbnails(c.sizes, 42, c.paneWidth);
        ASSERT_EQ(spots.size(), c.images.size()) << c.what;
        for (size_t i = 0; i < spots.size(); ++i) {
            EXPECT_EQ(spots[i].image, c.images[i]) << c.what << " #" << i;
            EXPECT_EQ(spots[i].caption, c.images[i] + QPoint(0, c.sizes[i].height() + 3)) << c.what << " #" << i;
        }
    }
}

// The gallery reads only the title line of each legend file; it must find the
// same line the general key look-up finds in the file's lines.
TEST(ThumbnailTitle, findsTheTitleAsTheKeyLookUpOfTheLinesDoes)
{
    const QByteArray files[] = {
        "BaseRes=10,10\r\nTitulo=Foz do rio\r\n",
        "titulo=pequeno\r\nTitulo=segundo\r\n",      // first line wins, key ignoring case
        "TITULO=  com brancos  \r\n",                   // the value is not trimmed here
        " Titulo=recuado\r\nTitulo =com branco\r\n",  // neither carries the key
        "T\xEDtulo=acento\r\nTitulo=certo\r\n",        // accents must match
        "Titulo\r\nTitulo=depois\r\n",                 // a line without "=" is no key
        "Titulo=a=b\r\n",                               // the value runs to the end of the line
        "x\rTitulo=s\xF3 CR\rmais",                      // lone CR breaks
        "x\n\rTitulo=LF CR\n",                           // LF CR is two breaks
        "Titulo=\r\n",                                  // an empty title
        "a\0Titulo=depois do NUL\r\n",                  // the text ends at its first NUL
        "Titulo=sem quebra no fim",
        "BaseRes=1,1\r\n",                              // no title at all
        "",
    };
    for (const QByteArray& file : files) {
        const QStringList lines = platform::splitLines(platform::ansi::decode(file));
        EXPECT_EQ(TformVestro::ThumbnailTitle(file), platform::valueOf(lines, QStringLiteral("Titulo")))
            << file.toStdString();
    }
}

// ---------------------------------------------------------------------------
// The gallery in the main window

class Gallery : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setDisplayColorsOverride(platform::DisplayColors{24, 0});
        content.topics({u(u"Rios"), u(u"*Mapas"), u(u"Clima")});
        content.texts({u(u"[Clima]"), u(u"<p>Texto do clima.</p>")});
        setPictures(u(u"Rios"), {u(u"foz"), u(u"nascente"), u(u"várzea"), u(u"delta")});
        content.picture(u(u"foz"), u(u"  Foz do rio\t"));
        content.picture(u(u"nascente"), u(u"Nascente"));
        content.picture(u(u"várzea"), u(u"Várzea com um título comprido que não cabe numa linha só e passa da altura"));
        content.picture(u(u"delta"), QString());
    }

    void TearDown() override
    {
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::setDisplayColorsOverride(std::nullopt);
    }

    void setPictures(const QString& topic, const QStringList& names)
    {
        pictureLists[topic] = names;
        QStringList lines;
        for (auto it = pictureLists.cbegin(); it != pictureLists.cend(); ++it)
            lines << QLatin1Char('[') + it.key() + QLatin1Char(']') << it.value();
        content.images(lines);
    }

    // Shown at the design's client size, which leaves the gallery 447 pixels.
    TformVestro& open()
    {
        form = std::make_unique<TformVestro>();
        form->OpenViewer = [this](const QString& name) { viewed << name; };
        form->show();
        QApplication::processEvents();
        form->setMinimumSize(0, 0);
        form->resize(632, 406);
        QApplication::processEvents();
        return *form;
    }

    void showGallery(const QString& topic)
    {
        QTreeWidgetItem* node = form->Topicos->findItems(topic, Qt::MatchExactly).value(0);
        ASSERT_NE(node, nullptr);
        form->Topicos->setCurrentItem(node->childCount() ? node->child(1) : node);
        QApplication::processEvents();
    }

    // The gallery's control, watched so that a test can see it freed.
    std::vector<QPointer<QWidget>> galleryControls() const
    {
        std::vector<QPointer<QWidget>> controls;
        if (form->Gallery->sheet())
            controls.emplace_back(form->Gallery->sheet());
        return controls;
    }

    platform::ThumbnailSheet* sheet() const { return form->Gallery->sheet(); }
    // A click `at` this point of a thumbnail's or caption's box.
    void clickIn(const QRect& box, QPoint at) { click(sheet(), box.topLeft() + at); }
    // The part of a box of the gallery that is on screen.
    QRect seenOf(const QRect& box) const { return sheet()->visibleRegion().intersected(box).boundingRect(); }

    static int stillAlive(const std::vector<QPointer<QWidget>>& controls)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return int(std::count_if(controls.begin(), controls.end(), [](const QPointer<QWidget>& c) { return !c.isNull(); }));
    }

    testsupport::ContentFolder content;
    testsupport::FakeDialogs dialogs;
    std::unique_ptr<TformVestro> form;
    QMap<QString, QStringList> pictureLists;
    QStringList viewed;
};

TEST_F(Gallery, thumbnailsFlowThreeToARowWithTheirTitlesUnderneath)
{
    open();
    showGallery(u(u"Rios"));
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(form->scroll->width(), 447);
    ASSERT_EQ(form->Thumbs().size(), 4u);

    const QPoint expected[] = {{5, 5}, {130, 5}, {255, 5}, {5, 150}};
    const QString titles[] = {u(u"Foz do rio"), u(u"Nascente"),
                              u(u"Várzea com um título comprido que não cabe numa linha só e passa da altura"), QString()};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TThumb& thumb = form->Thumbs()[i];
        ASSERT_FALSE(thumb.image.isNull() || thumb.caption.isNull());
        EXPECT_EQ(thumb.image, QRect(expected[i], QSize(120, 90)));
        EXPECT_EQ(thumb.caption, QRect(expected[i] + QPoint(0, 93), QSize(120, 42)));
        EXPECT_EQ(thumb.title, titles[i]);
        EXPECT_EQ(form->Gallery->picture(i).size(), QSize(120, 90));
        EXPECT_TRUE(sheet()->isVisible());
        EXPECT_TRUE(sheet()->rect().contains(thumb.image));
        EXPECT_TRUE(sheet()->rect().contains(thumb.caption));
    }
    EXPECT_EQ(form->pTitulo->text(), u(u"Rios"));
    EXPECT_TRUE(form->lTitulo->isVisible());
    EXPECT_EQ(form->lTitulo->text(), u(u"Clique em uma das imagens para vê-la em detalhes"));
    EXPECT_FALSE(form->html->isVisible());
    for (QWidget* output : {form->bImprimir, form->bCopiar, form->bExportar})
        EXPECT_FALSE(output->isVisible());
}

TEST_F(Gallery, aClickOnAThumbnailOrItsTitleOpensTheViewerOnThatPicture)
{
    open();
    showGallery(u(u"Rios"));
    ASSERT_EQ(form->Thumbs().size(), 4u);
    clickIn(form->Thumbs()[2].image, QPoint(10, 10));
    clickIn(form->Thumbs()[1].caption, QPoint(10, 5));
    EXPECT_EQ(viewed, (QStringList{u(u"várzea"), u(u"nascente")}));
}

// The hand shows over a thumbnail and over its caption, and only there: the
// gallery is one control, so it follows the mouse across it.
TEST_F(Gallery, theHandShowsOverThumbnailsAndTheirCaptionsOnly)
{
    open();
    showGallery(u(u"Rios"));
    ASSERT_EQ(form->Thumbs().size(), 4u);
    const QCursor hand = platform::cursors::cursorOf(platform::cursors::Hand);
    const auto moveTo = [this](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, sheet()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(sheet(), &move);
    };
    const struct {
        QPoint at;
        bool overPicture;
    } cases[] = {
        {form->Thumbs()[0].image.center(), true},
        {QPoint(2, 2), false},  // the margin
        {form->Thumbs()[1].caption.center(), true},
        {form->Thumbs()[1].image.topRight() + QPoint(3, 0), false},  // the gap between two
        {form->Thumbs()[3].image.bottomLeft(), true},
    };
    for (const auto& c : cases) {
        moveTo(c.at);
        EXPECT_EQ(sheet()->testAttribute(Qt::WA_SetCursor), c.overPicture) << c.at.x() << "," << c.at.y();
        if (c.overPicture)
            EXPECT_EQ(sheet()->cursor().shape(), hand.shape());
    }
}

// Without a stand-in the real viewer opens, modally, on the clicked picture.
TEST_F(Gallery, aClickOpensTheRealViewerModally)
{
    open();
    showGallery(u(u"Rios"));
    const auto showing = testsupport::showInRealViewer(*form, [&] { clickIn(form->Thumbs()[1].image, QPoint(10, 10)); });
    EXPECT_EQ(showing.imageName, u(u"nascente"));
    EXPECT_TRUE(showing.modal);
}

TEST_F(Gallery, aMissingThumbnailStopsTheBuildAndTheNextSelectionFreesIt)
{
    content.remove(QStringLiteral("prev/várzea.jpg"));
    open();
    showGallery(u(u"Rios"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("Cannot open file ") + content.path(u(u"prev/várzea.jpg")) + QLatin1Char('.'));
    // The two complete pictures and the thumbnail that failed stay; the pane shows nothing.
    ASSERT_EQ(form->Thumbs().size(), 3u);
    EXPECT_TRUE(form->Thumbs()[2].caption.isNull());
    EXPECT_FALSE(form->scroll->isVisible());
    EXPECT_FALSE(form->lTitulo->isVisible());
    EXPECT_FALSE(form->html->isVisible());
    const std::vector<QPointer<QWidget>> made = galleryControls();
    EXPECT_EQ(stillAlive(made), 1);

    showGallery(u(u"Clima"));
    EXPECT_TRUE(form->Thumbs().empty());
    EXPECT_EQ(stillAlive(made), 0);
    EXPECT_TRUE(form->html->isVisible());
}

TEST_F(Gallery, aMissingLegendFileStopsTheBuildAfterItsCaption)
{
    content.remove(QStringLiteral("img/nascente.txt"));
    open();
    showGallery(u(u"Rios"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("Cannot open file ") + content.path(QStringLiteral("img/nascente.txt")) + QLatin1Char('.'));
    ASSERT_EQ(form->Thumbs().size(), 2u);
    EXPECT_FALSE(form->Thumbs()[1].caption.isNull());
    EXPECT_FALSE(form->scroll->isVisible());
    const std::vector<QPointer<QWidget>> made = galleryControls();
    ASSERT_EQ(made.size(), 1u);

    showGallery(u(u"Clima"));
    showGallery(u(u"Rios"));  // the same topic again: its gallery is rebuilt from nothing
    EXPECT_EQ(form->Thumbs().size(), 2u);
    EXPECT_EQ(stillAlive(made), 0);
}

TEST_F(Gallery, aCorruptThumbnailIsReportedWithTheDecodersMessage)
{
    testsupport::writeFile(content.path(QStringLiteral("prev/foz.jpg")), QByteArray("not a picture at all"));
    open();
    showGallery(u(u"Rios"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Not a JPEG file"))) << dialogs.messages[0].text.toStdString();
    EXPECT_FALSE(form->scroll->isVisible());
}

// More pictures than the 100 the gallery once had room for are all shown.
TEST_F(Gallery, showsMoreThanAHundredPictures)
{
    QStringList names;
    for (int i = 0; i < 130; ++i) {
        names << QStringLiteral("foto%1").arg(i, 3, 10, QLatin1Char('0'));
        content.picture(names.last(), QStringLiteral("Foto %1").arg(i));
    }
    setPictures(u(u"Mapas"), names);
    open();
    showGallery(u(u"Mapas"));
    ASSERT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(form->Thumbs().size(), 130u);
    const TThumb& last = form->Thumbs().back();
    EXPECT_EQ(last.image.topLeft(), QPoint(5, 5 + 43 * 145));
    form->scroll->verticalScrollBar()->setValue(form->scroll->verticalScrollBar()->maximum());
    // Painted once in view, its title is that of its legend.
    form->scroll->viewport()->grab();
    EXPECT_EQ(last.title, QStringLiteral("Foto 129"));
    EXPECT_GE(form->scroll->widget()->height(), last.caption.bottom() + 1);
    EXPECT_TRUE(seenOf(last.caption).isValid());
}

// The pane once had no horizontal scroll bar, so the right part of a
// thumbnail wider than the pane could never be seen.
// A thumbnail of 214 bytes claiming 11000x11000 pixels (arithmetic coding
// lets its data end early) took 386 MB and 1.3 s, listed four times 1.43 GB:
// each was decoded whole, and the gallery had no budget of its own. Now a
// thumbnail is refused from its header when it alone needs more than a decode
// may take, or more than the gallery's thumbnails together may hold; smaller
// ones, listed four times, are held no more than the budget allows at once.
TEST_F(Gallery, tinyThumbnailsClaimingHugePicturesAreRefusedOrHeldWithinTheBudget)
{
    const std::vector<unsigned char> grey(16 * 3, 128);
    const QByteArray tiny = hostilejpeg::encodeWithLibrary(
        16, 16, 3, JCS_RGB, [](jpeg_compress_struct& info) { info.arith_code = TRUE; },
        [&](JDIMENSION) { return grey.data(); });
    const struct {
        int side;
        const char16_t* refusal;  // empty: shown
        double megabytes;
    } cases[] = {
        {11000, u"Memória insuficiente: a imagem de 11000x11000 pixels pede 346 MB (o limite é de 192 MB)", 300},
        {7000, u"Memória insuficiente: a miniatura de 7000x7000 pixels pede 141 MB (o limite das miniaturas de uma "
               u"galeria é de 128 MB)", 300},
        // 72 MB each: one at a time in view, never the four at once.
        {5000, u"", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        testsupport::writeFile(content.path(QStringLiteral("prev/foz.jpg")), hostilejpeg::claimingSize(tiny, c.side, c.side));
        setPictures(u(u"Rios"), {u(u"foz"), u(u"foz"), u(u"foz"), u(u"foz")});
        dialogs.messages.clear();
        open();
        const testsupport::ResourceMeter meter;
        showGallery(u(u"Rios"));
        form->FinishThumbnails();
        const double cpu = meter.cpuSeconds();
        const double megabytes = meter.peakGrowthMegabytes();
        std::printf("           %d x %d: %.2f s of CPU, peak memory %+.0f MB\n", c.side, c.side, cpu, megabytes);

        const QString refusal = QString::fromUtf16(c.refusal);
        EXPECT_EQ(dialogs.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal})
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(form->scroll->isVisible(), refusal.isEmpty());
        if (!testsupport::kSanitizedBuild) {
            EXPECT_LT(cpu, 1.5);
            EXPECT_LT(megabytes, c.megabytes);
        }
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Gallery, aThumbnailWiderThanThePaneCanBeScrolledTo)
{
    content.picture(QStringLiteral("panorama"), QStringLiteral("Panorama"), QSize(900, 90));
    setPictures(u(u"Mapas"), {QStringLiteral("panorama")});
    open();
    showGallery(u(u"Mapas"));
    ASSERT_TRUE(dialogs.messages.empty());
    const TThumb& wide = form->Thumbs().at(0);
    ASSERT_GT(wide.image.width(), form->scroll->viewport()->width());

    QScrollBar* bar = form->scroll->horizontalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    bar->setValue(bar->maximum());
    const QRect seen = seenOf(wide.image);
    EXPECT_EQ(seen.right(), wide.image.right());
}

// The page was once sized to the pane's width before the vertical scroll
// bar took its part of it, so every gallery long enough to scroll also got a
// horizontal bar that scrolled the thumbnails' left edge away.
TEST_F(Gallery, onlyAThumbnailWiderThanThePaneBringsAHorizontalBar)
{
    QStringList names;
    for (int i = 0; i < 20; ++i) {
        names << QStringLiteral("f%1").arg(i);
        content.picture(names.last(), QStringLiteral("F %1").arg(i));
    }
    setPictures(u(u"Mapas"), names);
    open();
    for (const QSize windowSize : {QSize(632, 406), QSize(1000, 600), QSize(700, 450)}) {
        SCOPED_TRACE(windowSize.width());
        form->resize(windowSize);
        QApplication::processEvents();
        showGallery(u(u"Mapas"));
        QApplication::processEvents();
        EXPECT_TRUE(form->scroll->verticalScrollBar()->isVisible());
        EXPECT_FALSE(form->scroll->horizontalScrollBar()->isVisible());
        EXPECT_EQ(form->scroll->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(form->scroll->widget()->width(), form->scroll->viewport()->width());
    }
}

TEST_F(Gallery, resizingReflowsTheGalleryAndScrollsBackToTheTop)
{
    QStringList names;
    for (int i = 0; i < 20; ++i) {
        names << QStringLiteral("f%1").arg(i);
        content.picture(names.last(), QStringLiteral("F %1").arg(i));
    }
    setPictures(u(u"Mapas"), names);
    open();
    showGallery(u(u"Mapas"));
    ASSERT_EQ(form->Thumbs().size(), 20u);
    form->scroll->verticalScrollBar()->setValue(300);
    ASSERT_GT(form->scroll->verticalScrollBar()->value(), 0);

    form->resize(1000, 600);  // gallery 1000 - 185 = 815 wide: 6 to a row
    QApplication::processEvents();
    EXPECT_EQ(form->scroll->verticalScrollBar()->value(), 0);
    EXPECT_EQ(form->Thumbs()[5].image.topLeft(), QPoint(630, 5));
    EXPECT_EQ(form->Thumbs()[6].image.topLeft(), QPoint(5, 150));
}

// Regression: the pane is hidden while a text is shown and keeps its old
// width then; a gallery built after a resize flowed by that stale width.
TEST_F(Gallery, aGalleryShownAfterAResizeFlowsByTheNewWidth)
{
    open();
    showGallery(u(u"Clima"));
    form->resize(1000, 600);
    QApplication::processEvents();
    showGallery(u(u"Rios"));
    ASSERT_EQ(form->Thumbs().size(), 4u);
    EXPECT_EQ(form->scroll->width(), 815);
    EXPECT_EQ(form->Thumbs()[3].image.topLeft(), QPoint(380, 5));
}

// ---------------------------------------------------------------------------
// Decoding: the thumbnails in view before the first paint, the rest later

class GalleryDecoding : public Gallery {
protected:
    static constexpr int kCount = 130;  // three to a row, 44 rows: most far out of view

    void SetUp() override
    {
        Gallery::SetUp();
        for (int i = 0; i < kCount; ++i) {
            names << QStringLiteral("foto%1").arg(i, 3, 10, QLatin1Char('0'));
            content.picture(names.last(), QStringLiteral("Foto %1").arg(i));
        }
        setPictures(u(u"Mapas"), names);
    }

    // Selects the gallery's topic as a click does, without running the event
    // loop afterwards: what is decoded now was decoded before any paint.
    void select(const QString& topic)
    {
        QTreeWidgetItem* node = form->Topicos->findItems(topic, Qt::MatchExactly).value(0);
        ASSERT_NE(node, nullptr);
        form->Topicos->setCurrentItem(node->childCount() ? node->child(1) : node);
    }

    QRect inView() const { return QRect(-form->scroll->widget()->pos(), form->scroll->viewport()->size()); }

    // Runs the event loop until the background work is done (a generous limit).
    void runUntilDecoded()
    {
        for (int round = 0; round < 100000 && form->ThumbnailsPending(); ++round)
            QApplication::processEvents();
    }

    void breakThumbnail(int index)
    {
        // The header is sound, up to the start of the scan; the picture's data stops halfway.
        const QByteArray whole = testsupport::jpegBytes(QSize(120, 90));
        const qsizetype scan = whole.indexOf("\xFF\xDA");
        ASSERT_GT(scan, 0);
        const qsizetype data = scan + 2 + (uchar(whole[scan + 2]) << 8 | uchar(whole[scan + 3]));
        testsupport::writeFile(content.path(QStringLiteral("prev/") + names[index] + QStringLiteral(".jpg")),
                               whole.left(data + (whole.size() - data) / 2));
    }

    static bool isThePicture(const QImage& image)
    {
        return image.size() == QSize(120, 90)
               && std::abs(image.pixelColor(60, 45).red() - 90) < 12 && std::abs(image.pixelColor(60, 45).green() - 140) < 12
               && std::abs(image.pixelColor(60, 45).blue() - 200) < 12;
    }

    QStringList names;
};

TEST_F(GalleryDecoding, thumbnailsInViewAreDecodedBeforeThePaintAndTheRestAfterwards)
{
    open();
    select(u(u"Mapas"));
    ASSERT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(form->Thumbs().size(), size_t(kCount));
    ASSERT_TRUE(form->scroll->isVisible());
    int decoded = 0;
    for (int i = 0; i < kCount; ++i) {
        const TThumb& thumb = form->Thumbs()[size_t(i)];
        // Laid out from the header alone: sizes and places are final already.
        EXPECT_EQ(thumb.image.size(), QSize(120, 90)) << i;
        const bool seen = thumb.image.intersects(inView());
        EXPECT_EQ(thumb.pending, !seen) << i;
        decoded += seen;
    }
    EXPECT_GE(decoded, 3);
    EXPECT_LT(decoded, 20);
    EXPECT_TRUE(form->ThumbnailsPending());

    runUntilDecoded();
    EXPECT_FALSE(form->ThumbnailsPending());
    for (int i = 0; i < kCount; ++i) {
        EXPECT_FALSE(form->Thumbs()[size_t(i)].pending) << i;
        EXPECT_TRUE(isThePicture(form->Gallery->picture(i))) << i;
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(GalleryDecoding, aThumbnailScrolledIntoViewIsPaintedDecoded)
{
    open();
    select(u(u"Mapas"));
    const TThumb& last = form->Thumbs().back();
    const TThumb& middle = form->Thumbs()[60];
    ASSERT_TRUE(last.pending);
    QScrollBar* bar = form->scroll->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_TRUE(last.image.intersects(inView()));

    // What the screen gets: the pane painted as it now stands.
    const QImage shown = form->scroll->viewport()->grab().toImage();
    const QRect at(sheet()->mapTo(form->scroll->viewport(), last.image.topLeft()), last.image.size());
    EXPECT_TRUE(isThePicture(shown.copy(at)));
    EXPECT_FALSE(last.pending);
    // Painting one part of the gallery decodes no other.
    EXPECT_TRUE(middle.pending);
}

// A thumbnail whose header is sound but whose data is broken is found when it
// is decoded. In view, that is while the gallery is built, and the pane stays
// empty as for a missing file; further down, it is reported once it is
// reached, and the pane is emptied then. Either way: one error box.
TEST_F(GalleryDecoding, aThumbnailWithBrokenDataIsReportedOnceAndEmptiesThePane)
{
    struct Case {
        const char* what;
        std::vector<int> broken;
        bool whileBuilding;
    };
    const Case cases[] = {
        {"in view", {1}, true},
        {"far down", {100}, false},
        {"two far down", {70, 100}, false},
        {"in view and far down", {0, 100}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i : {0, 1, 70, 100})
            content.picture(names[i], QStringLiteral("Foto %1").arg(i));
        for (int i : c.broken)
            breakThumbnail(i);
        dialogs.messages.clear();
        open();
        select(u(u"Mapas"));
        EXPECT_EQ(dialogs.messages.size(), c.whileBuilding ? 1u : 0u);
        EXPECT_EQ(form->scroll->isVisible(), !c.whileBuilding);
        runUntilDecoded();
        for (int round = 0; round < 20; ++round)
            QApplication::processEvents();

        ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Premature end of JPEG file."));
        EXPECT_FALSE(form->scroll->isVisible());
        EXPECT_FALSE(form->lTitulo->isVisible());
        // Every thumbnail was made before the data was read; the broken one is blank at its size.
        ASSERT_EQ(form->Thumbs().size(), size_t(kCount));
        const TThumb& broken = form->Thumbs()[size_t(c.broken.front())];
        EXPECT_EQ(broken.image.size(), QSize(120, 90));
        EXPECT_TRUE(form->Gallery->picture(c.broken.front()).isNull());
        EXPECT_EQ(dialogs.messages.size(), 1u);

        // The next selection frees it all, and shows the next gallery whole.
        const std::vector<QPointer<QWidget>> made = galleryControls();
        showGallery(u(u"Rios"));
        EXPECT_EQ(stillAlive(made), 0);
        EXPECT_TRUE(form->scroll->isVisible());
        EXPECT_EQ(dialogs.messages.size(), 1u);
    }
}

// With two broken files, the first in gallery order is the one reported, as
// a gallery built picture by picture meets it first. A thumbnail's data is
// decoded later than its header is read, and a missing legend file further
// on was once reported in its place.
TEST_F(GalleryDecoding, ofTwoBrokenFilesTheFirstInGalleryOrderIsReported)
{
    struct Case {
        const char* what;
        int brokenThumbnail;
        int missingLegend;
        QString message;
    };
    const Case cases[] = {
        {"broken data first", 1, 3, QStringLiteral("Premature end of JPEG file.")},
        {"broken data, then its own missing legend", 1, 1, QStringLiteral("Premature end of JPEG file.")},
        {"missing legend first", 3, 1, QStringLiteral("Cannot open file %1.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i : {1, 3})
            content.picture(names[i], QStringLiteral("Foto %1").arg(i));
        breakThumbnail(c.brokenThumbnail);
        const QString legend = content.path(QStringLiteral("img/") + names[c.missingLegend] + QStringLiteral(".txt"));
        content.remove(QStringLiteral("img/") + names[c.missingLegend] + QStringLiteral(".txt"));
        dialogs.messages.clear();
        open();
        select(u(u"Mapas"));
        for (int round = 0; round < 20; ++round)
            QApplication::processEvents();
        ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialogs.messages[0].text, c.message.contains(QLatin1String("%1")) ? c.message.arg(legend) : c.message);
        EXPECT_FALSE(form->scroll->isVisible());
        form.reset();
    }
}

// The files of thumbnails far out of view are read after the first paint, in
// gallery order, each laid out meanwhile at the size of the one before it. A
// thumbnail of another size is then laid out where a gallery read at once
// puts it; a file changed after the click is shown as it is when read; one
// removed by then is reported as a missing file is, and the gallery stops at it.
TEST_F(GalleryDecoding, filesOutOfViewAreReadLaterAndEndAsIfReadAtOnce)
{
    content.picture(names[100], QStringLiteral("Foto 100"), QSize(160, 120));
    open();
    select(u(u"Mapas"));
    ASSERT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(form->Thumbs()[90].title.isEmpty());
    content.picture(names[90], QStringLiteral("Nova 90"));
    runUntilDecoded();
    EXPECT_EQ(form->Thumbs()[90].title, QStringLiteral("Nova 90"));
    std::vector<QSize> sizes(size_t(kCount), QSize(120, 90));
    sizes[100] = QSize(160, 120);
    const std::vector<ThumbnailSpot> spots = LayoutThumbnails(sizes, 42, form->scroll->width());
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(form->Thumbs()[size_t(i)].image, QRect(spots[size_t(i)].image, sizes[size_t(i)])) << i;
        EXPECT_EQ(form->Thumbs()[size_t(i)].caption.topLeft(), spots[size_t(i)].caption) << i;
    }
    EXPECT_GE(form->scroll->widget()->height(), spots.back().caption.y() + 42);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();

    showGallery(u(u"Clima"));
    select(u(u"Mapas"));
    content.remove(QStringLiteral("prev/") + names[120] + QStringLiteral(".jpg"));
    runUntilDecoded();
    for (int round = 0; round < 20; ++round)
        QApplication::processEvents();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Cannot open file ")
                                            + content.path(QStringLiteral("prev/") + names[120] + QStringLiteral(".jpg"))
                                            + QLatin1Char('.'));
    EXPECT_FALSE(form->scroll->isVisible());
    EXPECT_EQ(form->Thumbs().size(), 121u);
}

// Leaving a gallery, or closing the window, while its thumbnails are still
// being decoded: nothing more is decoded or reported for it, and nothing
// freed is touched (the sanitized build checks that).
TEST_F(GalleryDecoding, leavingTheGalleryWhileItIsStillDecodedStopsTheWork)
{
    breakThumbnail(100);
    open();
    select(u(u"Mapas"));
    ASSERT_TRUE(form->ThumbnailsPending());
    std::vector<QPointer<QWidget>> made = galleryControls();
    select(u(u"Clima"));
    EXPECT_FALSE(form->ThumbnailsPending());
    for (int round = 0; round < 20; ++round)
        QApplication::processEvents();
    EXPECT_EQ(stillAlive(made), 0);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(form->html->isVisible());

    // The broken thumbnail already decoded, its report not yet given: the
    // report goes with the gallery.
    select(u(u"Mapas"));
    form->FinishThumbnails();
    made = galleryControls();
    select(u(u"Clima"));
    for (int round = 0; round < 20; ++round)
        QApplication::processEvents();
    EXPECT_EQ(stillAlive(made), 0);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();

    // The window closed with work pending.
    select(u(u"Mapas"));
    ASSERT_TRUE(form->ThumbnailsPending());
    form.reset();
    for (int round = 0; round < 20; ++round)
        QApplication::processEvents();
    EXPECT_TRUE(dialogs.messages.empty());
}

// Where a caption's ink is: its rows and the columns of its first row of text.
struct Ink {
    int top = -1;
    int bottom = -1;
    int left = -1;
    int right = -1;
};

Ink inkOf(QWidget* control, const QRect& box)
{
    const QImage shot = control->grab(box).toImage();
    Ink ink;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (qGray(shot.pixel(x, y)) < 128) {
                if (ink.top < 0)
                    ink.top = y;
                ink.bottom = y;
                if (y < ink.top + 8) {
                    ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                }
            }
        }
    }
    return ink;
}

// Captions are Arial 8 (11 pixels), black, from the top, centred, wrapped
// within the thumbnail's width and cut at 42 pixels.
TEST_F(Gallery, captionsWrapWithinTheirBoxFromTheTopCentred)
{
    open();
    showGallery(u(u"Rios"));
    ASSERT_EQ(form->Thumbs().size(), 4u);
    EXPECT_EQ(sheet()->font().pixelSize(), 11);
    EXPECT_EQ(sheet()->font().family(), QStringLiteral("Arial"));

    const Ink shortTitle = inkOf(sheet(), form->Thumbs()[1].caption);  // "Nascente"
    ASSERT_GE(shortTitle.top, 0);
    EXPECT_LT(shortTitle.top, 6);
    EXPECT_LT(shortTitle.bottom, 14);  // one line
    EXPECT_NEAR(shortTitle.left, 119 - shortTitle.right, 2);

    const Ink longTitle = inkOf(sheet(), form->Thumbs()[2].caption);
    EXPECT_LT(longTitle.top, 6);
    EXPECT_GT(longTitle.bottom, 30);  // wrapped onto three lines, the rest cut off
    EXPECT_LE(longTitle.bottom, 41);
    EXPECT_GE(longTitle.left, 0);
    EXPECT_LE(longTitle.right, 119);
}

}  // namespace

// The arrow keys' moves over the laid-out gallery, from the examples in
// gallerylayout.h: rows of three, a shorter last row.
TEST(GalleryLayout, thePageTakesThePanesWidthLeftBesideTheBarsItNeeds)
{
    struct Case {
        QSize extent;
        QSize room;
        int width;
    };
    const Case cases[] = {
        {{380, 300}, {447, 351}, 447},  // no bar
        {{380, 900}, {447, 351}, 433},  // the vertical bar takes its width
        {{380, 351}, {447, 351}, 447},  // just fits: no bar
        {{500, 300}, {447, 351}, 500},  // wider: a horizontal bar, and room for no vertical one
        {{500, 345}, {447, 351}, 500},  // the horizontal bar then leaves too little height
        {{440, 345}, {447, 351}, 447},  // fits across without a vertical bar
        {{440, 900}, {447, 351}, 440},  // with the vertical bar it no longer fits across
    };
    for (const Case& c : cases)
        EXPECT_EQ(GalleryPageWidth(c.extent, c.room, 14), c.width) << c.extent.width() << "x" << c.extent.height();
}

TEST(GalleryLayout, arrowKeysMoveByReadingOrderAndByNearestInTheNextRow)
{
    const std::vector<ThumbnailSpot> spots =
        LayoutThumbnails(std::vector<QSize>(5, QSize(120, 90)), 42, 447);  // 0 1 2 / 3 4
    struct Case {
        int from;
        ThumbnailStep step;
        int to;
    };
    const Case cases[] = {
        {0, ThumbnailStep::Previous, 0}, {0, ThumbnailStep::Next, 1},     {4, ThumbnailStep::Next, 4},
        {2, ThumbnailStep::Next, 3},     {3, ThumbnailStep::Previous, 2}, {4, ThumbnailStep::RowAbove, 1},
        {2, ThumbnailStep::RowBelow, 4}, {1, ThumbnailStep::RowBelow, 4}, {0, ThumbnailStep::RowAbove, 0},
        {3, ThumbnailStep::RowBelow, 3}, {-1, ThumbnailStep::Next, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NeighbourThumbnail(spots, c.from, c.step), c.to) << c.from << " step " << int(c.step);
}
