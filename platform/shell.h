#pragma once
// Handing outside addresses to the desktop.
//
// Only web and mail addresses are handed over; anything else a link could
// name (a local file, a program, a script) is refused, so a text can never
// start a program on the user's machine:
//   "http://x.org/a b"  -> opened      "MAILTO:ana@x.org" -> opened
//   "file:///etc/passwd" -> refused    "notepad.exe"      -> refused
//   "javascript:alert(1)" -> refused   "C:\\x.exe"         -> refused

#include <QString>
#include <functional>

class QUrl;

namespace platform::shell {

// True when the target's scheme is http, https, ftp or mailto (any case).
bool isOutsideAddress(const QString& target);

// The address the desktop is handed for a target, or an invalid QUrl when
// the program refuses the target (see isOutsideAddress) or it is no address.
QUrl outsideAddressUrl(const QString& target);

// Opens an outside address with the desktop's default application. False when
// the target is refused or the desktop could not open it.
bool openOutsideAddress(const QString& target);

// Tests replace the desktop's opener; an empty function restores it.
using UrlOpener = std::function<bool(const QUrl&)>;
void setUrlOpener(UrlOpener opener);

}  // namespace platform::shell
