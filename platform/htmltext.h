#pragma once
// The plain-text form of a laid-out HTML document: every line as the document
// has laid it out ends with CR LF; paragraph spacing, the space around a
// heading and a horizontal rule each give one empty line (several in a row
// give one); images and form controls are left out; lists are indented three
// blanks per level without bullets; table cells come in row order; a
// no-break space is a blank.
//
//   "<p>A</p><p>B</p>"          -> "A\r\n\r\nB\r\n"
//   "A<br>B"                    -> "A\r\nB\r\n"
//   "<h2>T</h2>A<hr>B"          -> "T\r\n\r\nA\r\n\r\nB\r\n"
//   "<ul><li>a<ul><li>b</ul></ul>" -> "   a\r\n      b\r\n"
//   "x&nbsp;y<img src=a.gif>"   -> "x y\r\n"

#include <QString>

class QTextDocument;
class QTextCursor;

namespace platform {

// The plain text of the part of `document` that `selection` covers (the whole
// document when the selection spans it). Every line the selection reaches
// ends with CR LF, except a last line that the selection leaves before its
// end. Lays the document out first when it has not been yet.
QString plainTextOf(const QTextDocument& document, const QTextCursor& selection);

// The HTML with its form controls taken out (<input>, and <select>,
// <textarea> and <button> with their content), for loading into a view:
// the document model keeps no trace of them, so they can only be left out
// before parsing.
//   "a<select><option>x</select>b" -> "ab"
QString withoutFormControls(const QString& html);

}  // namespace platform
