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
#include <QStringView>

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
// One pass, however many controls the text has.
QString withoutFormControls(const QString& html);

// How much HTML the view lays out. Laying out nested tables takes time that
// doubles with every level, and deep nesting of any element exhausts the
// stack of the text layout; real texts nest a few levels and run to some
// thousands of characters.
constexpr qsizetype kHtmlCharacterLimit = 2000000;
constexpr int kHtmlDepthLimit = 128;
constexpr int kHtmlTableDepthLimit = 8;

// Why the HTML is beyond those limits, for the user to read; empty when it
// is within them. One pass over the text, before any parsing. Elements that
// hold nothing (<br>, <img>) and those the next of their kind ends (<p>,
// <li>, <td>, <tr>) do not count as nesting.
//   "<div><div>x</div></div>"        -> ""
//   129 nested <div>                 -> "Texto com marcas aninhadas demais (mais de 128 níveis)"
QString htmlBeyondLimits(const QString& html);

// Whether an element nests what follows it until its end tag: not one that
// holds nothing (<br>, <img>) nor one that the next of its kind ends (<p>,
// <li>, <td>, <tr>).
bool htmlElementHoldsOthers(QStringView name);
// The characters of a tag's name as the limits above read it.
bool isHtmlTagNameChar(QChar c);

}  // namespace platform
