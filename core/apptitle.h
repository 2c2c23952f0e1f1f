#pragma once
// The program's name as its windows, message boxes, print jobs and the rest
// of the system show it.

#include <QString>

inline const QString AppTitle = QStringLiteral("Tessaly");
