#include "testsupport.h"

#include "ansi.h"
#include "fonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

}  // namespace testsupport
