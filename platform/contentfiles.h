#pragma once
// Reading content files whole, as cheaply as the system allows: a gallery
// reads two hundred small files at once, and on these machines each system
// call costs about as much as decoding a thumbnail's row of blocks. The one
// reader of whole files: text files, legends, thumbnails and pictures.

#include <QByteArray>
#include <QString>

#include <memory>

namespace platform {

// The most a content file may hold. Index files of thirty thousand topics
// and the largest photographs take a few megabytes; a file many times that
// size is a mistake or made to exhaust memory.
constexpr qsizetype kContentFileLimit = qsizetype(64) << 20;

// The most a mapped content file may hold. Its pages are the file's own, read
// only when touched and dropped by the system whenever memory is short, so a
// larger text index costs no memory of the program's; the limit still keeps
// out a file made to exhaust the address space.
constexpr qsizetype kMappedFileLimit = qsizetype(256) << 20;

// The whole of a file. The name is tried as written first, which needs no
// look-up where the names match; only when that fails is it looked up
// ignoring case (resolvePath). Throws FileOpenError with the path as given
// when the file cannot be opened or read or is not a regular file after
// following links (a folder, FIFO, device or socket), and FileTooLargeError
// when it holds more than limit bytes; neither blocks nor reads more than
// limit + 1 bytes. The bytes have room for two more at their end (a text's
// missing last CR LF) without growing.
QByteArray readWholeContentFile(const QString& path, qsizetype limit = kContentFileLimit);

// A content file's bytes mapped read-only into memory: opening costs the
// same whatever the size, and only the pages read are brought in. Refused
// exactly as readWholeContentFile refuses (not a regular file, more than
// limit bytes). The bytes are the file's as they were when mapped, as long
// as nothing truncates the file meanwhile; content files are not written
// while the program runs.
class MappedContentFile {
public:
    static std::shared_ptr<const MappedContentFile> open(const QString& path, qsizetype limit = kMappedFileLimit);
    ~MappedContentFile();
    MappedContentFile(const MappedContentFile&) = delete;
    MappedContentFile& operator=(const MappedContentFile&) = delete;

    // The bytes, without copying; valid while this object lives.
    const QByteArray& bytes() const { return bytes_; }

private:
    MappedContentFile() = default;
    void* map_ = nullptr;
    qsizetype mapSize_ = 0;
    QByteArray bytes_;
};

// Throws FileOpenError with the path as given when path, once its ".."
// steps, links and the case of its names are resolved, lies outside folder:
// names written in the content ("../../x", an absolute name, a link to
// elsewhere) must not reach other files. A path that does not exist passes;
// reading it fails with the same message.
void refuseOutsideFolder(const QString& folder, const QString& path);

// Whether path exists and, resolved as above, lies inside folder.
bool liesInsideFolder(const QString& folder, const QString& path);

}  // namespace platform
