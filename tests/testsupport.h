#pragma once
// Helpers shared by the tests: fixture folders, Windows-authored files, and a
// dialog handler that answers instead of a person.

#include "dialogs.h"

#include <QByteArray>
#include <QColor>
#include <QEvent>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <sys/resource.h>

class QWidget;
class TformVestro;

namespace testsupport {

// Makes "Arial", "Times New Roman", "Courier New" and "MS Sans Serif" resolve
// to the metric-compatible Liberation faces, as the program does.
void installFonts();

// Writes bytes to a file, creating its folders.
void writeFile(const QString& path, const QByteArray& bytes);

// A file's bytes; empty when it cannot be read (a file never written).
QByteArray fileBytes(const QString& path);

// Encodes lines as Windows-1252 with CR LF after every line (the content's form).
QByteArray windowsText(const QStringList& lines);

// Answers every dialog instead of a person while it lives: records the message
// boxes, gives the save dialog `saveAnswer` and the print dialog what
// `printAnswer` makes (cancelled when unset).
class FakeDialogs : public platform::DialogHandler {
public:
    struct Message {
        QString caption;
        QString text;
        platform::MessageIcon icon;
    };

    FakeDialogs();
    ~FakeDialogs() override;
    FakeDialogs(const FakeDialogs&) = delete;
    FakeDialogs& operator=(const FakeDialogs&) = delete;

    std::vector<Message> messages;
    std::optional<QString> saveAnswer;
    std::vector<platform::SaveDialogOptions> saveRequests;
    std::function<std::unique_ptr<platform::PrintJob>()> printAnswer;
    int printRequests = 0;
    // The questions asked, and the index of the answer each gets (-1: none).
    QStringList questions;
    int questionAnswer = -1;

    // The texts of the message boxes shown so far.
    QStringList texts() const;

    void messageBox(QWidget* owner, const QString& caption, const QString& text, platform::MessageIcon icon) override;
    std::optional<QString> saveFileName(QWidget* owner, const platform::SaveDialogOptions& options) override;
    std::unique_ptr<platform::PrintJob> printDialog(QWidget* owner) override;
    int question(QWidget* owner, const QString& caption, const QString& text, const QStringList& answers) override;
};

// A content folder "dados" in a temporary folder, which AppPath points at
// while the fixture lives; the process's current folder is restored after.
class ContentFolder {
public:
    ContentFolder();
    ~ContentFolder();
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    // The folder holding "dados", ending with "/" (what AppPath is set to).
    QString root() const;
    // A path below "dados".
    QString path(const QString& belowDados) const;

    // Writes a Windows-1252, CR LF file below "dados".
    void write(const QString& belowDados, const QStringList& lines);
    void topics(const QStringList& lines) { write(QStringLiteral("topicos.txt"), lines); }
    void images(const QStringList& lines) { write(QStringLiteral("imagens.txt"), lines); }
    void texts(const QStringList& lines) { write(QStringLiteral("textos.txt"), lines); }

    // A picture's three files: "img/<name>.jpg", its legend file "img/<name>.txt"
    // with the given title line (written as "Titulo=" + title), and its
    // thumbnail "prev/<name>.jpg" of the given size.
    void picture(const QString& name, const QString& title, QSize thumbnail = QSize(120, 90));
    void remove(const QString& belowDados);

private:
    QTemporaryDir dir_;
    QString oldAppPath_;
    QString oldCurrentFolder_;
};

// Sends one mouse event at a point in the target's coordinates, as the
// platform delivers it: a press or double click holds the button, a release
// holds none, and a move carries no button at all.
void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton);

// A press and a release at a point, or at the target's centre.
void click(QWidget* target, QPoint at, Qt::MouseButton button = Qt::LeftButton);
void click(QWidget* target);

// While it lives, a file may grow to `bytes` and no further: a write beyond
// fails (EFBIG) as on a full disk instead of raising a signal, even for root,
// whom folder permissions don't stop.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

// The CPU time and the growth of peak memory of the work done while it
// lives, for showing that hostile content is refused cheaply. CPU time, not
// the wall clock, so a loaded machine does not make a case fail; the peak is
// the resident set's high-water mark, reset when the meter starts where the
// system allows, less the resident set at the start.
class ResourceMeter {
public:
    ResourceMeter();
    double cpuSeconds() const;
    double peakGrowthMegabytes() const;

private:
    double startCpu_ = 0;
    qint64 startResidentKb_ = 0;
};

// Whether this build runs under AddressSanitizer, whose shadow memory takes
// terabytes of address space and whose checks cost several times the CPU:
// resource figures measured there say nothing about the program.
#ifdef TESSALY_SANITIZED
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// Keeps the process's address space under `bytes` while it lives, so a fault
// that asks for huge memory fails in the test instead of taking the machine.
// Does nothing in a sanitized build, which could not start a thread under it.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t bytes);
    ~AddressSpaceLimit();
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    rlimit saved_{};
};

// While it lives, work given to the background runs as it does in the
// program, its result applied later from the event loop; the tests wait for
// each piece of it otherwise (see test_main.cpp).
class AsynchronousWork {
public:
    AsynchronousWork();
    ~AsynchronousWork();
    AsynchronousWork(const AsynchronousWork&) = delete;
    AsynchronousWork& operator=(const AsynchronousWork&) = delete;
};

// Processes events until `done` holds, for at most a generous minute (the
// machine may be loaded); returns whether it holds.
bool processEventsUntil(const std::function<bool()>& done);

// A JPEG file's bytes: a flat picture of the given size.
QByteArray jpegBytes(QSize size, QColor color = QColor(90, 140, 200));

// What the real viewer showed when `openPicture` made the main window open a
// picture with no stand-in viewer: the viewer is made here, closed as soon as
// it is on screen, and gone again afterwards.
struct RealViewerShowing {
    QString imageName;
    bool modal = false;
};
RealViewerShowing showInRealViewer(TformVestro& form, const std::function<void()>& openPicture);

}  // namespace testsupport
