#pragma once
// Errors travel as exceptions carrying the message the user reads; one place,
// the application's error box, shows them.

#include <QString>
#include <exception>
#include <utility>

namespace platform {

class Error : public std::exception {
public:
    explicit Error(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// "Cannot open file <full path>"
class FileOpenError : public Error {
public:
    explicit FileOpenError(const QString& path) : Error(QStringLiteral("Cannot open file ") + path) {}
};

// "Cannot open file <full path>: arquivo maior que 64 MB"
class FileTooLargeError : public Error {
public:
    FileTooLargeError(const QString& path, qint64 limit)
        : Error(QStringLiteral("Cannot open file %1: arquivo maior que %2 MB").arg(path).arg(limit >> 20))
    {
    }
};

// A file the user chose to write could not be written. The message is the
// platform's; path() and reason() let a command that reports failures in
// words of its own (printing) say which file and why.
class OutputFileError : public Error {
public:
    const QString& path() const noexcept { return path_; }
    // The system's reason, or the program's own in Portuguese; may be empty.
    const QString& reason() const noexcept { return reason_; }

protected:
    OutputFileError(const QString& message, QString path, QString reason)
        : Error(message), path_(std::move(path)), reason_(std::move(reason))
    {
    }

private:
    QString path_;
    QString reason_;
};

// "Cannot create file <full path>"
class FileCreateError : public OutputFileError {
public:
    explicit FileCreateError(const QString& path, const QString& reason = QString())
        : OutputFileError(QStringLiteral("Cannot create file ") + path, path, reason)
    {
    }
};

// "Cannot write file <full path>: <reason>"
class FileWriteError : public OutputFileError {
public:
    FileWriteError(const QString& path, const QString& reason)
        : OutputFileError(QStringLiteral("Cannot write file ") + path + QStringLiteral(": ") + reason, path, reason)
    {
    }
};

// A content file that changed on disk after the program first read it: what
// it holds now belongs to another version of the content than what was read
// before, and the two must not be mixed.
class ContentChangedError : public Error {
public:
    explicit ContentChangedError(const QString& path)
        : Error(QStringLiteral("O arquivo %1 mudou no disco depois que o programa foi aberto. "
                               "Feche o programa e abra-o de novo para ver o novo conteúdo").arg(path))
    {
    }
};

// A failure of the JPEG codec, with the library's own message text.
class JpegError : public Error {
public:
    using Error::Error;
};

// The message of any exception, for showing it to the user.
QString messageOf(const std::exception& e);

// The error box's full-stop rule: a full stop is appended unless the message
// is empty or its last character is "." or sorts before it.
//   "Cannot open file x" -> "Cannot open file x."
//   "Fim."               -> "Fim."
//   "Erro!"              -> "Erro!"   ('!' sorts before '.')
QString withFullStop(const QString& message);

}  // namespace platform
