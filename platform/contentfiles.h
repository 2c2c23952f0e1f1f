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

// The most a content file read in pieces may hold. Only the pieces a look-up
// needs are read, so a larger text index costs no memory of the program's;
// the limit still keeps out a file made to be scanned without end.
constexpr qsizetype kStreamedFileLimit = qsizetype(256) << 20;

// The whole of a file. The name is tried as written first, which needs no
// look-up where the names match; only when that fails is it looked up
// ignoring case (resolvePath). Throws FileOpenError with the path as given
// when the file cannot be opened or read or is not a regular file after
// following links (a folder, FIFO, device or socket), and FileTooLargeError
// when it holds more than limit bytes; neither blocks nor reads more than
// limit + 1 bytes. The bytes have room for two more at their end (a text's
// missing last CR LF) without growing. A file written to while it is read is
// read again, so the bytes are all of one version; one that keeps changing
// gives ContentChangedError.
QByteArray readWholeContentFile(const QString& path, qsizetype limit = kContentFileLimit);

// A content file kept open and read in pieces as look-ups need them. It is
// read, never mapped: an author may rewrite a file while the program runs,
// and a mapping of a file cut short kills the process at the first page past
// the new end, while one rewritten in place hands over new pages beside old
// ones. Every piece read is checked against the file as it was opened, so no
// bytes of a newer version are ever taken for the text read before: a file
// changed since gives ContentChangedError. A file replaced by a new one (an
// editor writing a copy and renaming it over) is no change: the file held
// open is still the one the program started with.
class OpenContentFile {
public:
    // Refused exactly as readWholeContentFile refuses (not a regular file,
    // more than limit bytes).
    static std::shared_ptr<const OpenContentFile> open(const QString& path, qsizetype limit = kStreamedFileLimit);
    ~OpenContentFile();
    OpenContentFile(const OpenContentFile&) = delete;
    OpenContentFile& operator=(const OpenContentFile&) = delete;

    const QString& path() const { return path_; }
    // Its size when opened.
    qsizetype size() const { return size_; }

    // Reads up to length bytes at offset into `into` and returns how many it
    // read: fewer only at the file's end. Safe from several threads at once.
    qsizetype read(qsizetype offset, char* into, qsizetype length) const;
    // The whole file, as read() reads it, into memory made ready at once (see
    // readWholeContentFile).
    QByteArray readAll() const;
    // Throws ContentChangedError when the file no longer is as it was opened.
    void checkUnchanged() const;
    // The version opened, as a short text: its size and the time of its last
    // write, which a rewrite changes. Where the system gives no such time,
    // a hash of the bytes.
    QByteArray version() const;

private:
    struct Handle;
    explicit OpenContentFile(std::unique_ptr<Handle> handle, QString path, qsizetype size);
    std::unique_ptr<Handle> handle_;
    QString path_;
    qsizetype size_ = 0;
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
