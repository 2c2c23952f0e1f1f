// The real save dialog, answered through its own controls as a person would:
// the folder of the chosen name must exist, and the dialog leaves nothing in
// the user's configuration.

#include "dialogs.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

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
