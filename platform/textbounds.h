#pragma once
// How much a topic's text may ask of the rich-text layout. A text that asks
// for more would take the program minutes or gigabytes: the layout's time
// grows with every paragraph, with the square of a list's length and of a
// long word's, and doubles with every level of nested tables; and a text
// taller than some eight million pixels never finishes laying out at all.
// Real texts stay far inside every limit and are laid out as written.
//
// Two passes bound a text, both in one pass over what they read:
//   - boundHtml, over the HTML before it is parsed: what costs already in
//     the parsing (lists, the cells of tables) or is lost by then (where in
//     the HTML a limit is passed). Past a limit the text is cut there and
//     ends with textCutNote().
//   - boundDocument, over the parsed document before it is laid out: sizes
//     clamped to what a page can show (fonts, line heights, margins,
//     padding, widths, pictures), and a text still too tall, too long or
//     holding a word too long to break is cut there, with the same note.
//
//   "<ul>" + 3,000 "<li>x" + "</ul>"      -> the first ~2,000 items, then the note
//   "<td colspan=100000>"                 -> "<td colspan=64>"
//   "<p style='font-size:9000pt'>"        -> a 72-point paragraph

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

class QSize;
class QTextDocument;

namespace platform {

// The note that ends a text cut at a limit.
QString textCutNote();

// Paragraphs, list items, line breaks, pictures and table cells (a table
// counts every cell of its grid, the padding of short rows included; the
// cells of a nested table count twice for each table around it).
constexpr int kTextBlockLimit = 20000;
// A list's cost grows with the square of its length: each paragraph inside
// a list counts the paragraphs of that list before it.
constexpr qint64 kListWorkLimit = 2000000;
constexpr int kListDepthLimit = 8;
// The characters inside tables, each counting 2 to the power of the number
// of tables around it (their layout is repeated once more per level).
constexpr qint64 kTableTextLimit = 1000000;
// colspan and rowspan.
constexpr int kTableSpanLimit = 64;

// Clamped sizes, in pixels unless said otherwise.
constexpr double kFontPointLimit = 72;
constexpr int kFontPixelLimit = 96;
constexpr double kLineHeightPercentLimit = 1000;
constexpr double kLineHeightLimit = 1000;
constexpr double kMarginLimit = 256;  // margins, padding, borders, indents, spacing
constexpr int kIndentLevelLimit = 10;
constexpr double kWidthLimit = 4096;  // widths and heights of tables, rules and pictures
constexpr double kLetterSpacingLimit = 100;  // letter and word spacing
constexpr int kFontStretchLimit = 400;      // percent

// A run of characters without a place to break the line.
constexpr int kWordLimit = 1000;
// The estimated height of the laid-out text, at the narrowest width the
// estimate assumes (kEstimateWidth); the layout fails at about four times it.
constexpr double kLayoutHeightLimit = 2000000;
constexpr double kEstimateWidth = 300;

// One limit a text passed, for authors.
struct TextBound {
    QString code;       // a short fixed name ("texto-longo", "fonte"...)
    QString message;    // Portuguese: what was passed and what the program does
    qsizetype at = -1;  // where in the HTML, when known
    QString hint;       // otherwise a word to look for in the HTML ("font-size")
    bool cut = false;   // the text is cut there
};

struct BoundedHtml {
    QString html;
    std::vector<TextBound> bounds;
};

// The HTML cut at the first tag or character past a limit (its open
// elements closed, textCutNote() after them), with colspan and rowspan held
// to kTableSpanLimit. HTML within every limit comes back unchanged.
BoundedHtml boundHtml(const QString& html);

// The size of a picture of the text as written in it, for estimating the
// height of the text; an empty size when it shows none.
using PictureSizeOf = std::function<QSize(const QString& name)>;

// Clamps the sizes of the parsed document and cuts it where its layout would
// pass a limit; a document within them is left exactly as it is. Call it
// between parsing and laying out, on a document that is not laid out (one
// without a page size): laying out what it keeps off is what takes minutes.
std::vector<TextBound> boundDocument(QTextDocument& document, const PictureSizeOf& pictureSize);

}  // namespace platform
