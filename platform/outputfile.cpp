#include "outputfile.h"

#include "errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

bool isSpecialFile(const QString& path)
{
    const QFileInfo target(path);
    return target.exists() && !target.isDir() && !target.isFile();
}

QString specialFileMessage(const QString& path)
{
    return path + QStringLiteral("\nEste nome não é de um arquivo comum, mas de um dispositivo ou de um canal de "
                                 "comunicação.\nEscolha outro nome de arquivo.");
}

QString refusedOutputReason(const QString& path)
{
    const QFileInfo target(path);
    if (!target.exists())
        return QString();
    if (target.isDir())
        return QStringLiteral("é uma pasta");
    if (isSpecialFile(path))
        return QStringLiteral("não é um arquivo comum");
    // Writing through a temporary file would replace a read-only file too;
    // it refuses to be overwritten, as a truncating write would.
    if (!target.isWritable())
        return QStringLiteral("o arquivo é somente para leitura");
    return QString();
}

void writeOutputFile(const QString& path, const QByteArray& bytes)
{
    if (const QString reason = refusedOutputReason(path); !reason.isEmpty())
        throw FileCreateError(path, reason);
    QSaveFile file(path);
    // Unbuffered: every write reaches the system at once, so a failure is
    // seen by the write that met it, with its reason. A buffered write that
    // failed on closing was missed by Qt 6.4's commit(), which then put a
    // cut-off file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileCreateError(path, file.errorString());
    // A disk with room for part of the bytes takes that part and gives no
    // reason; the rest is written again, and that write fails with the
    // system's reason ("No space left on device") rather than none.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0)
            throw FileWriteError(path, file.errorString());
        written += step;
    }
    if (!file.commit())
        throw FileWriteError(path, file.errorString());
}

void replaceFile(const QString& from, const QString& to)
{
#if defined(Q_OS_UNIX)
    // rename() replaces the name in one step.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw FileCreateError(to, QString::fromLocal8Bit(std::strerror(errno)));
#else
    QFile::remove(to);
    if (!QFile::rename(from, to))
        throw FileCreateError(to);
#endif
}

}  // namespace platform
