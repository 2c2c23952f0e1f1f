#pragma once
// The legend set of a picture: the legend file's reader, the number and
// coordinate conversions it uses, and the renderer that draws a legend onto
// any surface. Needs no window; the viewer, the gallery, the search and the
// content checker all read legend files through it.

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace platform { class Canvas; }

constexpr int MaxLinks = 513;
constexpr int MaxLines = 20;
constexpr int MaxLegendText = 255;
// The largest legend file read: a few hundred short blocks take kilobytes,
// and a file made to exhaust memory is kept out.
constexpr qsizetype MaxLegendFileBytes = qsizetype(16) << 20;

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const TRect& a, const TRect& b)
    {
        return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
    }
};

struct TLink {
    QString Text;    // line breaks stored as CR LF
    QString LinkTo;  // picture opened by a click; empty when not a link
    QPoint TextCenter;
    int LineCount = 0;
    std::array<QPoint, MaxLines> Lines{};
};

struct TLinks {
    int Count = 0;
    QPoint BaseRes;
    QString Titulo;
    std::array<TLink, MaxLinks> Items{};
};

// The box of a legend that was not drawn (a legend set without a positive
// reference size): it contains no point, edges included.
constexpr TRect NoHitBox{0, 0, -1, -1};

// The legend set of the picture open in the viewer.
extern TLinks Links;
// The boxes of the legends as last drawn, in the coordinates of that surface.
extern std::array<TRect, MaxLinks> HitBoxes;

void ClearLinks();
void ClearLinks(TLinks& links);
// Replaces Links with the content of the file; Links is cleared first, so a
// missing file (FileOpenError) leaves it empty.
void LoadLinks(const QString& fileName);
// The legend set described by the lines of a legend file. The record's
// limits hold whatever the file says: blocks after the 513th are ignored,
// LineCount is stored as the number of lines read (a negative count as 0, a
// count above 20 as 20), and a Text longer than 255 characters is kept whole
// (the renderer draws its first 255).
void ParseLinks(const QStringList& lines, TLinks& links);

// The keys of a legend block, in the order of TLinkKeySpans.
enum TLinkKey { KeyText, KeyLinkTo, KeyTextCenter, KeyLineCount, KeyLine0, KeyCountOfBlock = KeyLine0 + MaxLines };

// Where the line that gave a key its value lies in the bytes parsed: the
// key's first byte, and its value from after the "=" to the end of the line
// (or of the block, when its "}" stands on the same line). All -1 when no
// line carries the key.
struct TKeySpan {
    qsizetype Key = -1;
    qsizetype Value = -1;
    qsizetype ValueEnd = -1;
    bool found() const { return Key >= 0; }
};
using TLinkKeySpans = std::array<TKeySpan, KeyCountOfBlock>;

// Where ParseLinks found what it read, for a tool that points an author at
// lines or edits them in place. Line numbers are indexes into the file's
// lines; offsets are into the bytes parsed.
struct TLinkBlockSource {
    int OpenLine = -1;   // the line of the block's "{"
    int CloseLine = -1;  // the line of its "}"; -1 when none follows the "{"
    int FirstLine = -1;  // the line of Lines[0]
    QStringList Lines;   // the block's lines, in which its keys were looked up
    qsizetype OpenAt = -1;   // the "{"
    qsizetype CloseAt = -1;  // the "}"; -1 when none follows the "{"
    TLinkKeySpans Keys;      // the lines that gave the legend its values
};
struct TLinksSource {
    std::vector<TLinkBlockSource> Blocks;  // one per legend read, in file order
    // A "{" the parser left unread, or -1: the first block after the 513th
    // (BeyondLimit), or a "{" with no "}" after it.
    int UnreadOpenLine = -1;
    qsizetype UnreadOpenAt = -1;
    bool BeyondLimit = false;
    TKeySpan BaseRes;  // the lines of the top-level keys
    TKeySpan Titulo;
    qsizetype TextEnd = 0;  // where the text read ends: the first NUL, or the end
};
void ParseLinks(const QStringList& lines, TLinks& links, TLinksSource* source);

// The legend set of a legend file's bytes as they lie on disk (any line
// breaks, the text ending at its first NUL): exactly what LoadLinks reads
// from that file, since the breaks never change what a line holds. With a
// source, its offsets are into these bytes, so a line can be rewritten in
// place and every other byte kept.
void ParseLinksOfFile(const QByteArray& fileBytes, TLinks& links, TLinksSource* source);

// The "Titulo" of a legend file's bytes, as platform::valueOf finds it in
// the file's lines (untrimmed), decoding no more than that line: a gallery
// reads a hundred legend files at once.
QString LegendTitle(const QByteArray& legendFile);

// Integer conversion as the content files write numbers:
//   "12" -> 12   "  -7" -> -7   "+3" -> 3   "$1F" -> 31
//   "3 " -> invalid   "- 3" -> invalid   "$" -> invalid   "$123456789" -> invalid
//   "2147483647" -> 2147483647   "-2147483648" -> invalid
//   "$FFFFFFFF" -> -1 (the 32-bit pattern)   "$80000000" -> invalid (out of range)
bool StrToIntStrict(const QString& text, int& value);
int StrToIntDef(const QString& text, int fallback);

// Coordinate pair, split at the first comma; a side that does not convert is 0:
//   "10,20" -> (10, 20)   "10, 20" -> (10, 20)   "10 ,20" -> (0, 20)
//   "7" -> (7, 7)   "" -> (0, 0)   "$10,$20" -> (16, 32)
QPoint StrToPoint(const QString& text);
// The same, telling whether both sides converted (a value without a comma
// counts as both sides).
QPoint StrToPoint(const QString& text, bool& valid);

// Where a point given in BaseRes units lands on `target`, as DrawLegend
// places a text centre or a leader line's end: each coordinate scaled by the
// target's size over baseRes and rounded to the nearest integer, a half
// going to the even neighbour. baseRes must be positive both ways:
//   (0,0,400,300), BaseRes 800x600, (120, 80) -> (60, 40)
//   (10,20,410,320), BaseRes 800x600, (121, 81) -> (70, 60)   (60.5 -> 60, 40.5 -> 40)
QPoint LegendPointOnTarget(const TRect& target, QPoint baseRes, QPoint point);

// Draws legend `index` of `links` scaled from links.BaseRes onto `target`, and
// records its box in HitBoxes[index]. With a zero or negative BaseRes
// component nothing is drawn and the box becomes NoHitBox; an index outside
// 0..512 does nothing.
void DrawLegend(platform::Canvas& canvas, const TRect& target, const TLinks& links, int index);
