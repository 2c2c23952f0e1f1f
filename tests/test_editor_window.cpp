// The legend editor's window driven offscreen through its controls: the
// mouse drags boxes and points, the keyboard walks and nudges, the words are
// typed into the fields, and what is saved is what the viewer then reads.

#include "vestro_editor_main.h"

#include "accessibility.h"
#include "canvas.h"
#include "cursors.h"
#include "dialogs.h"
#include "editorfolder.h"
#include "legendpanel.h"
#include "legendview.h"
#include "picturelist.h"
#include "testsupport.h"
#include "textfile.h"
#include "viewgeometry.h"
#include "vestro_uteis.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using editor::LegendHit;
using testsupport::ContentFolder;
using testsupport::FakeDialogs;

// Google Test prints a value in a failure message through a matching PrintTo overload, so a
// failing QString shows up as quoted text.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
// A failing QPoint prints as "(x, y)".
static void PrintTo(const QPoint& p, std::ostream* out)
{
    *out << '(' << p.x() << ", " << p.y() << ')';
}

namespace {

// A mouse event as the platform delivers it, the left button held during a drag.
void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Only a press or a release names the button that changed, so a move carries Qt::NoButton
    // here.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The left button counts as held for the press and for every move, and as released only after
    // the release. That way the moves between them read as a drag, not a hover.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    // The local position is given as is, and the global one is mapped from it.
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, modifiers);
    // sendEvent delivers the event at once, so the widget has handled it before the test reads any
    // state.
    QApplication::sendEvent(target, &event);
}

// A press, four moves at quarter steps, and a release. Going from (100,100) to (140,80), the moves
// land at (110,95), (120,90), (130,85) and (140,80), so the last move is exactly on the release
// point.
void drag(QWidget* target, QPoint from, QPoint to)
{
    mouse(target, QEvent::MouseButtonPress, from);
    for (int step = 1; step <= 4; ++step)
        mouse(target, QEvent::MouseMove, from + (to - from) * step / 4);
    mouse(target, QEvent::MouseButtonRelease, to);
}

// Press and release carry the same code, modifiers and text, as one keystroke would.
void key(QWidget* target, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Typing, one key at a time.
void type(QWidget* target, const QString& text)
{
    // A letter maps to Key_A plus its lowercase offset; for example, 'M' becomes 'm' minus 'a' =
    // 12, which is Key_M. Any other character goes as Key_Space. The text argument carries the
    // real character, and that is what a text field inserts.
    for (const QChar c : text)
        key(target, c.isLetter() ? Qt::Key_A + (c.toLower().unicode() - u'a') : Qt::Key_Space, Qt::NoModifier, QString(c));
}

// The centre of a legend's box, used as a point that surely falls inside it.
QPoint centreOf(const QRect& box)
{
    return box.center();
}

// Each test gets a fresh content folder and fake dialogs. open() then builds a new editor window
// on that folder, replacing any earlier one.
class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One topic and four picture entries. Of these, sem gets a picture but no legend file.
        content.topics({u"Costa"_s});
        content.images({u"[Costa]"_s, u"praia"_s, u"farol"_s, u"sem"_s});
        // praia, farol and sem differ in size, and farol also in colour, so a wrongly chosen
        // picture or size shows in the checks.
        testsupport::writeFile(content.path(u"img/praia.jpg"_s), testsupport::jpegBytes(QSize(800, 600)));
        testsupport::writeFile(content.path(u"img/farol.jpg"_s), testsupport::jpegBytes(QSize(400, 300), QColor(200, 60, 60)));
        testsupport::writeFile(content.path(u"img/sem.jpg"_s), testsupport::jpegBytes(QSize(640, 480)));
        // praia's legend file holds a comment line, BaseRes, Titulo and two legends. The first
        // links to farol with one leader point. The second has a two-line text, a Cor key and no
        // points. Its lines are numbered 0 to 15, which the save check below relies on. The bytes
        // are kept in praia so tests can compare the file after saving.
        praia = testsupport::windowsText({u"; a praia vista do alto"_s, u"BaseRes=800,600"_s, u"Titulo=Praia"_s,
                                          u"{"_s, u"Text=Farol"_s, u"LinkTo=farol"_s, u"TextCenter=200,150"_s,
                                          u"LineCount=1"_s, u"Line0=300,300"_s, u"}"_s, u"{"_s, u"Text=Areia|fina"_s,
                                          u"Cor=amarela"_s, u"TextCenter=600,450"_s, u"LineCount=0"_s, u"}"_s});
        testsupport::writeFile(legendPath(u"praia"_s), praia);
        // farol gets a legend file with only BaseRes and Titulo.
        content.write(u"img/farol.txt"_s, {u"BaseRes=400,300"_s, u"Titulo=Farol"_s});
    }

    // A picture's legend file sits next to its JPEG as img/<name>.txt.
    QString legendPath(const QString& name) const { return content.path(u"img/"_s + name + u".txt"_s); }

    // Each call builds a new window over the content root, destroying the one before.
    editor::TformEditor& open(const QString& name)
    {
        form = std::make_unique<editor::TformEditor>(content.path(QString()));
        // The fixed size gives every test the same pane to fit pictures into.
        form->resize(1100, 720);
        form->show();
        // The keyboard goes to the active window only.
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        // Pending show and layout events run here, so geometry read afterwards is final.
        QApplication::processEvents();
        // The viewer hook is replaced by a recorder of "root|picture", so opening the viewer only
        // leaves an entry in viewed.
        viewed.clear();
        form->showInViewer = [this](const QString& root, const QString& picture) { viewed << root + u"|"_s + picture; };
        // A failed open is reported but still returns the window, so the test continues and fails
        // on its own checks.
        EXPECT_TRUE(form->OpenPicture(name));
        return *form;
    }

    // The legends in the session's document in memory, not what is on disk.
    const TLinks& links() const { return form->Session()->document().links(); }
    // Chooses a legend or point as a click on it would.
    void choose(LegendHit hit)
    {
        form->iFigura->select(hit);
        form->iFigura->onSelected(hit);
        form->iFigura->setFocus();
    }
    // Legend index as size_t, in the order the shapes were built.
    const editor::LegendShape& shape(int legend) const { return form->iFigura->shapes()[size_t(legend)]; }
    // Converts a point in BaseRes units into the picture widget's pixels through its current
    // target rectangle.
    QPoint pointOnView(QPoint base) const
    {
        return LegendPointOnTarget(form->iFigura->target(), links().BaseRes, base);
    }

    ContentFolder content;
    FakeDialogs dialogs;
    QByteArray praia;
    std::unique_ptr<editor::TformEditor> form;
    QStringList viewed;
};

// ---- Opening ----------------------------------------------------------------

TEST_F(EditorWindow, opensThePictureFittedAsTheViewerWouldWithItsLegendsWhereTheRendererPutsThem)
{
    open(u"praia"_s);
    // The pane is the scroll area's viewport, the room the picture is fitted into.
    const QSize pane = form->scroll->viewport()->size();
    EXPECT_EQ(form->iFigura->geometry(), FitPicture(QSize(800, 600), pane));
    ASSERT_EQ(form->iFigura->shapes().size(), size_t(2));
    // The boxes are the renderer's own for this size.
    const auto saved = HitBoxes;
    QImage surface(form->iFigura->size(), QImage::Format_RGB32);
    QPainter painter(&surface);
    platform::PainterCanvas canvas(painter);
    // Each legend is drawn on a scratch surface of the widget's size. The box it leaves is then
    // compared with the editor's shape for that legend.
    for (int i = 0; i < 2; ++i) {
        DrawLegend(canvas, form->iFigura->target(), links(), i);
        EXPECT_EQ(shape(i).box, QRect(QPoint(HitBoxes[size_t(i)].Left, HitBoxes[size_t(i)].Top),
                                      QPoint(HitBoxes[size_t(i)].Right, HitBoxes[size_t(i)].Bottom)));
    }
    HitBoxes = saved;
    EXPECT_EQ(shape(0).ends, std::vector<QPoint>{pointOnView(QPoint(300, 300))});
    EXPECT_EQ(form->lTitulo->text(), u"Praia"_s);
    EXPECT_EQ(form->Painel->eTitulo->text(), u"Praia"_s);
    EXPECT_TRUE(form->windowTitle().contains(u"Editor de legendas"_s));
    // Opening writes nothing.
    EXPECT_EQ(testsupport::fileBytes(legendPath(u"praia"_s)), praia);
}

// On a screen of several device pixels to a logical one (ctest runs this
// suite at 2 and 1.5 too) the picture is held for the device pixels while
// the legends keep their logical places.
TEST_F(EditorWindow, thePictureCoversTheDevicePixelsTheLegendsKeepTheirLogicalPlaces)
{
    // A picture far larger than the pane is decoded reduced, for the device pixels.
    testsupport::writeFile(content.path(u"img/grande.jpg"_s), testsupport::jpegBytes(QSize(4000, 3000)));
    open(u"grande"_s);
    const qreal ratio = form->iFigura->devicePixelRatioF();
    // The decoded picture has at least as many pixels across as the widget has device pixels, yet
    // fewer than the file's 4000.
    EXPECT_GE(form->iFigura->picture().width(), qFloor(form->iFigura->width() * ratio));
    EXPECT_LT(form->iFigura->picture().width(), 4000);

    // praia is reopened in the same window, so the ratio read above still holds.
    ASSERT_TRUE(form->OpenPicture(u"praia"_s));
    EXPECT_EQ(shape(0).ends[0], pointOnView(QPoint(300, 300)));
    // The image has device pixels, and its ratio lets render() paint in logical coordinates.
    QImage shown(form->iFigura->size() * ratio, QImage::Format_RGB32);
    shown.setDevicePixelRatio(ratio);
    form->iFigura->render(&shown);
    // The linked legend's box is drawn where its shape says, in logical pixels.
    const QPoint inside = shape(0).box.center();
    // The sampled spot is at the box's centre across and three logical pixels below its top edge,
    // scaled by the ratio and rounded to a device pixel.
    EXPECT_EQ(shown.pixelColor(qRound(inside.x() * ratio), qRound((shape(0).box.top() + 3) * ratio)), QColor(0, 0xFF, 0xFF));
}

TEST_F(EditorWindow, zoomStepsAreTheViewersAndCoordinatesStayInBaseResUnits)
{
    open(u"praia"_s);
    const QSize fitted = form->iFigura->size();
    form->bMaisZoom->click();
    // ZoomIn returns an optional-like size; one click gives exactly its first step.
    EXPECT_EQ(form->iFigura->size(), *ZoomIn(fitted, QSize(800, 600)));
    // A drag of the same length moves the point by fewer units at the larger size.
    const QPoint from = shape(0).ends[0];
    drag(form->iFigura, from, from + QPoint(24, 0));
    // For example, at a width of 1000 pixels this is 0.8 units per pixel. A 24-pixel drag then
    // moves the point qRound(19.2) = 19 units, to (319, 300).
    const double unitsPerPixel = 800.0 / form->iFigura->width();
    EXPECT_EQ(links().Items[0].Lines[0], QPoint(300 + qRound(24 * unitsPerPixel), 300));
    form->bMenosZoom->click();
    EXPECT_EQ(form->iFigura->size(), fitted);
}

// A photograph zoomed far in is held whole at most at 8 megapixels, and the
// part on screen at the scale the zoom needs, as the viewer holds it.
TEST_F(EditorWindow, zoomedFarInThePartOnScreenIsDecodedSharp)
{
    testsupport::writeFile(content.path(u"img/grande.jpg"_s), testsupport::jpegBytes(QSize(4800, 3600)));
    open(u"grande"_s);
    const QSize fitted = form->iFigura->size();
    // The loop zooms until ZoomIn offers no further step, which is the largest zoom.
    while (ZoomIn(form->iFigura->size(), QSize(4800, 3600)))
        form->bMaisZoom->click();
    const QImage& held = form->iFigura->picture();
    // 8 << 20 is 8,388,608 pixels.
    EXPECT_LE(qint64(held.width()) * held.height(), qint64(8) << 20);
    const QImage& detail = form->iFigura->detail();
    ASSERT_FALSE(detail.isNull());
    // At full scale: the detail has at least the pane's device pixels.
    const qreal ratio = form->iFigura->devicePixelRatioF();
    EXPECT_GE(detail.width(), qFloor(form->scroll->viewport()->width() * ratio));

    // Back to the fitted size: no detail, and no more than twice the pixels shown.
    while (form->iFigura->size() != fitted && ZoomOut(form->iFigura->size(), form->scroll->viewport()->size(), QSize(4800, 3600)))
        form->bMenosZoom->click();
    EXPECT_TRUE(form->iFigura->detail().isNull());
    // At the fitted size the held picture is at most twice the widget's device width.
    EXPECT_LE(form->iFigura->picture().width(), 2 * qCeil(form->iFigura->width() * ratio));
}

// ---- The mouse -------------------------------------------------------------------

TEST_F(EditorWindow, draggingAPointAndABoxRewritesOnlyTheirLinesAndEachIsOneUndoStep)
{
    open(u"praia"_s);
    const QPoint end = shape(0).ends[0];
    drag(form->iFigura, end, end + QPoint(40, -20));
    const TRect target = form->iFigura->target();
    // DraggedPoint gives the expected BaseRes position for a pixel drag at this target rectangle.
    // Here the leader point starts at (300,300).
    const QPoint movedPoint = editor::DraggedPoint(QPoint(300, 300), QPointF(40, -20), target, QPoint(800, 600));
    EXPECT_EQ(links().Items[0].Lines[0], movedPoint);
    // A drag on a point leaves that point selected: legend 0, point 0.
    EXPECT_EQ(form->iFigura->selection(), (LegendHit{0, 0}));

    const QPoint box = centreOf(shape(1).box);
    drag(form->iFigura, box, box + QPoint(-30, 15));
    const QPoint movedBox = editor::DraggedPoint(QPoint(600, 450), QPointF(-30, 15), target, QPoint(800, 600));
    EXPECT_EQ(links().Items[1].TextCenter, movedBox);
    // One undo step per drag, not one per move event.
    EXPECT_EQ(form->Session()->undoStack().count(), 2);

    ASSERT_TRUE(form->Save());
    QStringList expected = platform::splitLines(QString::fromLatin1(praia));
    // Index 8 is Line0 of the first legend and index 13 is TextCenter of the second. All other
    // lines must come back byte for byte.
    expected[8] = u"Line0=%1,%2"_s.arg(movedPoint.x()).arg(movedPoint.y());
    expected[13] = u"TextCenter=%1,%2"_s.arg(movedBox.x()).arg(movedBox.y());
    EXPECT_EQ(testsupport::fileBytes(legendPath(u"praia"_s)), testsupport::windowsText(expected));

    // Two undos bring the document's bytes back to the file's original.
    form->bDesfazer->click();
    form->bDesfazer->click();
    EXPECT_EQ(form->Session()->document().bytes(), praia);
    // The redo shortcut and the button each redo one step. Only after both is the box move, the
    // second step, back in place.
    key(form->iFigura, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    form->bRefazer->click();
    EXPECT_EQ(links().Items[1].TextCenter, movedBox);
}

TEST_F(EditorWindow, aPressWithoutMovingOnlySelects)
{
    open(u"praia"_s);
    const QPoint box = centreOf(shape(1).box);
    // A one-pixel move after the press stays below the drag threshold. So there is no undo step,
    // and the box is only chosen.
    mouse(form->iFigura, QEvent::MouseButtonPress, box);
    mouse(form->iFigura, QEvent::MouseMove, box + QPoint(1, 0));
    mouse(form->iFigura, QEvent::MouseButtonRelease, box + QPoint(1, 0));
    // Point -1 means the legend's box rather than one of its points.
    EXPECT_EQ(form->iFigura->selection(), (LegendHit{1, -1}));
    EXPECT_EQ(form->Session()->undoStack().count(), 0);
    // The file's "Areia|fina" is held as "Areia\r\nfina" and shown in the panel with a plain
    // newline.
    EXPECT_EQ(form->Painel->eTexto->toPlainText(), u"Areia\nfina"_s);
}

TEST_F(EditorWindow, aDoubleClickMakesALegendThereAndItsTextIsTypedAtOnceWithALink)
{
    open(u"praia"_s);
    const QPoint at = pointOnView(QPoint(400, 100));
    // The order a platform sends for a double click: press, release, double-click, release.
    mouse(form->iFigura, QEvent::MouseButtonPress, at);
    mouse(form->iFigura, QEvent::MouseButtonRelease, at);
    mouse(form->iFigura, QEvent::MouseButtonDblClick, at);
    mouse(form->iFigura, QEvent::MouseButtonRelease, at);
    ASSERT_EQ(links().Count, 3);
    // The new legend's centre is the clicked pixel taken back into BaseRes units.
    EXPECT_EQ(links().Items[2].TextCenter, editor::BasePointAt(form->iFigura->target(), QPoint(800, 600), at));
    EXPECT_TRUE(form->Painel->eTexto->hasFocus() || QApplication::focusWidget() == form->Painel->eTexto);

    form->Painel->eTexto->selectAll();
    type(form->Painel->eTexto, u"Mar"_s);
    // Shift+Return breaks the line, while plain Return commits the text. The text is stored with
    // CRLF.
    key(form->Painel->eTexto, Qt::Key_Return, Qt::ShiftModifier);
    type(form->Painel->eTexto, u"aberto"_s);
    key(form->Painel->eTexto, Qt::Key_Return);
    EXPECT_EQ(links().Items[2].Text, u"Mar\r\naberto"_s);

    form->Painel->eLink->setFocus();
    // The link field is committed with Return as well.
    type(form->Painel->eLink, u"farol"_s);
    key(form->Painel->eLink, Qt::Key_Return);
    EXPECT_EQ(links().Items[2].LinkTo, u"farol"_s);

    // Ctrl+click puts a leader line's end on the legend chosen.
    const QPoint end = pointOnView(QPoint(420, 200));
    // With Control held, the click adds a leader point to the chosen legend instead of choosing or
    // creating one.
    mouse(form->iFigura, QEvent::MouseButtonPress, end, Qt::ControlModifier);
    mouse(form->iFigura, QEvent::MouseButtonRelease, end, Qt::ControlModifier);
    EXPECT_EQ(links().Items[2].LineCount, 1);

    ASSERT_TRUE(form->Save());
    // LoadLinks fills the global Links, the structure the viewer reads, so this checks the saved
    // file as the viewer sees it.
    LoadLinks(legendPath(u"praia"_s));
    EXPECT_EQ(Links.Count, 3);
    EXPECT_EQ(Links.Items[2].Text, u"Mar\r\naberto"_s);
    EXPECT_EQ(Links.Items[2].LinkTo, u"farol"_s);
    EXPECT_EQ(Links.Items[2].Lines[0], links().Items[2].Lines[0]);
    // The rest of the file is as it was, the comment and the unknown key too.
    EXPECT_TRUE(testsupport::fileBytes(legendPath(u"praia"_s)).startsWith(praia));
}

// ---- The keyboard ------------------------------------------------------------------

TEST_F(EditorWindow, tabWalksTheLegendsAndTheirPointsArrowsNudgeDeleteRemoves)
{
    open(u"praia"_s);
    // Focus that arrives by Tab selects the first legend's box.
    form->iFigura->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form->iFigura->selection(), (LegendHit{0, -1}));
    // Tab walks box 0, its point, then box 1. Backtab walks back.
    key(form->iFigura, Qt::Key_Tab);
    EXPECT_EQ(form->iFigura->selection(), (LegendHit{0, 0}));
    key(form->iFigura, Qt::Key_Tab);
    EXPECT_EQ(form->iFigura->selection(), (LegendHit{1, -1}));
    key(form->iFigura, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form->iFigura->selection(), (LegendHit{0, 0}));

    // A plain arrow moves by 1 unit and a shifted one by 10, so (300,300) becomes (301,310).
    key(form->iFigura, Qt::Key_Right);
    key(form->iFigura, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(links().Items[0].Lines[0], QPoint(301, 310));
    key(form->iFigura, Qt::Key_Tab);
    key(form->iFigura, Qt::Key_Left, Qt::ShiftModifier);
    // Shift+Left moves the second box from 600 to 590.
    EXPECT_EQ(links().Items[1].TextCenter, QPoint(590, 450));
    // Each of the three nudges is its own undo step.
    EXPECT_EQ(form->Session()->undoStack().count(), 3);

    // Enter goes to the text; Escape there gives up what was typed.
    key(form->iFigura, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->Painel->eTexto);
    // The typed letters replace nothing in the stored text until committed.
    type(form->Painel->eTexto, u"xyz"_s);
    key(form->Painel->eTexto, Qt::Key_Escape);
    EXPECT_EQ(links().Items[1].Text, u"Areia\r\nfina"_s);

    // Delete on a point removes the point, on a box the legend.
    form->iFigura->select({0, 0});
    form->iFigura->setFocus();
    key(form->iFigura, Qt::Key_Delete);
    EXPECT_EQ(links().Items[0].LineCount, 0);
    // After the point goes, the selection falls back to legend 0's box, so a second Delete removes
    // the whole legend. What remains is the former second legend.
    key(form->iFigura, Qt::Key_Delete);
    EXPECT_EQ(links().Count, 1);
    EXPECT_EQ(links().Items[0].Text, u"Areia\r\nfina"_s);
    // Undoing every step must give back the original bytes exactly.
    while (form->Session()->undoStack().canUndo())
        form->bDesfazer->click();
    EXPECT_EQ(form->Session()->document().bytes(), praia);
}

TEST_F(EditorWindow, aLegendReachedByTheKeyboardIsBroughtIntoView)
{
    open(u"praia"_s);
    // Four zoom steps make the picture far larger than the pane.
    for (int i = 0; i < 4; ++i)
        form->bMaisZoom->click();
    // The view is scrolled to the top left before walking, so the second legend starts off screen.
    form->scroll->ensureVisible(0, 0);
    form->iFigura->setFocus();
    key(form->iFigura, Qt::Key_Tab);  // legend 1's box, near the top left
    key(form->iFigura, Qt::Key_Tab);  // its point
    key(form->iFigura, Qt::Key_Tab);  // legend 2, far down and right
    ASSERT_EQ(form->iFigura->selection(), (LegendHit{1, -1}));
    // The viewport's rectangle, expressed in the picture widget's coordinates.
    const QRect shown(form->iFigura->mapFrom(form->scroll->viewport(), QPoint(0, 0)), form->scroll->viewport()->size());
    EXPECT_TRUE(shown.contains(shape(1).box)) << shown.x() << "," << shown.y();
}

TEST_F(EditorWindow, insertAddsAPointTheArrowsThenMove)
{
    open(u"praia"_s);
    choose({1, -1});
    // The new point is added to the chosen legend and becomes the selection.
    form->bNovoPonto->click();
    ASSERT_EQ(links().Items[1].LineCount, 1);
    EXPECT_EQ(form->iFigura->selection(), (LegendHit{1, 0}));
    form->iFigura->setFocus();
    key(form->iFigura, Qt::Key_Up);
    // The new point starts 40 units right of and 60 below the box centre, at (640,510). Up then
    // moves it to (640,509).
    EXPECT_EQ(links().Items[1].Lines[0], QPoint(600 + 40, 450 + 60 - 1));
}

// ---- Words ----------------------------------------------------------------------------

TEST_F(EditorWindow, textWindows1252CannotHoldIsRefusedAndNothingIsWritten)
{
    open(u"praia"_s);
    choose({1, -1});
    form->Painel->editText();
    // The arrow has no Windows-1252 byte. The refusal label names the character in typographic
    // quotes as soon as the text holds it.
    form->Painel->eTexto->setPlainText(u"Areia → fina"_s);
    EXPECT_TRUE(form->Painel->lRecusa->isVisible() || !form->Painel->lRecusa->text().isEmpty());
    EXPECT_TRUE(form->Painel->lRecusa->text().contains(u"“→”"_s));
    // Committing the refused text raises a message and leaves the stored text unchanged.
    key(form->Painel->eTexto, Qt::Key_Return);
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_TRUE(dialogs.messages.back().text.contains(u"Windows-1252"_s));
    EXPECT_EQ(links().Items[1].Text, u"Areia\r\nfina"_s);
    // Saving with nothing changed leaves the file's bytes as they were.
    form->bSalvar->click();
    EXPECT_EQ(testsupport::fileBytes(legendPath(u"praia"_s)), praia);
}

TEST_F(EditorWindow, thePicturesTitleIsEditedInPlace)
{
    open(u"praia"_s);
    form->Painel->eTitulo->setFocus();
    form->Painel->eTitulo->selectAll();
    // Typing replaces the selected old title.
    type(form->Painel->eTitulo, u"Praia do Forte"_s);
    key(form->Painel->eTitulo, Qt::Key_Return);
    EXPECT_EQ(links().Titulo, u"Praia do Forte"_s);
    EXPECT_EQ(form->lTitulo->text(), u"Praia do Forte"_s);
    ASSERT_TRUE(form->Save());
    // PictureTitle reads the title back from the saved file.
    EXPECT_EQ(editor::PictureTitle(content.path(QString()), u"praia"_s), u"Praia do Forte"_s);
}

// ---- Pictures without or with broken legend files -----------------------------------

TEST_F(EditorWindow, aPictureWithoutALegendFileGetsOneWithBaseResOfItsSize)
{
    open(u"sem"_s);
    // No legend file exists yet, so the document starts empty.
    EXPECT_FALSE(form->Session()->document().exists());
    // The first legend also creates BaseRes, which takes the picture's own size of 640x480.
    form->bNovaLegenda->click();
    ASSERT_EQ(links().Count, 1);
    EXPECT_EQ(links().BaseRes, QPoint(640, 480));
    ASSERT_TRUE(form->Save());
    LoadLinks(legendPath(u"sem"_s));
    EXPECT_EQ(Links.BaseRes, QPoint(640, 480));
    EXPECT_EQ(Links.Count, 1);
}

TEST_F(EditorWindow, aFileWithProblemsOpensWithThemShownAndIsNeverRewrittenUnasked)
{
    // Four faults in one file: an unknown link target, a point beyond BaseRes, LineCount 2 with
    // only Line0 given, and a last "{" never closed.
    const QByteArray broken = testsupport::windowsText(
        {u"BaseRes=800,600"_s, u"{"_s, u"Text=fora"_s, u"LinkTo=nenhuma"_s, u"TextCenter=100,100"_s, u"LineCount=2"_s,
         u"Line0=900,100"_s, u"}"_s, u"{"_s, u"Text=aberta"_s});
    testsupport::writeFile(legendPath(u"praia"_s), broken);
    // The timestamp lets the test prove the file was not rewritten, even with the same bytes.
    const QDateTime written = QFileInfo(legendPath(u"praia"_s)).lastModified();
    open(u"praia"_s);
    QStringList shown;
    for (int i = 0; i < form->Painel->lProblemas->count(); ++i)
        shown << form->Painel->lProblemas->item(i)->text();
    const QString all = shown.join(u"\n"_s);
    EXPECT_TRUE(all.contains(u"LinkTo=nenhuma"_s)) << all.toStdString();
    EXPECT_TRUE(all.contains(u"Line0=900,100 fica fora de BaseRes"_s)) << all.toStdString();
    EXPECT_TRUE(all.contains(u"falta Line1"_s)) << all.toStdString();
    EXPECT_TRUE(all.contains(u"\"{\" sem \"}\""_s)) << all.toStdString();
    // Choosing one shows its legend.
    form->Painel->lProblemas->setCurrentRow(0);
    // The entry about the point at 900 is clicked by emitting the list's signal. Choosing it
    // selects the point it is about.
    for (int i = 0; i < form->Painel->lProblemas->count(); ++i) {
        if (form->Painel->lProblemas->item(i)->text().contains(u"900"_s))
            emit form->Painel->lProblemas->itemClicked(form->Painel->lProblemas->item(i));
    }
    EXPECT_EQ(form->iFigura->selection(), (LegendHit{0, 0}));
    // Neither Save nor closing the window writes the file or asks a question, since nothing was
    // edited.
    form->bSalvar->click();
    form->close();
    EXPECT_EQ(testsupport::fileBytes(legendPath(u"praia"_s)), broken);
    EXPECT_EQ(QFileInfo(legendPath(u"praia"_s)).lastModified(), written);
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(EditorWindow, aPictureThatDoesNotDecodeLeavesTheOpenOneAsItWas)
{
    // farol's picture is replaced by bytes no JPEG decoder accepts.
    testsupport::writeFile(content.path(u"img/farol.jpg"_s), "not a picture");
    open(u"praia"_s);
    choose({1, -1});
    // A nudge leaves an unsaved change to the second legend.
    key(form->iFigura, Qt::Key_Right);
    // farol is chosen from the picture list as a click there would.
    form->Imagens->onPictureChosen(u"farol"_s);
    ASSERT_FALSE(dialogs.messages.empty());
    // The decoder's own error text reaches the message.
    EXPECT_TRUE(dialogs.messages.back().text.contains(u"Not a JPEG file"_s));
    EXPECT_EQ(form->PictureName(), u"praia"_s);
    // The nudge from 600 to 601 is still in memory.
    EXPECT_EQ(links().Items[1].TextCenter, QPoint(601, 450));
    // Nothing was asked: the unsaved change was never in the way.
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

// ---- Leaving with changes ---------------------------------------------------------------

TEST_F(EditorWindow, unsavedChangesAreAskedAboutBeforeAnotherPictureOrTheViewerOpens)
{
    open(u"praia"_s);
    choose({1, -1});
    key(form->iFigura, Qt::Key_Right);

    // Cancelling keeps the current picture and its change.
    dialogs.questionAnswer = 2;  // Cancelar
    EXPECT_FALSE(form->OpenPicture(u"farol"_s));
    EXPECT_EQ(form->PictureName(), u"praia"_s);
    EXPECT_TRUE(form->Session()->modified());

    form->bVisualizador->click();
    // With the answer still Cancel, the viewer is not opened.
    EXPECT_TRUE(viewed.isEmpty());
    dialogs.questionAnswer = 0;  // Salvar e abrir
    form->bVisualizador->click();
    // Opening the viewer passes the content root and the current picture to the hook.
    EXPECT_EQ(viewed, QStringList{content.root() + u"|praia"_s});
    EXPECT_FALSE(form->Session()->modified());
    LoadLinks(legendPath(u"praia"_s));
    // The change was saved before the viewer opened.
    EXPECT_EQ(Links.Items[1].TextCenter, QPoint(601, 450));

    key(form->iFigura, Qt::Key_Right);
    dialogs.questionAnswer = 1;  // Descartar
    // Discarding opens farol and writes nothing. praia's file keeps the earlier save.
    EXPECT_TRUE(form->OpenPicture(u"farol"_s));
    EXPECT_EQ(form->PictureName(), u"farol"_s);
    LoadLinks(legendPath(u"praia"_s));
    EXPECT_EQ(Links.Items[1].TextCenter, QPoint(601, 450));
    // One question per attempt to leave with changes: two cancels, one save and one discard.
    EXPECT_EQ(dialogs.questions.size(), 4);
}

// ---- As a reader sees it -----------------------------------------------------------------

TEST_F(EditorWindow, asTheReaderSeesItThereAreNoHandlesAndALinkedLegendOpensItsPicture)
{
    open(u"praia"_s);
    // A selection and a zoom are set first, so the switch must clear both.
    form->iFigura->select({0, -1});
    form->bMaisZoom->click();
    form->cbLeitor->setChecked(true);
    EXPECT_TRUE(form->iFigura->readerMode());
    EXPECT_FALSE(form->iFigura->selection().found());
    // Reader mode returns to the fitted size.
    EXPECT_EQ(form->iFigura->geometry(), FitPicture(QSize(800, 600), form->scroll->viewport()->size()));
    // Only linked legends are reached, as in the viewer.
    EXPECT_EQ(form->iFigura->linkCount(), 1);
    mouse(form->iFigura, QEvent::MouseMove, centreOf(shape(0).box));
    // Over a linked legend the cursor is the hand, as in the viewer.
    EXPECT_EQ(form->iFigura->cursor().shape(), platform::cursors::cursorOf(platform::cursors::Hand).shape());
    mouse(form->iFigura, QEvent::MouseButtonPress, centreOf(shape(0).box));
    mouse(form->iFigura, QEvent::MouseButtonRelease, centreOf(shape(0).box));
    // In reader mode a click on a linked legend opens its picture in the editor itself.
    EXPECT_EQ(form->PictureName(), u"farol"_s);
}

TEST_F(EditorWindow, aThumbnailIsRemadeFromThePicture)
{
    open(u"farol"_s);
    // The button's text tells whether farol already has a thumbnail in prev.
    EXPECT_EQ(form->bMiniatura->text(), u"Criar miniatura"_s);
    form->bMiniatura->click();
    EXPECT_EQ(form->bMiniatura->text(), u"Refazer miniatura"_s);
    const QImage thumbnail(content.path(u"prev/farol.jpg"_s));
    // The thumbnail is written to prev/farol.jpg at the fixed thumbnail size.
    EXPECT_EQ(thumbnail.size(), editor::kThumbnailSize);
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text, u"Miniatura gravada em prev/farol.jpg."_s);
}

// ---- Screen readers ---------------------------------------------------------------------

TEST_F(EditorWindow, everyHandleHasANameAScreenReaderReads)
{
    // Accessibility is installed before any interface is queried.
    platform::installAccessibility();
    open(u"praia"_s);
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(form->iFigura);
    ASSERT_NE(picture, nullptr);
    // One child per handle in Tab order: box 0, its point, then box 1.
    ASSERT_EQ(picture->childCount(), 3);
    // Names give position, text with line breaks as spaces, any link, and BaseRes coordinates.
    EXPECT_EQ(picture->child(0)->text(QAccessible::Name), u"Legenda 1 de 2: Farol, leva a farol, em 200, 150"_s);
    EXPECT_EQ(picture->child(1)->text(QAccessible::Name), u"Ponto 1 da legenda 1, em 300, 300"_s);
    EXPECT_EQ(picture->child(2)->text(QAccessible::Name), u"Legenda 2 de 2: Areia fina, em 600, 450"_s);
    // Every control a person can reach has a name.
    for (QWidget* control : form->findChildren<QWidget*>()) {
        // The loop skips widgets that take no focus, widgets not shown, scroll bars, the scroll
        // areas' own children and the combo box popup container. Every other widget must have a
        // name.
        if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(form.get()) || control->inherits("QScrollBar")
            || control->parent()->inherits("QAbstractScrollArea") || control->inherits("QComboBoxPrivateContainer"))
            continue;
        QAccessibleInterface* described = QAccessible::queryAccessibleInterface(control);
        EXPECT_FALSE(described->text(QAccessible::Name).isEmpty()) << control->metaObject()->className();
    }
}

}  // namespace
