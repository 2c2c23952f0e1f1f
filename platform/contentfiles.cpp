#include "contentfiles.h"

#include "errors.h"
#include "paths.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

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
    bytes.resize(expected + 1);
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

}  // namespace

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

}  // namespace platform
