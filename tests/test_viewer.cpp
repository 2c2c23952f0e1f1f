// The image viewer window, driven through its controls offscreen: fit, zoom,
// the legends switch, linked legends, the history and failures.

#include "vestro_img.h"

#include "backgroundwork.h"
#include "cursors.h"
#include "jpeg.h"
#include "hostilejpeg.h"
#include "testsupport.h"
#include "vestro_uteis.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QThread>
#include <QScrollArea>
#include <QScrollBar>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testsupport::ContentFolder;
using testsupport::FakeDialogs;

const QColor kPictureColor(20, 40, 120);
const QColor kLinkedBox(0x00, 0xFF, 0xFF);
const QColor kPlainBox(0xFF, 0xFF, 0x00);

struct Legend {
    QString text;
    QString linkTo;
    QPoint center;
};

QByteArray pictureBytes(QSize size, QColor color = kPictureColor)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return platform::encodeJpeg(image);
}

QStringList legendLines(const QString& title, QSize baseRes, const std::vector<Legend>& legends)
{
    QStringList lines{QStringLiteral("BaseRes=%1,%2").arg(baseRes.width()).arg(baseRes.height()),
                      QStringLiteral("Titulo=") + title};
    for (const Legend& legend : legends) {
        lines << QStringLiteral("{") << QStringLiteral("Text=") + legend.text << QStringLiteral("LinkTo=") + legend.linkTo
              << QStringLiteral("TextCenter=%1,%2").arg(legend.center.x()).arg(legend.center.y())
              << QStringLiteral("LineCount=0") << QStringLiteral("}");
    }
    return lines;
}

using testsupport::click;
using testsupport::sendMouse;

// What the platform delivers for a double click: press, release, then the
// second press followed by the double-click event, then its release.
void doubleClick(QWidget* widget)
{
    const QPoint at = widget->rect().center();
    sendMouse(widget, QEvent::MouseButtonPress, at);
    sendMouse(widget, QEvent::MouseButtonRelease, at);
    sendMouse(widget, QEvent::MouseButtonPress, at);
    sendMouse(widget, QEvent::MouseButtonDblClick, at);
    sendMouse(widget, QEvent::MouseButtonRelease, at);
}

QPoint centreOf(const TRect& box)
{
    return QPoint((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
}

int countPixels(const QImage& image, QColor color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == color;
    return count;
}

bool nearColor(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Content: "wide" (1000x500) links to "tall" (500x1000) through its first
// legend; its second legend is plain. Further pictures are added per test.
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        addPicture(QStringLiteral("wide"), QSize(1000, 500), QStringLiteral("Vista larga"),
                   {{QStringLiteral("Torre"), QStringLiteral("tall"), QPoint(250, 125)},
                    {QStringLiteral("Rio"), QString(), QPoint(750, 375)}});
        addPicture(QStringLiteral("tall"), QSize(500, 1000), QStringLiteral("Torre alta"),
                   {{QStringLiteral("Voltar"), QStringLiteral("wide"), QPoint(250, 500)}});
    }

    void addPicture(const QString& name, QSize size, const QString& title, const std::vector<Legend>& legends)
    {
        testsupport::writeFile(content.path(QStringLiteral("img/") + name + QStringLiteral(".jpg")), pictureBytes(size));
        content.write(QStringLiteral("img/") + name + QStringLiteral(".txt"), legendLines(title, size, legends));
    }

    // The viewer at its design size (a 480x367 picture pane), opened on a
    // picture as the main window opens it.
    TformImg& open(const QString& name)
    {
        form = std::make_unique<TformImg>();
        form->setMinimumSize(0, 0);
        form->resize(632, 408);
        form->ImageName = name;
        form->show();
        EXPECT_EQ(form->scroll->size(), QSize(480, 367));
        return *form;
    }

    QRect figure() const { return form->iFigura->geometry(); }
    QImage screen() const { return form->iFigura->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    Qt::CursorShape cursorAt(QPoint at)
    {
        sendMouse(form->iFigura, QEvent::MouseMove, at);
        return form->iFigura->cursor().shape();
    }

    ContentFolder content;
    FakeDialogs dialogs;
    std::unique_ptr<TformImg> form;
    const Qt::CursorShape hand = platform::cursors::cursorOf(platform::cursors::Hand).shape();
};

TEST_F(ViewerTest, opening_fitsAndCentresThePictureWithItsTitleAndLegends)
{
    TformImg& viewer = open(QStringLiteral("wide"));
    EXPECT_EQ(figure(), QRect(0, 63, 480, 240));
    EXPECT_EQ(viewer.lTitulo->text(), QStringLiteral("Vista larga"));
    EXPECT_EQ(viewer.PictureSize(), QSize(1000, 500));
    EXPECT_TRUE(viewer.cbLegendas->isChecked());
    EXPECT_FALSE(viewer.bAnterior->isVisible());
    EXPECT_TRUE(dialogs.messages.empty());

    // The title ends 12 pixels short of the window's right edge.
    EXPECT_EQ(viewer.lTitulo->geometry().right() + 1, viewer.width() - 12);

    viewer.ImageName = QStringLiteral("tall");
    viewer.FormShow();
    EXPECT_EQ(figure(), QRect(148, 0, 183, 367));
    EXPECT_EQ(viewer.lTitulo->text(), QStringLiteral("Torre alta"));
}

TEST_F(ViewerTest, legendBoxes_areRecordedWhereTheyArePainted)
{
    open(QStringLiteral("wide"));
    const QImage shown = screen();
    ASSERT_EQ(shown.size(), QSize(480, 240));

    // The legend centres scale with the picture: (250, 125) * 0.48.
    const TRect linked = HitBoxes[0];
    EXPECT_TRUE(TformImg::PointInBox(QPoint(120, 60), linked));
    EXPECT_TRUE(TformImg::PointInBox(QPoint(360, 180), HitBoxes[1]));

    // The recorded box is the painted one: its outline is black, inside is
    // the box colour, just outside is the picture.
    EXPECT_EQ(shown.pixelColor(linked.Left, centreOf(linked).y()), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(linked.Left + 1, centreOf(linked).y()), kLinkedBox);
    EXPECT_TRUE(nearColor(shown.pixelColor(linked.Left - 2, centreOf(linked).y()), kPictureColor));
    EXPECT_EQ(shown.pixelColor(HitBoxes[1].Left + 1, centreOf(HitBoxes[1]).y()), kPlainBox);
    EXPECT_TRUE(nearColor(shown.pixelColor(5, 5), kPictureColor));
}

TEST_F(ViewerTest, zoomIn_growsByAFifthKeepingItsPlaceUntilPastThePicturesSize)
{
    TformImg& viewer = open(QStringLiteral("wide"));
    const QSize steps[] = {{576, 288}, {691, 346}, {829, 414}, {995, 498}, {1194, 597}};
    for (const QSize& expected : steps) {
        click(viewer.bMaisZoom);
        EXPECT_EQ(figure(), QRect(QPoint(0, 63), expected));
    }
    click(viewer.bMaisZoom);
    EXPECT_EQ(figure(), QRect(QPoint(0, 63), QSize(1194, 597)));

    // The pane scrolls over the whole enlarged picture.
    EXPECT_EQ(viewer.scroll->horizontalScrollBar()->maximum(), 1194 - viewer.scroll->viewport()->width());
    EXPECT_GT(viewer.scroll->verticalScrollBar()->maximum(), 0);
    // The legends follow the zoom: (250, 125) * 1.194.
    EXPECT_TRUE(TformImg::PointInBox(QPoint(298, 149), HitBoxes[0]));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ViewerTest, zoomOut_onlyRedrawsWhileTooLargeAndRefitsOnceItFits)
{
    TformImg& viewer = open(QStringLiteral("wide"));
    click(viewer.bMenosZoom);
    EXPECT_EQ(figure(), QRect(0, 63, 480, 240));

    click(viewer.bMaisZoom);
    click(viewer.bMaisZoom);
    ASSERT_EQ(figure().size(), QSize(691, 346));
    // Pretend the picture was moved while large: a redraw keeps its place.
    viewer.iFigura->move(0, 10);

    click(viewer.bMenosZoom);
    EXPECT_EQ(figure(), QRect(0, 10, 518, 259));
    EXPECT_TRUE(TformImg::PointInBox(QPoint(130, 65), HitBoxes[0]));  // (250, 125) * 0.518

    // 388x194 would fit: the picture is fitted and centred again instead.
    click(viewer.bMenosZoom);
    EXPECT_EQ(figure(), QRect(0, 63, 480, 240));
    EXPECT_EQ(viewer.scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(TformImg::PointInBox(QPoint(120, 60), HitBoxes[0]));
}

TEST_F(ViewerTest, doubleClick_zoomsTwice)
{
    TformImg& viewer = open(QStringLiteral("wide"));
    doubleClick(viewer.bMaisZoom);
    EXPECT_EQ(figure().size(), QSize(691, 346));
    doubleClick(viewer.bMaisZoom);
    EXPECT_EQ(figure().size(), QSize(995, 498));
    doubleClick(viewer.bMenosZoom);
    // 995 -> 746 -> 560: both steps still too large for the pane.
    EXPECT_EQ(figure().size(), QSize(560, 280));
}

// A turn of the wheel over the pane, in its viewport's coordinates. The
// platform delivers it where the pointer is and it comes up to the viewport
// (a wheel event sent by a program goes nowhere else, so it is sent there;
// tests/e2e/gestures.sh turns the real wheel). 120 is one notch.
void turnWheel(TformImg& viewer, QPoint onPane, int angle, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    QWidget* viewport = viewer.scroll->viewport();
    QWheelEvent wheel(QPointF(onPane), viewport->mapToGlobal(QPointF(onPane)), QPoint(), QPoint(0, angle), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

// Where the pane shows a point of the picture given as fractions of its size.
QPointF onPane(const TformImg& viewer, QPointF fraction)
{
    const QPoint topLeft = viewer.iFigura->mapTo(viewer.scroll->viewport(), QPoint(0, 0));
    return QPointF(topLeft) + QPointF(fraction.x() * viewer.iFigura->width(), fraction.y() * viewer.iFigura->height());
}

// The point of the picture under `pointer` (as fractions of its size) is
// still under it, in each direction where the picture outgrows the pane (in
// the other it stays whole on screen).
void expectUnderPointer(const TformImg& viewer, QPoint pointer, QPointF fraction)
{
    const QPointF now = onPane(viewer, fraction);
    const QSize pane = viewer.scroll->viewport()->size();
    if (viewer.iFigura->width() > pane.width()) {
        EXPECT_NEAR(now.x(), pointer.x(), 1.0) << viewer.iFigura->width();
    }
    if (viewer.iFigura->height() > pane.height()) {
        EXPECT_NEAR(now.y(), pointer.y(), 1.0) << viewer.iFigura->height();
    }
}

QPointF fractionUnder(const TformImg& viewer, QPoint pointer)
{
    const QPoint at = viewer.iFigura->mapFrom(viewer.scroll->viewport(), pointer);
    return QPointF(double(at.x()) / viewer.iFigura->width(), double(at.y()) / viewer.iFigura->height());
}

TEST_F(ViewerTest, ctrlWheel_takesOneZoomStepPerNotchKeepingThePointUnderThePointer)
{
    TformImg& viewer = open(QStringLiteral("wide"));
    const QPoint pointer(300, 150);  // over the fitted picture at (0, 63)
    const auto step = [&](int angle, QSize expected) {
        const QPointF fraction = fractionUnder(viewer, pointer);
        turnWheel(viewer, pointer, angle);
        EXPECT_EQ(figure().size(), expected) << angle;
        expectUnderPointer(viewer, pointer, fraction);
    };
    step(120, QSize(576, 288));
    // Two half notches make one step, as a fine wheel or a touchpad turns.
    step(60, QSize(576, 288));
    step(60, QSize(691, 346));
    // The legends are drawn and hit-tested at the new size.
    EXPECT_TRUE(TformImg::PointInBox(QPoint(173, 86), HitBoxes[0]));  // (250, 125) * 0.691
    // Two notches in one turn are two steps; they stop where "+ Zoom" stops.
    step(240, QSize(995, 498));
    step(120, QSize(1194, 597));
    step(120, QSize(1194, 597));

    // Back out: the point stays while the picture needs scrolling; the step
    // that makes it fit fits and centres it, as "- Zoom" does.
    step(-120, QSize(896, 448));
    step(-120, QSize(672, 336));
    step(-120, QSize(504, 252));
    turnWheel(viewer, pointer, -120);
    EXPECT_EQ(figure(), QRect(0, 63, 480, 240));
    EXPECT_EQ(viewer.scroll->horizontalScrollBar()->maximum(), 0);
    turnWheel(viewer, pointer, -120);
    EXPECT_EQ(figure(), QRect(0, 63, 480, 240));

    // Over the white around the fitted picture the wheel zooms too.
    turnWheel(viewer, QPoint(240, 20), 120);
    EXPECT_EQ(figure().size(), QSize(576, 288));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ViewerTest, wheelWithoutCtrl_scrollsAndLeavesTheZoomAlone)
{
    TformImg& viewer = open(QStringLiteral("wide"));
    click(viewer.bMaisZoom);
    click(viewer.bMaisZoom);
    click(viewer.bMaisZoom);
    const QSize zoomed = figure().size();
    turnWheel(viewer, QPoint(200, 200), -120, Qt::NoModifier);
    EXPECT_EQ(figure().size(), zoomed);
    EXPECT_GT(viewer.scroll->verticalScrollBar()->value(), 0);
}

// A mouse event with the screen position the platform gives it.
void sendMouseAt(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButtons buttons)
{
    const QPointF local = target->mapFromGlobal(QPointF(global));
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, target->window()->mapFromGlobal(QPointF(global)), QPointF(global), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

TEST_F(ViewerTest, leftDrag_pansTheZoomedPictureWithThePointer)
{
    TformImg& viewer = open(QStringLiteral("wide"));
    for (int i = 0; i < 3; ++i)
        click(viewer.bMaisZoom);
    QScrollBar* across = viewer.scroll->horizontalScrollBar();
    QScrollBar* down = viewer.scroll->verticalScrollBar();
    across->setValue(200);
    down->setValue(20);

    // From a bare part of the picture: it follows the pointer, the pane
    // scrolling the other way; the picture point under the pointer stays.
    const QPoint start = viewer.iFigura->mapToGlobal(QPoint(420, 300));
    sendMouseAt(viewer.iFigura, QEvent::MouseButtonPress, start, Qt::LeftButton);
    EXPECT_EQ(viewer.iFigura->cursor().shape(), Qt::ClosedHandCursor);
    sendMouseAt(viewer.iFigura, QEvent::MouseMove, start + QPoint(30, 10), Qt::LeftButton);
    sendMouseAt(viewer.iFigura, QEvent::MouseMove, start + QPoint(90, 15), Qt::LeftButton);
    EXPECT_EQ(across->value(), 110);
    EXPECT_EQ(down->value(), 5);
    EXPECT_EQ(viewer.iFigura->mapFromGlobal(start + QPoint(90, 15)), QPoint(420, 300));
    // Past the edge the pane stops.
    sendMouseAt(viewer.iFigura, QEvent::MouseMove, start + QPoint(90, 200), Qt::LeftButton);
    EXPECT_EQ(down->value(), 0);
    sendMouseAt(viewer.iFigura, QEvent::MouseButtonRelease, start + QPoint(90, 200), Qt::NoButton);
    EXPECT_EQ(viewer.iFigura->cursor().shape(), Qt::ArrowCursor);
    // Moving without the button pans nothing.
    sendMouseAt(viewer.iFigura, QEvent::MouseMove, start, Qt::NoButton);
    EXPECT_EQ(across->value(), 110);
    EXPECT_EQ(viewer.ImageName, QStringLiteral("wide"));

    // A press on a linked legend follows it, as it always did, and drags nothing.
    across->setValue(0);
    down->setValue(0);
    const QPoint linked = viewer.iFigura->mapToGlobal(centreOf(HitBoxes[0]));
    sendMouseAt(viewer.iFigura, QEvent::MouseButtonPress, linked, Qt::LeftButton);
    EXPECT_EQ(viewer.ImageName, QStringLiteral("tall"));
    EXPECT_FALSE(viewer.iFigura->panning());
    sendMouseAt(viewer.iFigura, QEvent::MouseMove, linked + QPoint(40, 40), Qt::LeftButton);
    EXPECT_EQ(viewer.ImageName, QStringLiteral("tall"));
    EXPECT_TRUE(dialogs.messages.empty());
}

// The picture is decoded reduced for the fitted view and again at other
// scales as the zoom changes: the bitmap stretched must always have enough
// pixels for the view and never be so large that stretching skips pixels.
TEST_F(ViewerTest, zoomSteps_keepTheBitmapBetweenTheViewAndTwiceIt)
{
    addPicture(QStringLiteral("big"), QSize(4000, 2000), QStringLiteral("Grande"), {});
    TformImg& viewer = open(QStringLiteral("big"));
    auto check = [&](const QString& when) {
        const QSize held = viewer.JPEGImage.bitmap().size();
        const QSize shown = figure().size();
        EXPECT_EQ(viewer.PictureSize(), QSize(4000, 2000)) << qPrintable(when);
        if (held != viewer.PictureSize()) {
            EXPECT_GE(held.width(), shown.width()) << qPrintable(when);
            EXPECT_GE(held.height(), shown.height()) << qPrintable(when);
        }
        EXPECT_LE(held.width(), 2 * shown.width()) << qPrintable(when);
        EXPECT_EQ(viewer.iFigura->picture().size(), held) << qPrintable(when);
    };
    check(QStringLiteral("opened"));
    EXPECT_EQ(viewer.JPEGImage.bitmap().size(), QSize(500, 250));  // 1/8 covers 480x240

    QSize before;
    while (figure().size() != before) {
        before = figure().size();
        click(viewer.bMaisZoom);
        check(QStringLiteral("zoomed in to %1").arg(figure().width()));
    }
    EXPECT_EQ(figure().size(), QSize(4279, 2140));
    EXPECT_EQ(viewer.JPEGImage.bitmap().size(), QSize(4000, 2000));

    while (figure().size() != QSize(480, 240)) {
        before = figure().size();
        click(viewer.bMenosZoom);
        ASSERT_NE(figure().size(), before);
        check(QStringLiteral("zoomed out to %1").arg(figure().width()));
    }
    EXPECT_EQ(viewer.JPEGImage.bitmap().size(), QSize(500, 250));
    EXPECT_TRUE(dialogs.messages.empty());
}

// Even its smallest DCT scale leaves a panorama this long many times wider
// than its fitted view; it is averaged down to the view, not sampled.
TEST_F(ViewerTest, pictureFarLargerThanItsSmallestScale_isAveragedToTheView)
{
    testsupport::writeFile(content.path(QStringLiteral("img/panorama.jpg")), [] {
        QImage image(8000, 400, QImage::Format_RGB32);
        // One-pixel stripes: sampled they would come out all one colour or
        // another, averaged they are a uniform gray.
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                image.setPixel(x, y, (x / 8) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        return platform::encodeJpeg(image, 95);
    }());
    content.write(QStringLiteral("img/panorama.txt"), legendLines(QStringLiteral("Panorama"), QSize(8000, 400), {}));
    open(QStringLiteral("panorama"));
    ASSERT_EQ(figure().size(), QSize(480, 24));
    EXPECT_EQ(form->JPEGImage.bitmap().size(), QSize(1000, 50));
    EXPECT_EQ(form->iFigura->picture().size(), QSize(480, 24));
    const QImage shown = screen();
    for (int x = 0; x < 480; x += 7)
        EXPECT_TRUE(nearColor(shown.pixelColor(x, 12), QColor(128, 128, 128), 40)) << x;
}

// Grayscale files decode to an 8-bit palette bitmap, stretched like any other.
TEST_F(ViewerTest, grayscalePicture_isShownInItsGrays)
{
    QImage gray(900, 600, QImage::Format_Grayscale8);
    gray.fill(QColor(70, 70, 70));
    ASSERT_TRUE(gray.save(content.path(QStringLiteral("img/gray.jpg")), "JPEG", 95));
    content.write(QStringLiteral("img/gray.txt"), legendLines(QStringLiteral("Cinza"), QSize(900, 600), {}));
    TformImg& viewer = open(QStringLiteral("gray"));
    ASSERT_EQ(viewer.JPEGImage.bitmap().format(), QImage::Format_Indexed8);
    EXPECT_EQ(figure(), QRect(0, 23, 480, 320));
    const QImage shown = screen();
    for (const QPoint at : {QPoint(0, 0), QPoint(240, 160), QPoint(479, 319)})
        EXPECT_TRUE(nearColor(shown.pixelColor(at), QColor(70, 70, 70), 3)) << at.x();
}

TEST_F(ViewerTest, legendsHidden_arrowEverywhereAndClicksDoNothing)
{
    TformImg& viewer = open(QStringLiteral("wide"));
    const QPoint linked = centreOf(HitBoxes[0]);
    ASSERT_EQ(cursorAt(linked), hand);

    click(viewer.bLegendas);
    EXPECT_FALSE(viewer.cbLegendas->isChecked());
    EXPECT_EQ(countPixels(screen(), kLinkedBox), 0);
    EXPECT_EQ(countPixels(screen(), kPlainBox), 0);
    EXPECT_EQ(cursorAt(linked), Qt::ArrowCursor);
    EXPECT_EQ(cursorAt(QPoint(2, 2)), Qt::ArrowCursor);

    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton})
        sendMouse(viewer.iFigura, QEvent::MouseButtonPress, linked, button);
    EXPECT_EQ(viewer.ImageName, QStringLiteral("wide"));
    EXPECT_TRUE(viewer.History.isEmpty());

    // The check box itself switches them back on, and the picture is redrawn.
    viewer.cbLegendas->click();
    EXPECT_GT(countPixels(screen(), kLinkedBox), 0);
    EXPECT_EQ(cursorAt(linked), hand);
}

TEST_F(ViewerTest, legendsShown_handOnlyOverLinkedBoxes)
{
    open(QStringLiteral("wide"));
    const TRect linked = HitBoxes[0];
    EXPECT_EQ(cursorAt(centreOf(linked)), hand);
    // Edges included.
    EXPECT_EQ(cursorAt(QPoint(linked.Left, linked.Top)), hand);
    EXPECT_EQ(cursorAt(QPoint(linked.Right, linked.Bottom)), hand);
    EXPECT_EQ(cursorAt(QPoint(linked.Right + 1, linked.Bottom)), Qt::ArrowCursor);
    // The plain legend and the bare picture.
    EXPECT_EQ(cursorAt(centreOf(HitBoxes[1])), Qt::ArrowCursor);
    EXPECT_EQ(cursorAt(QPoint(2, 2)), Qt::ArrowCursor);
}

TEST_F(ViewerTest, linkedLegend_opensItsPictureAndImagemAnteriorComesBack)
{
    TformImg& viewer = open(QStringLiteral("wide"));
    click(viewer.bMaisZoom);

    // Clicks outside every linked box, and on the plain legend, do nothing.
    sendMouse(viewer.iFigura, QEvent::MouseButtonPress, QPoint(2, 2));
    sendMouse(viewer.iFigura, QEvent::MouseButtonPress, centreOf(HitBoxes[1]));
    EXPECT_EQ(viewer.ImageName, QStringLiteral("wide"));

    // Any button follows a link.
    sendMouse(viewer.iFigura, QEvent::MouseButtonPress, centreOf(HitBoxes[0]), Qt::RightButton);
    EXPECT_EQ(viewer.ImageName, QStringLiteral("tall"));
    EXPECT_EQ(viewer.History, QStringList{QStringLiteral("wide")});
    EXPECT_EQ(viewer.lTitulo->text(), QStringLiteral("Torre alta"));
    EXPECT_EQ(figure(), QRect(148, 0, 183, 367));
    EXPECT_TRUE(viewer.bAnterior->isVisible());

    click(viewer.bAnterior);
    EXPECT_EQ(viewer.ImageName, QStringLiteral("wide"));
    EXPECT_TRUE(viewer.History.isEmpty());
    EXPECT_FALSE(viewer.bAnterior->isVisible());
    EXPECT_EQ(viewer.lTitulo->text(), QStringLiteral("Vista larga"));
    EXPECT_EQ(figure(), QRect(0, 63, 480, 240));
    EXPECT_TRUE(dialogs.messages.empty());
}

// The second press of a double click arrives as the double-click event
// alone; it once did nothing, so a linked legend that opened a picture with
// another linked legend at the same place was followed once, not twice.
TEST_F(ViewerTest, doubleClickOnLinkedLegendsAtTheSamePlace_followsBoth)
{
    const QSize size(1000, 500);
    addPicture(QStringLiteral("first"), size, QStringLiteral("Primeira"),
               {{QStringLiteral("Adiante"), QStringLiteral("second"), QPoint(250, 125)}});
    addPicture(QStringLiteral("second"), size, QStringLiteral("Segunda"),
               {{QStringLiteral("Adiante"), QStringLiteral("third"), QPoint(250, 125)}});
    addPicture(QStringLiteral("third"), size, QStringLiteral("Terceira"), {});
    TformImg& viewer = open(QStringLiteral("first"));
    const QPoint at = centreOf(HitBoxes[0]);

    // What the platform delivers to a widget for a double click.
    sendMouse(viewer.iFigura, QEvent::MouseButtonPress, at);
    sendMouse(viewer.iFigura, QEvent::MouseButtonRelease, at);
    EXPECT_EQ(viewer.ImageName, QStringLiteral("second"));
    sendMouse(viewer.iFigura, QEvent::MouseButtonDblClick, at);
    sendMouse(viewer.iFigura, QEvent::MouseButtonRelease, at);

    EXPECT_EQ(viewer.ImageName, QStringLiteral("third"));
    EXPECT_EQ(viewer.History, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(viewer.lTitulo->text(), QStringLiteral("Terceira"));
}

TEST_F(ViewerTest, historyKeepsTheLatestHundredPictures)
{
    // p0 -> p1 -> ... -> p101, one linked legend each.
    for (int i = 0; i <= 101; ++i) {
        addPicture(QStringLiteral("p%1").arg(i), QSize(64, 32), QStringLiteral("Passo %1").arg(i),
                   {{QStringLiteral("Seguinte"), QStringLiteral("p%1").arg(i + 1), QPoint(32, 16)}});
    }
    TformImg& viewer = open(QStringLiteral("p0"));
    for (int i = 0; i < 101; ++i)
        sendMouse(viewer.iFigura, QEvent::MouseButtonPress, centreOf(HitBoxes[0]));

    EXPECT_EQ(viewer.ImageName, QStringLiteral("p101"));
    ASSERT_EQ(viewer.History.size(), 100);
    EXPECT_EQ(viewer.History.first(), QStringLiteral("p1"));
    EXPECT_EQ(viewer.History.last(), QStringLiteral("p100"));

    click(viewer.bAnterior);
    EXPECT_EQ(viewer.ImageName, QStringLiteral("p100"));
    EXPECT_EQ(viewer.History.size(), 99);
    EXPECT_EQ(viewer.lTitulo->text(), QStringLiteral("Passo 100"));
}

TEST_F(ViewerTest, voltarAoInicio_closesAndEmptiesTheHistory)
{
    TformImg& viewer = open(QStringLiteral("wide"));
    sendMouse(viewer.iFigura, QEvent::MouseButtonPress, centreOf(HitBoxes[0]));
    ASSERT_EQ(viewer.History.size(), 1);

    click(viewer.bVoltar);
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_TRUE(viewer.History.isEmpty());

    // Opened again from the main window: a fresh start without history.
    viewer.ImageName = QStringLiteral("tall");
    viewer.show();
    EXPECT_FALSE(viewer.bAnterior->isVisible());
    EXPECT_EQ(figure(), QRect(148, 0, 183, 367));
}

TEST_F(ViewerTest, leftPanel_stacksTheLowerControlsFromTheBottom)
{
    TformImg& viewer = open(QStringLiteral("wide"));
    for (const int height : {408, 600}) {
        viewer.resize(632, height);
        const int panelHeight = viewer.pLeft->height();
        EXPECT_EQ(panelHeight, height - 41);
        EXPECT_EQ(viewer.bVoltar->geometry().bottom() + 1, panelHeight - 10);
        EXPECT_EQ(viewer.bAnterior->geometry().bottom() + 1, viewer.bVoltar->y() - 10);
        EXPECT_EQ(viewer.lDica->geometry().bottom() + 1, viewer.bAnterior->y() - 10);
        EXPECT_EQ(viewer.lDica->size(), QSize(137, 78));
    }
    // A larger pane fits the picture again.
    viewer.resize(800, 600);
    EXPECT_EQ(viewer.scroll->size(), QSize(648, 559));
    EXPECT_EQ(figure(), QRect(0, 117, 648, 324));
    EXPECT_EQ(viewer.lTitulo->geometry().right() + 1, 800 - 12);
}

// ---- Zoom with the decode on the worker --------------------------------------

using testsupport::AsynchronousWork;
using testsupport::processEventsUntil;

// Events run in these tests: the window is first activated, which sets its
// least size once its frame is known; the design size is then set again.
TformImg& settle(TformImg& viewer)
{
    QCoreApplication::processEvents();
    viewer.setMinimumSize(0, 0);
    viewer.resize(632, 408);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer.scroll->size(), QSize(480, 367));
    return viewer;
}

// A zoom step that needs more pixels than are held is painted at once from
// those pixels, with the step's geometry and legends; the sharper decode
// comes from the worker afterwards and replaces them.
TEST_F(ViewerTest, zoomStep_paintsFromThePixelsHeldBeforeTheSharperDecodeArrives)
{
    TformImg& viewer = settle(open(QStringLiteral("wide")));
    const QImage held = viewer.JPEGImage.bitmap();
    ASSERT_EQ(held.size(), QSize(500, 250));  // 4/8 covers the fitted 480x240
    AsynchronousWork asynchronous;

    click(viewer.bMaisZoom);
    // The step is on screen before any result of the worker could be
    // applied: nothing has run the event loop yet.
    EXPECT_EQ(figure(), QRect(0, 63, 576, 288));
    EXPECT_EQ(viewer.iFigura->picture().cacheKey(), held.cacheKey());
    EXPECT_EQ(viewer.JPEGImage.bitmap().cacheKey(), held.cacheKey());
    EXPECT_TRUE(TformImg::PointInBox(QPoint(144, 72), HitBoxes[0]));  // (250, 125) * 0.576
    const TRect boxBefore = HitBoxes[0];
    const QImage quick = screen();
    ASSERT_EQ(quick.size(), QSize(576, 288));
    EXPECT_TRUE(nearColor(quick.pixelColor(5, 5), kPictureColor));
    EXPECT_EQ(quick.pixelColor(boxBefore.Left + 1, centreOf(boxBefore).y()), kLinkedBox);

    ASSERT_TRUE(processEventsUntil([&] { return viewer.JPEGImage.bitmap().size() == QSize(625, 313); }));  // 5/8
    EXPECT_EQ(viewer.iFigura->picture().size(), QSize(625, 313));
    EXPECT_EQ(figure(), QRect(0, 63, 576, 288));
    EXPECT_EQ(HitBoxes[0].Left, boxBefore.Left);
    EXPECT_EQ(HitBoxes[0].Bottom, boxBefore.Bottom);
    EXPECT_TRUE(dialogs.messages.empty());
}

// A step whose bitmap held only needs averaging down to the view (a long
// panorama at its smallest DCT scale) leaves the averaging to the worker too.
TEST_F(ViewerTest, zoomStepThatOnlyAveragesTheBitmapHeld_leavesThatToTheWorker)
{
    QImage stripes(16000, 400, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(stripes.scanLine(y));
        for (int x = 0; x < stripes.width(); ++x)
            line[x] = (x / 8) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    testsupport::writeFile(content.path(QStringLiteral("img/panorama.jpg")), platform::encodeJpeg(stripes, 95));
    content.write(QStringLiteral("img/panorama.txt"), legendLines(QStringLiteral("Panorama"), QSize(16000, 400), {}));
    TformImg& viewer = settle(open(QStringLiteral("panorama")));
    ASSERT_EQ(figure().size(), QSize(480, 12));
    ASSERT_EQ(viewer.JPEGImage.bitmap().size(), QSize(2000, 50));
    EXPECT_EQ(viewer.iFigura->picture().size(), QSize(480, 12));  // averaged before the first paint

    AsynchronousWork asynchronous;
    click(viewer.bMaisZoom);
    ASSERT_EQ(figure().size(), QSize(576, 14));
    EXPECT_EQ(viewer.iFigura->picture().cacheKey(), viewer.JPEGImage.bitmap().cacheKey());
    ASSERT_TRUE(processEventsUntil([&] { return viewer.iFigura->picture().size() == QSize(576, 14); }));
    EXPECT_EQ(viewer.JPEGImage.bitmap().size(), QSize(2000, 50));
    const QImage shown = screen();
    for (int x = 0; x < 576; x += 7)
        EXPECT_TRUE(nearColor(shown.pixelColor(x, 7), QColor(128, 128, 128), 40)) << x;
}

// Steps taken faster than the worker decodes: each supersedes the decode
// the one before asked for, and what finally shows is the last step's.
TEST_F(ViewerTest, quickSteps_endWithTheDecodeOfTheLastStep)
{
    TformImg& viewer = settle(open(QStringLiteral("wide")));
    AsynchronousWork asynchronous;
    click(viewer.bMaisZoom);
    click(viewer.bMaisZoom);
    click(viewer.bMaisZoom);
    click(viewer.bMenosZoom);
    ASSERT_EQ(figure().size(), QSize(622, 311));  // 829 * 0.75
    const QSize last = platform::jpegScaledSize(QSize(1000, 500), platform::jpegScaleFor(QSize(1000, 500), QSize(622, 311)));
    ASSERT_TRUE(processEventsUntil([&] { return viewer.JPEGImage.bitmap().size() == last; }));
    // Nothing older arrives after it.
    QCoreApplication::processEvents();
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer.JPEGImage.bitmap().size(), last);
    EXPECT_EQ(viewer.iFigura->picture().size(), last);
    EXPECT_TRUE(dialogs.messages.empty());
}

// Closing the viewer or opening another picture drops the decode asked for
// by a zoom of the picture before; destroying the window waits for it.
TEST_F(ViewerTest, decodeOfAPictureNoLongerShown_isDropped)
{
    TformImg& viewer = settle(open(QStringLiteral("wide")));
    AsynchronousWork asynchronous;
    click(viewer.bMaisZoom);
    viewer.ImageName = QStringLiteral("tall");
    viewer.FormShow();
    const QImage tall = viewer.JPEGImage.bitmap();
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer.JPEGImage.bitmap().cacheKey(), tall.cacheKey());
    EXPECT_EQ(viewer.PictureSize(), QSize(500, 1000));

    click(viewer.bMaisZoom);
    click(viewer.bVoltar);
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer.JPEGImage.bitmap().cacheKey(), tall.cacheKey());

    viewer.show();
    click(viewer.bMaisZoom);
    form.reset();  // with a decode possibly still running
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.messages.empty());
}

// A picture too large to hold whole at the zoom's scale is held whole at a
// smaller scale with the part on screen decoded at the zoom's own: what
// shows there is what a decode of the whole picture at that scale has. A
// progressive file gives the same, from the single-scan copy made of it the
// first time (each part decoded from all its scans cost a whole decode).
TEST_F(ViewerTest, largestZoomOfAVeryLargePicture_holdsThePartOnScreenAtFullResolution)
{
    QImage source(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(source.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            line[x] = qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) / 16) & 0xFF);
    }
    const QImage rows = source.convertToFormat(QImage::Format_RGB888);
    const auto encoded = [&rows](bool progressive) {
        return hostilejpeg::encodeWithLibrary(
            rows.width(), rows.height(), 3, JCS_RGB,
            [progressive](jpeg_compress_struct& info) {
                jpeg_set_quality(&info, 90, TRUE);
                if (progressive)
                    jpeg_simple_progression(&info);
            },
            [&rows](JDIMENSION y) { return rows.constScanLine(int(y)); });
    };
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const QByteArray bytes = encoded(progressive);
        testsupport::writeFile(content.path(QStringLiteral("img/huge.jpg")), bytes);
        content.write(QStringLiteral("img/huge.txt"),
                      legendLines(QStringLiteral("Enorme"), QSize(4000, 3000),
                                  {{QStringLiteral("Centro"), QStringLiteral("wide"), QPoint(2000, 1500)}}));
        TformImg& viewer = open(QStringLiteral("huge"));
        QSize before;
        while (figure().size() != before) {
            before = figure().size();
            click(viewer.bMaisZoom);
        }
        ASSERT_EQ(figure().size(), QSize(4279, 3209));
        // Not the whole picture at full size: 12 million pixels would be 36 MB.
        EXPECT_LE(qint64(viewer.JPEGImage.bitmap().width()) * viewer.JPEGImage.bitmap().height(), qint64(8) << 20);
        EXPECT_EQ(viewer.PictureSize(), QSize(4000, 3000));

        platform::JpegImage whole;
        whole.loadFromMemory(bytes);
        const auto expectSharpOnScreen = [&](const QString& when) {
            SCOPED_TRACE(when.toStdString());
            const QImage detail = viewer.iFigura->detail();
            ASSERT_FALSE(detail.isNull());
            const QRectF place = viewer.iFigura->detailPlace();
            const QRect region(qRound(place.x() * 4000), qRound(place.y() * 3000), detail.width(), detail.height());
            EXPECT_EQ(detail.size(), QSize(qRound(place.width() * 4000), qRound(place.height() * 3000)));
            // The part decoded is the whole decode's.
            EXPECT_EQ(detail.convertToFormat(QImage::Format_RGB32), whole.bitmap().copy(region).convertToFormat(QImage::Format_RGB32));
            // It covers the pane's view of the picture, with no more than a
            // screenful around it.
            const QRect visible = QRect(viewer.iFigura->mapFrom(viewer.scroll->viewport(), QPoint(0, 0)),
                                        viewer.scroll->viewport()->size())
                                  & viewer.iFigura->rect();
            const QRectF shownPlace(place.x() * 4279, place.y() * 3209, place.width() * 4279, place.height() * 3209);
            EXPECT_TRUE(shownPlace.contains(QRectF(visible))) << visible.x() << "," << visible.y();
            EXPECT_LE(detail.width(), 2 * visible.width());
            EXPECT_LE(detail.height(), 2 * visible.height());
        };
        expectSharpOnScreen(QStringLiteral("at the top left"));

        viewer.scroll->horizontalScrollBar()->setValue(2000);
        viewer.scroll->verticalScrollBar()->setValue(1500);
        expectSharpOnScreen(QStringLiteral("scrolled to the middle"));
        // The legend over the middle is where it is drawn at this size.
        EXPECT_TRUE(TformImg::PointInBox(QPoint(2139, 1604), HitBoxes[0]));  // (2000, 1500) * 1.0698

        // Back out: the whole picture again, with no detail over it.
        while (viewer.bMenosZoom->isEnabled() && figure().size() != QSize(480, 360)) {
            before = figure().size();
            click(viewer.bMenosZoom);
            if (figure().size() == before)
                break;
        }
        EXPECT_EQ(figure().size(), QSize(480, 360));
        EXPECT_TRUE(viewer.iFigura->detail().isNull());
        EXPECT_EQ(viewer.JPEGImage.bitmap().size(), QSize(500, 375));
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

// ---- Failures --------------------------------------------------------------

class ViewerFailureTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        const QByteArray whole = pictureBytes(QSize(300, 300));
        testsupport::writeFile(content.path(QStringLiteral("img/broken.jpg")), whole.left(whole.size() / 2));
        content.write(QStringLiteral("img/broken.txt"), legendLines(QStringLiteral("Quebrada"), QSize(300, 300), {}));
        content.write(QStringLiteral("img/ghost.txt"), legendLines(QStringLiteral("Fantasma"), QSize(300, 300), {}));
        testsupport::writeFile(content.path(QStringLiteral("img/bare.jpg")), pictureBytes(QSize(400, 100)));
        testsupport::writeFile(content.path(QStringLiteral("img/empty.jpg")), QByteArray());
        content.write(QStringLiteral("img/empty.txt"),
                      legendLines(QStringLiteral("Vazia"), QSize(300, 300),
                                  {{QStringLiteral("Nada"), QStringLiteral("wide"), QPoint(150, 150)}}));
        addPicture(QStringLiteral("hub"), QSize(1000, 500), QStringLiteral("Central"),
                   {{QStringLiteral("Fantasma"), QStringLiteral("ghost"), QPoint(100, 100)},
                    {QStringLiteral("Quebrada"), QStringLiteral("broken"), QPoint(500, 100)},
                    {QStringLiteral("Sem legendas"), QStringLiteral("bare"), QPoint(900, 100)},
                    {QStringLiteral("Vazia"), QStringLiteral("empty"), QPoint(500, 400)}});
    }

    // Opens "hub" through "wide", so there is a history to keep or lose.
    TformImg& openHub()
    {
        content.write(QStringLiteral("img/wide.txt"),
                      legendLines(QStringLiteral("Vista larga"), QSize(1000, 500),
                                  {{QStringLiteral("Central"), QStringLiteral("hub"), QPoint(250, 125)}}));
        TformImg& viewer = open(QStringLiteral("wide"));
        sendMouse(viewer.iFigura, QEvent::MouseButtonPress, centreOf(HitBoxes[0]));
        EXPECT_EQ(viewer.ImageName, QStringLiteral("hub"));
        return viewer;
    }
};

// A picture that cannot be loaded changes nothing: the previous picture, its
// legends, title, zoom and history stay, and the error box says why.
TEST_F(ViewerFailureTest, missingOrCorruptPicture_keepsEverythingAsItWas)
{
    const struct {
        int legend;
        QString message;
    } cases[] = {
        {0, QStringLiteral("Cannot open file ") + content.path(QStringLiteral("img/ghost.jpg")) + QStringLiteral(".")},
        {1, QStringLiteral("Premature end of JPEG file.")},
    };
    for (const auto& c : cases) {
        TformImg& viewer = openHub();
        click(viewer.bMaisZoom);
        const QImage before = screen();
        const QRect geometryBefore = figure();
        const auto boxesBefore = HitBoxes;
        dialogs.messages.clear();

        sendMouse(viewer.iFigura, QEvent::MouseButtonPress, centreOf(HitBoxes[c.legend]));

        ASSERT_EQ(dialogs.texts(), QStringList{c.message});
        EXPECT_EQ(dialogs.messages[0].icon, platform::MessageIcon::Error);
        EXPECT_EQ(viewer.ImageName, QStringLiteral("hub"));
        EXPECT_EQ(viewer.History, QStringList{QStringLiteral("wide")});
        EXPECT_TRUE(viewer.bAnterior->isVisible());
        EXPECT_EQ(viewer.lTitulo->text(), QStringLiteral("Central"));
        EXPECT_EQ(Links.Count, 4);
        EXPECT_EQ(viewer.PictureSize(), QSize(1000, 500));
        EXPECT_EQ(figure(), geometryBefore);
        EXPECT_TRUE(HitBoxes == boxesBefore);
        EXPECT_EQ(screen(), before);

        // The window goes on working: back to where the history says.
        click(viewer.bAnterior);
        EXPECT_EQ(viewer.ImageName, QStringLiteral("wide"));
        EXPECT_TRUE(viewer.History.isEmpty());
        click(viewer.bVoltar);
    }
}

TEST_F(ViewerFailureTest, missingPicture_onOpening_reportsAndKeepsTheWindowUsable)
{
    TformImg& viewer = open(QStringLiteral("ghost"));
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_TRUE(viewer.iFigura->size().isEmpty());
    click(viewer.bMaisZoom);
    EXPECT_TRUE(viewer.iFigura->size().isEmpty());
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

// The new picture is in place and the legend set empty when the legend file
// turns out to be missing: the window shows exactly that, a fitted picture
// without legends or title, rather than the new picture under old legends.
TEST_F(ViewerFailureTest, missingLegendFile_showsTheNewPictureWithoutLegends)
{
    TformImg& viewer = openHub();
    dialogs.messages.clear();
    sendMouse(viewer.iFigura, QEvent::MouseButtonPress, centreOf(HitBoxes[2]));

    ASSERT_EQ(dialogs.texts(), QStringList{QStringLiteral("Cannot open file ") +
                                           content.path(QStringLiteral("img/bare.txt")) + QStringLiteral(".")});
    EXPECT_EQ(viewer.ImageName, QStringLiteral("bare"));
    EXPECT_EQ(viewer.History, (QStringList{QStringLiteral("wide"), QStringLiteral("hub")}));
    EXPECT_EQ(viewer.PictureSize(), QSize(400, 100));
    EXPECT_EQ(figure(), QRect(0, 123, 480, 120));
    EXPECT_EQ(Links.Count, 0);
    EXPECT_TRUE(viewer.lTitulo->text().isEmpty());
    EXPECT_TRUE(viewer.cbLegendas->isChecked());
    const QImage shown = screen();
    EXPECT_EQ(countPixels(shown, kLinkedBox), 0);
    EXPECT_TRUE(nearColor(shown.pixelColor(240, 60), kPictureColor));

    // Where the hub's linked boxes were, nothing reacts any more.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cursorAt(QPoint(std::min(HitBoxes[i].Left + 2, 479), 60)), Qt::ArrowCursor);
    sendMouse(viewer.iFigura, QEvent::MouseButtonPress, QPoint(48, 24));
    EXPECT_EQ(viewer.ImageName, QStringLiteral("bare"));

    click(viewer.bAnterior);
    EXPECT_EQ(viewer.ImageName, QStringLiteral("hub"));
    EXPECT_EQ(Links.Count, 4);
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(ViewerFailureTest, zeroBytePicture_showsAnEmptyPane)
{
    TformImg& viewer = openHub();
    dialogs.messages.clear();
    sendMouse(viewer.iFigura, QEvent::MouseButtonPress, centreOf(HitBoxes[3]));

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(viewer.ImageName, QStringLiteral("empty"));
    EXPECT_EQ(viewer.lTitulo->text(), QStringLiteral("Vazia"));
    EXPECT_TRUE(viewer.PictureSize().isEmpty());
    EXPECT_TRUE(viewer.iFigura->size().isEmpty());
    click(viewer.bMaisZoom);
    click(viewer.bMenosZoom);
    click(viewer.bLegendas);
    click(viewer.bLegendas);
    EXPECT_TRUE(viewer.iFigura->size().isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());

    click(viewer.bAnterior);
    EXPECT_EQ(figure(), QRect(0, 63, 480, 240));
}

}  // namespace
