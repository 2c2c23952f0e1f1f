/*
 * Sets up the shared test helpers. Most of them are scope guards that change process-wide state
 * while they live and reset it when destroyed: the dialog handler, AppPath, synchronous background
 * work, and the file-size and address-space limits. Fixture files go through writeFile, which
 * throws rather than letting a test run on a half-written fixture; ContentFolder builds its
 * Windows-1252 files on top of it. ResourceMeter reports Linux /proc and getrusage figures
 * relative to the moment it was made, so it has to be constructed just before the work it
 * measures.
 */
#include "testsupport.h"

#include "ansi.h"
#include "backgroundwork.h"
#include "fonts.h"
#include "printing.h"
#include "vestro_img.h"
#include "vestro_main.h"
#include "vestro_uteis.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace testsupport {

void installFonts()
{
    platform::installFontSubstitutes();
}

// The destructor sets background work back to synchronous whatever it was before, so nested guards
// end synchronous as soon as the inner one goes.
AsynchronousWork::AsynchronousWork()
{
    platform::BackgroundWorker::setSynchronous(false);
}

AsynchronousWork::~AsynchronousWork()
{
    platform::BackgroundWorker::setSynchronous(true);
}

bool processEventsUntil(const std::function<bool()>& done)
{
    // The deadline is 60000 ms. Each round handles events for up to 20 ms and then sleeps 2 ms
    // before `done` is polled again.
    QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    // This is checked again rather than assumed, because the loop also ends when the deadline
    // passes.
    return done();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too, so a test never runs on a truncated fixture.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test fixture " + path.toStdString());
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray windowsText(const QStringList& lines)
{
    QByteArray bytes;
    // Every line, the last one included, ends in CR LF. An empty list gives empty bytes.
    for (const QString& line : lines)
        bytes += platform::ansi::encode(line) + "\r\n";
    return bytes;
}

FakeDialogs::FakeDialogs()
{
    // The destructor clears the handler outright rather than restoring any handler that was set
    // before this one.
    platform::setDialogHandler(this);
}

FakeDialogs::~FakeDialogs()
{
    platform::setDialogHandler(nullptr);
}

QStringList FakeDialogs::texts() const
{
    QStringList result;
    for (const Message& message : messages)
        result << message.text;
    return result;
}

void FakeDialogs::messageBox(QWidget*, const QString& caption, const QString& text, platform::MessageIcon icon)
{
    messages.push_back({caption, text, icon});
}

std::optional<QString> FakeDialogs::saveFileName(QWidget*, const platform::SaveDialogOptions& options)
{
    // Every request is recorded before answering, and every call gets the same saveAnswer.
    saveRequests.push_back(options);
    return saveAnswer;
}

std::unique_ptr<platform::PrintJob> FakeDialogs::printDialog(QWidget*)
{
    ++printRequests;
    // Each call makes a fresh job through printAnswer. An unset printAnswer gives nullptr, which
    // the header describes as a cancelled dialog.
    return printAnswer ? printAnswer() : nullptr;
}

int FakeDialogs::question(QWidget*, const QString&, const QString& text, const QStringList&)
{
    // Every question gets the same questionAnswer. The caption and the answer list are not
    // recorded.
    questions << text;
    return questionAnswer;
}

// The old AppPath and current folder are captured in the initialiser list, before AppPath is
// changed, so the destructor can put both back.
ContentFolder::ContentFolder()
    : oldAppPath_(AppPath), oldCurrentFolder_(QDir::currentPath())
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    // Making "img" and "prev" under "dados" also creates "dados" itself.
    QDir().mkpath(path(QStringLiteral("img")));
    QDir().mkpath(path(QStringLiteral("prev")));
    AppPath = root();
}

ContentFolder::~ContentFolder()
{
    AppPath = oldAppPath_;
    // The current folder goes back to its value at construction, even though the constructor
    // itself never changes it.
    QDir::setCurrent(oldCurrentFolder_);
}

QString ContentFolder::root() const
{
    return dir_.path() + QLatin1Char('/');
}

// No separator is added before belowDados. For example, "img/a.jpg" gives
// "<temp>/dados/img/a.jpg".
QString ContentFolder::path(const QString& belowDados) const
{
    return root() + QStringLiteral("dados/") + belowDados;
}

void ContentFolder::write(const QString& belowDados, const QStringList& lines)
{
    writeFile(path(belowDados), windowsText(lines));
}

void ContentFolder::picture(const QString& name, const QString& title, QSize thumbnail)
{
    // The full picture is always 320x240, matching the BaseRes line of its legend; only the
    // thumbnail's size varies.
    writeFile(path(QStringLiteral("img/") + name + QStringLiteral(".jpg")), jpegBytes(QSize(320, 240)));
    write(QStringLiteral("img/") + name + QStringLiteral(".txt"),
          {QStringLiteral("BaseRes=320,240"), QStringLiteral("Titulo=") + title});
    writeFile(path(QStringLiteral("prev/") + name + QStringLiteral(".jpg")), jpegBytes(thumbnail));
}

void ContentFolder::remove(const QString& belowDados)
{
    // A missing file is ignored, since QFile::remove simply returns false.
    QFile::remove(path(belowDados));
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button)
{
    const bool move = type == QEvent::MouseMove;
    const Qt::MouseButtons held = move || type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // The event's own button is none only for a move, so a release still names the button
    // released. The global position comes from mapToGlobal.
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), move ? Qt::NoButton : button, held,
                      Qt::NoModifier);
    // sendEvent delivers synchronously, so the widget has handled the event by the time this
    // returns.
    QApplication::sendEvent(target, &event);
}

void click(QWidget* target, QPoint at, Qt::MouseButton button)
{
    sendMouse(target, QEvent::MouseButtonPress, at, button);
    sendMouse(target, QEvent::MouseButtonRelease, at, button);
}

void click(QWidget* target)
{
    click(target, target->rect().center());
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &saved_);
    // SIGXFSZ is ignored so that a write past the limit fails with EFBIG instead of ending the
    // process. Only the soft limit is lowered, and the hard limit is kept.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit()
{
    // The limit is restored before the handler, so no write in between can meet the low limit with
    // the default SIGXFSZ action.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
}

namespace {

double cpuSecondsSoFar()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User and system time of the whole process, turned into seconds at microsecond precision.
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A "VmRSS:" or "VmHWM:" figure of /proc/self/status, in kB.
qint64 memoryFigureKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // This takes the first word after the key. For example, "VmHWM:   12345 kB" gives 12345. A
    // missing file or key gives 0.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

}  // namespace

ResourceMeter::ResourceMeter()
{
    // "5" resets the high-water mark to the present resident set.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
    // The resident set is read after the reset, so peak growth is measured from this point.
    startResidentKb_ = memoryFigureKb("VmRSS:");
    startCpu_ = cpuSecondsSoFar();
}

double ResourceMeter::cpuSeconds() const
{
    return cpuSecondsSoFar() - startCpu_;
}

double ResourceMeter::peakGrowthMegabytes() const
{
    // For example, a 204800 kB peak less a 102400 kB start gives 100.0 MB. If the mark could not
    // be reset, earlier peaks are included.
    return double(memoryFigureKb("VmHWM:") - startResidentKb_) / 1024.0;
}

AddressSpaceLimit::AddressSpaceLimit(rlim_t bytes)
{
    // The limits are saved before the sanitized check, so the destructor restores the same values
    // either way.
    getrlimit(RLIMIT_AS, &saved_);
    if (kSanitizedBuild)
        return;
    rlimit limited = saved_;
    // The soft limit is capped at the hard limit, which setrlimit would not let it exceed.
    limited.rlim_cur = std::min(bytes, saved_.rlim_max);
    setrlimit(RLIMIT_AS, &limited);
}

AddressSpaceLimit::~AddressSpaceLimit()
{
    setrlimit(RLIMIT_AS, &saved_);
}

QByteArray jpegBytes(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Encoding failure throws, like a failed fixture write.
    if (!writer.write(image))
        throw std::runtime_error("cannot encode a test JPEG: " + writer.errorString().toStdString());
    return bytes;
}

RealViewerShowing showInRealViewer(TformVestro& form, const std::function<void()>& openPicture)
{
    form.OpenViewer = nullptr;
    TformImg viewer;
    formImg = &viewer;
    RealViewerShowing showing;
    // The viewer runs its own event loop while it is open; this runs in it.
    QTimer::singleShot(0, &viewer, [&] {
        showing.imageName = viewer.ImageName;
        showing.modal = viewer.isVisible() && viewer.isModal();
        viewer.reject();
    });
    openPicture();
    // formImg is cleared before the viewer is destroyed on return.
    formImg = nullptr;
    return showing;
}

}  // namespace testsupport
