// The real save and print dialogs, answered through their own controls as a
// person would: the folder of the chosen name must exist, a FIFO or a device
// is refused before anything opens it, and the dialogs leave nothing in the
// user's configuration.

#include "dialogs.h"
#include "printing.h"

#include <QApplication>
#include <QComboBox>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <typename Widget>
Widget* shownWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<Widget*>(window); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// Types names into the real save dialog, one at a time, each confirmed as
// with Enter; a message box that comes up is read and closed. Gives what the
// dialog returned and the texts of the message boxes.
struct DialogRun {
    std::optional<QString> chosen;
    QStringList messages;
};

DialogRun answerSaveDialog(const QString& folder, QStringList typedNames)
{
    DialogRun run;
    QTimer answering;
    answering.setInterval(20);
    QObject::connect(&answering, &QTimer::timeout, [&] {
        if (QMessageBox* box = shownWindow<QMessageBox>()) {
            run.messages << box->text();
            box->accept();
            return;
        }
        QFileDialog* dialog = shownWindow<QFileDialog>();
        if (!dialog)
            return;
        if (typedNames.isEmpty()) {
            dialog->reject();
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(name && buttons);
        name->setText(typedNames.takeFirst());
        for (QAbstractButton* button : buttons->buttons()) {
            // Queued: a message box it brings up waits in an event loop of
            // its own, and this timer does not fire while its handler runs.
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
        }
    });
    answering.start();
    platform::SaveDialogOptions options;
    options.filter = QStringLiteral("Imagem JPEG|*.jpg");
    options.defaultExtension = QStringLiteral("jpg");
    options.initialFolder = folder;
    run.chosen = platform::askSaveFileName(nullptr, options);
    return run;
}

class RealSaveDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(configuration.isValid());
        // Whatever the dialog would keep goes below a configuration folder
        // of this test's own.
        qputenv("XDG_CONFIG_HOME", configuration.path().toLocal8Bit());
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, configuration.path());
        platform::setDialogHandler(nullptr);
    }

    QStringList configurationEntries() const
    {
        return QDir(configuration.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
    QTemporaryDir configuration;
};

// The dialog once accepted a name in a folder that does not exist, and the
// export failed when it wrote the file.
TEST_F(RealSaveDialog, requiresAnExistingFolder)
{
    const DialogRun run = answerSaveDialog(folder.path(), {QStringLiteral("faltando/figura.jpg"), QStringLiteral("figura")});

    ASSERT_EQ(run.messages.size(), 1);
    EXPECT_TRUE(run.messages[0].contains(QStringLiteral("A pasta não existe"))) << run.messages[0].toStdString();
    EXPECT_TRUE(run.messages[0].contains(QStringLiteral("faltando"))) << run.messages[0].toStdString();
    ASSERT_TRUE(run.chosen.has_value());
    EXPECT_EQ(QDir::cleanPath(*run.chosen), QDir(folder.path()).filePath(QStringLiteral("figura.jpg")));
}

// Asked whether to replace a FIFO, the dialog took "Sim", and the export
// put a plain file in the FIFO's place.
TEST_F(RealSaveDialog, refusesAFifo)
{
    const QString fifo = QDir(folder.path()).filePath(QStringLiteral("canal.jpg"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const DialogRun run = answerSaveDialog(folder.path(), {QStringLiteral("canal.jpg")});

    // Refused (more than once, should the same name come to the dialog
    // twice), and never the question whether to replace it.
    EXPECT_FALSE(run.chosen.has_value());
    ASSERT_FALSE(run.messages.isEmpty());
    for (const QString& message : run.messages)
        EXPECT_TRUE(message.contains(QStringLiteral("não é de um arquivo comum"))) << message.toStdString();
    struct stat status {};
    ASSERT_EQ(lstat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// Qt's print dialog opens the file chosen for printing to a file before it
// closes; on a FIFO that nothing read, the window waited there for good.
TEST_F(RealSaveDialog, printDialogRefusesAFifoBeforeOpeningIt)
{
    const QString fifo = QDir(folder.path()).filePath(QStringLiteral("canal.pdf"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Read from here, so that a dialog that did open it would not wait but
    // go on to be accepted, and the test would see it.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    QStringList messages;
    bool typed = false;
    // Ticks since the press: the refusal comes a turn of the event loop
    // after it, and on a loaded machine a tick may come between the two.
    int ticksSincePressed = -1;
    QTimer answering;
    answering.setInterval(20);
    QObject::connect(&answering, &QTimer::timeout, [&] {
        if (QMessageBox* box = shownWindow<QMessageBox>()) {
            messages << box->text();
            box->accept();
            return;
        }
        QPrintDialog* dialog = shownWindow<QPrintDialog>();
        if (!dialog)
            return;
        if (typed) {
            // Closed once the refusal was seen, or given up on after a while.
            if (ticksSincePressed >= 0 && (!messages.isEmpty() || ++ticksSincePressed > 250))
                dialog->reject();
            return;
        }
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(printers && name && buttons);
        printers->setCurrentIndex(printers->count() - 1);  // printing to a file
        ASSERT_TRUE(name->isEnabled());
        name->setText(fifo);
        typed = true;
        QAbstractButton* print = buttons->button(QDialogButtonBox::Ok);
        QObject::connect(print, &QAbstractButton::clicked, [&ticksSincePressed] { ticksSincePressed = 0; });
        QMetaObject::invokeMethod(print, &QAbstractButton::click, Qt::QueuedConnection);
    });
    answering.start();
    const std::unique_ptr<platform::PrintJob> job = platform::askPrinter(nullptr);
    ::close(reader);

    EXPECT_FALSE(job);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("não é de um arquivo comum"))) << messages[0].toStdString();
    struct stat status {};
    ASSERT_EQ(lstat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// Qt's file dialog used to keep its history and last folder in the user's
// configuration ("QtProject.conf") each time it closed.
TEST_F(RealSaveDialog, keepsNothingInTheUsersConfiguration)
{
    const DialogRun chosen = answerSaveDialog(folder.path(), {QStringLiteral("figura.jpg")});
    ASSERT_TRUE(chosen.chosen.has_value());
    const DialogRun cancelled = answerSaveDialog(folder.path(), {});
    EXPECT_FALSE(cancelled.chosen.has_value());

    EXPECT_EQ(configurationEntries(), QStringList());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

}  // namespace
