#include "shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform::shell {
namespace {

UrlOpener& opener()
{
    static UrlOpener current;
    return current;
}

// The scheme as RFC 3986 defines it: a letter, then letters, digits, "+", "-"
// or ".", up to the first ":". Empty when the target has none.
QString schemeOf(const QString& target)
{
    const qsizetype colon = target.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return QString();
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = target[i];
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        const bool other = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.');
        if (!letter && !(i > 0 && other))
            return QString();
    }
    return target.left(colon).toLower();
}

}  // namespace

bool isOutsideAddress(const QString& target)
{
    static const QStringList allowed{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                     QStringLiteral("mailto")};
    return allowed.contains(schemeOf(target));
}

QUrl outsideAddressUrl(const QString& target)
{
    if (!isOutsideAddress(target))
        return QUrl();
    // Tolerant parsing, because content links are written by hand: blanks and
    // accents are encoded rather than refused.
    return QUrl(target, QUrl::TolerantMode);
}

bool openOutsideAddress(const QString& target)
{
    const QUrl url = outsideAddressUrl(target);
    if (!url.isValid())
        return false;
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

void setUrlOpener(UrlOpener newOpener)
{
    opener() = std::move(newOpener);
}

}  // namespace platform::shell
