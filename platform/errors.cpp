/*
 * Turns any exception into the text the user reads, preferring an Error's own message, and applies
 * the error box's full-stop rule.
 */
#include "errors.h"

#include <new>

namespace platform {

QString messageOf(const std::exception& e)
{
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return error->message();
    // The library's own text would be English.
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("Memória insuficiente");
    return QString::fromUtf8(e.what());
}

QString withFullStop(const QString& message)
{
    // The comparison is by code unit, so a message ending in '!' or ')' is kept as it is, but one
    // ending in '?' (which sorts after '.') gets a full stop.
    if (message.isEmpty() || message.back() <= QLatin1Char('.'))
        return message;
    return message + QLatin1Char('.');
}

}  // namespace platform
