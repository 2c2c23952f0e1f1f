#pragma once
// Character references in HTML text, read as the HTML view reads them, so
// that whatever else looks at a text (the search) sees the characters a
// reader sees:
//   "&amp;"  -> '&' (5 bytes)      "&eacute" at the text's end -> 'é'
//   "&#65;"  -> 'A'                "&#x2013;" -> '–'     "&#150;" -> '–' (the Windows code)
//   "&amp x" -> none (a blank before the ";")    "&Amp;" -> none (names keep their case)
//   "&thetasym;" -> U+03D1          "&#;" "&;" "&bogus;" -> none
// A reference is "&", then up to 9 characters up to a ";" (or the text's
// end) with no blank among them: a name the view knows, or "#" and a decimal
// number, or "#x" and a hexadecimal one.

#include <QtGlobal>

namespace platform {

struct HtmlEntity {
    char32_t code = 0;      // the character
    qsizetype length = 0;   // bytes taken, the "&" and any ";" included; 0: no reference
};

// The reference at text[at], which is a "&", in Windows-1252 text.
HtmlEntity htmlEntityAt(const char* text, qsizetype length, qsizetype at);

}  // namespace platform
