#include "contentfiles.h"

#include "errors.h"
#include "paths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

// Room kept after the bytes: a text file's missing last CR LF.
constexpr qsizetype kSpareBytes = 2;

// A large file goes into fresh memory, and on virtual machines the first
// touch of every page costs a fault of its own, more than copying the bytes
// in; asking for the whole range at once costs a fraction of that.
void prepareFreshMemory(char* data, qsizetype size)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    constexpr qsizetype kWorthIt = 256 * 1024;
    if (size < kWorthIt)
        return;
    const long page = sysconf(_SC_PAGESIZE);
    const auto begin = (reinterpret_cast<quintptr>(data) + page - 1) & ~quintptr(page - 1);
    const auto end = (reinterpret_cast<quintptr>(data) + size) & ~quintptr(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);  // only advice
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

// A buffer for a file said to hold `expected` bytes, with one byte more to
// see its end in the same read and the spare bytes after that.
QByteArray bufferFor(qsizetype expected)
{
    QByteArray bytes;
    bytes.reserve(expected + 1 + kSpareBytes);
    bytes.resize(expected + 1);
    prepareFreshMemory(bytes.data(), bytes.size());
    return bytes;
}

#if defined(Q_OS_UNIX)

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

int openForReading(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        // Without O_NONBLOCK, opening a FIFO waits for a writer that never
        // comes; with it, the open returns at once and fstat refuses it.
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// False on a read error; sets tooLarge and stops when the file holds more
// than limit bytes. The file may have changed size since it was asked for; a
// regular file that gives less than was asked for is at its end.
bool readAll(int fd, qsizetype expected, qsizetype limit, QByteArray& bytes, bool& tooLarge)
{
    bytes = bufferFor(expected);
    qsizetype total = 0;
    for (;;) {
        if (total == bytes.size()) {
            // Some regular files (those of /proc, say) claim no size; they
            // grow the buffer only up to one byte past the limit.
            if (total > limit) {
                tooLarge = true;
                return true;
            }
            bytes.resize(std::min(bytes.size() * 2, limit + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        const bool shortRead = got < bytes.size() - total;
        total += got;
        if (shortRead)
            break;
    }
    if (total > limit) {
        tooLarge = true;
        return true;
    }
    bytes.resize(total);
    return true;
}

#endif

}  // namespace

#if defined(Q_OS_UNIX)

// Opens a content file, by its name as written or else ignoring case, and
// only when it is a regular file (links followed) of at most limit bytes: a
// FIFO, device or socket could block the program or feed it without end.
// info gets the file's status.
namespace {
Descriptor openContentFile(const QString& path, qsizetype limit, struct stat& info)
{
    int fd = openForReading(path);
    if (fd < 0)
        fd = openForReading(resolvePath(path));
    Descriptor file(fd);
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw FileOpenError(path);
    if (info.st_size > limit)
        throw FileTooLargeError(path, limit);
    return file;
}

bool sameVersion(const struct stat& a, const struct stat& b)
{
    // The size and the time of the last write: a rewrite changes one or the
    // other. (The inode's change time would also move when the file is only
    // renamed or its permissions change, which leaves the bytes as they were.)
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

// open, fstat and as a rule one read: the fewest calls a whole file takes,
// and one fstat more to know that no write came in between.
QByteArray readWholeContentFile(const QString& path, qsizetype limit)
{
    struct stat info;
    const Descriptor file = openContentFile(path, limit, info);
    constexpr int kTries = 3;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        QByteArray bytes;
        bool tooLarge = false;
        if (!readAll(file.get(), qsizetype(info.st_size), limit, bytes, tooLarge))
            throw FileOpenError(path);
        if (tooLarge)
            throw FileTooLargeError(path, limit);
        struct stat after;
        if (::fstat(file.get(), &after) != 0)
            throw FileOpenError(path);
        if (sameVersion(info, after))
            return bytes;
        // Written to meanwhile: read the new version from its start.
        info = after;
        if (qsizetype(info.st_size) > limit)
            throw FileTooLargeError(path, limit);
        if (::lseek(file.get(), 0, SEEK_SET) != 0)
            throw FileOpenError(path);
    }
    throw ContentChangedError(path);
}

struct OpenContentFile::Handle {
    Descriptor file{-1};
    struct stat opened {};
    // A file that claims no size (those of /proc) is read whole instead.
    QByteArray bytes;
};

std::shared_ptr<const OpenContentFile> OpenContentFile::open(const QString& path, qsizetype limit)
{
    auto handle = std::make_unique<Handle>();
    handle->file = openContentFile(path, limit, handle->opened);
    qsizetype size = qsizetype(handle->opened.st_size);
    if (size == 0) {
        handle->file = Descriptor(-1);
        handle->bytes = readWholeContentFile(path, std::min(limit, kContentFileLimit));
        size = handle->bytes.size();
    }
    return std::shared_ptr<const OpenContentFile>(new OpenContentFile(std::move(handle), path, size));
}

qsizetype OpenContentFile::read(qsizetype offset, char* into, qsizetype length) const
{
    length = std::max<qsizetype>(0, std::min(length, size_ - offset));
    if (handle_->file.get() < 0) {
        std::memcpy(into, handle_->bytes.constData() + offset, size_t(length));
        return length;
    }
    qsizetype got = 0;
    while (got < length) {
        const ssize_t n = ::pread(handle_->file.get(), into + got, size_t(length - got), off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileOpenError(path_);
        if (n == 0)
            break;  // cut short since it was opened: found out below
        got += n;
    }
    // After the read, so that a write that came in while it ran is seen.
    checkUnchanged();
    return got;
}

QByteArray OpenContentFile::readAll() const
{
    QByteArray bytes = bufferFor(size_);
    bytes.truncate(read(0, bytes.data(), size_));
    return bytes;
}

void OpenContentFile::checkUnchanged() const
{
    if (handle_->file.get() < 0)
        return;
    struct stat now;
    if (::fstat(handle_->file.get(), &now) != 0 || !sameVersion(handle_->opened, now))
        throw ContentChangedError(path_);
}

QByteArray OpenContentFile::version() const
{
    if (handle_->file.get() < 0)
        return QCryptographicHash::hash(handle_->bytes, QCryptographicHash::Sha256).toHex();
    const struct stat& opened = handle_->opened;
    return QByteArray::number(qint64(opened.st_size)) + ' ' + QByteArray::number(qint64(opened.st_mtim.tv_sec)) + '.'
           + QByteArray::number(qint64(opened.st_mtim.tv_nsec));
}

#else

struct OpenContentFile::Handle {
    QByteArray bytes;
};

// Elsewhere the file is read whole when opened: the same answers, without
// the saving in memory.
std::shared_ptr<const OpenContentFile> OpenContentFile::open(const QString& path, qsizetype limit)
{
    auto handle = std::make_unique<Handle>();
    handle->bytes = readWholeContentFile(path, limit);
    const qsizetype size = handle->bytes.size();
    return std::shared_ptr<const OpenContentFile>(new OpenContentFile(std::move(handle), path, size));
}

qsizetype OpenContentFile::read(qsizetype offset, char* into, qsizetype length) const
{
    length = std::max<qsizetype>(0, std::min(length, size_ - offset));
    std::memcpy(into, handle_->bytes.constData() + offset, size_t(length));
    return length;
}

QByteArray OpenContentFile::readAll() const
{
    return handle_->bytes;
}

void OpenContentFile::checkUnchanged() const
{
}

QByteArray OpenContentFile::version() const
{
    return QCryptographicHash::hash(handle_->bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray readWholeContentFile(const QString& path, qsizetype limit)
{
    QFile file(path);
    if (!QFileInfo(file.fileName()).isFile())
        file.setFileName(resolvePath(path));
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileOpenError(path);
    const qint64 expected = file.size();
    if (expected > limit)
        throw FileTooLargeError(path, limit);
    QByteArray bytes = bufferFor(qsizetype(expected));
    qsizetype got = 0;
    while (got < expected) {
        const qint64 n = file.read(bytes.data() + got, expected - got);
        if (n <= 0)
            break;
        got += qsizetype(n);
    }
    bytes.resize(got);
    // A file that grew meanwhile is read on, up to one byte past the limit.
    if (file.error() == QFileDevice::NoError && got == expected)
        bytes += file.read(limit + 1 - got);
    if (file.error() != QFileDevice::NoError)
        throw FileOpenError(path);
    if (bytes.size() > limit)
        throw FileTooLargeError(path, limit);
    return bytes;
}

#endif

OpenContentFile::OpenContentFile(std::unique_ptr<Handle> handle, QString path, qsizetype size)
    : handle_(std::move(handle))
    , path_(std::move(path))
    , size_(size)
{
}

OpenContentFile::~OpenContentFile() = default;

namespace {

// The path with links, "." and ".." resolved; empty when it does not exist.
QString canonicalOf(const QString& path)
{
    QFileInfo info(path);
    if (!info.exists())
        info.setFile(resolvePath(path));
    return info.canonicalFilePath();
}

bool canonicalInside(const QString& folder, const QString& canonical)
{
    const QString root = canonicalOf(folder);
    if (root.isEmpty() || canonical.isEmpty())
        return false;
    if (canonical == root)
        return true;
    return canonical.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

// The common case, answered without resolving the whole path twice (a
// gallery asks this for a thousand files at a time): path is folder, a
// slash and names below it, with no ".." step, each of them present as
// written and none of them a link. Such a path cannot lead out of folder,
// wherever folder itself is. False means "not known", not "outside".
bool plainlyInside(const QString& folder, const QString& path)
{
#if defined(Q_OS_UNIX)
    if (!path.startsWith(folder) || path.size() <= folder.size() || path[folder.size()] != QLatin1Char('/'))
        return false;
    const QStringView below = QStringView(path).mid(folder.size() + 1);
    qsizetype at = folder.size();
    for (const QStringView step : below.split(QLatin1Char('/'))) {
        at += 1 + step.size();
        if (step.isEmpty() || step == QLatin1String("."))
            continue;
        if (step == QLatin1String(".."))
            return false;
        struct stat info;
        if (::lstat(QFile::encodeName(path.left(at)).constData(), &info) != 0 || S_ISLNK(info.st_mode))
            return false;
    }
    return true;
#else
    Q_UNUSED(folder);
    Q_UNUSED(path);
    return false;
#endif
}

}  // namespace

void refuseOutsideFolder(const QString& folder, const QString& path)
{
    if (plainlyInside(folder, path))
        return;
    const QString canonical = canonicalOf(path);
    if (!canonical.isEmpty() && !canonicalInside(folder, canonical))
        throw FileOpenError(path);
}

bool liesInsideFolder(const QString& folder, const QString& path)
{
    return canonicalInside(folder, canonicalOf(path));
}

}  // namespace platform
