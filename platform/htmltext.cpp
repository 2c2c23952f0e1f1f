#include "htmltext.h"

#include <QTextCursor>
#include <QTextDocument>

namespace platform {

QString plainTextOf(const QTextDocument&, const QTextCursor& selection)
{
    QString text = selection.selectedText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

}  // namespace platform
