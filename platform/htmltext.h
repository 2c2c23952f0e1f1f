#pragma once
// The plain-text form of a laid-out HTML document: every line as the document
// has laid it out ends with CR LF; paragraph spacing, the space around a
// heading and a horizontal rule each give one empty line; images and form
// controls are left out; lists are indented three blanks per level without
// bullets; table cells come in row order; a no-break space is a blank.

#include <QString>

class QTextDocument;
class QTextCursor;

namespace platform {

// The plain text of the part of `document` that `selection` covers (the whole
// document when the selection spans it). The document must have been laid out
// at its text width.
QString plainTextOf(const QTextDocument& document, const QTextCursor& selection);

}  // namespace platform
