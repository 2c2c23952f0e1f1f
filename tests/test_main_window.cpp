// The main window: creation and its checks, the topic tree, what a selection
// shows, "GOTO://" links with the topic history, and outside links.

#include "vestro_main.h"

#include "application.h"
#include "cursors.h"
#include "display.h"
#include "htmlview.h"
#include "shell.h"
#include "testsupport.h"
#include "vestro_uteis.h"
#include "widgets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QTextDocument>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QString u(const char16_t* text)
{
    return QString::fromUtf16(text);
}

const QString kTexto = u(u"Texto Explicativo");
const QString kImagens = u(u"Imagens de Referência");
const QString kLowColorMessage = u(
    u"Para funcionar adequadamente, este programa precisa de vídeo com cores em 16 bits ou mais. "
    u"Verifique as preferências de vídeo no Painel de Controle e tente novamente");
const QString kNoBrowserMessage = u(u"Para visitar sites da Internet é necessário ter o Internet Explorer instalado");

using testsupport::click;
using testsupport::sendMouse;

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::clearTerminateRequest();
        platform::setDisplayColorsOverride(platform::DisplayColors{24, 0});
        platform::shell::setUrlOpener([this](const QUrl& url) {
            opened << url.toString();
            return openerWorks;
        });
        content.topics({u(u"; Tópicos de teste"), u(u"Rios"), u(u"*Mapas"), u(u"Clima"), QString(), u(u"*Solo"),
                        u(u"Água"), u(u" Serra")});
        content.images({u(u"[Rios]"), u(u"rio1"), u(u"rio2"), QString(), u(u"[MAPAS]"), u(u"mapa1"), u(u"[Água]"),
                        u(u"  *  "), u(u"[Solo]"), QString()});
        content.texts({
            u(u"[Rios]"),
            u(u"<p>Texto dos rios. <a href=\"goto://clima\">clima</a></p>"),
            u(u"[Clima]"),
            u(u"<p>Texto do clima.</p>"),
            u(u"[Solo]"),
            u(u"<p>Texto do solo.</p>"),
            u(u"[Mapas]"),
            u(u"<p>Texto dos mapas.</p>"),
            u(u"[Água]"),
            u(u"<p>Texto da água.</p><p><img src=\"..\\Prev\\RIO1.jpg\"></p>"),
        });
        content.picture(QStringLiteral("rio1"), QStringLiteral("Rio Um"));
        content.picture(QStringLiteral("rio2"), QStringLiteral("Rio Dois"));
        content.picture(QStringLiteral("mapa1"), QStringLiteral("Mapa"));
    }

    void TearDown() override
    {
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::setDisplayColorsOverride(std::nullopt);
        platform::shell::setUrlOpener({});
        platform::clearTerminateRequest();
    }

    TformVestro& open()
    {
        form = std::make_unique<TformVestro>();
        form->OpenViewer = [this](const QString& name) { viewed << name; };
        return *form;
    }

    // Shown, so that widgets have their sizes and the mouse can reach them.
    TformVestro& openShown()
    {
        open().show();
        QApplication::processEvents();
        form->TopicHistory.clear();
        return *form;
    }

    QStringList rootTitles() const
    {
        QStringList titles;
        for (int i = 0; i < form->Topicos->topLevelItemCount(); ++i)
            titles << form->Topicos->topLevelItem(i)->text(0);
        return titles;
    }

    QTreeWidgetItem* root(const QString& title) const
    {
        const auto found = form->Topicos->findItems(title, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }

    void select(const QString& title, const QString& child = QString())
    {
        QTreeWidgetItem* node = root(title);
        ASSERT_NE(node, nullptr) << title.toStdString();
        if (!child.isEmpty()) {
            ASSERT_EQ(node->childCount(), 2) << title.toStdString();
            node = node->child(child == kTexto ? 0 : 1);
        }
        form->Topicos->setCurrentItem(node);
    }

    void follow(const QString& src)
    {
        bool handled = false;
        form->htmlHotSpotClick(form->html, src, handled);
        EXPECT_TRUE(handled);
    }

    bool showsText() const { return !form->html->isHidden() && form->scroll->isHidden(); }
    bool showsGallery() const
    {
        return form->html->isHidden() && !form->scroll->isHidden() && !form->lTitulo->isHidden();
    }
    bool outputLabelsShown() const
    {
        return !form->bImprimir->isHidden() && !form->bCopiar->isHidden() && !form->bExportar->isHidden();
    }

    testsupport::ContentFolder content;
    testsupport::FakeDialogs dialogs;
    std::unique_ptr<TformVestro> form;
    QStringList opened;
    QStringList viewed;
    bool openerWorks = true;
};

// ---------------------------------------------------------------------------
// Creation

TEST_F(MainWindow, buildsOneNodePerTopicWithSubItemsOnlyForUnmarkedTopicsWithPictures)
{
    open();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tessaly"));
    // The comment and the empty line are skipped; "*" is dropped; " Serra" keeps its blank.
    EXPECT_EQ(rootTitles(), (QStringList{u(u"Rios"), u(u"Mapas"), u(u"Clima"), u(u"Solo"), u(u"Água"), u(u" Serra")}));

    struct Case {
        QString title;
        bool subItems;
    };
    const Case cases[] = {
        {u(u"Rios"), true},     // pictures listed by name
        {u(u"Mapas"), false},   // marked, although it has pictures
        {u(u"Clima"), false},   // no section: no pictures
        {u(u"Solo"), false},    // marked, empty section
        {u(u"Água"), true},     // "*": every picture of the image folder
        {u(u" Serra"), false},  // no section
    };
    for (const Case& c : cases) {
        QTreeWidgetItem* node = root(c.title);
        ASSERT_NE(node, nullptr) << c.title.toStdString();
        if (c.subItems) {
            ASSERT_EQ(node->childCount(), 2) << c.title.toStdString();
            EXPECT_EQ(node->child(0)->text(0), kTexto);
            EXPECT_EQ(node->child(1)->text(0), kImagens);
            EXPECT_EQ(node->child(0)->childCount() + node->child(1)->childCount(), 0);
        } else {
            EXPECT_EQ(node->childCount(), 0) << c.title.toStdString();
        }
    }
}

// A tree of many topics leaves the sub-items of the nodes far down for when
// they are needed; those nodes look the same (an expand indicator, nothing
// for a marked topic or one without pictures) and every way to reach a
// sub-item finds it.
TEST_F(MainWindow, farNodesOfALongTreeGetTheirSubItemsWhenFirstNeeded)
{
    QStringList topics;
    for (int i = 0; i < 1200; ++i)
        topics << QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0'));
    topics[1103] = QStringLiteral("*T1103");
    content.topics(topics);
    QStringList images;
    for (const char* title : {"[T1100]", "[T1101]", "[T1102]", "[T1103]"})
        images << QString::fromLatin1(title) << QStringLiteral("rio1");
    content.images(images);
    content.texts({QStringLiteral("[T1100]"), QStringLiteral("<p>cem</p>"), QStringLiteral("[T1101]"), QStringLiteral("<p>cento e um</p>")});

    const auto hasIndicator = [this](const QString& title) {
        return form->Topicos->model()->hasChildren(form->Topicos->indexFromItem(root(title)));
    };
    const auto hasSubItems = [this](const QString& title) {
        QTreeWidgetItem* node = root(title);
        return node->childCount() == 2 && node->child(0)->text(0) == kTexto && node->child(1)->text(0) == kImagens;
    };

    struct Case {
        const char* way;
        QString topic;                     // whose sub-items are reached
        std::function<void()> reach;
        std::function<QTreeWidgetItem*()> current;  // the node then selected, if any
    };
    const Case cases[] = {
        {"expanded", QStringLiteral("T1101"), [this] { root(QStringLiteral("T1101"))->setExpanded(true); }, {}},
        {"expanded by the view", QStringLiteral("T1102"),
         [this] { form->Topicos->expand(form->Topicos->indexFromItem(root(QStringLiteral("T1102")))); }, {}},
        {"selected", QStringLiteral("T1101"), [this] { select(QStringLiteral("T1101")); },
         [this] { return root(QStringLiteral("T1101")); }},
        // The first sub-item of that name in tree order.
        {"a jump to a sub-item", QStringLiteral("T1100"),
         [this] {
             select(QStringLiteral("T0000"));
             follow(u(u"GOTO://imagens de referência"));
         },
         [this] { return root(QStringLiteral("T1100"))->child(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        open();
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(form->Topicos->topLevelItemCount(), 1200);
        for (const char* title : {"T1100", "T1101", "T1102"})
            EXPECT_TRUE(hasIndicator(QString::fromLatin1(title))) << title;
        for (const char* title : {"T0000", "T1099", "T1103", "T1104"})
            EXPECT_FALSE(hasIndicator(QString::fromLatin1(title))) << title;

        c.reach();
        EXPECT_TRUE(hasSubItems(c.topic));
        // A jump selects the sub-item as in a short tree, leaving its node as it was.
        EXPECT_EQ(root(c.topic)->isExpanded(), QString::fromLatin1(c.way) != QStringLiteral("a jump to a sub-item"));
        EXPECT_TRUE(hasIndicator(c.topic));
        EXPECT_EQ(root(QStringLiteral("T1103"))->childCount(), 0);
        if (c.current) {
            EXPECT_EQ(form->Topicos->currentItem(), c.current());
            EXPECT_EQ(form->pTitulo->text(), c.topic);
        }
    }
}

// A very long list has the nodes of its first screens made with the window
// and the rest just after its first paint; whatever needs a node further
// down before then gets the whole tree, in order, with the last topic's
// pictures looked up as after a tree built at once.
TEST_F(MainWindow, farNodesOfAVeryLongListComeWithTheFirstPaintOrWhenNeeded)
{
    constexpr int kTopics = 2500;
    QStringList topics;
    for (int i = 0; i < kTopics; ++i)
        topics << QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0'));
    content.topics(topics);
    content.images({QStringLiteral("[T2400]"), QStringLiteral("rio1"), QStringLiteral("[T2499]"), QStringLiteral("rio2")});
    content.texts({QStringLiteral("[T0000]"), QStringLiteral("<p>zero</p>"), QStringLiteral("[T2400]"),
                   QStringLiteral("<p>dois mil e quatrocentos</p>")});

    struct Case {
        const char* way;
        std::function<void()> reach;
        bool selectsFarTopic;
    };
    const Case cases[] = {
        {"the first paint",
         [this] {
             form->show();
             for (int turn = 0; turn < 200 && form->Topicos->topLevelItemCount() < kTopics; ++turn)
                 QApplication::processEvents(QEventLoop::AllEvents, 20);
         },
         false},
        {"a jump before any paint",
         [this] {
             select(QStringLiteral("T0000"));
             follow(QStringLiteral("GOTO://t2400"));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        open();
        // The pictures of the last topic, as after looking every topic up,
        // before any node past the first screens is made.
        EXPECT_EQ(form->ImageNames, QStringList{QStringLiteral("rio2")});
        c.reach();
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(form->Topicos->topLevelItemCount(), kTopics);
        EXPECT_EQ(rootTitles(), topics);
        QTreeWidgetItem* far = root(QStringLiteral("T2400"));
        EXPECT_TRUE(form->Topicos->model()->hasChildren(form->Topicos->indexFromItem(far)));
        EXPECT_FALSE(form->Topicos->model()->hasChildren(form->Topicos->indexFromItem(root(QStringLiteral("T2401")))));
        // Making the rest of the tree changes no topic's pictures: those of
        // T0000 (none), looked up when it was shown, are the ones held.
        if (c.selectsFarTopic) {
            EXPECT_EQ(form->pTitulo->text(), QStringLiteral("T2400"));
            EXPECT_TRUE(form->ImageNames.isEmpty());
        }
        form.reset();
    }
}

// Long lists have most of their nodes made after the first paint; nothing
// else may wait for them. Each case runs on a list just under the length
// where that starts and on one past it, and both must behave as a tree made
// whole at the start does.
class LongTopicList : public MainWindow, public ::testing::WithParamInterface<int> {
protected:
    // `count` topics: "*Galeria" (pictures p1 and p2) first, "Ultimo" (only
    // p2) last, and "T<n>" between.
    void writeList(int count, const QStringList& moreImages = {})
    {
        QStringList topics{QStringLiteral("*Galeria")};
        for (int i = 1; i < count - 1; ++i)
            topics << QStringLiteral("T%1").arg(i);
        topics << QStringLiteral("Ultimo");
        content.topics(topics);
        content.images(QStringList{QStringLiteral("[Galeria]"), QStringLiteral("p1"), QStringLiteral("p2"),
                                   QStringLiteral("[Ultimo]"), QStringLiteral("p2")} + moreImages);
        content.texts({QStringLiteral("[T1]"), QStringLiteral("<p>Figura:</p><p><img src=\"p1.jpg\"></p>")});
        content.picture(QStringLiteral("p1"), QStringLiteral("Primeira"));
        content.picture(QStringLiteral("p2"), QStringLiteral("Segunda"));
    }

    void paintAndCompleteTheTree(int count)
    {
        form->show();
        for (int turn = 0; turn < 200 && form->Topicos->topLevelItemCount() < count; ++turn)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
};

INSTANTIATE_TEST_SUITE_P(JustUnderAndPastTheLongListLength, LongTopicList, ::testing::Values(1999, 2501));

// The tree made after the first paint once looked the last topic's pictures
// up again, under a gallery already on screen: its first thumbnail opened
// the last topic's picture, its second nothing.
TEST_P(LongTopicList, aGalleryOnScreenKeepsItsPicturesWhenTheRestOfTheTreeIsMade)
{
    writeList(GetParam());
    open();
    // As a window manager gives the window the focus: the first node.
    form->Topicos->setCurrentItem(form->Topicos->topLevelItem(0));
    ASSERT_TRUE(showsGallery());
    paintAndCompleteTheTree(GetParam());
    ASSERT_EQ(form->Topicos->topLevelItemCount(), GetParam());
    ASSERT_EQ(form->Thumbs().size(), 2u);
    click(form->Gallery->sheet(), form->Thumbs()[0].image.center());
    click(form->Gallery->sheet(), form->Thumbs()[1].image.center());
    EXPECT_EQ(viewed, (QStringList{QStringLiteral("p1"), QStringLiteral("p2")}));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

// A "*" topic far down the list once made the image folder current only when
// its node was made, after the first paint: the first text's picture did not
// resolve and was drawn as a thin bar.
TEST_P(LongTopicList, aStarTopicFarDownMakesTheImageFolderCurrentWithTheWindow)
{
    const int count = GetParam();
    writeList(count, {QStringLiteral("[T%1]").arg(count - 101), QStringLiteral(" * ")});
    open();
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(),
              QFileInfo(content.path(QStringLiteral("img"))).canonicalFilePath());
    // The last topic's pictures are looked up last, as after every other.
    EXPECT_EQ(form->ImageNames, QStringList{QStringLiteral("p2")});
    select(QStringLiteral("T1"));
    ASSERT_TRUE(showsText());
    const QVariant image = form->html->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("p1.jpg")));
    EXPECT_EQ(image.value<QImage>().size(), QSize(320, 240));
}

// A "*" topic far down the list whose image folder is missing once reported
// its error over a window already painted. It is reported as the window is
// made, and the tree ends at that topic.
TEST_P(LongTopicList, aStarTopicFarDownWithoutItsFolderIsReportedBeforeTheWindowShows)
{
    const int count = GetParam();
    const int failing = count - 201;
    writeList(count, {QStringLiteral("[T%1]").arg(failing), QStringLiteral("*")});
    QDir(content.path(QStringLiteral("img"))).removeRecursively();
    open();
    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Cannot open folder "))) << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(form->ImageNames.isEmpty());
    // (Made without a paint: a window given the focus would select the first
    // topic, whose gallery is missing too.)
    form->CompleteTopicTree();
    EXPECT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(form->Topicos->topLevelItemCount(), failing + 1);
    EXPECT_EQ(form->Topicos->topLevelItem(failing)->text(0), QStringLiteral("T%1").arg(failing));
    EXPECT_EQ(form->Topicos->topLevelItem(failing)->childCount(), 0);
}

// A topic list of a million lines once took 4.6 s and 706 MB to make into a
// tree. Past 100,000 topics only the first 100,000 get a node, and the
// author is told as the window is made; the rest of the program goes on.
TEST_F(MainWindow, aListPastTheTopicLimitIsCutThereAndSaysSo)
{
    struct Case {
        int topics;
        bool measured;  // the hostile case: bounded in time and memory
    };
    for (const Case c : {Case{100000, false}, Case{100001, false}, Case{1000000, true}}) {
        SCOPED_TRACE(c.topics);
        QByteArray list("; lista\r\n");
        list.reserve(c.topics * 9);
        for (int i = 0; i < c.topics; ++i)
            list += "T" + QByteArray::number(i) + "\r\n";
        testsupport::writeFile(content.path(QStringLiteral("topicos.txt")), list);
        dialogs.messages.clear();
        const testsupport::ResourceMeter meter;
        open();
        form->CompleteTopicTree();
        const double cpu = meter.cpuSeconds();
        const double megabytes = meter.peakGrowthMegabytes();
        const bool past = c.topics > 100000;
        ASSERT_EQ(dialogs.messages.size(), past ? 1u : 0u) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        if (past) {
            EXPECT_EQ(dialogs.messages[0].text,
                      QStringLiteral("O arquivo %1 tem mais de 100.000 tópicos: só os 100.000 primeiros são mostrados.")
                          .arg(content.path(QStringLiteral("topicos.txt"))));
        }
        ASSERT_EQ(form->Topicos->topLevelItemCount(), 100000);
        EXPECT_EQ(form->Topicos->topLevelItem(99999)->text(0), QStringLiteral("T99999"));
        if (c.measured)
            std::printf("           %.2f s of CPU, peak memory %+.0f MB\n", cpu, megabytes);
        if (c.measured && !testsupport::kSanitizedBuild) {
            EXPECT_LT(cpu, 1.5);
            EXPECT_LT(megabytes, 300);
        }
        form.reset();
    }
}

// An author rewrites "textos.txt" in place (same file, cut to its first
// 2,000 bytes) while the program runs. The texts were once mapped, and the
// next topic shown past the new end killed the process (SIGBUS). Run in a
// child process, so that a crash fails the test instead of ending the run:
// every topic must show its text as it was or the message that the content
// changed, and the program go on.
TEST_F(MainWindow, textsRewrittenInPlaceWhileTheProgramRunsNeverCrashIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QStringList topics;
    QStringList texts;
    for (int i = 0; i < 60; ++i) {
        topics << QStringLiteral("Tema %1").arg(i);
        texts << QStringLiteral("[Tema %1]").arg(i)
              << QStringLiteral("<p>Texto do tema %1. %2</p>").arg(i).arg(QString(200, QLatin1Char('x')));
    }
    content.topics(topics);
    content.images({});
    content.texts(texts);
    const auto showEveryTopic = [&] {
        open();
        select(QStringLiteral("Tema 0"));
        const QString before = form->html->toPlainText();
        QFile file(content.path(QStringLiteral("textos.txt")));
        const QByteArray whole = testsupport::fileBytes(file.fileName());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::exit(3);
        file.write(whole.left(2000));
        file.close();
        for (int i = 1; i < 60; ++i) {
            const size_t messages = dialogs.messages.size();
            select(QStringLiteral("Tema %1").arg(i));
            const bool oldText = showsText() && form->html->toPlainText().startsWith(QStringLiteral("Texto do tema %1.").arg(i));
            const bool told = dialogs.messages.size() == messages + 1
                && dialogs.messages.back().text.contains(QStringLiteral("mudou no disco"));
            if (!oldText && !told)
                std::exit(2);
        }
        std::exit(before.startsWith(QStringLiteral("Texto do tema 0.")) ? 0 : 4);
    };
    EXPECT_EXIT(showEveryTopic(), ::testing::ExitedWithCode(0), "");
}

TEST_F(MainWindow, topicFileOfCommentsOnlyGivesAnEmptyTree)
{
    content.topics({u(u"; só comentários"), QString(), u(u";Rios")});
    open();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(form->Topicos->topLevelItemCount(), 0);
}

// What a missing index file skips: textos.txt comes first, so the colour
// check (set up here to fail) and the tree never run; the other two leave
// the tree empty. The window opens in every case.
TEST_F(MainWindow, missingIndexFileIsReportedAndTheWindowStillOpens)
{
    struct Case {
        QString file;
    };
    const Case cases[] = {{QStringLiteral("textos.txt")}, {QStringLiteral("imagens.txt")}, {QStringLiteral("topicos.txt")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        testsupport::ContentFolder folder;
        folder.topics({u(u"Rios")});
        folder.images({u(u"[Rios]"), u(u"rio1")});
        folder.texts({u(u"[Rios]"), u(u"<p>x</p>")});
        folder.remove(c.file);
        platform::setDisplayColorsOverride(platform::DisplayColors{c.file == QLatin1String("textos.txt") ? 8 : 24, 0});
        dialogs.messages.clear();

        open();
        ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Cannot open file ") + folder.path(c.file) + QLatin1Char('.'));
        EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("Tessaly"));
        EXPECT_EQ(dialogs.messages[0].icon, platform::MessageIcon::Error);
        EXPECT_FALSE(platform::terminateRequested());
        EXPECT_EQ(form->Topicos->topLevelItemCount(), 0);

        form->show();
        QApplication::processEvents();
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->html->isVisible());
        form.reset();
    }
}

// The display check: 2 ^ bits per pixel, or below 16 colours the system
// palette's entries; 256 colours or fewer end the program before any content
// beyond the texts is read.
TEST_F(MainWindow, colourCheckFailsAtEightBitsPerPixelOrFewer)
{
    struct Case {
        int bitsPerPixel;
        int paletteEntries;
        bool fails;
    };
    const Case cases[] = {
        {1, 2, true}, {4, 0, true}, {8, 0, true}, {15, 0, false}, {16, 0, false}, {24, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitsPerPixel);
        platform::clearTerminateRequest();
        platform::setDisplayColorsOverride(platform::DisplayColors{c.bitsPerPixel, c.paletteEntries});
        dialogs.messages.clear();
        open();
        EXPECT_EQ(platform::terminateRequested(), c.fails);
        if (c.fails) {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text, kLowColorMessage);
            EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("Tessaly"));
            EXPECT_EQ(dialogs.messages[0].icon, platform::MessageIcon::Error);
            EXPECT_EQ(form->Topicos->topLevelItemCount(), 0);
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Tessaly"));
        } else {
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_EQ(form->Topicos->topLevelItemCount(), 6);
        }
    }
}

// On a display of 256 colours or fewer Qt paints the message box black, so
// the message was unreadable; it also goes to standard error, and the
// program still ends.
TEST_F(MainWindow, colourCheckFailureAlsoWritesTheMessageToStandardError)
{
    for (const int bitsPerPixel : {8, 16}) {
        SCOPED_TRACE(bitsPerPixel);
        const bool fails = bitsPerPixel == 8;
        platform::clearTerminateRequest();
        platform::setDisplayColorsOverride(platform::DisplayColors{bitsPerPixel, 0});
        dialogs.messages.clear();
        testing::internal::CaptureStderr();
        open();
        const QString written = QString::fromLocal8Bit(testing::internal::GetCapturedStderr());
        EXPECT_EQ(written.contains(kLowColorMessage + QLatin1Char('\n')), fails) << written.toStdString();
        EXPECT_EQ(platform::terminateRequested(), fails);
        EXPECT_EQ(dialogs.messages.size(), fails ? 1u : 0u);
    }
}

// The hand is installed after the colour check; a missing textos.txt ends the
// creation before it.
TEST_F(MainWindow, theHandCursorIsInstalledOnlyWhenCreationGetsThatFar)
{
    if (!QFile::exists(QStringLiteral(":/MAO")))
        GTEST_SKIP() << "the program's resources hold no hand cursor yet";
    const QCursor before = platform::cursors::cursorOf(platform::cursors::Hand);
    QPixmap marker(16, 16);
    marker.fill(Qt::red);
    platform::cursors::setCursorSlot(platform::cursors::Hand, QCursor(marker, 1, 1));

    content.remove(QStringLiteral("textos.txt"));
    open();
    EXPECT_EQ(platform::cursors::cursorOf(platform::cursors::Hand).hotSpot(), QPoint(1, 1));

    content.texts({u(u"[Rios]")});
    open();
    EXPECT_EQ(platform::cursors::cursorOf(platform::cursors::Hand).hotSpot(), QPoint(6, 0));
    EXPECT_EQ(form->bSair->cursor().hotSpot(), QPoint(6, 0));
    platform::cursors::setCursorSlot(platform::cursors::Hand, before);
}

TEST_F(MainWindow, starListingMakesTheImageFolderCurrentForImagesInTexts)
{
    open();
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(),
              QFileInfo(content.path(QStringLiteral("img"))).canonicalFilePath());

    select(u(u"Água"));
    ASSERT_TRUE(showsText());
    const QVariant image = form->html->document()->resource(QTextDocument::ImageResource,
                                                            QUrl(QStringLiteral("..\\Prev\\RIO1.jpg")));
    EXPECT_EQ(image.value<QImage>().size(), QSize(120, 90));
}

TEST_F(MainWindow, starListingOfAMissingImageFolderIsReportedAndTheProgramGoesOn)
{
    QDir(content.path(QStringLiteral("img"))).removeRecursively();
    open();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(content.path(QStringLiteral("img")))) << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.endsWith(QLatin1Char('.')));
    // The tree holds the topics up to the one whose look-up failed.
    EXPECT_EQ(rootTitles(), (QStringList{u(u"Rios"), u(u"Mapas"), u(u"Clima"), u(u"Solo"), u(u"Água")}));
    select(u(u"Clima"));
    EXPECT_TRUE(showsText());
}

// ---------------------------------------------------------------------------
// Selection

TEST_F(MainWindow, selectionShowsTheTopicsTextOrItsGallery)
{
    struct Case {
        QString title;
        QString child;
        QString shownTitle;
        QString text;       // shown text; empty: the gallery
        int pictures;
    };
    const Case cases[] = {
        {u(u"Rios"), QString(), u(u"Rios"), u(u"Texto dos rios."), 0},
        {u(u"Rios"), kTexto, u(u"Rios"), u(u"Texto dos rios."), 0},
        {u(u"Rios"), kImagens, u(u"Rios"), QString(), 2},
        {u(u"Clima"), QString(), u(u"Clima"), u(u"Texto do clima."), 0},
        {u(u"Mapas"), QString(), u(u"Mapas"), QString(), 1},  // marked with pictures: the gallery at once
        {u(u"Solo"), QString(), u(u"Solo"), u(u"Texto do solo."), 0},
        {u(u" Serra"), QString(), u(u" Serra"), QString(), 0},  // no text: an empty page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.title + QLatin1Char('/') + c.child).toStdString());
        open();
        select(c.title, c.child);
        EXPECT_EQ(form->pTitulo->text(), c.shownTitle);
        if (c.pictures == 0) {
            EXPECT_TRUE(showsText());
            EXPECT_TRUE(form->html->toPlainText().startsWith(c.text)) << form->html->toPlainText().toStdString();
            EXPECT_TRUE(outputLabelsShown());
            EXPECT_TRUE(form->lTitulo->isHidden());
        } else {
            EXPECT_TRUE(showsGallery());
            EXPECT_EQ(form->Thumbs().size(), size_t(c.pictures));
            EXPECT_FALSE(!form->bImprimir->isHidden() || !form->bCopiar->isHidden() || !form->bExportar->isHidden());
        }
    }
}

TEST_F(MainWindow, selectingARootWithSubItemsExpandsIt)
{
    open();
    EXPECT_FALSE(root(u(u"Rios"))->isExpanded());
    select(u(u"Rios"));
    EXPECT_TRUE(root(u(u"Rios"))->isExpanded());
    EXPECT_FALSE(root(u(u"Água"))->isExpanded());
}

TEST_F(MainWindow, aTextReplacesTheGalleryAndTheGalleryTheText)
{
    open();
    select(u(u"Rios"), kImagens);
    ASSERT_TRUE(showsGallery());
    select(u(u"Clima"));
    EXPECT_TRUE(showsText());
    EXPECT_TRUE(form->Thumbs().empty());
    select(u(u"Mapas"));
    EXPECT_TRUE(showsGallery());
    EXPECT_EQ(form->Thumbs().size(), 1u);
}

// ---------------------------------------------------------------------------
// "GOTO://" links and the topic history

TEST_F(MainWindow, clickOnAGotoLinkInSmallLettersSelectsTheTopic)
{
    openShown();
    select(u(u"Rios"));
    QApplication::processEvents();
    const QTextCursor link = form->html->document()->find(QStringLiteral("clima"));
    ASSERT_FALSE(link.isNull());
    QTextCursor middle(form->html->document());
    middle.setPosition(link.selectionStart() + 2);
    click(form->html->viewport(), form->html->cursorRect(middle).center());

    EXPECT_EQ(form->Topicos->currentItem(), root(u(u"Clima")));
    EXPECT_EQ(form->pTitulo->text(), u(u"Clima"));
    EXPECT_TRUE(form->html->toPlainText().startsWith(u(u"Texto do clima.")));
    EXPECT_EQ(form->TopicHistory, QStringList{u(u"Rios")});
    EXPECT_FALSE(form->bBack->isHidden());
}

TEST_F(MainWindow, gotoTargetsMatchEveryNodeIgnoringCaseTheSubItemsIncluded)
{
    struct Case {
        QString src;
        QString shownTitle;
        bool gallery;
    };
    const Case cases[] = {
        {u(u"GOTO://Clima"), u(u"Clima"), false},
        {u(u"goto://ÁGUA"), u(u"Água"), false},
        {u(u"GoTo://mapas"), u(u"Mapas"), true},
        // The first sub-item of that name in tree order: the first topic with pictures.
        {u(u"goto://imagens de referência"), u(u"Rios"), true},
        {u(u"GOTO://TEXTO EXPLICATIVO"), u(u"Rios"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src.toStdString());
        open();
        select(u(u"Solo"));
        follow(c.src);
        EXPECT_EQ(form->pTitulo->text(), c.shownTitle);
        EXPECT_EQ(showsGallery(), c.gallery);
        EXPECT_EQ(form->TopicHistory, QStringList{u(u"Solo")});
        EXPECT_TRUE(opened.isEmpty());
    }
}

TEST_F(MainWindow, gotoToAnUnknownTopicChangesNothingButTheHistory)
{
    open();
    select(u(u"Clima"));
    follow(u(u"GOTO://Desconhecido"));
    EXPECT_EQ(form->pTitulo->text(), u(u"Clima"));
    EXPECT_EQ(form->Topicos->currentItem(), root(u(u"Clima")));
    EXPECT_EQ(form->TopicHistory, QStringList{u(u"Clima")});
    EXPECT_TRUE(dialogs.messages.empty());
}

// 101 jumps between two topics: the first entry (the topic the walk started
// from) goes, and walking back ends after 100 steps.
TEST_F(MainWindow, theHundredAndFirstJumpDropsTheOldestEntry)
{
    open();
    select(u(u"Rios"));
    for (int jump = 1; jump <= 101; ++jump)
        follow(jump % 2 == 1 ? u(u"GOTO://Clima") : u(u"GOTO://Solo"));
    ASSERT_EQ(form->TopicHistory.size(), 100);
    EXPECT_EQ(form->TopicHistory.first(), u(u"Clima"));
    EXPECT_FALSE(form->TopicHistory.contains(u(u"Rios")));
    EXPECT_EQ(form->pTitulo->text(), u(u"Clima"));

    for (int step = 1; step <= 100; ++step)
        form->bBackClick();
    EXPECT_TRUE(form->TopicHistory.isEmpty());
    EXPECT_EQ(form->pTitulo->text(), u(u"Clima"));
    EXPECT_TRUE(form->bBack->isHidden());
    form->bBackClick();
    EXPECT_EQ(form->pTitulo->text(), u(u"Clima"));
}

TEST_F(MainWindow, topicoAnteriorWalksBackWithoutAddingToTheHistory)
{
    open();
    select(u(u"Rios"));
    follow(u(u"GOTO://Clima"));
    follow(u(u"GOTO://Mapas"));
    ASSERT_EQ(form->TopicHistory, (QStringList{u(u"Rios"), u(u"Clima")}));
    EXPECT_EQ(form->bBack->text(), u(u"Tópico Anterior"));

    click(form->bBack, QPoint(2, 2));
    EXPECT_EQ(form->pTitulo->text(), u(u"Clima"));
    EXPECT_EQ(form->TopicHistory, QStringList{u(u"Rios")});
    EXPECT_FALSE(form->bBack->isHidden());

    click(form->bBack, QPoint(2, 2));
    EXPECT_EQ(form->Topicos->currentItem(), root(u(u"Rios")));
    EXPECT_TRUE(form->TopicHistory.isEmpty());
    EXPECT_TRUE(form->bBack->isHidden());
}

// On getting the focus with nothing current, the tree makes its first node
// current; that showed the node's text but left the node unhighlighted.
TEST_F(MainWindow, theNodeTheTreeMakesCurrentOnGettingTheFocusIsHighlighted)
{
    open().show();
    QApplication::processEvents();
    if (!form->Topicos->currentItem()) {
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(form->Topicos, &focus);
    }
    QTreeWidgetItem* first = form->Topicos->topLevelItem(0);
    ASSERT_EQ(form->Topicos->currentItem(), first);
    EXPECT_EQ(form->pTitulo->text(), first->text(0));
    EXPECT_TRUE(first->isSelected());
    EXPECT_EQ(form->Topicos->selectedItems(), QList<QTreeWidgetItem*>{first});
}

TEST_F(MainWindow, aMouseButtonInTheTreeClearsTheHistoryButKeysDoNot)
{
    openShown();
    select(u(u"Clima"));
    follow(u(u"GOTO://Solo"));
    follow(u(u"GOTO://Mapas"));
    ASSERT_EQ(form->TopicHistory.size(), 2);

    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(form->Topicos, &down);
    EXPECT_EQ(form->Topicos->currentItem(), root(u(u"Clima")));
    EXPECT_EQ(form->TopicHistory.size(), 2);
    EXPECT_FALSE(form->bBack->isHidden());

    // Any button starts a new history, the right one too.
    const QPoint onRios = form->Topicos->visualItemRect(root(u(u"Rios"))).center();
    sendMouse(form->Topicos->viewport(), QEvent::MouseButtonPress, onRios, Qt::RightButton);
    sendMouse(form->Topicos->viewport(), QEvent::MouseButtonRelease, onRios, Qt::RightButton);
    EXPECT_TRUE(form->TopicHistory.isEmpty());
    EXPECT_TRUE(form->bBack->isHidden());

    follow(u(u"GOTO://Solo"));
    ASSERT_EQ(form->TopicHistory.size(), 1);
    click(form->Topicos->viewport(), form->Topicos->visualItemRect(root(u(u"Água"))).center());
    EXPECT_EQ(form->Topicos->currentItem(), root(u(u"Água")));
    EXPECT_TRUE(form->TopicHistory.isEmpty());
    EXPECT_TRUE(form->bBack->isHidden());
}

// ---------------------------------------------------------------------------
// Outside links

TEST_F(MainWindow, outsideLinksGoToTheDesktopOnlyForWebAndMailAddresses)
{
    struct Case {
        QString src;
        bool opens;
    };
    const Case cases[] = {
        {u(u"http://www.exemplo.com.br/"), true},
        {u(u"https://exemplo.com.br/página"), true},
        {u(u"ftp://arquivos.exemplo.com.br/mapa.zip"), true},
        {u(u"mailto:contato@exemplo.com.br"), true},
        {u(u"GOTO:/Clima"), false},  // not a topic link: one slash short
        {u(u"file:///etc/passwd"), false},
        {u(u"/usr/bin/xterm"), false},
        {u(u"javascript:alert(1)"), false},
        {u(u"calc.exe"), false},
        {u(u"..\\programa.exe"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src.toStdString());
        open();
        select(u(u"Rios"));
        opened.clear();
        dialogs.messages.clear();
        follow(c.src);
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_TRUE(dialogs.messages.empty());
        } else {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text, kNoBrowserMessage);
            EXPECT_EQ(dialogs.messages[0].icon, platform::MessageIcon::Error);
            EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("Tessaly"));
        }
        EXPECT_EQ(form->pTitulo->text(), u(u"Rios"));
        EXPECT_TRUE(form->TopicHistory.isEmpty());
    }
}

TEST_F(MainWindow, anOutsideLinkTheDesktopCannotOpenGivesTheMessage)
{
    open();
    select(u(u"Rios"));
    openerWorks = false;
    follow(u(u"http://www.exemplo.com.br/"));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(dialogs.texts(), QStringList{kNoBrowserMessage});
}

// ---------------------------------------------------------------------------
// Size and shut-down

TEST_F(MainWindow, sairStaysAtTheRightEdgeAndClosesTheWindow)
{
    openShown();
    for (const QSize size : {QSize(800, 600), QSize(1000, 700), QSize(640, 442)}) {
        form->resize(size);
        QApplication::processEvents();
        EXPECT_EQ(form->bSair->x(), size.width() - form->bSair->width() - 15) << size.width();
    }
    // The minimum counts the frame the platform draws around the window.
    const QSize frame = form->frameGeometry().size() - form->geometry().size();
    EXPECT_EQ(form->minimumSize() + frame, QSize(640, 442));
    click(form->bSair, QPoint(3, 3));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainWindow, layoutHasTheDesignedPanels)
{
    openShown();
    // The design's client size, whatever frame this platform adds.
    form->setMinimumSize(0, 0);
    form->resize(632, 406);
    QApplication::processEvents();
    EXPECT_EQ(form->pTop->height(), 117);
    EXPECT_EQ(form->pBottom->height(), 31);
    EXPECT_EQ(form->pLeft->width(), 177);
    EXPECT_EQ(form->pTitulo->height(), 25);
    EXPECT_EQ(form->pTopicos->text(), u(u"Tópicos"));
    EXPECT_EQ(form->Topicos->indentation(), 19);
    EXPECT_EQ(form->Topicos->font().pixelSize(), 11);
    // The design's client width of 632 leaves the gallery 447 pixels.
    EXPECT_EQ(form->html->width(), 447);
    EXPECT_EQ(form->pTop->palette().color(QPalette::Window), QColor(0xF9, 0xE3, 0xE3));
    EXPECT_EQ(form->pTitulo->palette().color(QPalette::Window), QColor(0xEC, 0xB0, 0xB0));
    EXPECT_EQ(form->bSair->palette().color(QPalette::WindowText), QColor(0x7B, 0x1A, 0x1A));
    EXPECT_EQ(form->bSair->cursor().shape(), platform::cursors::cursorOf(platform::cursors::Hand).shape());
    EXPECT_EQ(form->lTitulo->text(), u(u"Clique em uma das imagens para vê-la em detalhes"));
}

}  // namespace
