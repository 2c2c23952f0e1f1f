/*
 * Checks the plain-text form that platform::plainTextOf gives for a laid-out QTextDocument, and
 * checks that the shared character-reference reader agrees with Qt's own HTML parser. Each
 * plain-text case goes through load: form controls are stripped with withoutFormControls before
 * setHtml, and the font and width are fixed. The test then selects all or part of the document and
 * compares the result, where each full line ends in CRLF. The reference test builds inputs from a
 * name and a form, then compares the reader's byte-by-byte decoding against what QTextDocument
 * makes of the Windows-1252-decoded text, with both collapsed by simplified.
 */
#include "htmltext.h"

#include "ansi.h"
#include "htmlentities.h"

#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

// Failures show the text, with its line breaks, rather than UTF-16 bytes.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toUtf8().replace("\r", "\\r").replace("\n", "\\n").toStdString() << '"';
}

namespace {

// The document as the printing view holds it: 6-point text laid out 617
// pixels wide.
void load(QTextDocument& document, const QString& html, qreal width = 617)
{
    // The font and the width decide where lines wrap, and the plain text has one line per laid-out
    // line, so any test that counts lines depends on these exact values.
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(6);
    document.setDefaultFont(font);
    // Form controls leave the markup before Qt parses it, so the form-controls case expects none
    // of their text, such as option or button labels, in the result.
    document.setHtml(platform::withoutFormControls(html));
    document.setTextWidth(width);
}

// Selects the whole document, as select-all would, and returns its plain text.
QString allTextOf(const QString& html, qreal width = 617)
{
    QTextDocument document;
    load(document, html, width);
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    return platform::plainTextOf(document, all);
}

// The anchor stays at from and the cursor moves to to, so the selection covers the characters in
// between; with from equal to to the selection is empty and the tests expect an empty string.
QString selectedTextOf(const QString& html, int from, int to)
{
    QTextDocument document;
    load(document, html);
    QTextCursor cursor(&document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return platform::plainTextOf(document, cursor);
}

// One table row: name becomes the test name, html is the input and text the expected output, both
// read as UTF-8.
struct PlainTextCase {
    const char* name;
    const char* html;
    const char* text;
};

// Every expected text ends in CRLF after its last line, and several sources of spacing in a row
// give a single empty line, never one each.
const PlainTextCase kPlainTextCases[] = {
    {"paragraphs are spaced by one empty line", "<p>A</p><p>B</p>", "A\r\n\r\nB\r\n"},
    {"text without paragraphs has no spacing", "A<div>B</div><div>C</div>", "A\r\nB\r\nC\r\n"},
    {"a line break ends the line", "A<br>B", "A\r\nB\r\n"},
    {"source line breaks at the end of a line are no blanks", "\r\nA \r\n<br>B\r\n", "A\r\nB\r\n"},
    {"two line breaks leave an empty line", "A<br><br>B", "A\r\n\r\nB\r\n"},
    {"a heading is spaced from the text around it", "x<h2>T</h2>A", "x\r\n\r\nT\r\n\r\nA\r\n"},
    {"a horizontal rule is one empty line", "A<hr>B", "A\r\n\r\nB\r\n"},
    {"spacing in a row gives one empty line", "<p>A</p><p></p><hr><p></p><h3>B</h3>", "A\r\n\r\nB\r\n"},
    {"no spacing before the first or after the last line", "<hr><p>A</p><hr>", "A\r\n"},
    {"an image is left out", "x<img src=\"missing.gif\">y", "xy\r\n"},
    {"a line holding only an image is left out", "A<br><img src=\"missing.gif\"><br>B", "A\r\nB\r\n"},
    {"form controls are left out",
     "x<input type=text value=v><select><option>o1</option></select><textarea>t</textarea><button>b</button>y",
     "xy\r\n"},
    {"entities arrive decoded", "a&amp;b&lt;c&gt;&eacute;&#65;", "a&b<c>\u00e9A\r\n"},
    {"a no-break space is a blank", "a&nbsp;&nbsp;b", "a  b\r\n"},
    {"title, comments and scripts never appear",
     "<html><head><title>T</title><script>var s=1;</script><style>p{}</style></head>"
     "<body><!-- note -->A<script>var t=2;</script></body></html>",
     "A\r\n"},
    {"lists are indented three blanks per level, without bullets",
     "<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>", "   a\r\n      b\r\n   c\r\n"},
    {"list numbers are left out", "<ol><li>one</li><li>two</li></ol>", "   one\r\n   two\r\n"},
    {"a list is spaced from the paragraph after it", "<ul><li>a</li></ul><p>B</p>", "   a\r\n\r\nB\r\n"},
    {"table cells come in row order", "<table><tr><td>1</td><td>2</td></tr><tr><td>3</td><td></td></tr></table>",
     "1\r\n2\r\n3\r\n"},
};

class PlainTextForm : public ::testing::TestWithParam<PlainTextCase> {};

// Compares the plain text of the whole document with the expected text of one table row.
TEST_P(PlainTextForm, showsTheLaidOutLines)
{
    EXPECT_EQ(allTextOf(QString::fromUtf8(GetParam().html)), QString::fromUtf8(GetParam().text));
}

// Test names come from the case name with every character that is not a letter or digit turned
// into an underscore, so "a line break ends the line" becomes a_line_break_ends_the_line.
INSTANTIATE_TEST_SUITE_P(Html, PlainTextForm, ::testing::ValuesIn(kPlainTextCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(PlainText, wrappedParagraph_givesOneLinePerLaidOutLine)
{
    // Sixty words, palavra0 to palavra59, make a paragraph far wider than 200 pixels, so it wraps
    // onto several lines.
    QString words;
    for (int i = 0; i < 60; ++i)
        words += QStringLiteral("palavra%1 ").arg(i);
    // trimmed drops the blank after the last word, so words is exactly the paragraph's text.
    words = words.trimmed();

    QTextDocument document;
    load(document, QStringLiteral("<p>") + words + QStringLiteral("</p>"), 200);
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    const QString text = platform::plainTextOf(document, all);

    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // Dropping the final CRLF before splitting avoids an empty last element, so lines.size()
    // counts only real lines.
    const QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));
    // The single paragraph is the document's first block, so the line count of its layout is the
    // number of lines the text must have.
    EXPECT_EQ(lines.size(), document.begin().layout()->lineCount());
    EXPECT_GT(lines.size(), 3);
    // A wrapped line keeps its trailing blank, so the lines put together
    // give back the paragraph.
    EXPECT_EQ(lines.join(QString()), words);
    EXPECT_TRUE(lines.first().endsWith(QLatin1Char(' ')));
}

TEST(PlainText, selection_coversOnlyWhatIsSelected)
{
    // Positions: "Abc" 0..2, paragraph break 3, "Def" 4..6.
    const QString html = QStringLiteral("<p>Abc</p><p>Def</p>");
    // Selecting 4 to 7 takes "Def" up to the end of the document, so the line is complete and ends
    // in CRLF.
    EXPECT_EQ(selectedTextOf(html, 4, 7), QStringLiteral("Def\r\n"));
    // Within one line only the selected characters come back, with no line ending.
    EXPECT_EQ(selectedTextOf(html, 1, 2), QStringLiteral("b"));
    // From 1 to 5 gives "bc", the end of the first line, the empty line between paragraphs, and
    // then "D" with no ending because the line is cut.
    EXPECT_EQ(selectedTextOf(html, 1, 5), QStringLiteral("bc\r\n\r\nD"));
    EXPECT_EQ(selectedTextOf(html, 2, 2), QString());
}

TEST(PlainText, selectionInAList_keepsTheIndentOnlyFromTheLineStart)
{
    // "one" 0..2, break 3, "two" 4..6.
    const QString html = QStringLiteral("<ul><li>one</li><li>two</li></ul>");
    // The selection starts inside "one", so that line gets no indent, while "two" is selected from
    // its start and keeps its three blanks.
    EXPECT_EQ(selectedTextOf(html, 1, 7), QStringLiteral("ne\r\n   two\r\n"));
}

TEST(PlainText, withoutFormControls_keepsEverythingElse)
{
    // The tag name matches in any case, and everything from <SELECT to </SELECT> goes, including
    // the options and the line break between them.
    EXPECT_EQ(platform::withoutFormControls(QStringLiteral("<p>a<SELECT name=x><option>1\n<option>2</SELECT>b</p>")),
              QStringLiteral("<p>ab</p>"));
    // The input tag is removed, but <inputs> is a different tag name and stays.
    EXPECT_EQ(platform::withoutFormControls(QStringLiteral("<input type=\"checkbox\">c<inputs>")),
              QStringLiteral("c<inputs>"));
}

}  // namespace

// ---- Character references ------------------------------------------------------

namespace {

// What the HTML view makes of a piece of Windows-1252 text.
QString asTheViewReadsIt(const QByteArray& html)
{
    // No font or width is set, because here only the characters matter, not the lines.
    QTextDocument document;
    // Decoding the bytes as Windows-1252 first gives the view the same characters that the reader
    // gets for bytes outside a reference.
    document.setHtml(platform::ansi::decode(html));
    // Runs of blanks are one blank to the view, whatever spaces they are.
    return document.toRawText().simplified();
}

// What the shared reader makes of it: references replaced, the rest as it is.
QString asTheReaderReadsIt(const QByteArray& html)
{
    QString text;
    // i advances by one byte, or by a whole reference when one is recognised at an ampersand.
    for (qsizetype i = 0; i < html.size();) {
        // Only an ampersand can start a reference; at any other byte a default HtmlEntity is taken
        // and the length check below treats it as no reference.
        const platform::HtmlEntity entity = html[i] == '&' ? platform::htmlEntityAt(html.constData(), html.size(), i)
                                                           : platform::HtmlEntity();
        if (entity.length > 0) {
            // fromUcs4 turns the code point into one or two UTF-16 units, so a code above U+FFFF,
            // such as &#x1F600;, comes out as a surrogate pair.
            text += QString::fromUcs4(&entity.code, 1);
            i += entity.length;
        } else {
            // A byte outside a reference is decoded on its own as Windows-1252, matching how the
            // view's input was decoded.
            text += platform::ansi::decode(html.constData() + i, 1);
            ++i;
        }
    }
    return text.simplified();
}

}  // namespace

// The search reads references with the shared reader; the view with its own
// parser. They must agree on every name and form, or the search finds words
// the reader never sees (a reference without its ";" once counted for the
// search and not for the view).
TEST(CharacterReferences, areReadAsTheHtmlViewReadsThem)
{
    // Every name of HTML 4, a few of later HTML and other cases; and
    // the numbers in their forms.
    const char* const names[] = {
        "nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy", "ordf", "laquo",
        "not", "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3", "acute", "micro", "para", "middot", "cedil",
        "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc", "Atilde",
        "Auml", "Aring", "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc",
        "Iuml", "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash", "Ugrave",
        "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig", "agrave", "aacute", "acirc", "atilde", "auml",
        "aring", "aelig", "ccedil", "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml",
        "eth", "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave", "uacute",
        "ucirc", "uuml", "yacute", "thorn", "yuml", "quot", "amp", "lt", "gt", "OElig", "oelig", "Scaron",
        "scaron", "Yuml", "circ", "tilde", "ensp", "emsp", "thinsp", "zwnj", "zwj", "lrm", "rlm", "ndash",
        "mdash", "lsquo", "rsquo", "sbquo", "ldquo", "rdquo", "bdquo", "dagger", "Dagger", "permil", "lsaquo",
        "rsaquo", "euro", "fnof", "Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota",
        "Kappa", "Lambda", "Mu", "Nu", "Xi", "Omicron", "Pi", "Rho", "Sigma", "Tau", "Upsilon", "Phi", "Chi",
        "Psi", "Omega", "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa",
        "lambda", "mu", "nu", "xi", "omicron", "pi", "rho", "sigmaf", "sigma", "tau", "upsilon", "phi", "chi",
        "psi", "omega", "thetasym", "upsih", "piv", "bull", "hellip", "prime", "Prime", "oline", "frasl",
        "weierp", "image", "real", "trade", "alefsym", "larr", "uarr", "rarr", "darr", "harr", "crarr", "lArr",
        "uArr", "rArr", "dArr", "hArr", "forall", "part", "exist", "empty", "nabla", "isin", "notin", "ni",
        "prod", "sum", "minus", "lowast", "radic", "prop", "infin", "ang", "and", "or", "cap", "cup", "int",
        "there4", "sim", "cong", "asymp", "ne", "equiv", "le", "ge", "sub", "sup", "nsub", "sube", "supe",
        "oplus", "otimes", "perp", "sdot", "lceil", "rceil", "lfloor", "rfloor", "lang", "rang", "loz",
        "spades", "clubs", "hearts", "diams", "apos", "AMP", "LT", "GT", "QUOT", "percnt", "Amp", "NBSP",
        "Nbsp", "hyphen", "check", "dash", "lbrace", "comma", "period", "excl", "num", "bogus", "ampx",
        "#65", "#x41", "#X41", "#+65", "#0065", "#128", "#150", "#159", "#160", "#233", "#x2013", "#x1F600",
        "#", "#x", "#-5", "#65x", "#1234567890", "", "#x10FFFF",
    };
    // Each name is tried in six forms: with and without the semicolon, between letters, before a
    // blank, with a doubled semicolon, and after a second ampersand; for example "eacute" with
    // "&%1 x" gives "&eacute x".
    for (const char* name : names) {
        for (const char* form : {"&%1;", "a&%1;b", "&%1", "&%1 x", "&%1;;", "&&%1;"}) {
            // replace puts the name in place of %1 in a copy of the form.
            const QByteArray html = QByteArray(form).replace("%1", name);
            EXPECT_EQ(asTheReaderReadsIt(html), asTheViewReadsIt(html)) << html.toStdString();
        }
    }
    // These inputs are not built from the forms: a longer name that begins with a known one,
    // zero-padded numbers of two lengths, a non-ASCII byte after the ampersand, and a blank
    // between the ampersand and the name.
    for (const char* html : {"&thetasym;x", "&thetasymx;", "&#00000065;", "&#000000065;", "&\xA0;", "& amp;"})
        EXPECT_EQ(asTheReaderReadsIt(html), asTheViewReadsIt(html)) << html;
}
