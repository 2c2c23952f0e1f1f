// Both windows and the gallery driven by keyboard alone, and what a screen
// reader is told of them, offscreen.

#include "vestro_img.h"
#include "vestro_main.h"

#include "accessibility.h"
#include "display.h"
#include "htmlview.h"
#include "jpeg.h"
#include "testsupport.h"
#include "shell.h"
#include "widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QUrl>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testsupport::ContentFolder;
using testsupport::FakeDialogs;
using testsupport::sendMouse;

// Builds a QString from a UTF-16 literal, so Portuguese names with accents such as "Tópicos"
// compare exactly with the text the program shows.
QString u(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// A key pressed and released where the keyboard focus is (or on `target`),
// as the platform delivers it: shortcuts get the first look.
void press(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The focus widget is used only when it belongs to `window`. Otherwise the window gets the
    // key, so a focus left in another top-level window from an earlier case cannot swallow it.
    QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == window
                          ? QApplication::focusWidget()
                          : window;
    // Both halves of the keystroke are sent in order, so a control that reacts on release gets a
    // whole press, just as one that reacts on press does.
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &up);
}

// Focus and key delivery need an active window. The window is shown, asked to activate and set
// active directly, and the queued show and activation events are then processed before any key is
// sent.
void makeActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

// Builds the lines of a picture's legend file: the base resolution, the title, then one braced
// block per legend with its text, link, centre and a line count of zero. `links` must have at
// least as many entries as `texts`, because it is indexed by the same i. An empty link makes a
// plain legend. The centres step by 250 across and 80 down: i=0 gives 100,100, i=1 gives 350,180
// and i=2 gives 600,260. For the 1000x500 picture all three fall inside the image.
QStringList legendLines(const QString& title, QSize baseRes, const QStringList& texts, const QStringList& links)
{
    QStringList lines{QStringLiteral("BaseRes=%1,%2").arg(baseRes.width()).arg(baseRes.height()),
                      QStringLiteral("Titulo=") + title};
    for (int i = 0; i < texts.size(); ++i) {
        lines << QStringLiteral("{") << QStringLiteral("Text=") + texts[i] << QStringLiteral("LinkTo=") + links[i]
              << QStringLiteral("TextCenter=%1,%2").arg(100 + 250 * i).arg(100 + 80 * i) << QStringLiteral("LineCount=0")
              << QStringLiteral("}");
    }
    return lines;
}

// ---------------------------------------------------------------------------
// The button drawn as a label

TEST(LabelButton, paintsAndSizesExactlyAsThePlainLabelItReplaces)
{
    // One label's text, bold pixel size and alignment. A non-empty size is applied after the
    // natural sizes are compared, so alignment inside a larger box is checked too.
    struct Case {
        QString text;
        int pixels;
        Qt::Alignment alignment;
        QSize forcedSize;  // empty: its own size, as adjustSize gives it
    };
    // The first three use their natural size. The right-aligned entry and the "- Zoom" entry are
    // drawn in boxes bigger than their text, so the grabbed pixels show where the text sits.
    const Case cases[] = {
        {QStringLiteral("Imprimir"), 19, Qt::AlignLeft | Qt::AlignVCenter, {}},
        {u(u"Voltar ao Início"), 16, Qt::AlignLeft | Qt::AlignVCenter, {}},
        {QStringLiteral("Exibir Legendas"), 15, Qt::AlignLeft | Qt::AlignVCenter, {}},
        {u(u"Tópico Anterior"), 13, Qt::AlignRight | Qt::AlignVCenter, QSize(160, 25)},
        {QStringLiteral("- Zoom"), 16, Qt::AlignLeft | Qt::AlignVCenter, QSize(70, 30)},
    };
    for (const Case& c : cases) {
        // Both widgets get the same bold Arial font at the case's pixel size. Any difference in
        // the grabs then comes from how each one lays out and paints its text.
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(c.pixels);
        font.setBold(true);
        QLabel label(c.text);
        platform::LabelButton button(c.text);
        // The same background, text colour and filled background go on both widgets, so the grabs
        // can be compared pixel by pixel.
        for (QWidget* widget : {static_cast<QWidget*>(&label), static_cast<QWidget*>(&button)}) {
            widget->setFont(font);
            QPalette colours = widget->palette();
            colours.setColor(QPalette::Window, QColor(0xF9, 0xE3, 0xE3));
            colours.setColor(QPalette::WindowText, QColor(0x7B, 0x1A, 0x1A));
            widget->setPalette(colours);
            widget->setAutoFillBackground(true);
        }
        // The label is held to plain text so it cannot read the text as rich text. The button must
        // match a label that draws the characters literally.
        label.setTextFormat(Qt::PlainText);
        label.setAlignment(c.alignment);
        button.setAlignment(c.alignment);
        // Both widgets size themselves from their own hints first. Then their sizes and size hints
        // must match before any forced size hides a difference.
        label.adjustSize();
        button.adjustSize();
        EXPECT_EQ(button.size(), label.size()) << c.text.toStdString();
        EXPECT_EQ(button.sizeHint(), label.sizeHint()) << c.text.toStdString();
        if (!c.forcedSize.isEmpty()) {
            label.resize(c.forcedSize);
            button.resize(c.forcedSize);
        }
        // Both grabs are converted to RGB32 so that a difference in pixel format alone cannot make
        // equal drawings compare unequal.
        const QImage drawn = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(drawn, expected) << c.text.toStdString();
    }
}

// Shows the button's click and focus rules. A mouse click must not take focus, focus set by the
// program must draw nothing, and focus reached by Tab must draw a mark. Return, Enter and Space
// each click the button.
TEST(LabelButton, enterAndSpaceClickAndTheFocusMarkComesOnlyWithTheKeyboard)
{
    QWidget window;
    // The check box comes before the button in tab order, so one Tab from it lands on the button
    // with a keyboard focus reason.
    auto* before = new QCheckBox(&window);
    auto* button = new platform::LabelButton(QStringLiteral("Imprimir"), &window);
    // The button is moved below the check box so the two do not overlap and the click lands on the
    // button.
    button->move(0, 30);
    button->adjustSize();
    int clicks = 0;
    QObject::connect(button, &platform::LabelButton::clicked, [&] { ++clicks; });
    makeActive(&window);

    // A click leaves the focus where it was, as on a label.
    testsupport::click(button);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->hasFocus());
    // The button's appearance without focus. Both later focus states are compared against it.
    const QImage unfocused = button->grab().toImage();

    // Focus given by the program (a window being activated, say) shows nothing.
    button->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(button->showsFocusMark());
    EXPECT_EQ(button->grab().toImage(), unfocused);

    // Focus starts on the check box, so the next Tab reaches the button the way a keyboard user
    // would.
    before->setFocus(Qt::OtherFocusReason);
    press(&window, Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_TRUE(button->showsFocusMark());
    EXPECT_NE(button->grab().toImage(), unfocused);

    // Return, keypad Enter and Space each add one click to the earlier mouse click: 1 + 3 = 4.
    press(&window, Qt::Key_Return);
    press(&window, Qt::Key_Enter);
    press(&window, Qt::Key_Space);
    EXPECT_EQ(clicks, 4);
}

// ---------------------------------------------------------------------------
// The main window and its gallery

class KeyboardMain : public ::testing::Test {
public:
    // Builds the content for every test: two topics, each with a text, and Rios also with a
    // gallery of seven pictures. The display colour override is undone in TearDown.
    void SetUp() override
    {
        platform::setDisplayColorsOverride(platform::DisplayColors{24, 0});
        // Topic names are in tree order. Each text entry is a "[Title]" header followed by that
        // topic's HTML, and the Rios text holds one link to Clima.
        content.topics({u(u"Rios"), u(u"Clima")});
        content.texts({u(u"[Rios]"), u(u"<p>Texto dos rios. <a href=\"goto://clima\">clima</a></p>"), u(u"[Clima]"),
                       u(u"<p>Texto do clima.</p>")});
        // The image list starts with the Rios header, followed by seven pictures, rio0 to rio6,
        // captioned "Rio 0" to "Rio 6". At three to a row that makes rows of 3, 3 and 1, which the
        // arrow tests use.
        QStringList pictures{QStringLiteral("[Rios]")};
        for (int i = 0; i < 7; ++i) {
            const QString name = QStringLiteral("rio%1").arg(i);
            content.picture(name, QStringLiteral("Rio %1").arg(i));
            pictures << name;
        }
        content.images(pictures);
    }

    // The form is destroyed first. Then pending deferred deletions run, so no object from this
    // test is left alive when the display override is cleared or the next test starts.
    void TearDown() override
    {
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::setDisplayColorsOverride(std::nullopt);
    }

    // Shown at the design's client size (a gallery pane 447 wide: three
    // thumbnails to a row) and active, so that its keys reach it.
    TformVestro& open()
    {
        // OpenViewer is replaced so that opening a thumbnail only records its name in `viewed` and
        // no viewer window appears.
        form = std::make_unique<TformVestro>();
        form->OpenViewer = [this](const QString& name) { viewed << name; };
        makeActive(form.get());
        // The minimum size is cleared so the resize to the design's client size takes effect
        // exactly. Processing events then lets the layouts settle.
        form->setMinimumSize(0, 0);
        form->resize(632, 406);
        QApplication::processEvents();
        return *form;
    }

    // Selects a topic by its exact title, or its child at `child` when that is zero or more. In
    // these tests child 0 of Rios shows its text and child 1 its gallery. A missing title fails
    // the test and returns.
    void select(const QString& title, int child = -1)
    {
        // value(0) gives a null pointer when nothing matches, which the assertion below catches.
        QTreeWidgetItem* node = form->Topicos->findItems(title, Qt::MatchExactly).value(0);
        ASSERT_NE(node, nullptr);
        form->Topicos->setCurrentItem(child < 0 ? node : node->child(child));
        QApplication::processEvents();
    }

    // The gallery's keyboard position, or -1 when none of its thumbnails has focus.
    int focusedThumbnail() const { return form->Gallery->focusedThumbnail(); }

    ContentFolder content;
    FakeDialogs dialogs;
    // Made afresh by each open(). Assigning a new form destroys the previous one.
    std::unique_ptr<TformVestro> form;
    // Names passed to OpenViewer, in the order they were opened.
    QStringList viewed;
};

// Each case builds a fresh window in a starting state, puts focus in the tree or the text, sends
// one key and checks its effect. The print and export cases run only when the shown page offers
// that action.
TEST_F(KeyboardMain, keysRunTheShownActions)
{
    // Text shows Clima's text. Gallery shows the Rios pictures. JumpedFromRios follows Rios's link
    // to Clima, leaving Rios in the history.
    enum class Where { Text, Gallery, JumpedFromRios };
    struct Case {
        const char* name;
        Where where;
        std::function<void(TformVestro&)> focus;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::function<void(KeyboardMain&)> expect;
    };
    const auto inTree = [](TformVestro& f) { f.Topicos->setFocus(); };
    const auto inText = [](TformVestro& f) { f.html->setFocus(); };
    // Going back from Clima returns to Rios and takes Rios off the history, leaving it empty.
    const auto backToRios = [](KeyboardMain& t) {
        EXPECT_EQ(t.form->pTitulo->text(), QStringLiteral("Rios"));
        EXPECT_TRUE(t.form->TopicHistory.isEmpty());
    };
    // Backspace is kept by the text widget, so the topic and its history stay as the jump left
    // them.
    const auto stayedOnClima = [](KeyboardMain& t) {
        EXPECT_EQ(t.form->pTitulo->text(), QStringLiteral("Clima"));
        EXPECT_EQ(t.form->TopicHistory, QStringList{QStringLiteral("Rios")});
    };
    const Case cases[] = {
        {"Ctrl+P prints the text", Where::Text, inTree, Qt::Key_P, Qt::ControlModifier,
         [](KeyboardMain& t) { EXPECT_EQ(t.dialogs.printRequests, 1); }},
        {"Ctrl+P does nothing over a gallery", Where::Gallery, inTree, Qt::Key_P, Qt::ControlModifier,
         [](KeyboardMain& t) { EXPECT_EQ(t.dialogs.printRequests, 0); }},
        {"Ctrl+S exports the text", Where::Text, inText, Qt::Key_S, Qt::ControlModifier,
         [](KeyboardMain& t) { EXPECT_EQ(t.dialogs.saveRequests.size(), 1u); }},
        {"Ctrl+Q closes the window", Where::Text, inTree, Qt::Key_Q, Qt::ControlModifier,
         [](KeyboardMain& t) { EXPECT_FALSE(t.form->isVisible()); }},
        {"Alt+Left goes back from the tree", Where::JumpedFromRios, inTree, Qt::Key_Left, Qt::AltModifier, backToRios},
        {"Alt+Left goes back from the text", Where::JumpedFromRios, inText, Qt::Key_Left, Qt::AltModifier, backToRios},
        {"Backspace goes back from the tree", Where::JumpedFromRios, inTree, Qt::Key_Backspace, Qt::NoModifier,
         backToRios},
        {"Backspace in the text stays", Where::JumpedFromRios, inText, Qt::Key_Backspace, Qt::NoModifier,
         stayedOnClima},
        {"Alt+Left without a way back does nothing", Where::Text, inTree, Qt::Key_Left, Qt::AltModifier,
         [](KeyboardMain& t) { EXPECT_EQ(t.form->pTitulo->text(), QStringLiteral("Clima")); }},
    };
    // The fake dialogs live as long as the fixture, so their counters are reset for each case.
    // open() replaces the form, so no earlier case's state carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.printRequests = 0;
        dialogs.saveRequests.clear();
        open();
        switch (c.where) {
        case Where::Text:
            select(QStringLiteral("Clima"));
            break;
        case Where::Gallery:
            select(QStringLiteral("Rios"), 1);
            break;
        case Where::JumpedFromRios: {
            select(QStringLiteral("Rios"), 0);
            // `handled` is only the call's output argument; its value is not checked here.
            bool handled = false;
            form->htmlHotSpotClick(form->html, QStringLiteral("GOTO://Clima"), handled);
            QApplication::processEvents();
            // The back button is visible only when a way back exists, so this confirms the history
            // before the key is sent.
            ASSERT_FALSE(form->bBack->isHidden());
            break;
        }
        }
        // Focus is set after the selection and the jump, because either one may move it.
        c.focus(*form);
        press(form.get(), c.key, c.modifiers);
        QApplication::processEvents();
        c.expect(*this);
    }
}

// Two jumps, Rios to Clima and then back to Rios, leave a history of Rios, Clima. Each mouse back
// press pops one entry, whatever widget receives it.
TEST_F(KeyboardMain, theMousesBackButtonGoesBackAndKeepsTheRestOfTheHistory)
{
    open();
    select(QStringLiteral("Rios"), 0);
    bool handled = false;
    form->htmlHotSpotClick(form->html, QStringLiteral("GOTO://Clima"), handled);
    form->htmlHotSpotClick(form->html, QStringLiteral("GOTO://Rios"), handled);
    QApplication::processEvents();
    // Over the tree, where any other press empties the history.
    sendMouse(form->Topicos->viewport(), QEvent::MouseButtonPress, QPoint(5, 5), Qt::BackButton);
    EXPECT_EQ(form->pTitulo->text(), QStringLiteral("Clima"));
    EXPECT_EQ(form->TopicHistory, QStringList{QStringLiteral("Rios")});
    // Sent to the exit button, the back button still means "back". It does not exit: the title
    // returns to Rios and the history is empty.
    sendMouse(form->bSair, QEvent::MouseButtonPress, QPoint(2, 2), Qt::BackButton);
    EXPECT_EQ(form->pTitulo->text(), QStringLiteral("Rios"));
    // With no way back "Tópico Anterior" is hidden and the button does nothing.
    sendMouse(form->html, QEvent::MouseButtonPress, QPoint(5, 5), Qt::BackButton);
    EXPECT_EQ(form->pTitulo->text(), QStringLiteral("Rios"));
    EXPECT_TRUE(form->isVisible());
}

// After a jump the back button is visible, so from the tree Tab must visit it, then the text, then
// the four action buttons in order.
TEST_F(KeyboardMain, tabGoesInReadingOrder)
{
    open();
    select(QStringLiteral("Rios"), 0);
    bool handled = false;
    form->htmlHotSpotClick(form->html, QStringLiteral("GOTO://Clima"), handled);
    QApplication::processEvents();
    form->Topicos->setFocus(Qt::OtherFocusReason);
    const std::vector<QWidget*> expected{form->bBack, form->html, form->bImprimir, form->bCopiar, form->bExportar,
                                         form->bSair};
    for (QWidget* next : expected) {
        // Tab inside the text walks its links first.
        int presses = 0;
        // Tab is pressed again while focus stays in the text and the next stop is not the text
        // itself. This steps over any links inside the text. The cap of four presses makes a stuck
        // focus fail the check instead of looping forever.
        do
            press(form.get(), Qt::Key_Tab);
        while (next != form->html && QApplication::focusWidget() == form->html && ++presses < 4);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className() << " "
                                                    << QApplication::focusWidget()->metaObject()->className()
                                                    << QApplication::focusWidget()->accessibleName().toStdString();
    }
    // The exit button was reached by Tab, so it must show its focus mark.
    EXPECT_TRUE(form->bSair->showsFocusMark());
}

// Tab went from the text straight to "Imprimir", and a screen reader saw no
// link in it: a keyboard user could not follow one.
TEST_F(KeyboardMain, tabReachesEachLinkOfTheTextWithAFrameAndEnterFollowsIt)
{
    // Three links: one to a topic, one web address containing a space, and one file path. Tab
    // stops on each, and Enter treats each one differently.
    content.texts({u(u"[Rios]"),
                   u(u"<p>Veja o <a href=\"GOTO://Clima\">clima</a>, a <a href=\"http://exemplo.com.br/a b\">página</a> "
                     u"e o <a href=\"file:///etc/passwd\">arquivo</a>.</p>"),
                   u(u"[Clima]"), u(u"<p>Texto do clima.</p>")});
    QList<QUrl> opened;
    // The desktop URL opener is replaced so a followed web link is only recorded. The scope guard
    // puts back the default even when an assertion ends the test early.
    platform::shell::setUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    const auto restoreOpener = qScopeGuard([] { platform::shell::setUrlOpener({}); });
    // The program's accessibility support is installed before the form is built, so the queries
    // below see its interfaces for the text and its links.
    platform::installAccessibility();
    open();
    select(QStringLiteral("Rios"), 0);
    // Giving focus with a Tab reason is like tabbing into the text, so the next Tab goes to its
    // first link.
    form->html->setFocus(Qt::TabFocusReason);
    // The text without a framed link. It is used to check that the focus frame gets drawn.
    const QImage unfocused = form->html->grab().toImage();

    // Tab walks the links in order, each framed, then leaves the text.
    press(form.get(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->html);
    EXPECT_EQ(form->html->focusedLink(), QStringLiteral("GOTO://Clima"));
    EXPECT_NE(form->html->grab().toImage(), unfocused);
    press(form.get(), Qt::Key_Tab);
    EXPECT_EQ(form->html->focusedLink(), QStringLiteral("http://exemplo.com.br/a b"));
    press(form.get(), Qt::Key_Tab);
    EXPECT_EQ(form->html->focusedLink(), QStringLiteral("file:///etc/passwd"));
    press(form.get(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), form->html);
    // Shift+Tab comes back into the text, then back through its links.
    press(form.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->html);
    press(form.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form->html->focusedLink(), QStringLiteral("file:///etc/passwd"));
    press(form.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form->html->focusedLink(), QStringLiteral("http://exemplo.com.br/a b"));

    // Enter follows as a click would: a web address goes to the desktop
    // as it is written; a file is refused with the program's message.
    press(form.get(), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].host(), QStringLiteral("exemplo.com.br"));
    // Tab moves to the file link. Following it opens nothing new and shows one message, and the
    // topic stays Rios.
    press(form.get(), Qt::Key_Tab);
    press(form.get(), Qt::Key_Return);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(form->pTitulo->text(), QStringLiteral("Rios"));

    // A screen reader sees the links, named by their words, and presses one.
    QAccessibleInterface* area = QAccessible::queryAccessibleInterface(form->html->viewport());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->text(QAccessible::Name), QStringLiteral("Rios"));
    ASSERT_EQ(area->childCount(), 3);
    QAccessibleInterface* clima = area->child(0);
    EXPECT_EQ(clima->role(), QAccessible::Link);
    EXPECT_EQ(clima->text(QAccessible::Name), QStringLiteral("clima"));
    EXPECT_EQ(area->child(1)->text(QAccessible::Name), u(u"página"));
    // Link rectangles are in global coordinates, so the first link must overlap the viewport's
    // global rectangle.
    EXPECT_TRUE(clima->rect().intersects(QRect(form->html->viewport()->mapToGlobal(QPoint(0, 0)),
                                               form->html->viewport()->size())));
    // The text keeps its own description, with its words.
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(form->html);
    ASSERT_NE(text->textInterface(), nullptr);
    EXPECT_TRUE(text->textInterface()->text(0, text->textInterface()->characterCount()).contains(QStringLiteral("clima")));
    // Pressing the link through the screen reader's action follows it like a click: it goes to
    // Clima and records Rios in the history.
    clima->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_EQ(form->pTitulo->text(), QStringLiteral("Clima"));
    EXPECT_EQ(form->TopicHistory, QStringList{QStringLiteral("Rios")});

    // Enter follows a "GOTO://" link by the keyboard the same way.
    press(form.get(), Qt::Key_Left, Qt::AltModifier);
    ASSERT_EQ(form->pTitulo->text(), QStringLiteral("Rios"));
    form->html->setFocus(Qt::TabFocusReason);
    press(form.get(), Qt::Key_Tab);
    press(form.get(), Qt::Key_Enter);
    EXPECT_EQ(form->pTitulo->text(), QStringLiteral("Clima"));
}

// Each tooltip must name the control's key. "Alt+Esquerda" is how the program writes Alt+Left. The
// copy button is checked only for its own word, with no key. The banner image must carry an
// accessible name.
TEST_F(KeyboardMain, namedButtonsSayWhatTheyDoWithTheirKeysAndTheBannerHasAName)
{
    open();
    const struct {
        QWidget* control;
        const char* key;
    } cases[] = {
        {form->bImprimir, "Ctrl+P"}, {form->bExportar, "Ctrl+S"}, {form->bSair, "Ctrl+Q"},
        {form->bBack, "Alt+Esquerda"}, {form->bCopiar, "Copiar"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.control->toolTip().contains(QString::fromUtf8(c.key))) << c.control->toolTip().toStdString();
    EXPECT_EQ(form->iLogo->accessibleName(), QStringLiteral("Tessaly"));
}

// Seven thumbnails at three to a row. Left and Up stop at the edges. Right from the end of a row
// goes on to the next thumbnail. Down with no thumbnail directly below goes to the last one: Down
// from 4 gives 6, because 4 + 3 = 7 is past the end. Tab inside the gallery moves one thumbnail
// on.
TEST_F(KeyboardMain, galleryArrowsMoveByThumbnailAndRowAndEnterOrSpaceOpens)
{
    open();
    select(QStringLiteral("Rios"), 1);
    // Exactly seven thumbnails are needed, or the row arithmetic in the steps would not hold.
    ASSERT_EQ(form->Thumbs().size(), 7u);
    // Three to a row: 0 1 2 / 3 4 5 / 6. Tab from the tree reaches the first.
    form->Topicos->setFocus(Qt::OtherFocusReason);
    press(form.get(), Qt::Key_Tab);
    ASSERT_EQ(focusedThumbnail(), 0);
    EXPECT_TRUE(form->Gallery->sheet()->showsFocusMark());

    struct Step {
        int key;
        int focused;
    };
    // Each step is a key and the thumbnail expected to have focus after it.
    const Step steps[] = {
        {Qt::Key_Left, 0},  {Qt::Key_Right, 1}, {Qt::Key_Down, 4},  {Qt::Key_Down, 6}, {Qt::Key_Down, 6},
        {Qt::Key_Up, 3},    {Qt::Key_Right, 4}, {Qt::Key_Right, 5}, {Qt::Key_Up, 2},   {Qt::Key_Up, 2},
        {Qt::Key_Right, 3}, {Qt::Key_Right, 4}, {Qt::Key_Tab, 5},   {Qt::Key_Right, 6}, {Qt::Key_Right, 6},
    };
    for (const Step& step : steps) {
        press(form.get(), step.key);
        EXPECT_EQ(focusedThumbnail(), step.focused) << "after key " << step.key;
    }
    // The focused one is scrolled into view.
    const QRect shown(-form->scroll->widget()->pos(), form->scroll->viewport()->size());
    EXPECT_TRUE(shown.contains(form->Thumbs()[6].image)) << form->scroll->verticalScrollBar()->value();

    // Return opens rio6, Left moves to rio5, and Space opens it, so both names are recorded in
    // that order.
    press(form.get(), Qt::Key_Return);
    press(form.get(), Qt::Key_Left);
    press(form.get(), Qt::Key_Space);
    EXPECT_EQ(viewed, (QStringList{QStringLiteral("rio6"), QStringLiteral("rio5")}));
}

// The thumbnails are one control: Tab walks them inside it and leaves it
// after the last; Shift+Tab comes in at the last and walks back.
TEST_F(KeyboardMain, tabAndShiftTabWalkTheThumbnailsInOrder)
{
    open();
    select(QStringLiteral("Rios"), 1);
    ASSERT_EQ(form->Thumbs().size(), 7u);
    form->bSair->setFocus(Qt::OtherFocusReason);
    press(form.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedThumbnail(), 6);
    press(form.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedThumbnail(), 5);
    press(form.get(), Qt::Key_Tab);
    EXPECT_EQ(focusedThumbnail(), 6);
    press(form.get(), Qt::Key_Tab);
    EXPECT_EQ(focusedThumbnail(), -1);
    EXPECT_EQ(QApplication::focusWidget(), form->bSair);
}

// The tree is named "Tópicos", and the text takes the shown topic's title. Each action button is a
// Button whose name is its label and which offers the press action.
TEST_F(KeyboardMain, screenReadersSeeNamedTreeTextButtonsAndThumbnails)
{
    platform::installAccessibility();
    open();
    select(QStringLiteral("Clima"));
    const auto describe = [](QObject* object) { return QAccessible::queryAccessibleInterface(object); };
    EXPECT_EQ(describe(form->Topicos)->text(QAccessible::Name), u(u"Tópicos"));
    EXPECT_EQ(describe(form->html)->text(QAccessible::Name), QStringLiteral("Clima"));
    for (platform::LabelButton* action : {form->bImprimir, form->bCopiar, form->bExportar, form->bSair}) {
        QAccessibleInterface* button = describe(action);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_EQ(button->text(QAccessible::Name), action->text());
        EXPECT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }

    select(QStringLiteral("Rios"), 1);
    // Each thumbnail and then its caption, in gallery order, within the gallery.
    QAccessibleInterface* gallery = describe(form->Gallery->sheet());
    ASSERT_EQ(gallery->childCount(), 2 * int(form->Thumbs().size()));
    QAccessibleInterface* thumbnail = gallery->child(2 * 2);
    EXPECT_EQ(thumbnail->role(), QAccessible::Button);
    EXPECT_EQ(thumbnail->text(QAccessible::Name), QStringLiteral("Rio 2"));
    EXPECT_EQ(gallery->child(2 * 2 + 1)->text(QAccessible::Name), QStringLiteral("Rio 2"));
    // Pressing the thumbnail's button action opens its picture through OpenViewer, like Enter
    // does.
    thumbnail->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_EQ(viewed, QStringList{QStringLiteral("rio2")});
}

// ---------------------------------------------------------------------------
// The viewer

// "mar" (1000x500) has three legends: "Ilha" linked to "ilha", "Praia" plain,
// "Farol" linked to "farol".
class KeyboardViewer : public ::testing::Test {
public:
    // Three pictures are written as JPEG files with legend files. "ilha" links back to "mar", and
    // "farol" has no legends, so links can be followed in both directions and to a picture with no
    // stops.
    void SetUp() override
    {
        picture(QStringLiteral("mar"), QSize(1000, 500), QStringLiteral("O mar"),
                {QStringLiteral("Ilha"), QStringLiteral("Praia"), QStringLiteral("Farol")},
                {QStringLiteral("ilha"), QString(), QStringLiteral("farol")});
        picture(QStringLiteral("ilha"), QSize(500, 1000), QStringLiteral("A ilha"), {QStringLiteral("Mar")},
                {QStringLiteral("mar")});
        picture(QStringLiteral("farol"), QSize(800, 600), QStringLiteral("O farol"), {}, {});
    }

    // The viewer is destroyed and pending deferred deletions run before the next test builds its
    // own.
    void TearDown() override
    {
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The image is one solid colour, written as img/<name>.jpg, and its legends are written beside
    // it as img/<name>.txt in the format legendLines builds.
    void picture(const QString& name, QSize size, const QString& title, const QStringList& texts,
                 const QStringList& links)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(20, 40, 120));
        testsupport::writeFile(content.path(QStringLiteral("img/") + name + QStringLiteral(".jpg")),
                               platform::encodeJpeg(image));
        content.write(QStringLiteral("img/") + name + QStringLiteral(".txt"), legendLines(title, size, texts, links));
    }

    // The size is fixed and the picture name is set before makeActive shows the window.
    TformImg& open(const QString& name = QStringLiteral("mar"))
    {
        form = std::make_unique<TformImg>();
        form->setMinimumSize(0, 0);
        form->resize(632, 408);
        form->ImageName = name;
        makeActive(form.get());
        return *form;
    }

    ContentFolder content;
    FakeDialogs dialogs;
    std::unique_ptr<TformImg> form;
    // Set in the key test after each case's setup step and before its key, so the zoom factors
    // compare against the width just before the key.
    int before = 0;  // the picture's width before a key
};

// Each case opens the viewer on "mar", runs a setup step, sends one key and checks the result.
TEST_F(KeyboardViewer, keysZoomSwitchLegendsGoBackCloseOutputAndScroll)
{
    struct Case {
        const char* name;
        std::function<void(TformImg&)> before;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::function<void(KeyboardViewer&)> expect;
    };
    const auto nothing = [](TformImg&) {};
    // Two zoom-in clicks first make the picture larger than its pane, so the zoom-out and scroll
    // cases start from a picture that has scroll range.
    const auto zoomTwice = [](TformImg& f) {
        f.bMaisZoomClick();
        f.bMaisZoomClick();
    };
    // One zoom in step multiplies the width by 1.2 and one zoom out step by 0.75, each rounded. A
    // width of 500 becomes 600 or 375.
    const auto zoomedIn = [](KeyboardViewer& t) { EXPECT_EQ(t.form->iFigura->width(), qRound(t.before * 1.2)); };
    const auto zoomedOut = [](KeyboardViewer& t) { EXPECT_EQ(t.form->iFigura->width(), qRound(t.before * 0.75)); };
    // Following the first linked legend, "Ilha", leaves "mar" in the history for the back keys.
    const auto viaIlha = [](TformImg& f) { f.iFigura->pressLink(0); };
    const auto backOnMar = [](KeyboardViewer& t) {
        EXPECT_EQ(t.form->ImageName, QStringLiteral("mar"));
        EXPECT_TRUE(t.form->History.isEmpty());
    };
    const Case cases[] = {
        {"+ zooms in", nothing, Qt::Key_Plus, Qt::NoModifier, zoomedIn},
        {"= zooms in", nothing, Qt::Key_Equal, Qt::NoModifier, zoomedIn},
        {"Ctrl++ zooms in", nothing, Qt::Key_Plus, Qt::ControlModifier, zoomedIn},
        {"- zooms out", zoomTwice, Qt::Key_Minus, Qt::NoModifier, zoomedOut},
        {"Ctrl+- zooms out", zoomTwice, Qt::Key_Minus, Qt::ControlModifier, zoomedOut},
        {"L hides the legends", nothing, Qt::Key_L, Qt::NoModifier,
         [](KeyboardViewer& t) { EXPECT_FALSE(t.form->cbLegendas->isChecked()); }},
        {"Alt+Left goes back", viaIlha, Qt::Key_Left, Qt::AltModifier, backOnMar},
        {"Backspace goes back", viaIlha, Qt::Key_Backspace, Qt::NoModifier, backOnMar},
        {"Backspace without history stays", nothing, Qt::Key_Backspace, Qt::NoModifier,
         [](KeyboardViewer& t) { EXPECT_TRUE(t.form->isVisible()); }},
        {"Escape closes and empties the history", viaIlha, Qt::Key_Escape, Qt::NoModifier,
         [](KeyboardViewer& t) {
             EXPECT_FALSE(t.form->isVisible());
             EXPECT_TRUE(t.form->History.isEmpty());
         }},
        {"Ctrl+P prints", nothing, Qt::Key_P, Qt::ControlModifier,
         [](KeyboardViewer& t) { EXPECT_EQ(t.dialogs.printRequests, 1); }},
        {"Ctrl+S exports", nothing, Qt::Key_S, Qt::ControlModifier,
         [](KeyboardViewer& t) { EXPECT_EQ(t.dialogs.saveRequests.size(), 1u); }},
        {"Ctrl+C copies", nothing, Qt::Key_C, Qt::ControlModifier,
         [](KeyboardViewer& t) {
             EXPECT_EQ(t.dialogs.texts(), QStringList{u(u"Imagem copiada para a área de transferência")});
         }},
        {"Down scrolls a zoomed picture", zoomTwice, Qt::Key_Down, Qt::NoModifier,
         [](KeyboardViewer& t) { EXPECT_GT(t.form->scroll->verticalScrollBar()->value(), 0); }},
        {"Right scrolls a zoomed picture", zoomTwice, Qt::Key_Right, Qt::NoModifier,
         [](KeyboardViewer& t) { EXPECT_GT(t.form->scroll->horizontalScrollBar()->value(), 0); }},
        {"Page Down scrolls a page", zoomTwice, Qt::Key_PageDown, Qt::NoModifier,
         [](KeyboardViewer& t) {
             // Page Down moves one page step from the top, or to the maximum when the range is
             // shorter than a page.
             EXPECT_EQ(t.form->scroll->verticalScrollBar()->value(),
                       std::min(t.form->scroll->verticalScrollBar()->pageStep(),
                                t.form->scroll->verticalScrollBar()->maximum()));
         }},
    };
    // The dialog counters and messages are shared by all cases, so they are cleared before each
    // fresh viewer is opened.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.printRequests = 0;
        dialogs.saveRequests.clear();
        dialogs.messages.clear();
        open();
        c.before(*form);
        QApplication::processEvents();
        before = form->iFigura->width();
        press(form.get(), c.key, c.modifiers);
        QApplication::processEvents();
        c.expect(*this);
    }
}

// F11 makes the window fill the screen and refits the picture to the larger pane. The first Escape
// only leaves full screen, restoring the geometry and the fitted width. Closing while in full
// screen must not make the next showing full screen.
TEST_F(KeyboardViewer, f11FillsTheScreenAndEscapeLeavesItBeforeItCloses)
{
    TformImg& viewer = open();
    const QRect windowed = viewer.geometry();
    const QRect screen = viewer.screen()->geometry();
    const int fitted = viewer.iFigura->width();

    press(&viewer, Qt::Key_F11);
    QApplication::processEvents();
    EXPECT_TRUE(viewer.isFullScreen());
    EXPECT_EQ(viewer.geometry(), screen);
    // The picture is fitted to the larger pane, the banner spans the screen.
    EXPECT_GT(viewer.iFigura->width(), fitted);
    EXPECT_EQ(viewer.pTopo->width(), screen.width());

    press(&viewer, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_FALSE(viewer.isFullScreen());
    EXPECT_EQ(viewer.geometry(), windowed);
    EXPECT_EQ(viewer.iFigura->width(), fitted);

    // F11 again goes back too; closed in full screen, the next opening is in a window.
    press(&viewer, Qt::Key_F11);
    press(&viewer, Qt::Key_F11);
    QApplication::processEvents();
    EXPECT_FALSE(viewer.isFullScreen());
    // Full screen is turned on again, then the window is closed with the back button. Shown again,
    // it must open in a window, where Escape closes it at once.
    press(&viewer, Qt::Key_F11);
    QApplication::processEvents();
    viewer.bVoltar->click();
    EXPECT_FALSE(viewer.isVisible());
    makeActive(&viewer);
    EXPECT_FALSE(viewer.isFullScreen());
    press(&viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer.isVisible());
}

// Both Ctrl+0 and 0 alone undo two zoom steps and a horizontal scroll. The picture returns to its
// fitted geometry, and a maximum of zero shows there is no horizontal scroll range left.
TEST_F(KeyboardViewer, ctrl0AndZeroGoBackToTheFittedPicture)
{
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers()}) {
        TformImg& viewer = open();
        const QRect fitted = viewer.iFigura->geometry();
        viewer.bMaisZoomClick();
        viewer.bMaisZoomClick();
        viewer.scroll->horizontalScrollBar()->setValue(50);
        ASSERT_NE(viewer.iFigura->geometry(), fitted);
        press(&viewer, Qt::Key_0, modifiers);
        EXPECT_EQ(viewer.iFigura->geometry(), fitted);
        EXPECT_EQ(viewer.scroll->horizontalScrollBar()->maximum(), 0);
    }
}

// Legend stops are numbered by their place in the legend file, and -1 means none. "Praia" has no
// link, so Tab moves from 0 to 2. The mark is drawn only while a legend has focus.
TEST_F(KeyboardViewer, tabWalksTheLinkedLegendsAndEnterFollowsOne)
{
    TformImg& viewer = open();
    const QImage plain = viewer.iFigura->grab().toImage();
    viewer.bVoltar->setFocus(Qt::OtherFocusReason);
    press(&viewer, Qt::Key_Tab);
    ASSERT_TRUE(viewer.iFigura->hasFocus());
    EXPECT_EQ(viewer.iFigura->focusedLegend(), 0);
    EXPECT_NE(viewer.iFigura->grab().toImage(), plain);  // the mark is drawn
    press(&viewer, Qt::Key_Tab);  // past the plain "Praia"
    EXPECT_EQ(viewer.iFigura->focusedLegend(), 2);
    // Key_Backtab goes back a stop. From the first legend it leaves the picture for the button
    // before it, and the drawing returns to the plain grab.
    press(&viewer, Qt::Key_Backtab);
    EXPECT_EQ(viewer.iFigura->focusedLegend(), 0);
    press(&viewer, Qt::Key_Backtab);  // out of the pane, back up the left panel
    EXPECT_TRUE(viewer.bVoltar->hasFocus());
    EXPECT_EQ(viewer.iFigura->focusedLegend(), -1);
    EXPECT_EQ(viewer.iFigura->grab().toImage(), plain);

    // Shift+Tab from the first stop comes round to the last legend.
    viewer.bImprimir->setFocus(Qt::OtherFocusReason);
    press(&viewer, Qt::Key_Backtab);
    EXPECT_EQ(viewer.iFigura->focusedLegend(), 2);
    press(&viewer, Qt::Key_Return);
    EXPECT_EQ(viewer.ImageName, QStringLiteral("farol"));
    EXPECT_EQ(viewer.History, QStringList{QStringLiteral("mar")});

    // With the legends hidden the pane is one stop with nothing to follow.
    press(&viewer, Qt::Key_Backspace);
    viewer.cbLegendas->setChecked(false);
    viewer.bVoltar->setFocus(Qt::OtherFocusReason);
    press(&viewer, Qt::Key_Tab);
    EXPECT_TRUE(viewer.iFigura->hasFocus());
    EXPECT_EQ(viewer.iFigura->focusedLegend(), -1);
    press(&viewer, Qt::Key_Return);
    EXPECT_EQ(viewer.ImageName, QStringLiteral("mar"));
}

TEST_F(KeyboardViewer, tabGoesDownTheLeftPanelThenToThePicture)
{
    // Following a link, going back, then following it again ends on "ilha" with "mar" in the
    // history, so "Imagem Anterior" is shown and takes part in the tab order.
    TformImg& viewer = open();
    viewer.iFigura->pressLink(0);
    press(&viewer, Qt::Key_Backspace);
    viewer.iFigura->pressLink(0);  // "Imagem Anterior" shown
    viewer.bVoltar->setFocus(Qt::OtherFocusReason);
    // "Exibir Legendas" is one stop, its check box (it was two: the box and its label).
    const std::vector<QWidget*> expected{viewer.iFigura,    viewer.bImprimir,  viewer.bCopiar,   viewer.bExportar,
                                         viewer.bMaisZoom,  viewer.bMenosZoom, viewer.cbLegendas, viewer.bAnterior,
                                         viewer.bVoltar,    viewer.iFigura};
    // "ilha" has one linked legend, so each Tab into the picture lands on it and the next Tab
    // leaves. The list ends by coming round past the back button to the picture again.
    for (QWidget* next : expected) {
        press(&viewer, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << QApplication::focusWidget()->metaObject()->className();
    }
}

// Each listed string must appear in the control's tooltip, and a control may be checked for
// several. Both the legends button and its check box must mention the L key.
TEST_F(KeyboardViewer, namedButtonsSayWhatTheyDoWithTheirKeysAndTheBannerHasAName)
{
    TformImg& viewer = open();
    const struct {
        QWidget* control;
        const char* key;
    } viewerCases[] = {
        {viewer.bImprimir, "Ctrl+P"}, {viewer.bCopiar, "Ctrl+C"},   {viewer.bExportar, "Ctrl+S"},
        {viewer.bMaisZoom, "+"},      {viewer.bMaisZoom, "roda"},   {viewer.bMenosZoom, "-"},
        {viewer.bMenosZoom, "roda"},  {viewer.bLegendas, "(L)"},    {viewer.cbLegendas, "(L)"},
        {viewer.bAnterior, "Alt+Esquerda"}, {viewer.bVoltar, "Esc"},
    };
    for (const auto& c : viewerCases)
        EXPECT_TRUE(c.control->toolTip().contains(QString::fromUtf8(c.key))) << c.control->toolTip().toStdString();
    EXPECT_EQ(viewer.iTopo->accessibleName(), QStringLiteral("Tessaly"));

}

// Maximised, the banner stopped at the 632 pixels of its artwork.
TEST_F(KeyboardViewer, theBannerRunsAcrossAWindowWiderThanItsArtwork)
{
    TformImg& viewer = open();
    // The banner's own pixmap is kept. The wider banner is checked against it, and its size must
    // not change when the window grows.
    const QImage artwork = viewer.iTopo->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    const int artworkWidth = artwork.width();
    ASSERT_GT(artworkWidth, 0);
    viewer.resize(1400, 700);
    QApplication::processEvents();
    const QImage wide = viewer.pTopo->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(wide.width(), 1400);
    // The artwork as it is, then its last column on to the right edge.
    EXPECT_EQ(viewer.iTopo->pixmap().toImage().size(), artwork.size());
    // Rows 0 to 40 are sampled every 5 pixels. Column 100 and the artwork's last column must match
    // the artwork. Columns 900 and 1399 lie past its width and must repeat that last column.
    for (int y = 0; y < 41; y += 5) {
        EXPECT_EQ(wide.pixel(100, y), artwork.pixel(100, y)) << y;
        EXPECT_EQ(wide.pixel(artworkWidth - 1, y), artwork.pixel(artworkWidth - 1, y)) << y;
        EXPECT_EQ(wide.pixel(900, y), artwork.pixel(artworkWidth - 1, y)) << y;
        EXPECT_EQ(wide.pixel(1399, y), artwork.pixel(artworkWidth - 1, y)) << y;
    }
}

// The check box and the zoom button are named by their labels. The picture is a Graphic named by
// its title, and its description lists every legend, plain ones included. Only linked legends
// become Link children, so "Farol", legend 2, is child 1.
TEST_F(KeyboardViewer, screenReadersSeeThePictureItsLegendsAndPressTheLinks)
{
    platform::installAccessibility();
    TformImg& viewer = open();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(viewer.cbLegendas)->text(QAccessible::Name),
              QStringLiteral("Exibir Legendas"));
    QAccessibleInterface* zoom = QAccessible::queryAccessibleInterface(viewer.bMaisZoom);
    EXPECT_EQ(zoom->role(), QAccessible::Button);
    EXPECT_EQ(zoom->text(QAccessible::Name), QStringLiteral("+ Zoom"));

    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(viewer.iFigura);
    EXPECT_EQ(picture->role(), QAccessible::Graphic);
    EXPECT_EQ(picture->text(QAccessible::Name), QStringLiteral("O mar"));
    EXPECT_EQ(picture->text(QAccessible::Description), QStringLiteral("Ilha; Praia; Farol"));
    ASSERT_EQ(picture->childCount(), 2);
    QAccessibleInterface* farol = picture->child(1);
    EXPECT_EQ(farol->role(), QAccessible::Link);
    EXPECT_EQ(farol->text(QAccessible::Name), QStringLiteral("Farol"));
    EXPECT_EQ(farol->parent(), picture);
    EXPECT_EQ(picture->indexOfChild(farol), 1);
    // The link's rectangle is the legend's box mapped to global coordinates, so both must share a
    // centre.
    EXPECT_EQ(farol->rect().center(), viewer.iFigura->mapToGlobal(viewer.iFigura->legendBox(2).center()));
    farol->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_EQ(viewer.ImageName, QStringLiteral("farol"));

    // The new picture's own name, and no links where it has none.
    picture = QAccessible::queryAccessibleInterface(viewer.iFigura);
    EXPECT_EQ(picture->text(QAccessible::Name), QStringLiteral("O farol"));
    EXPECT_EQ(picture->childCount(), 0);
}

}  // namespace
