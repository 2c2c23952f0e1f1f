// The platform's user-interface pieces: the HTML view, labels that act as
// buttons, the cursor table, the shell's address opener, the error box as an
// event handler reaches it, and the window rules.

#include "application.h"
#include "contentfiles.h"
#include "cursors.h"
#include "dialogs.h"
#include "errors.h"
#include "htmlview.h"
#include "shell.h"
#include "testsupport.h"
#include "widgets.h"
#include "windowrules.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

QString u(const char16_t* text)
{
    return QString::fromUtf16(text);
}

using testsupport::click;
using testsupport::sendMouse;

// Simulates a drag as a press at from, one move to `to`, then a release at `to`. The move names no
// button of its own but reports the left button as held, as Qt does for every move event.
void drag(QWidget* target, QPoint from, QPoint to)
{
    sendMouse(target, QEvent::MouseButtonPress, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(target->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    sendMouse(target, QEvent::MouseButtonRelease, to);
}

// ---------------------------------------------------------------------------
// HTML view

class HtmlViewTest : public ::testing::Test {
protected:
    // The view is sized and shown so that cursorRect gives real viewport positions for clicks. The
    // handler records each target it gets, in order, and reports it as handled.
    void SetUp() override
    {
        view.resize(400, 200);
        view.show();
        view.setHotSpotHandler([this](const QString& src, bool& handled) {
            clicked << src;
            handled = true;
        });
    }

    // Events are processed after loading so that layout is done before pointOf measures anything.
    void load(const QString& html)
    {
        view.loadFromString(html);
        QApplication::processEvents();
    }

    // Where the given text stands in the view, in viewport coordinates.
    QPoint pointOf(const QString& text)
    {
        // find gives a null cursor when the text is absent, and the expectation then names the
        // missing text.
        const QTextCursor found = view.document()->find(text);
        EXPECT_FALSE(found.isNull()) << text.toStdString();
        QTextCursor middle(view.document());
        // The click goes to the middle of the match, so it lands inside the word rather than on an
        // edge shared with its neighbours.
        middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
        // The centre of a zero-width cursor's rectangle at that position is a point on the glyphs,
        // in viewport coordinates.
        return view.cursorRect(middle).center();
    }

    platform::HtmlView view;
    // Every target the hot-spot handler received since it was last cleared, oldest first.
    QStringList clicked;
};

// The target must reach the handler as written: a URL would have given
// "goto://s%C3%A3o paulo" or nothing at all.
TEST_F(HtmlViewTest, clickOnLinkGivesTheTargetAsWritten)
{
    // The targets cover upper case, non-ASCII letters, blanks, a fragment, a mail address with an
    // accented name and an ampersand.
    const QString targets[] = {
        u(u"GOTO://São Paulo"),
        u(u"goto://rios"),
        u(u"http://Exemplo.com.br/Página Um#Seção"),
        u(u"mailto:José@exemplo.com.br"),
        u(u"Tom & Jerry"),  // entity decoded
    };
    for (const QString& target : targets) {
        clicked.clear();
        QString href = target;
        // Only the markup copy is escaped, so the parser decodes "&amp;" back to the "&" that the
        // expectation holds.
        href.replace(QLatin1Char('&'), QLatin1String("&amp;"));
        load(QStringLiteral("<p>antes <a href=\"") + href + QStringLiteral("\">ligação</a> depois</p>"));
        click(view.viewport(), pointOf(u(u"ligação")));
        // Exactly one entry, equal to the target, so the link fired once and nothing was
        // rewritten.
        EXPECT_EQ(clicked, QStringList{target}) << target.toStdString();
    }
}

TEST_F(HtmlViewTest, lineBreaksInsideTheTargetAreDropped)
{
    // Only the CR and LF are removed. The blank that follows them stays, so the result has one
    // space between the words.
    load(QStringLiteral("<p><a href=\"GOTO://Rios\r\n do Sul\">ligação</a></p>"));
    click(view.viewport(), pointOf(u(u"ligação")));
    EXPECT_EQ(clicked, QStringList{u(u"GOTO://Rios do Sul")});
}

TEST_F(HtmlViewTest, onlyALeftClickOnALinkIsAHotSpot)
{
    // The paragraph has plain text and an anchor that has a name but no href. Neither they nor a
    // right or middle click on the real link may reach the handler.
    load(QStringLiteral("<p>texto solto <a href=\"GOTO://A\">ligação</a> e <a name=\"marca\">âncora</a></p>"));
    click(view.viewport(), pointOf(u(u"texto solto")));
    click(view.viewport(), pointOf(u(u"âncora")));
    click(view.viewport(), pointOf(u(u"ligação")), Qt::RightButton);
    click(view.viewport(), pointOf(u(u"ligação")), Qt::MiddleButton);
    EXPECT_TRUE(clicked.isEmpty());
}

TEST_F(HtmlViewTest, doubleClickOnALinkFollowsItOnceAndSelectsNothing)
{
    load(QStringLiteral("<p>antes <a href=\"GOTO://A\">ligação</a> depois</p>"));
    const QPoint at = pointOf(u(u"ligação"));
    // The first press and release follows the link. The double-click press and its release that
    // come next must not follow it a second time or select the word.
    click(view.viewport(), at);
    sendMouse(view.viewport(), QEvent::MouseButtonDblClick, at);
    sendMouse(view.viewport(), QEvent::MouseButtonRelease, at);
    EXPECT_EQ(clicked, QStringList{QStringLiteral("GOTO://A")});
    EXPECT_EQ(view.selLength(), 0);

    // Away from links a double click selects a word.
    sendMouse(view.viewport(), QEvent::MouseButtonPress, pointOf(u(u"depois")));
    sendMouse(view.viewport(), QEvent::MouseButtonRelease, pointOf(u(u"depois")));
    sendMouse(view.viewport(), QEvent::MouseButtonDblClick, pointOf(u(u"depois")));
    sendMouse(view.viewport(), QEvent::MouseButtonRelease, pointOf(u(u"depois")));
    EXPECT_EQ(view.textCursor().selectedText(), QStringLiteral("depois"));
}

TEST_F(HtmlViewTest, pressAndReleaseMustBeOverTheSameLink)
{
    load(QStringLiteral("<p><a href=\"GOTO://A\">primeira</a> meio <a href=\"GOTO://B\">segunda</a></p>"));
    // The press is on one link and the release on another, so neither target is reported.
    sendMouse(view.viewport(), QEvent::MouseButtonPress, pointOf(u(u"primeira")));
    sendMouse(view.viewport(), QEvent::MouseButtonRelease, pointOf(u(u"segunda")));
    EXPECT_TRUE(clicked.isEmpty());
}

TEST_F(HtmlViewTest, selectingTextAcrossALinkIsNotAClick)
{
    load(QStringLiteral("<p><a href=\"GOTO://A\">uma ligação bem comprida para arrastar</a></p>"));
    // The drag starts and ends inside the same link. It gives a selection and no hot-spot call.
    drag(view.viewport(), pointOf(u(u"uma")), pointOf(u(u"arrastar")));
    EXPECT_TRUE(clicked.isEmpty());
    EXPECT_GT(view.selLength(), 0);
}

TEST_F(HtmlViewTest, theViewNeverFollowsALinkItself)
{
    // The handler declines every target. The view must still show its own text and hold no
    // history, so it did not load the href itself.
    view.setHotSpotHandler([](const QString&, bool& handled) { handled = false; });
    load(QStringLiteral("<p>fica <a href=\"outra.html\">ligação</a></p>"));
    click(view.viewport(), pointOf(u(u"ligação")));
    // Lets any queued navigation run before the checks.
    QApplication::processEvents();
    EXPECT_TRUE(view.toPlainText().startsWith(QStringLiteral("fica")));
    EXPECT_FALSE(view.isBackwardAvailable());
}

TEST_F(HtmlViewTest, loadingReplacesTheDocumentShowsItsTopAndSelectsNothing)
{
    QString longText;
    // Two hundred paragraphs make the document taller than the 200-pixel view, so there is
    // somewhere to scroll.
    for (int i = 0; i < 200; ++i)
        longText += QStringLiteral("<p>linha %1</p>").arg(i);
    load(longText);
    // The view is scrolled to the bottom and everything selected, so the reload below has
    // something to reset.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.selectAll();
    ASSERT_GT(view.selLength(), 0);

    // A different document is loaded; it must come back scrolled to the top with no selection.
    load(longText + QStringLiteral("<p>outra</p>"));
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    EXPECT_EQ(view.selLength(), 0);
    // Loading replaces the whole text rather than adding to it.
    load(QStringLiteral("<p>novo</p>"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("novo"));
}

TEST_F(HtmlViewTest, wheelDoesNotScroll)
{
    QString longText;
    for (int i = 0; i < 200; ++i)
        longText += QStringLiteral("<p>linha %1</p>").arg(i);
    load(longText);
    ASSERT_GT(view.verticalScrollBar()->maximum(), 0);
    // Wheel events go both to the viewport and to the scroll bar itself; neither may move the bar
    // from zero.
    for (QWidget* target : {view.viewport(), static_cast<QWidget*>(view.verticalScrollBar())}) {
        // An angle delta of -360 is three standard 120-unit notches turned downward.
        QWheelEvent wheel(QPointF(10, 10), QPointF(target->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, -360),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

TEST_F(HtmlViewTest, selectionLengthCanBeReadAndCleared)
{
    load(QStringLiteral("<p>abc def</p>"));
    view.selectAll();
    // The selection length counts the seven characters of "abc def", while the selected plain text
    // also carries a closing CR LF.
    EXPECT_EQ(view.selLength(), 7);
    EXPECT_EQ(view.selectedPlainText(), QStringLiteral("abc def\r\n"));
    // Setting the length to zero clears the selection, and the selected text becomes empty with
    // it.
    view.setSelLength(0);
    EXPECT_EQ(view.selLength(), 0);
    EXPECT_TRUE(view.selectedPlainText().isEmpty());
}

TEST_F(HtmlViewTest, pageMarginsAndFontsAreTheDesignedOnes)
{
    load(QStringLiteral("<p>texto</p><pre>fixo</pre><p><span style=\"font-size:12pt\">doze</span></p>"));
    // The page margins live on the root frame's format: 10 at the sides, 5 at the top and bottom.
    const QTextFrameFormat page = view.document()->rootFrame()->frameFormat();
    EXPECT_EQ(page.leftMargin(), 10);
    EXPECT_EQ(page.rightMargin(), 10);
    EXPECT_EQ(page.topMargin(), 5);
    EXPECT_EQ(page.bottomMargin(), 5);
    EXPECT_EQ(view.document()->defaultFont().family(), QStringLiteral("Arial"));
    EXPECT_EQ(view.document()->defaultFont().pointSize(), 9);

    const QTextCursor pre = view.document()->find(QStringLiteral("fixo"));
    // Preformatted text gets the fixed-width family in its list of families.
    EXPECT_TRUE(pre.charFormat().fontFamilies().toStringList().contains(QStringLiteral("Courier New")));
    // Sizes written in a text scale as the default does: 12 points become 9.
    const QTextCursor written = view.document()->find(QStringLiteral("doze"));
    EXPECT_DOUBLE_EQ(written.charFormat().fontPointSize(), 9.0);
}

TEST_F(HtmlViewTest, linksAreBlueAndUnderlined)
{
    load(QStringLiteral("<p><a href=\"GOTO://A\">ligação</a></p>"));
    const QTextCursor link = view.document()->find(u(u"ligação"));
    // Link text carries its own blue foreground and underline in the character format, independent
    // of any style sheet.
    EXPECT_EQ(link.charFormat().foreground().color(), QColor(Qt::blue));
    EXPECT_TRUE(link.charFormat().fontUnderline());
}

// Texts were written on a file system that ignores case, with "\" between
// folder names; the image folder is the process's current folder.
TEST_F(HtmlViewTest, relativeImagesResolveAgainstTheCurrentFolderIgnoringCase)
{
    // The temporary folder holds img and prev subfolders. The current folder becomes img, so
    // "../prev" and "..\Prev" reach the second picture.
    QTemporaryDir dir;
    testsupport::writeFile(dir.filePath(QStringLiteral("img/Foto.jpg")), testsupport::jpegBytes(QSize(30, 20)));
    testsupport::writeFile(dir.filePath(QStringLiteral("prev/Foto Pequena.jpg")), testsupport::jpegBytes(QSize(12, 9)));
    // The previous current folder is kept so that it can be restored at the end.
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.filePath(QStringLiteral("img")));
    view.setContentFolder(dir.path());

    struct Case {
        QString reference;
        QSize size;  // 0x0: not found
    };
    // The cases are the exact name, an upper-cased name, backslashes with changed case, forward
    // slashes, a missing file and a web address. The last two must load nothing.
    const Case cases[] = {
        {QStringLiteral("Foto.jpg"), QSize(30, 20)},
        {QStringLiteral("FOTO.JPG"), QSize(30, 20)},
        {QStringLiteral("..\\Prev\\foto pequena.jpg"), QSize(12, 9)},
        {QStringLiteral("../prev/Foto Pequena.jpg"), QSize(12, 9)},
        {QStringLiteral("nada.jpg"), QSize(0, 0)},
        {QStringLiteral("http://exemplo.com/Foto.jpg"), QSize(0, 0)},
    };
    for (const Case& c : cases) {
        load(QStringLiteral("<p><img src=\"") + c.reference + QStringLiteral("\"></p>"));
        // An inline image stands in the document as the object replacement character; its format
        // carries the source name.
        const QTextCursor image = view.document()->find(QString(QChar::ObjectReplacementCharacter));
        ASSERT_TRUE(image.charFormat().isImageFormat()) << c.reference.toStdString();
        // Asking the document for the resource by that name gives the picture that was resolved;
        // when nothing was found, the null image has size 0x0.
        const QVariant resource =
            view.document()->resource(QTextDocument::ImageResource, QUrl(image.charFormat().toImageFormat().name()));
        const QImage loaded = resource.value<QImage>();
        EXPECT_EQ(loaded.size(), c.size) << c.reference.toStdString();
    }
    // Restores the current folder so that later tests resolve paths as before.
    QDir::setCurrent(before);
}

// ---------------------------------------------------------------------------
// Reading content files whole

TEST(ContentFiles, readsAFileWholeFindingItsNameIgnoringCase)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    // The explicit length of 9 keeps the embedded NUL byte and the bytes after it.
    testsupport::writeFile(root + QStringLiteral("dados/prev/Foz.jpg"), QByteArray("foz\0bytes", 9));
    testsupport::writeFile(root + QStringLiteral("dados/img/vazio.txt"), QByteArray());
    QByteArray big(300000, 'x');
    // 300000 bytes, so the whole of a large file must come back.
    testsupport::writeFile(root + QStringLiteral("dados/img/grande.txt"), big);

    struct Case {
        QString path;
        QByteArray bytes;
    };
    // The second case upper-cases every folder and the file name and must still find the same
    // bytes. The empty file must give an empty array.
    const Case cases[] = {
        {root + QStringLiteral("dados/prev/Foz.jpg"), QByteArray("foz\0bytes", 9)},
        {root + QStringLiteral("DADOS/Prev/FOZ.JPG"), QByteArray("foz\0bytes", 9)},
        {root + QStringLiteral("dados/img/vazio.txt"), QByteArray()},
        {root + QStringLiteral("dados/img/grande.txt"), big},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::readWholeContentFile(c.path), c.bytes) << c.path.toStdString();

    // A missing file and a folder must both throw FileOpenError, whose message carries the path as
    // the caller gave it.
    for (const QString& path : {root + QStringLiteral("dados/prev/nada.jpg"), root + QStringLiteral("dados/img")}) {
        try {
            platform::readWholeContentFile(path);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << "read " << path.toStdString();
        } catch (const platform::FileOpenError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Cannot open file ") + path);
        }
    }
}

// ---------------------------------------------------------------------------
// Labels that act as buttons

// The same rule for the label buttons and for the gallery's light controls.
template <typename Control>
void checkClickRule()
{
    // Control must offer clicked and doubleClicked signals. Both counters live on the stack and
    // are captured by reference.
    Control control;
    control.resize(80, 20);
    int clicks = 0;
    int doubleClicks = 0;
    QObject::connect(&control, &Control::clicked, [&] { ++clicks; });
    QObject::connect(&control, &Control::doubleClicked, [&] { ++doubleClicks; });

    // Only a left press and release inside the control counts. The right click and the release at
    // x 200, outside the 80-pixel width, leave the count at 1.
    click(&control, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    click(&control, QPoint(10, 10), Qt::RightButton);
    EXPECT_EQ(clicks, 1);
    sendMouse(&control, QEvent::MouseButtonPress, QPoint(10, 10));
    sendMouse(&control, QEvent::MouseButtonRelease, QPoint(200, 10));  // dragged off
    EXPECT_EQ(clicks, 1);

    // A double click: press, release, double-click press, release.
    clicks = 0;
    // After the reset, the double-click sequence counts its first press and release as one click
    // and its double-click press as one double click. The last release adds no second click.
    click(&control, QPoint(10, 10));
    sendMouse(&control, QEvent::MouseButtonDblClick, QPoint(10, 10));
    sendMouse(&control, QEvent::MouseButtonRelease, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubleClicks, 1);
}

TEST(ClickRule, aClickIsAPressAndReleaseOverTheControl)
{
    checkClickRule<platform::LabelButton>();
    checkClickRule<platform::ClickableImage>();
    checkClickRule<platform::ClickableCaption>();
}

// ---------------------------------------------------------------------------
// Cursor table

TEST(Cursors, widgetsFollowTheirSlotWhenItChanges)
{
    // The Hand slot's current cursor is kept so that the slot can be put back afterwards.
    const QCursor before = platform::cursors::cursorOf(platform::cursors::Hand);
    QWidget registered;
    platform::cursors::useCursor(&registered, platform::cursors::Hand);
    {
        // This widget registers for the slot and is destroyed before the slot changes, so the
        // change must reach only the widget that still exists.
        QWidget gone;
        platform::cursors::useCursor(&gone, platform::cursors::Hand);
    }
    QPixmap hand(32, 32);
    hand.fill(Qt::black);
    // A 32x32 black cursor with hot spot (6, 0). The registered widget's cursor must take it on as
    // soon as the slot is set.
    platform::cursors::setCursorSlot(platform::cursors::Hand, QCursor(hand, 6, 0));
    EXPECT_EQ(registered.cursor().hotSpot(), QPoint(6, 0));
    // Changing one slot leaves the others alone: Arrow is still the standard arrow.
    EXPECT_EQ(platform::cursors::cursorOf(platform::cursors::Arrow).shape(), Qt::ArrowCursor);
    platform::cursors::setCursorSlot(platform::cursors::Hand, before);
    // Setting the old cursor back reaches the registered widget too.
    EXPECT_EQ(registered.cursor().shape(), before.shape());
}

// ---------------------------------------------------------------------------
// Artwork

// The hand cursor is XPM text read without Qt's image readers; Qt takes such
// text as an array it does not bound, so text that does not hold what its
// header announces must give no picture rather than a read past its end.
TEST(Artwork, xpmTextIsReadOnlyWhenItHoldsWhatItsHeaderAnnounces)
{
    // The header "3 2 3 1" means 3 wide, 2 high, 3 colours and 1 character per pixel. '.' is
    // transparent, '#' is black and 'a' is white, so row "#a." gives black, white, clear and row
    // ".#a" has black at x 1.
    const QByteArray good = "/* XPM */\nstatic char *x[]={\n\"3 2 3 1\",\n\". c None\",\n\"# c #000000\",\n"
                            "\"a c #ffffff\",\n\"#a.\",\n\".#a\"};\n";
    const QImage picture = platform::xpmPicture(good);
    ASSERT_EQ(picture.size(), QSize(3, 2));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(qAlpha(picture.pixel(2, 0)), 0);
    EXPECT_EQ(picture.pixel(1, 1), qRgb(0, 0, 0));

    // Each broken text breaks one promise of its header, or has no header or strings at all, and
    // must give a null image.
    const std::pair<const char*, QByteArray> broken[] = {
        {"a row missing", "\"3 2 1 1\",\"# c #000000\",\"###\""},
        {"a colour missing", "\"3 1 2 1\",\"# c #000000\""},
        {"a row too short", "\"3 2 1 1\",\"# c #000000\",\"###\",\"##\""},
        {"an unclosed string", "\"3 1 1 1\",\"# c #000000\",\"###"},
        {"no header numbers", "\"three 1 1 1\",\"# c #000000\",\"###\""},
        {"no strings at all", "/* XPM */"},
    };
    for (const auto& [name, text] : broken) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(platform::xpmPicture(text).isNull());
    }
}

// ---------------------------------------------------------------------------
// Outside addresses

TEST(Shell, handsOnlyWebAndMailAddressesToTheDesktop)
{
    QStringList opened;
    // A recorder takes the place of the desktop opener. It notes each address and reports success,
    // so only the filtering is tested.
    platform::shell::setUrlOpener([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    struct Case {
        QString target;
        bool opens;
    };
    // Web, file-transfer and mail schemes are accepted, even in upper case. Local files and paths,
    // script and program names, a leading blank, a missing scheme and an empty string are refused.
    const Case cases[] = {
        {QStringLiteral("http://exemplo.com.br"), true},
        {QStringLiteral("HTTPS://exemplo.com.br/a b"), true},
        {QStringLiteral("ftp://arquivos.exemplo.com.br/x.zip"), true},
        {QStringLiteral("mailto:ana@exemplo.com.br"), true},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("/usr/bin/xterm"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("notepad.exe"), false},
        {QStringLiteral("C:\\Windows\\notepad.exe"), false},
        {QStringLiteral(" http://exemplo.com.br"), false},
        {QStringLiteral("www.exemplo.com.br"), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        opened.clear();
        // The return value and whether the opener was called at all must agree with each case.
        EXPECT_EQ(platform::shell::openOutsideAddress(c.target), c.opens) << c.target.toStdString();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.target.toStdString();
    }
    // Puts an empty function object back in place of the recorder.
    platform::shell::setUrlOpener({});
}

TEST(Shell, aDesktopThatCannotOpenTheAddressIsAFailure)
{
    // The address passes the filter, but the opener fails, and that failure becomes the function's
    // result.
    platform::shell::setUrlOpener([](const QUrl&) { return false; });
    EXPECT_FALSE(platform::shell::openOutsideAddress(QStringLiteral("http://exemplo.com.br")));
    platform::shell::setUrlOpener({});
}

// ---------------------------------------------------------------------------
// The error box, reached from a real event handler

// A failing handler's message reaches the box with the full-stop rule, and
// the handler's later steps do not run.
TEST(ErrorBox, anExceptionInAHandlerIsShownWithTheFullStopRule)
{
    struct Case {
        std::function<void()> fail;
        QString shown;
    };
    // A full stop is added after a message ending in a letter and none after one ending in '.',
    // '!' or ')'. A standard exception's text is treated like the program's own errors.
    const Case cases[] = {
        {[] { throw platform::Error(QStringLiteral("Cannot open file /x/dados/textos.txt")); },
         QStringLiteral("Cannot open file /x/dados/textos.txt.")},
        {[] { throw platform::Error(QStringLiteral("Fim.")); }, QStringLiteral("Fim.")},
        {[] { throw platform::Error(QStringLiteral("Erro!")); }, QStringLiteral("Erro!")},
        {[] { throw platform::Error(QStringLiteral("Falhou (2)")); }, QStringLiteral("Falhou (2)")},
        {[] { throw platform::Error(QStringLiteral("Arquivo inválido")); }, QStringLiteral("Arquivo inválido.")},
        {[] { throw std::runtime_error("bad thing"); }, QStringLiteral("bad thing.")},
    };
    for (const Case& c : cases) {
        // The fake dialogs are made anew for each case, so the message list starts empty.
        testsupport::FakeDialogs dialogs;
        platform::LabelButton label(QStringLiteral("Imprimir"));
        label.resize(80, 20);
        bool finished = false;
        QObject::connect(&label, &platform::LabelButton::clicked, [&] {
            // guarded runs the body and catches what it throws. The throw in c.fail() leaves
            // finished false, because the step after it never runs.
            platform::guarded([&] {
                c.fail();
                finished = true;
            });
        });
        click(&label, QPoint(5, 5));
        // Exactly one error box per failure.
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, c.shown);
        // The box's caption is the application's title.
        EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("Tessaly"));
        EXPECT_EQ(dialogs.messages[0].icon, platform::MessageIcon::Error);
        EXPECT_FALSE(finished);
    }
}

// ---------------------------------------------------------------------------
// Window rules and start-up

TEST(WindowRules, movesToTheTopOnlyOnAScreen480High)
{
    struct Case {
        int top;
        int screenHeight;
        int expected;
    };
    // Only a screen exactly 480 high moves the window to 0, and a negative top moves there too. At
    // 479 or 481, and on larger screens, the top stays as given.
    const Case cases[] = {
        {20, 480, 0}, {0, 480, 0}, {-5, 480, 0}, {80, 600, 80}, {20, 479, 20}, {20, 481, 20}, {100, 768, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TopOnActivation(c.top, c.screenHeight), c.expected) << c.top << " " << c.screenHeight;
}

TEST(WindowRules, windowsGetTheirDesignedSizeAndMinimumAndAreCentred)
{
    QWidget window;
    // The rules set the window's designed size and its minimum, then centre it on its screen.
    ApplyWindowSizeRules(&window);
    // Offscreen there is no frame: the outer sizes are the window's own. Qt
    // holds a window to its minimum size also when the program sizes it, so
    // the created 440 becomes the minimum's 442.
    EXPECT_EQ(window.minimumSize(), QSize(640, 442));
    EXPECT_EQ(window.size(), QSize(640, 442));
    const QRect screen = window.screen()->geometry();
    // Centring uses integer halves of the space left over on each axis.
    EXPECT_EQ(window.pos(), QPoint((screen.width() - 640) / 2, (screen.height() - 442) / 2));
}

TEST(Startup, saysHowToRunWhereThereIsNoDisplay)
{
    // The three variables are saved so that the test can put the environment back as it found it.
    const QByteArray platformBefore = qgetenv("QT_QPA_PLATFORM");
    const QByteArray displayBefore = qgetenv("DISPLAY");
    const QByteArray waylandBefore = qgetenv("WAYLAND_DISPLAY");
    // With all three unset, the process can find no display to use.
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    // The program name comes from argv[0], and the message's suggested command names it.
    char program[] = "vestro";
    char* argv[] = {program, nullptr};

    const QString message = platform::missingDisplayMessage(1, argv);
    // The message is a single line.
    EXPECT_FALSE(message.contains(QLatin1Char('\n')));
    EXPECT_TRUE(message.contains(QStringLiteral("xvfb-run -a vestro"))) << message.toStdString();

    // Either a display variable or an explicit platform choice is enough for the message to be
    // empty.
    qputenv("DISPLAY", ":99");
    EXPECT_TRUE(platform::missingDisplayMessage(1, argv).isEmpty());
    qunsetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    EXPECT_TRUE(platform::missingDisplayMessage(1, argv).isEmpty());

    // qgetenv gives a null array for an unset variable, so that case is removed again rather than
    // set to an empty value.
    const auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("QT_QPA_PLATFORM", platformBefore);
    restore("DISPLAY", displayBefore);
    restore("WAYLAND_DISPLAY", waylandBefore);
}

}  // namespace
