/*
 * Adds process-wide QFont substitutions so that both Windows sans-serif faces resolve to
 * Liberation Sans, Times New Roman to Liberation Serif and Courier New to Liberation Mono.
 */
#include "fonts.h"

#include <QFont>

namespace platform {

void installFontSubstitutes()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

}  // namespace platform
