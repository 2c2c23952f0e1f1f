#pragma once
// Helpers shared by the tests: fixture folders, Windows-authored files, and a
// dialog handler that answers instead of a person.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

// Makes "Arial", "Times New Roman", "Courier New" and "MS Sans Serif" resolve
// to the metric-compatible Liberation faces, as the program does.
void installFonts();

// Writes bytes to a file, creating its folders.
void writeFile(const QString& path, const QByteArray& bytes);

// Encodes lines as Windows-1252 with CR LF after every line (the content's form).
QByteArray windowsText(const QStringList& lines);

}  // namespace testsupport
