#include "textfile.h"

#include "ansi.h"
#include "errors.h"
#include "paths.h"

#include <QFile>
#include <QSaveFile>

namespace platform {

QStringList splitLines(const QString& text)
{
    QStringList lines;
    const QChar* p = text.constData();
    const QChar* const end = p + text.size();
    // A line runs to the next CR or LF; CR LF is one break, LF CR is two.
    while (p != end && p->unicode() != 0) {
        const QChar* start = p;
        while (p != end && p->unicode() != 0 && p->unicode() != '\r' && p->unicode() != '\n')
            ++p;
        lines.append(QString(start, p - start));
        if (p != end && p->unicode() == '\r')
            ++p;
        if (p != end && p->unicode() == '\n')
            ++p;
    }
    return lines;
}

QString joinLines(const QStringList& lines)
{
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

QStringList readLines(const QString& path)
{
    QFile file(resolvePath(path));
    if (!file.open(QIODevice::ReadOnly))
        throw FileOpenError(path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read file ") + path);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return splitLines(ansi::decode(bytes));
}

QString readText(const QString& path)
{
    return joinLines(readLines(path));
}

void writeLines(const QStringList& lines, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileCreateError(path);
    const QByteArray bytes = ansi::encode(joinLines(lines));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw Error(QStringLiteral("Cannot write file ") + path + QStringLiteral(": ") + file.errorString());
}

QString valueOf(const QStringList& lines, const QString& key)
{
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals == key.size() && ansi::sameTextIgnoringCase(QStringView(line).left(equals).toString(), key))
            return line.mid(equals + 1);
    }
    return QString();
}

}  // namespace platform
