#include "testsupport.h"

#include "ansi.h"
#include "fonts.h"
#include "printing.h"
#include "vestro_uteis.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <stdexcept>

namespace testsupport {

void installFonts()
{
    platform::installFontSubstitutes();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test fixture " + path.toStdString());
}

QByteArray windowsText(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += platform::ansi::encode(line) + "\r\n";
    return bytes;
}

FakeDialogs::FakeDialogs()
{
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
    saveRequests.push_back(options);
    return saveAnswer;
}

std::unique_ptr<platform::PrintJob> FakeDialogs::printDialog(QWidget*)
{
    ++printRequests;
    return printAnswer ? printAnswer() : nullptr;
}

ContentFolder::ContentFolder()
    : oldAppPath_(AppPath), oldCurrentFolder_(QDir::currentPath())
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    QDir().mkpath(path(QStringLiteral("img")));
    QDir().mkpath(path(QStringLiteral("prev")));
    AppPath = root();
}

ContentFolder::~ContentFolder()
{
    AppPath = oldAppPath_;
    QDir::setCurrent(oldCurrentFolder_);
}

QString ContentFolder::root() const
{
    return dir_.path() + QLatin1Char('/');
}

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
    writeFile(path(QStringLiteral("img/") + name + QStringLiteral(".jpg")), jpegBytes(QSize(320, 240)));
    write(QStringLiteral("img/") + name + QStringLiteral(".txt"),
          {QStringLiteral("BaseRes=320,240"), QStringLiteral("Titulo=") + title});
    writeFile(path(QStringLiteral("prev/") + name + QStringLiteral(".jpg")), jpegBytes(thumbnail));
}

void ContentFolder::remove(const QString& belowDados)
{
    QFile::remove(path(belowDados));
}

QByteArray jpegBytes(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    if (!writer.write(image))
        throw std::runtime_error("cannot encode a test JPEG: " + writer.errorString().toStdString());
    return bytes;
}

}  // namespace testsupport
