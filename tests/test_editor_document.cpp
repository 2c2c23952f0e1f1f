// The legend editor's document: it reads legend files exactly as the viewer
// does, rewrites only what an edit changes, and gives the file back byte for
// byte when nothing (or everything undone) changed.

#include "ansi.h"
#include "editorfolder.h"
#include "errors.h"
#include "legenddocument.h"
#include "legendgeometry.h"
#include "legendsession.h"
#include "testsupport.h"
#include "textfile.h"
#include "vestro_uteis.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;
using editor::EditRefused;
using editor::LegendDocument;

// Shows a QString in a failed expectation as quoted text, so leading or trailing blanks in a title
// or legend text can be seen.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
// Each byte maps to one Latin-1 character, so Windows-1252 bytes print one for one. CR and LF are
// written out as \r and \n, so a file that differs only in its line breaks shows where.
static void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << QString::fromLatin1(bytes).replace(u"\r"_s, u"\\r"_s).replace(u"\n"_s, u"\\n"_s).toStdString() << '"';
}

namespace {

// Lines written as UTF-8 here, as a Windows-1252 file with CR LF after each.
QByteArray crlf(std::initializer_list<const char*> lines)
{
    QByteArray bytes;
    // Every line gets its own CR LF, the last one included: crlf({"a", "b"}) gives "a\r\nb\r\n".
    // Cases that need a file without a final break or with lone LF build their bytes by hand
    // instead.
    for (const char* line : lines)
        bytes += platform::ansi::encode(QString::fromUtf8(line)) + "\r\n";
    return bytes;
}

// Bytes with NULs among them.
template <size_t N>
QByteArray raw(const char (&text)[N])
{
    // N counts the literal's terminating NUL, so N - 1 keeps every byte written, embedded NULs
    // included, where a strlen-based constructor would stop at the first one. For example,
    // raw("a\0b") has N = 4 and gives the three bytes a, NUL, b.
    return QByteArray(text, N - 1);
}

// Every field of two legend sets, the legends past Count included.
::testing::AssertionResult sameLegendSets(const TLinks& a, const TLinks& b)
{
    // Only Count is printed on failure. When the counts agree, the message names neither BaseRes
    // nor Titulo, so a difference there is reported without its values.
    if (a.Count != b.Count || a.BaseRes != b.BaseRes || a.Titulo != b.Titulo)
        return ::testing::AssertionFailure() << "count, BaseRes or Titulo differ: " << a.Count << " vs " << b.Count;
    // The loop runs to MaxLinks, not to Count. Links is filled again for each file, so entries
    // left over from an earlier, longer file must also match what the document reads past its
    // Count.
    for (int i = 0; i < MaxLinks; ++i) {
        const TLink& x = a.Items[size_t(i)];
        const TLink& y = b.Items[size_t(i)];
        if (x.Text != y.Text || x.LinkTo != y.LinkTo || x.TextCenter != y.TextCenter || x.LineCount != y.LineCount
            || x.Lines != y.Lines)
            return ::testing::AssertionFailure() << "legend " << i << " differs";
    }
    return ::testing::AssertionSuccess();
}

// ---- A set of legend files as authors write them -----------------------------

struct NamedFile {
    // Not owned. It must outlive the vector, which is why the bundled names are kept in a static
    // list.
    const char* name;
    QByteArray bytes;
};

std::vector<NamedFile> oddLegendFiles()
{
    std::vector<NamedFile> files;
    // The plain case: one legend using every key, two points, and a text with a bar, as the edit
    // tests write it.
    files.push_back({"example", crlf({"BaseRes=800,600", "Titulo=Vista geral", "{", "Text=Torre|da igreja", "LinkTo=torre",
                                      "TextCenter=120,80", "LineCount=2", "Line0=200,140", "Line1=210,160", "}"})});
    files.push_back({"comments", crlf({"; legendas da foz", "BaseRes=800,600", "; título", "Titulo=Foz", "", "{",
                                       "; a primeira", "Text=Mar", "TextCenter=100,100", "LineCount=1", "Line0=5,5", "}",
                                       "; entre blocos", "{", "Text=Rio", "TextCenter=300,200", "LineCount=0", "}",
                                       "; fim"})});
    files.push_back({"unknown keys", crlf({"BaseRes=800,600", "Autor=Ana", "Titulo=T", "{", "Text=a", "Cor=azul",
                                           "TextCenter=10,10", "Fonte=Arial", "LineCount=1", "Line0=1,1", "}"})});
    // Indentation on the top level, on a block's first line and on later lines. The span test
    // below expects an indented first line of a block to be found and an indented later line not
    // to be.
    files.push_back({"indented", crlf({" BaseRes=1,1", "BaseRes=800,600", "Titulo=T", "{", "  Text=primeira linha conta",
                                       "  LinkTo=ignorada", "TextCenter=50,60", "\tLineCount=3", "LineCount=1",
                                       "Line0=7,8", "}"})});
    // Blanks before and after '=' and around the numbers, with keys repeated so that which
    // spelling counts decides the value.
    files.push_back({"odd spacing", crlf({"BaseRes = 1,1", "BaseRes=800, 600", "Titulo= com espaço ", "{",
                                          "Text =ignorada", "Text= a  b ", "TextCenter= 10 , 20", "LineCount=2 ",
                                          "Line0=5 ,6", "}", "{", "Text=b", "TextCenter=10, 20", "LineCount= 2",
                                          "Line0= 1, 2", "Line1=3,4 ", "}"})});
    // '$' values, including the 32-bit edges $FFFFFFFF and $80000000 and a bare "$" with no
    // digits.
    files.push_back({"hex", crlf({"BaseRes=$320,$258", "Titulo=Hex", "{", "Text=h", "TextCenter=$64,$32",
                                  "LineCount=$2", "Line0=$A,$FFFFFFFF", "Line1=$,$80000000", "}"})});
    files.push_back({"lone LF", QByteArray("BaseRes=800,600\nTitulo=LF\n{\nText=a\nTextCenter=1,2\nLineCount=1\nLine0=3,4\n}\n")});
    // Lone CR, LF CR pairs and CR LF mixed in one file, with no break after the last brace.
    files.push_back({"lone CR and LF CR", QByteArray("BaseRes=800,600\rTitulo=CR\n\r{\rText=a\n\rTextCenter=1,2\r\nLineCount=1\rLine0=3,4\r}")});
    files.push_back({"no last break", QByteArray("BaseRes=800,600\r\nTitulo=x\r\n{\r\nText=a\r\nTextCenter=1,2\r\n}")});
    // Bytes after a NUL. The edit cases below expect them to come back unchanged after an edit
    // before the NUL.
    files.push_back({"NUL and what follows", raw("BaseRes=800,600\r\nTitulo=x\r\n{\r\nText=a\r\nTextCenter=1,2\r\n}\r\n"
                                                  "\0{\r\nText=depois do nulo\r\n}\r\n")});
    // Braces that open and close in the middle of lines, with several blocks on one line and text
    // after a closing brace.
    files.push_back({"braces mid-line", crlf({"BaseRes=800,600", "Titulo=x", "{Text=um}{Text=dois", "TextCenter=5,5}",
                                              "{ Text=tres } ; depois"})});
    files.push_back({"repeated keys", crlf({"BaseRes=800,600", "BaseRes=1,1", "Titulo=primeiro", "Titulo=segundo", "{",
                                            "Text=a", "Text=b", "TextCenter=1,1", "TextCenter=2,2", "LineCount=1",
                                            "Line0=1,1", "Line0=2,2", "}"})});
    // A LineCount above the editor's limit of 20 points, a negative one and one that is not a
    // number, and point keys with gaps or a leading zero ("Line01").
    files.push_back({"line counts", crlf({"BaseRes=800,600", "Titulo=x", "{", "Text=muitas", "TextCenter=1,1",
                                          "LineCount=25", "Line0=0,0", "Line1=1,1", "Line19=19,19", "Line20=20,20",
                                          "Line24=24,24", "}", "{", "Text=negativa", "LineCount=-3", "Line0=1,1", "}",
                                          "{", "Text=letras", "LineCount=abc", "}", "{", "Text=faltam",
                                          "TextCenter=9,9", "LineCount=3", "Line2=2,2", "Line01=1,1", "}"})});
    // The second block never closes; the comparison below checks where each reading puts its open
    // line.
    files.push_back({"unclosed", crlf({"BaseRes=800,600", "Titulo=x", "{", "Text=fechada", "TextCenter=1,1", "}", "{",
                                       "Text=aberta", "TextCenter=2,2"})});
    files.push_back({"stray close", crlf({"BaseRes=800,600", "}", "Titulo=x", "{", "Text=a", "TextCenter=1,1", "}"})});
    // Windows-1252 bytes written directly, including 0x81, which has no character in that code
    // page.
    files.push_back({"accents", QByteArray("BaseRes=800,600\r\nTitulo=\xC1gua r\xE1pida\r\n{\r\nText=\xC1gua|r\xE1pida \x81\r\n"
                                           "LinkTo=cora\xE7\xE3o\r\nTextCenter=1,1\r\n}\r\n")});
    // A zero-byte file must read the same way in the viewer and the editor, and save back as zero
    // bytes.
    files.push_back({"empty", QByteArray()});
    files.push_back({"only BaseRes", crlf({"BaseRes=800,600"})});
    // Top-level keys that appear only inside a block.
    files.push_back({"top keys in a block", crlf({"{", "BaseRes=640,480", "Titulo=no bloco", "Text=a", "TextCenter=1,1",
                                                  "}"})});
    files.push_back({"lower case keys", crlf({"baseres=800,600", "TITULO=x", "{", "text=a", "LINKTO=b",
                                              "textcenter=5,6", "LINECOUNT=1", "line0=7,8", "}"})});
    files.push_back({"empty blocks", crlf({"BaseRes=800,600", "Titulo=x", "{}", "{ }", "{", "}"})});
    QByteArray many = crlf({"BaseRes=800,600", "Titulo=muitas"});
    // 520 blocks, more than the 513 legends the viewer keeps, so the reading past MaxLinks is
    // compared too.
    for (int i = 0; i < 520; ++i)
        many += "{\r\nText=L" + QByteArray::number(i) + "\r\nTextCenter=" + QByteArray::number(i) + ",1\r\n}\r\n";
    files.push_back({"beyond 513 blocks", many});
    // A 300-character text on a single line.
    files.push_back({"long text", crlf({"BaseRes=800,600", "Titulo=x", "{"}) + "Text=" + QByteArray(300, 'x') + "\r\n}\r\n"});
    return files;
}

std::vector<NamedFile> bundledLegendFiles()
{
    std::vector<NamedFile> files;
    // Static, so the UTF-8 names stay alive after the function returns. Each NamedFile holds only
    // a pointer into them. Each call adds its names again.
    static std::vector<QByteArray> names;
    // CONTENT_DIR is given at build time. Sorting by name keeps the order, and so the SCOPED_TRACE
    // labels, the same on every run.
    const QDir folder(QStringLiteral(CONTENT_DIR) + u"/img"_s);
    for (const QString& name : folder.entryList({u"*.txt"_s}, QDir::Files, QDir::Name)) {
        names.push_back(name.toUtf8());
        files.push_back({names.back().constData(), testsupport::fileBytes(folder.filePath(name))});
    }
    return files;
}

std::vector<NamedFile> allLegendFiles()
{
    // Bundled files come first, then the hand-made ones, which are moved in rather than copied.
    std::vector<NamedFile> files = bundledLegendFiles();
    for (NamedFile& file : oddLegendFiles())
        files.push_back(std::move(file));
    return files;
}

// ---- One reader: the editor sees what the viewer loads -----------------------

TEST(EditorReading, everyFileReadsAsTheViewersLoaderReadsIt)
{
    QTemporaryDir dir;
    const std::vector<NamedFile> files = allLegendFiles();
    // There are 23 hand-made files, so this fails when the content's img folder yields fewer than
    // seven .txt files.
    ASSERT_GE(files.size(), size_t(30));
    for (const NamedFile& file : files) {
        SCOPED_TRACE(file.name);
        // One path, overwritten for each file, so LoadLinks always reads exactly the bytes the
        // document reads from memory.
        const QString path = dir.filePath(u"legenda.txt"_s);
        testsupport::writeFile(path, file.bytes);
        // The viewer's loader fills the global Links from disk. The document reads the same bytes
        // in memory, and the two results must match field by field.
        LoadLinks(path);
        const LegendDocument document = LegendDocument::fromBytes(file.bytes);
        EXPECT_TRUE(sameLegendSets(document.links(), Links));
        // And the checker's reading of the file's lines finds the same blocks.
        TLinksSource fromLines;
        auto linesRead = std::make_unique<TLinks>();
        // The line-based parser also fills a TLinksSource with block positions, which must agree
        // with the spans the document recorded.
        ParseLinks(platform::readLines(path), *linesRead, &fromLines);
        EXPECT_TRUE(sameLegendSets(*linesRead, Links));
        // ASSERT rather than EXPECT, so the loop below never indexes past the shorter list of
        // blocks.
        ASSERT_EQ(fromLines.Blocks.size(), document.source().Blocks.size());
        for (size_t b = 0; b < fromLines.Blocks.size(); ++b) {
            EXPECT_EQ(fromLines.Blocks[b].OpenLine, document.source().Blocks[b].OpenLine);
            EXPECT_EQ(fromLines.Blocks[b].CloseLine, document.source().Blocks[b].CloseLine);
            EXPECT_EQ(fromLines.Blocks[b].Lines, document.source().Blocks[b].Lines);
        }
        EXPECT_EQ(fromLines.UnreadOpenLine, document.source().UnreadOpenLine);
    }
}

// One key of one legend (or of the top level) and the bytes expected from the start of its key to
// the end of its value.
struct SpanCase {
    const char* name;
    QByteArray bytes;
    int legend;  // -1: the top-level key
    int key;     // TLinkKey, or 0 BaseRes / 1 Titulo at the top
    const char* keyAndValue;  // what lies from the key's start to its value's end; empty: no line
};

TEST(EditorReading, eachKeyIsFoundWhereItsValueLies)
{
    // "first wins" shows that a later key spelled in other case is not the one recorded. "up to
    // the closing brace" and "trailing blanks" show that the value ends before a '}' on the same
    // line and before blanks at the end of a line. "indented later line" and "missing" expect no
    // span at all.
    const SpanCase cases[] = {
        {"plain", crlf({"BaseRes=8,6", "{", "Text=a", "}"}), 0, KeyText, "Text=a"},
        {"top-level", crlf({"Titulo=Um título", "BaseRes=8,6"}), -1, 1, "Titulo=Um título"},
        {"first wins", crlf({"{", "Text=a", "text=b", "}"}), 0, KeyText, "Text=a"},
        {"after the brace", crlf({"{Text=junto", "}"}), 0, KeyText, "Text=junto"},
        {"up to the closing brace", crlf({"{", "TextCenter=1,2}"}), 0, KeyTextCenter, "TextCenter=1,2"},
        {"trailing blanks of a block's last line", QByteArray("{\r\nLine0=1,2   \r\n}\r\nx"), 0, KeyLine0, "Line0=1,2"},
        {"indented first line", crlf({"{", "   Text=conta", "}"}), 0, KeyText, "Text=conta"},
        {"indented later line", crlf({"{", "Text=a", "  LinkTo=b", "}"}), 0, KeyLinkTo, ""},
        {"lone LF", QByteArray("{\nText=a\nLinkTo=b\n}\n"), 0, KeyLinkTo, "LinkTo=b"},
        {"second legend", crlf({"{", "Text=a", "}", "{", "Text=b", "}"}), 1, KeyText, "Text=b"},
        {"Line key", crlf({"{", "LineCount=2", "Line1=5,5", "}"}), 0, KeyLine0 + 1, "Line1=5,5"},
        {"missing", crlf({"{", "Text=a", "}"}), 0, KeyTextCenter, ""},
    };
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray& bytes = c.bytes;
        const LegendDocument document = LegendDocument::fromBytes(bytes);
        const TLinksSource& source = document.source();
        // legend -1 picks the top-level spans: key 0 is BaseRes and any other key is Titulo.
        // Otherwise key indexes the block's Keys.
        const TKeySpan span = c.legend < 0 ? (c.key == 0 ? source.BaseRes : source.Titulo)
                                           : source.Blocks[size_t(c.legend)].Keys[size_t(c.key)];
        // Key is the byte offset where the key starts and ValueEnd the offset just past its value,
        // so mid() takes the key, '=' and value. A span not found gives empty bytes, matching the
        // "" cases.
        const QByteArray found = span.found() ? bytes.mid(span.Key, span.ValueEnd - span.Key) : QByteArray();
        // The expectations are written in UTF-8 while the file is Windows-1252, so they are
        // encoded first. For example, the "í" in "Um título" is one byte in the file.
        EXPECT_EQ(found, platform::ansi::encode(QString::fromUtf8(c.keyAndValue)));
    }
}

// ---- Edits keep every byte they do not change --------------------------------

struct EditCase {
    const char* name;
    QByteArray before;
    std::function<LegendDocument(const LegendDocument&)> edit;
    QByteArray after;
};

TEST(EditorEdits, changeOnlyTheLinesTheyConcern)
{
    // A comment, two unknown keys (Autor and Cor), a spaced TextCenter and '$' values, so each
    // case shows which of these an edit leaves in place.
    const QByteArray example = crlf({"BaseRes=800,600", "; comentário", "Titulo=Vista", "Autor=Ana", "{", "Text=Torre",
                                     "TextCenter= 10, 20", "Cor=azul", "LineCount=2", "Line0=$10,$20", "Line1=5,6", "}",
                                     "; fim"});
    // Worked through the first case: TextCenter "= 10, 20" moves to (11, 20). The x side changes
    // and is rewritten as "11", losing the blank that belonged to it. The y side keeps " 20", so
    // the line becomes "TextCenter=11, 20". In the next case, "$10" still reads as 16 and stays,
    // while "$20" (32) becomes "40".
    const EditCase cases[] = {
        {"a moved box keeps the spacing of the side that stays", example,
         [](const LegendDocument& d) { return d.withTextCenter(0, QPoint(11, 20)); },
         crlf({"BaseRes=800,600", "; comentário", "Titulo=Vista", "Autor=Ana", "{", "Text=Torre", "TextCenter=11, 20",
               "Cor=azul", "LineCount=2", "Line0=$10,$20", "Line1=5,6", "}", "; fim"})},
        {"a moved point keeps the hex of the side that stays", example,
         [](const LegendDocument& d) { return d.withPoint(0, 0, QPoint(16, 40)); },
         crlf({"BaseRes=800,600", "; comentário", "Titulo=Vista", "Autor=Ana", "{", "Text=Torre", "TextCenter= 10, 20",
               "Cor=azul", "LineCount=2", "Line0=$10,40", "Line1=5,6", "}", "; fim"})},
        {"a point added after the last", example,
         [](const LegendDocument& d) { return d.withPointAdded(0, QPoint(7, 8)); },
         crlf({"BaseRes=800,600", "; comentário", "Titulo=Vista", "Autor=Ana", "{", "Text=Torre", "TextCenter= 10, 20",
               "Cor=azul", "LineCount=3", "Line0=$10,$20", "Line1=5,6", "Line2=7,8", "}", "; fim"})},
        {"a point removed: the later ones move up as written", example,
         [](const LegendDocument& d) { return d.withPointRemoved(0, 0); },
         crlf({"BaseRes=800,600", "; comentário", "Titulo=Vista", "Autor=Ana", "{", "Text=Torre", "TextCenter= 10, 20",
               "Cor=azul", "LineCount=1", "Line0=5,6", "}", "; fim"})},
        {"a text with line breaks is written with bars", example,
         [](const LegendDocument& d) { return d.withText(0, u"Torre\r\nda igreja"_s); },
         crlf({"BaseRes=800,600", "; comentário", "Titulo=Vista", "Autor=Ana", "{", "Text=Torre|da igreja",
               "TextCenter= 10, 20", "Cor=azul", "LineCount=2", "Line0=$10,$20", "Line1=5,6", "}", "; fim"})},
        {"a link goes after the text", example, [](const LegendDocument& d) { return d.withLinkTo(0, u"torre"_s); },
         crlf({"BaseRes=800,600", "; comentário", "Titulo=Vista", "Autor=Ana", "{", "Text=Torre", "LinkTo=torre",
               "TextCenter= 10, 20", "Cor=azul", "LineCount=2", "Line0=$10,$20", "Line1=5,6", "}", "; fim"})},
        {"the title", example, [](const LegendDocument& d) { return d.withTitulo(u"Água"_s); },
         platform::ansi::encode(u"BaseRes=800,600\r\n; comentário\r\nTitulo=Água\r\nAutor=Ana\r\n{\r\nText=Torre\r\n"
                                u"TextCenter= 10, 20\r\nCor=azul\r\nLineCount=2\r\nLine0=$10,$20\r\nLine1=5,6\r\n}\r\n; fim\r\n"_s)},
        {"a new legend after the last block, before what follows it", example,
         [](const LegendDocument& d) {
             // Built by hand. The CR LF in Text must come out as "Sino|novo", and the block goes
             // after the last legend's brace but before the "; fim" comment.
             TLink link;
             link.Text = u"Sino\r\nnovo"_s;
             link.LinkTo = u"sino"_s;
             link.TextCenter = QPoint(300, 200);
             link.LineCount = 1;
             link.Lines[0] = QPoint(310, 250);
             return d.withLegendAdded(link);
         },
         crlf({"BaseRes=800,600", "; comentário", "Titulo=Vista", "Autor=Ana", "{", "Text=Torre", "TextCenter= 10, 20",
               "Cor=azul", "LineCount=2", "Line0=$10,$20", "Line1=5,6", "}", "{", "Text=Sino|novo", "LinkTo=sino",
               "TextCenter=300,200", "LineCount=1", "Line0=310,250", "}", "; fim"})},
        {"a legend removed with its block's lines", example, [](const LegendDocument& d) { return d.withLegendRemoved(0); },
         crlf({"BaseRes=800,600", "; comentário", "Titulo=Vista", "Autor=Ana", "; fim"})},
        {"keys a legend lacks go next to their neighbours", crlf({"BaseRes=8,6", "{", "Text=a", "}"}),
         [](const LegendDocument& d) { return d.withPointAdded(0, QPoint(1, 2)).withTextCenter(0, QPoint(3, 4)); },
         crlf({"BaseRes=8,6", "{", "Text=a", "TextCenter=3,4", "LineCount=1", "Line0=1,2", "}"})},
        {"a block on one line stays one block", crlf({"BaseRes=8,6", "{Text=a}"}),
         [](const LegendDocument& d) { return d.withTextCenter(0, QPoint(3, 4)); },
         QByteArray("BaseRes=8,6\r\n{Text=a\r\nTextCenter=3,4}\r\n")},
        {"a block without keys gets its lines before the brace", crlf({"BaseRes=8,6", "{", "; vazio", "}"}),
         [](const LegendDocument& d) { return d.withPointAdded(0, QPoint(1, 1)); },
         crlf({"BaseRes=8,6", "{", "; vazio", "LineCount=1", "Line0=1,1", "}"})},
        {"lone LF breaks elsewhere stay", QByteArray("BaseRes=8,6\n{\nText=a\nTextCenter=1,1\n}\n"),
         [](const LegendDocument& d) { return d.withTextCenter(0, QPoint(2, 2)); },
         QByteArray("BaseRes=8,6\n{\nText=a\nTextCenter=2,2\n}\n")},
        {"what follows a NUL stays", raw("BaseRes=8,6\r\n{\r\nText=a\r\n}\r\n\0{Text=b}"),
         [](const LegendDocument& d) { return d.withText(0, u"c"_s); }, raw("BaseRes=8,6\r\n{\r\nText=c\r\n}\r\n\0{Text=b}")},
        {"a legend added to a file without a last break", QByteArray("BaseRes=8,6\r\n{\r\nText=a\r\n}"),
         [](const LegendDocument& d) {
             // Only Text is set. The defaults appear as "TextCenter=0,0" and "LineCount=0", and
             // since the file had no final break, none follows the new closing brace either.
             TLink link;
             link.Text = u"b"_s;
             return d.withLegendAdded(link);
         },
         QByteArray("BaseRes=8,6\r\n{\r\nText=a\r\n}\r\n{\r\nText=b\r\nTextCenter=0,0\r\nLineCount=0\r\n}")},
        {"a title added after BaseRes", crlf({"BaseRes=8,6", "{", "Text=a", "}"}),
         [](const LegendDocument& d) { return d.withTitulo(u"T"_s); },
         crlf({"BaseRes=8,6", "Titulo=T", "{", "Text=a", "}"})},
        {"an unchanged value changes nothing", example,
         [](const LegendDocument& d) { return d.withTextCenter(0, QPoint(10, 20)).withText(0, u"Torre"_s); }, example},
        {"the first edit of a picture without legends makes the file", QByteArray(),
         [](const LegendDocument&) {
             // The given document, read from empty bytes, is ignored. missing() supplies the
             // BaseRes of 1024,768 and the empty "Titulo=" line the expected file starts with.
             TLink link;
             link.Text = u"Pico"_s;
             link.TextCenter = QPoint(10, 20);
             return LegendDocument::missing(QSize(1024, 768)).withLegendAdded(link);
         },
         crlf({"BaseRes=1024,768", "Titulo=", "{", "Text=Pico", "TextCenter=10,20", "LineCount=0", "}"})},
    };
    // Each case starts from its own freshly read document, so the cases do not share edits.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared byte for byte, so a change of spacing, line break or key order anywhere in the
        // file fails the case.
        EXPECT_EQ(c.edit(LegendDocument::fromBytes(c.before)).bytes(), c.after);
    }
}

TEST(EditorEdits, areRefusedWhenTheFileWouldReadOtherwise)
{
    // Two legends; the second has no TextCenter and no points.
    const LegendDocument document = LegendDocument::fromBytes(
        crlf({"BaseRes=800,600", "Titulo=x", "{", "Text=a", "TextCenter=1,1", "}", "{", "Text=b", "}"}));
    const struct {
        const char* name;
        std::function<LegendDocument()> edit;
        // The part of the refusal message that names the reason, such as the offending characters
        // in typographic quotes.
        const char* saying;
    } cases[] = {
        {"a closing brace in a text", [&] { return document.withText(0, u"a}b"_s); }, "“}”"},
        {"braces in the title would make a legend", [&] { return document.withTitulo(u"x{y}z"_s); }, "“{”"},
        {"a character Windows-1252 lacks", [&] { return document.withText(0, u"seta → aqui ✓"_s); }, "“→✓”"},
        {"a line break in a link", [&] { return document.withLinkTo(0, u"a\nb"_s); }, "quebras de linha"},
        {"a legend that is gone", [&] { return document.withTextCenter(5, QPoint()); }, "não existe"},
        {"a twenty-first point", [&] {
             // Legend 0 starts with no points, so the first 20 additions succeed and the 21st must
             // throw.
             LegendDocument d = document;
             for (int i = 0; i < 21; ++i)
                 d = d.withPointAdded(0, QPoint(i, i));
             return d;
         }, "no máximo 20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reaching ADD_FAILURE means the edit returned instead of throwing EditRefused.
        try {
            c.edit();
            ADD_FAILURE() << "the edit was made";
        } catch (const EditRefused& refused) {
            EXPECT_TRUE(refused.message().contains(QString::fromUtf8(c.saying))) << refused.message().toStdString();
        }
    }
}

TEST(EditorEdits, theFiveHundredAndFourteenthLegendIsRefused)
{
    // The viewer reads 513 legends; a new block after them would never show.
    QByteArray bytes = crlf({"BaseRes=800,600"});
    // This fills exactly MaxLinks blocks, so the document already holds all the legends the viewer
    // reads, and one more must be refused.
    for (int i = 0; i < MaxLinks; ++i)
        bytes += "{\r\nText=x\r\n}\r\n";
    const LegendDocument document = LegendDocument::fromBytes(bytes);
    EXPECT_THROW(document.withLegendAdded(TLink()), EditRefused);
}

TEST(PointValue, keepsTheTextOfASideWhoseValueStays)
{
    const struct {
        const char* written;
        QPoint before, after;
        const char* expected;
    } cases[] = {
        {"10, 20", {10, 20}, {11, 20}, "11, 20"},
        {"7", {7, 7}, {7, 9}, "7,9"},
        {"$10,$20", {16, 32}, {16, 40}, "$10,40"},
        {"abc,5", {0, 5}, {0, 6}, "0,6"},  // text that does not read as its value is rewritten
        {"", {0, 0}, {3, 0}, "3,0"},
        {"1,2", {1, 2}, {1, 2}, "1,2"},
    };
    // The middle cases trace as follows. "7" read as (7, 7) and moved to (7, 9) is written whole
    // as "7,9". For "$10,$20", the x side still reads 16 and keeps its '$' text. An empty text is
    // written afresh.
    for (const auto& c : cases)
        EXPECT_EQ(editor::PointValue(QString::fromLatin1(c.written), c.before, c.after), QString::fromLatin1(c.expected))
            << c.written;
}

// ---- Sessions: undo, redo and saving -----------------------------------------

class EditorSession : public ::testing::Test {
protected:
    // The content folder sits inside a per-test temporary directory, removed when the test ends.
    QString folder() const { return dir_.filePath(u"dados"_s); }
    QString legendPath(const QString& name = u"foto"_s) const { return folder() + u"/img/"_s + name + u".txt"_s; }
    void writeLegend(const QByteArray& bytes, const QString& name = u"foto"_s)
    {
        testsupport::writeFile(legendPath(name), bytes);
    }
    std::unique_ptr<editor::LegendSession> open(const QString& name = u"foto"_s)
    {
        // The size is what a picture without a legend file gets as BaseRes; the test for new files
        // expects "BaseRes=800,600".
        return std::make_unique<editor::LegendSession>(folder(), name, QSize(800, 600));
    }

    QTemporaryDir dir_;
};

// Edits every legend of a document every way, each as one step; the ones a
// strange file refuses are skipped. Returns how many were made.
int editEverything(editor::LegendSession& session)
{
    // Each successful edit is counted and applied as its own step named "Mudar". A refused edit
    // throws before apply runs, so it adds nothing to the undo stack.
    int made = 0;
    const auto attempt = [&](const std::function<LegendDocument(const LegendDocument&)>& edit) {
        try {
            session.apply(edit(session.document()), u"Mudar"_s);
            ++made;
        } catch (const EditRefused&) {
        }
    };
    // At most 12 legends, so the 520-block file gives dozens of steps rather than thousands.
    const int count = std::min(session.document().links().Count, 12);
    for (int i = 0; i < count; ++i) {
        // Reads the legend's current centre each time, so the move is always a real change: 3
        // units right and 2 up.
        attempt([i](const LegendDocument& d) { return d.withTextCenter(i, d.links().Items[size_t(i)].TextCenter + QPoint(3, -2)); });
        attempt([i](const LegendDocument& d) { return d.withPointAdded(i, QPoint(40, 30)); });
        // Point 0 exists at this step only if the addition just before succeeded, or if the legend
        // already had points; otherwise the edit is refused and skipped.
        attempt([i](const LegendDocument& d) { return d.withPoint(i, 0, QPoint(11, 12)); });
        attempt([i](const LegendDocument& d) { return d.withText(i, u"Novo|texto"_s); });
        attempt([i](const LegendDocument& d) { return d.withLinkTo(i, u"outra"_s); });
        attempt([i](const LegendDocument& d) { return d.withPointRemoved(i, 0); });
    }
    attempt([](const LegendDocument& d) { return d.withTitulo(u"Título novo"_s); });
    TLink added;
    added.Text = u"Acrescentada"_s;
    added.TextCenter = QPoint(100, 100);
    // LineCount is 1 while Lines[0] keeps its default value.
    added.LineCount = 1;
    attempt([&](const LegendDocument& d) { return d.withLegendAdded(added); });
    // A legend is removed only when there was more than one.
    if (count > 1)
        attempt([](const LegendDocument& d) { return d.withLegendRemoved(0); });
    return made;
}

TEST_F(EditorSession, everyFileSavesByteForByteAndUndoingEverythingGivesItBack)
{
    int madeInAll = 0;
    for (const NamedFile& file : allLegendFiles()) {
        SCOPED_TRACE(file.name);
        // The same legend path for every file, overwritten, with a fresh session each time so no
        // undo history carries over.
        writeLegend(file.bytes);
        auto session = open();
        // Opened and saved unchanged: the same bytes.
        ASSERT_TRUE(session->save());
        EXPECT_EQ(testsupport::fileBytes(legendPath()), file.bytes);

        const int made = editEverything(*session);
        madeInAll += made;
        const QByteArray edited = session->document().bytes();
        // Some files refuse every edit. Then made is 0 and the bytes may stay equal, so the
        // difference is checked only when something was changed.
        if (made > 0) {
            EXPECT_NE(edited, file.bytes);
        }
        // Each step the viewer's reading of what is saved.
        ASSERT_TRUE(session->save());
        // The viewer's loader reads the saved file and must find the same legends the session
        // holds.
        LoadLinks(legendPath());
        EXPECT_TRUE(sameLegendSets(Links, session->document().links()));

        // Undoing every step must give back the original bytes, and redoing them all must give the
        // edited bytes again.
        while (session->undoStack().canUndo())
            session->undoStack().undo();
        EXPECT_EQ(session->document().bytes(), file.bytes);
        while (session->undoStack().canRedo())
            session->undoStack().redo();
        EXPECT_EQ(session->document().bytes(), edited);
    }
    // Guards against edits that are all refused: more than 200 successful edits across all files
    // shows the editing paths really ran.
    EXPECT_GT(madeInAll, 200);
}

TEST_F(EditorSession, aDragIsOneStepAndEscapeLeavesNothing)
{
    writeLegend(crlf({"BaseRes=800,600", "{", "Text=a", "TextCenter=10,10", "}"}));
    auto session = open();
    const QByteArray original = session->document().bytes();
    // Every liveChange below replaces the document, yet endLiveChange records them as one undo
    // step named "Mover legenda".
    session->beginLiveChange();
    for (int x = 11; x < 40; ++x)
        session->liveChange(session->document().withTextCenter(0, QPoint(x, 10)));
    session->endLiveChange(u"Mover legenda"_s);
    EXPECT_EQ(session->undoStack().count(), 1);
    EXPECT_EQ(session->document().links().Items[0].TextCenter, QPoint(39, 10));
    session->undoStack().undo();
    // One undo goes back past all 28 moves to the bytes before the drag.
    EXPECT_EQ(session->document().bytes(), original);

    session->beginLiveChange();
    session->liveChange(session->document().withTextCenter(0, QPoint(500, 10)));
    // Cancelling restores the document from before beginLiveChange and adds no step, so the count
    // stays at 1.
    session->cancelLiveChange();
    EXPECT_EQ(session->document().bytes(), original);
    EXPECT_EQ(session->undoStack().count(), 1);
}

TEST_F(EditorSession, aPictureWithoutLegendsGetsAFileOnlyWhenSaved)
{
    // The img folder exists but has no nova.txt, so the session starts from a document that does
    // not exist.
    QDir().mkpath(folder() + u"/img"_s);
    auto session = open(u"nova"_s);
    EXPECT_FALSE(session->document().exists());
    TLink link;
    link.Text = u"Pico"_s;
    session->apply(session->document().withLegendAdded(link), u"Nova legenda"_s);
    // apply changes only the session; the file appears only when save() is called.
    EXPECT_FALSE(QFileInfo::exists(legendPath(u"nova"_s)));
    ASSERT_TRUE(session->save());
    EXPECT_EQ(testsupport::fileBytes(legendPath(u"nova"_s)),
              crlf({"BaseRes=800,600", "Titulo=", "{", "Text=Pico", "TextCenter=0,0", "LineCount=0", "}"}));
    // Undone back to no file at all, saving takes the file it made away again.
    session->undoStack().undo();
    EXPECT_FALSE(session->document().exists());
    ASSERT_TRUE(session->save());
    EXPECT_FALSE(QFileInfo::exists(legendPath(u"nova"_s)));
}

TEST_F(EditorSession, aFileChangedOnDiskIsNotOverwrittenUnlessAsked)
{
    writeLegend(crlf({"BaseRes=800,600", "{", "Text=a", "}"}));
    auto session = open();
    session->apply(session->document().withText(0, u"b"_s), u"Texto"_s);
    const QByteArray other = crlf({"BaseRes=800,600", "{", "Text=de outro programa", "}"});
    // Another program rewrites the file after the session opened it.
    writeLegend(other);
    // A plain save sees the file changed on disk, returns false, writes nothing and keeps the
    // session modified. save(true) writes anyway and clears the modified flag.
    EXPECT_FALSE(session->save());
    EXPECT_EQ(testsupport::fileBytes(legendPath()), other);
    EXPECT_TRUE(session->modified());
    EXPECT_TRUE(session->save(true));
    EXPECT_EQ(testsupport::fileBytes(legendPath()), crlf({"BaseRes=800,600", "{", "Text=b", "}"}));
    EXPECT_FALSE(session->modified());
}

// A write that fails (here a full disk, which stops root too) leaves the file
// as it was and the edits in the editor.
TEST_F(EditorSession, aFailedWriteLosesNothing)
{
    const QByteArray original = crlf({"BaseRes=800,600", "{", "Text=a", "}"});
    writeLegend(original);
    auto session = open();
    // 5000 characters make the file larger than the 1000-byte limit set below, so the write cannot
    // complete.
    session->apply(session->document().withText(0, QString(5000, u'x')), u"Texto"_s);
    {
        // The limit lasts only until the end of this block, so the last save() below runs without
        // it and must succeed.
        testsupport::FileSizeLimit limit(1000);
        try {
            session->save();
            ADD_FAILURE() << "the save succeeded";
        } catch (const platform::Error& error) {
            // The message names the file relative to the content folder and says that nothing was
            // lost.
            EXPECT_TRUE(error.message().startsWith(u"Não foi possível salvar img/foto.txt"_s)) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(u"Nada foi perdido"_s));
        }
    }
    // After the failure the old bytes must still be on disk, and the edit still in the session,
    // unsaved.
    EXPECT_EQ(testsupport::fileBytes(legendPath()), original);
    EXPECT_TRUE(session->modified());
    EXPECT_TRUE(session->save());
}

// Root may write anywhere; the permission cases are checked for an ordinary
// user (ctest runs this suite again as one when it runs as root).
TEST_F(EditorSession, aReadOnlyFileOrFolderGivesAClearMessageAndLosesNothing)
{
    // As root, the permission bits below would not stop the write, so the test has nothing to
    // check.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files";
    const QByteArray original = crlf({"BaseRes=800,600", "{", "Text=a", "}"});
    const struct {
        const char* name;
        bool folderReadOnly;
        const char* saying;
    } cases[] = {{"file", false, "somente leitura"}, {"folder", true, "não permite gravar"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeLegend(original);
        auto session = open();
        session->apply(session->document().withText(0, u"b"_s), u"Texto"_s);
        const QString locked = c.folderReadOnly ? folder() + u"/img"_s : legendPath();
        // The permissions are saved here and restored before the checks. This lets the legend file
        // be read, the next case reuse the folder, and the temporary directory be removed.
        const QFile::Permissions before = QFile::permissions(locked);
        // A folder with read and execute only lets existing files be read but not new ones be
        // created. The file case leaves the owner only read permission.
        QFile::setPermissions(locked, c.folderReadOnly ? (QFile::ReadOwner | QFile::ExeOwner) : QFile::ReadOwner);
        try {
            session->save();
            ADD_FAILURE() << "the save succeeded";
        } catch (const platform::Error& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.saying))) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(u"Nada foi perdido"_s));
        }
        QFile::setPermissions(locked, before);
        EXPECT_EQ(testsupport::fileBytes(legendPath()), original);
        EXPECT_TRUE(session->modified());
        // The edited text is still in the document after the refused save.
        EXPECT_EQ(session->document().links().Items[0].Text, u"b"_s);
    }
}

TEST_F(EditorSession, problemsAreTheCheckersOnTheLegendTheyConcern)
{
    // A real picture, so "LinkTo=existe" points to something that exists and legend 0 has no
    // problems.
    testsupport::writeFile(folder() + u"/img/existe.jpg"_s, testsupport::jpegBytes(QSize(80, 60)));
    writeLegend(crlf({"BaseRes=800,600", "Titulo=x", "{", "Text=boa", "LinkTo=existe", "TextCenter=10,10", "}", "{",
                      "Text=ruim", "LinkTo=falta", "TextCenter=10,10", "LineCount=2", "Line0=900,10", "Line1=5,5",
                      "}"}));
    auto session = open();
    std::vector<std::tuple<int, int, QString>> found;
    for (const contentcheck::Problem& p : session->problems())
        found.emplace_back(p.legend, p.point, p.code);
    // Only legend 1 has problems. Its link is reported with point -1, meaning the legend as a
    // whole, and its point 0 at x = 900 lies beyond the BaseRes width of 800. Its point 1 at (5,
    // 5) is inside.
    const std::vector<std::tuple<int, int, QString>> expected{{1, -1, u"linkto"_s}, {1, 0, u"fora-da-base"_s}};
    EXPECT_EQ(found, expected);
    // Moving the point inside and linking an existing picture clears them.
    session->apply(session->document().withPoint(1, 0, QPoint(700, 10)).withLinkTo(1, u"existe"_s), u"Corrigir"_s);
    EXPECT_TRUE(session->problems().empty());
}

TEST_F(EditorSession, aNameLeadingOutOfTheFolderIsRefused)
{
    QDir().mkpath(folder() + u"/img"_s);
    // From dados/img, "../../fora" leads to this file, which does exist, so the refusal comes from
    // where the name leads and not from a missing file.
    testsupport::writeFile(dir_.filePath(u"fora.txt"_s), crlf({"BaseRes=1,1"}));
    EXPECT_THROW(open(u"../../fora"_s), platform::Error);
}

// ---- Geometry ------------------------------------------------------------------

TEST(EditorGeometry, pixelsAndBaseResUnitsConvertBothWays)
{
    // 400 by 300 pixels showing an 800 by 600 base, so each pixel is two units.
    const TRect target{0, 0, 400, 300};
    const QPoint base(800, 600);
    const struct {
        QPointF pixel;
        QPoint expected;
    } cases[] = {{{60, 40}, {120, 80}}, {{0, 0}, {0, 0}}, {{400, 300}, {800, 600}}, {{-5, 310}, {0, 600}},
                 {{60.4, 40.2}, {121, 80}}};
    for (const auto& c : cases)
        EXPECT_EQ(editor::BasePointAt(target, base, c.pixel), c.expected) << c.pixel.x() << "," << c.pixel.y();
    // Every unit the renderer can place comes back to itself once the pixels are as many as the units.
    const TRect same{10, 20, 810, 620};
    // x steps by 37 across the width, with y = 600 - x / 2 in integer division. For example, x =
    // 37 gives y = 582.
    for (int x = 0; x <= 800; x += 37)
        EXPECT_EQ(editor::BasePointAt(same, base, LegendPointOnTarget(same, base, QPoint(x, 600 - x / 2))),
                  QPoint(x, 600 - x / 2));
}

TEST(EditorGeometry, aDragMovesByTheMousesTravelInUnitsAndStaysInside)
{
    const TRect target{0, 0, 400, 300};
    const QPoint base(800, 600);
    // 10 pixels at two units each: 100 + 20 = 120. The next line likewise gives (-20, +10), so
    // (80, 110).
    EXPECT_EQ(editor::DraggedPoint({100, 100}, {10, 0}, target, base), QPoint(120, 100));
    EXPECT_EQ(editor::DraggedPoint({100, 100}, {-10, 5}, target, base), QPoint(80, 110));
    // The moves beyond the edges, -200 and +2000 units, end at 0 and at the height of 600.
    EXPECT_EQ(editor::DraggedPoint({100, 100}, {-100, 0}, target, base), QPoint(0, 100));
    EXPECT_EQ(editor::DraggedPoint({100, 100}, {0, 1000}, target, base), QPoint(100, 600));
    // Zoomed in four times: a pixel is half a unit.
    EXPECT_EQ(editor::DraggedPoint({100, 100}, {3, 0}, TRect{0, 0, 1600, 1200}, base), QPoint(102, 100));
    // Nudges are already in units and are only clamped: (0 - 10, 5 + 1) gives (0, 6), and 795 + 10
    // stops at 800.
    EXPECT_EQ(editor::NudgedPoint({0, 5}, {-10, 1}, base), QPoint(0, 6));
    EXPECT_EQ(editor::NudgedPoint({795, 5}, {10, 0}, base), QPoint(800, 5));
}

TEST(EditorGeometry, theMouseFindsHandlesBeforeBoxesAndTheTopLegendFirst)
{
    // Legend 0's box spans 10–100 by 10–40, with points at (200, 200) and (50, 30). Legend 1's box
    // spans 80–150 by 20–60, with a point at (300, 300). The boxes overlap from x 80 to 100 and y
    // 20 to 40.
    const std::vector<editor::LegendShape> shapes{
        {QRect(QPoint(10, 10), QPoint(100, 40)), {QPoint(200, 200), QPoint(50, 30)}},
        {QRect(QPoint(80, 20), QPoint(150, 60)), {QPoint(300, 300)}},
    };
    const struct {
        const char* name;
        int selected;
        QPoint at;
        editor::LegendHit expected;
    } cases[] = {
        {"overlap: the later legend is on top", -1, {90, 30}, {1, -1}},
        {"overlap: the selected one wins", 0, {90, 30}, {0, -1}},
        {"a point over its own box", 0, {52, 28}, {0, 1}},
        {"a point of another legend", 0, {302, 297}, {1, 0}},
        {"the box's right and bottom edges", -1, {150, 60}, {1, -1}},
        {"just outside the grip", -1, {206, 200}, {}},
        {"nothing", -1, {500, 500}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 5 is the grip radius around each point, in the same pixels as the shapes.
        const editor::LegendHit hit = editor::HitLegendAt(shapes, c.selected, c.at, 5);
        EXPECT_EQ(hit.legend, c.expected.legend);
        EXPECT_EQ(hit.point, c.expected.point);
    }
}

// ---- The folder ------------------------------------------------------------------

TEST(EditorFolder, picturesComeInTopicOrderThenTheRestOfImg)
{
    testsupport::ContentFolder content;
    // The topic order Rios, Mapas, Todas decides the order of the pictures, not the order of the
    // image list.
    content.topics({u"Rios"_s, u"Mapas"_s, u"Todas"_s});
    // "rio" is listed under Mapas and again as "Rio" under "[rios]". The expected result has it
    // once, under Rios, spelled "Rio". The "*" under Todas takes the pictures listed nowhere else.
    content.images({u"[Mapas]"_s, u"mapa"_s, u"rio"_s, u"[rios]"_s, u"Rio"_s, u"foz"_s, u"[Todas]"_s, u"*"_s});
    for (const QString& name : {u"rio"_s, u"foz"_s, u"mapa"_s, u"solta"_s, u"Avulsa"_s})
        content.picture(name, u"T "_s + name);
    const std::vector<editor::PictureEntry> pictures = editor::ListPictures(content.path(QString()));
    QStringList names;
    QStringList topics;
    for (const editor::PictureEntry& p : pictures) {
        names << p.name;
        topics << p.topic;
    }
    EXPECT_EQ(names, (QStringList{u"Rio"_s, u"foz"_s, u"mapa"_s, u"Avulsa"_s, u"solta"_s}));
    EXPECT_EQ(topics, (QStringList{u"Rios"_s, u"Rios"_s, u"Mapas"_s, u"Todas"_s, u"Todas"_s}));
    // Looked up as "FOZ", the picture "foz" is still found, so the name is matched without regard
    // to case.
    EXPECT_EQ(editor::PictureTitle(content.path(QString()), u"FOZ"_s), u"T foz"_s);
}

TEST(EditorFolder, aThumbnailIsMadeAtTheGallerysSizeWithTheProgramsEncoder)
{
    testsupport::ContentFolder content;
    // A tall red picture, three times as high as it is wide.
    testsupport::writeFile(content.path(u"img/alta.jpg"_s), testsupport::jpegBytes(QSize(300, 900), QColor(200, 40, 40)));
    editor::MakeThumbnail(content.path(QString()), u"alta"_s);
    const QImage thumbnail(content.path(u"prev/alta.jpg"_s));
    ASSERT_EQ(thumbnail.size(), editor::kThumbnailSize);
    // Fitted by its height: white on both sides, the picture's colour in the middle.
    EXPECT_GT(qGray(thumbnail.pixel(8, 45)), 240);
    const QColor middle = thumbnail.pixelColor(60, 45);
    EXPECT_GT(middle.red(), 160);
    EXPECT_LT(middle.green(), 90);
}

}  // namespace
