#include "contentfiles.h"

#include "errors.h"
#include "paths.h"

#include <QFile>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFileInfo>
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
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// False on a read error. The file may have changed size since it was asked
// for; a regular file that gives less than was asked for is at its end.
bool readAll(int fd, qsizetype expected, bool regular, QByteArray& bytes)
{
    bytes = bufferFor(expected);
    qsizetype total = 0;
    for (;;) {
        if (total == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        const bool shortRead = got < bytes.size() - total;
        total += got;
        if (regular && shortRead)
            break;
    }
    bytes.resize(total);
    return true;
}

#endif

}  // namespace

#if defined(Q_OS_UNIX)

// open, fstat and as a rule one read: the fewest calls a whole file takes.
QByteArray readWholeContentFile(const QString& path)
{
    int fd = openForReading(path);
    if (fd < 0)
        fd = openForReading(resolvePath(path));
    const Descriptor file(fd);
    struct stat info;
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || S_ISDIR(info.st_mode))
        throw FileOpenError(path);
    QByteArray bytes;
    if (!readAll(file.get(), qsizetype(info.st_size), S_ISREG(info.st_mode), bytes))
        throw FileOpenError(path);
    return bytes;
}

#else

QByteArray readWholeContentFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        file.setFileName(resolvePath(path));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw FileOpenError(path);
    }
    if (QFileInfo(file.fileName()).isDir())
        throw FileOpenError(path);
    const qsizetype expected = qsizetype(file.size());
    QByteArray bytes = bufferFor(expected);
    qsizetype got = 0;
    while (got < expected) {
        const qint64 n = file.read(bytes.data() + got, expected - got);
        if (n <= 0)
            break;
        got += qsizetype(n);
    }
    bytes.resize(got);
    // A file that reports no size, or grew meanwhile, is read to its end.
    if (file.error() == QFileDevice::NoError && got == expected)
        bytes += file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileOpenError(path);
    return bytes;
}

#endif

}  // namespace platform
