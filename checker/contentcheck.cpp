/*
 * Checks a content folder as the viewer would read it and reports each problem with its file,
 * line, severity and code. checkFolder reads the three index files, first checking each one's
 * encoding, and walks the topics in order, checking their titles, picture lists and texts and
 * gathering one picture job per picture name. It then reports sections no topic reaches and loads
 * each distinct text as the view lays it out, to check its links, images and limits. Pictures,
 * thumbnails and legend files are checked on worker threads in rounds, each round adding the
 * pictures that the last round's legends link to. Every check writes into one Problems object,
 * which lists the first problems of each kind in a file and counts the rest; the Report is turned
 * into text, JSON or an exit status.
 */
#include "contentcheck.h"

#include "ansi.h"
#include "content.h"
#include "contentfiles.h"
#include "errors.h"
#include "htmltext.h"
#include "jpeg.h"
#include "legends.h"
#include "paths.h"
#include "search.h"
#include "shell.h"
#include "textdocument.h"
#include "textfile.h"

#include <QDir>
#include <QLocale>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace contentcheck {
namespace {

// The three index files of the content folder, located through locate like any other name.
const QString kTopicList = QStringLiteral("topicos.txt");
const QString kTexts = QStringLiteral("textos.txt");
const QString kImageIndex = QStringLiteral("imagens.txt");

// A legend file of 513 legends with 20 leader lines each is some 300 KB; a
// file many times that is no legend file, and reading it would only cost
// the check its time and memory.
constexpr qint64 kLargestLegendFile = qint64(4) << 20;

// The problems found, each kind listed at most kListedOfAKind times in a
// file and counted beyond that: a list of a million empty topics would
// otherwise take gigabytes to report, a line each.
class Problems {
public:
    // error and warning stamp each problem with the legend and leader line set on this object at
    // that moment, so checkLegend and checkPoint set those fields before reporting and reset them
    // after.
    void error(const QString& file, int line, const QString& code, const QString& message)
    {
        add({file, line, Severity::Error, code, message, legend, point});
    }
    void warning(const QString& file, int line, const QString& code, const QString& message)
    {
        add({file, line, Severity::Warning, code, message, legend, point});
    }
    void add(Problem problem)
    {
        // The kind is file, code and severity together, so the cap applies separately in each
        // file. Once kListedOfAKind problems of a kind are listed, the later ones are only
        // counted.
        int& listed = listedByKind_[kindOf(problem)];
        if (listed < kListedOfAKind) {
            ++listed;
            list.push_back(std::move(problem));
            return;
        }
        // A linear search; omitted holds one entry per file, code and severity.
        auto found = std::find_if(omitted.begin(), omitted.end(), [&](const Omitted& o) {
            return o.file == problem.file && o.code == problem.code && o.severity == problem.severity;
        });
        if (found == omitted.end())
            found = omitted.insert(omitted.end(), {problem.file, problem.severity, problem.code, 0});
        ++found->count;
    }
    void addAll(const Problems& other)
    {
        for (const Problem& problem : other.list)
            add(problem);
        // The listed problems come first, so a kind that overflowed in the other object has filled
        // its quota here as well. The replayed counts then land in omitted again, one add per
        // count.
        for (const Omitted& o : other.omitted) {
            for (int i = 0; i < o.count; ++i)
                add({o.file, 0, o.severity, o.code, QString()});
        }
    }
    std::vector<Problem> list;
    std::vector<Omitted> omitted;
    // What the problems reported now concern in a legend file (Problem::legend, ::point).
    int legend = -1;
    int point = -1;

private:
    static QString kindOf(const Problem& problem)
    {
        // File and code joined by "\n", then E or W for the severity.
        return problem.file + QLatin1Char('\n') + problem.code + (problem.severity == Severity::Error ? QLatin1Char('E') : QLatin1Char('W'));
    }
    QHash<QString, int> listedByKind_;
};

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// ---- Files -------------------------------------------------------------------

// A content file found as the viewer finds it (names ignoring case).
struct Located {
    // The resolved path, whose case may differ from the name asked for.
    QString path;      // on disk
    QString relative;  // to the content folder, as stored on disk
    enum Kind { Missing, Outside, NotRegular, Regular } kind = Missing;
    qint64 size = 0;
};

Located locate(const QString& folder, const QString& relative)
{
    Located found;
    found.path = platform::resolvePath(folder + QLatin1Char('/') + relative);
    const QFileInfo info(found.path);
    // When the file exists, the relative name comes from the resolved path, so it shows the case
    // on disk; when it does not, it is the name asked for, with backslashes turned to slashes.
    found.relative = info.exists() ? QDir(folder).relativeFilePath(found.path) : QString(relative).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The order matters: a name leading out of the folder is Outside even when it is a folder or
    // device, and only files inside get NotRegular or Regular.
    if (!info.exists())
        found.kind = Located::Missing;
    else if (!platform::liesInsideFolder(folder, found.path))
        found.kind = Located::Outside;  // the viewer refuses names that lead out of the folder
    else if (!info.isFile())
        found.kind = Located::NotRegular;  // a folder, FIFO, socket or device
    else
        found.kind = Located::Regular;
    found.size = info.size();
    return found;
}

// The bytes of a located file, or nothing with the problem reported against
// the file itself. Only regular files are opened: a FIFO would never end.
std::optional<QByteArray> readLocated(const Located& file, Problems& out)
{
    // Missing is not handled here; every caller deals with it before reading.
    if (file.kind == Located::Outside) {
        out.error(file.relative, 0, QStringLiteral("fora-da-pasta"),
                  QStringLiteral("o nome leva para fora da pasta de conteúdo: o programa se recusa a abri-lo"));
        return std::nullopt;
    }
    if (file.kind == Located::NotRegular) {
        out.error(file.relative, 0, QStringLiteral("nao-e-arquivo"),
                  QStringLiteral("não é um arquivo comum (pasta, FIFO ou dispositivo): o programa não consegue lê-lo"));
        return std::nullopt;
    }
    // A read error and a failed allocation become problems against the file; any other exception
    // passes to the caller.
    try {
        return platform::readWholeContentFile(file.path);
    } catch (const platform::Error& e) {
        out.error(file.relative, 0, QStringLiteral("ilegivel"),
                  QStringLiteral("não foi possível ler o arquivo (%1)").arg(e.message()));
    } catch (const std::bad_alloc&) {
        out.error(file.relative, 0, QStringLiteral("ilegivel"), QStringLiteral("arquivo grande demais para ser lido"));
    }
    return std::nullopt;
}

// ---- Encoding ------------------------------------------------------------------

// The length of a valid UTF-8 multi-byte sequence at p, or 0.
int utf8SequenceAt(const uchar* p, const uchar* end)
{
    // The lead byte fixes the length: 0xC2 to 0xDF start two bytes, 0xE0 to 0xEF three, 0xF0 to
    // 0xF4 four, and any other byte of 0x80 or more starts none. "á" is C3 A1: C3 asks for two
    // bytes, A1 has the 10xxxxxx form of a continuation byte, and 2 is returned.
    int length;
    if (*p >= 0xC2 && *p <= 0xDF)
        length = 2;
    else if (*p >= 0xE0 && *p <= 0xEF)
        length = 3;
    else if (*p >= 0xF0 && *p <= 0xF4)
        length = 4;
    else
        return 0;
    // A sequence cut off by the end of the bytes does not count.
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// Windows-1252 leaves five bytes undefined; valid UTF-8 multi-byte sequences
// in a Portuguese text mean the file was saved as UTF-8 ("água" shows as
// "Ã¡gua"). Lines are counted as the viewer splits them.
void checkEncoding(const QByteArray& bytes, const QString& file, Problems& out)
{
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
    const uchar* const end = p + bytes.size();
    // Lines are counted as the viewer splits them: CR LF is one break, and a lone CR or LF is one
    // each.
    int line = 1;
    int reportedUndefined = 0;
    int utf8Lines = 0;
    int firstUtf8Line = 0;
    int lastUtf8Line = 0;
    while (p != end) {
        const uchar c = *p;
        // A NUL stops the check: what follows it is neither counted nor reported.
        if (c == 0) {
            out.warning(file, line, QStringLiteral("byte-nul"),
                        QStringLiteral("byte NUL: o programa ignora tudo o que vem depois dele"));
            break;
        }
        if (c == '\r' || c == '\n') {
            ++line;
            if (c == '\r' && p + 1 != end && p[1] == '\n')
                ++p;
            ++p;
            continue;
        }
        if (c >= 0x80) {
            const int sequence = utf8SequenceAt(p, end);
            if (sequence > 0) {
                // Each line holding UTF-8 counts once; the first such line is kept to place the
                // report.
                if (lastUtf8Line != line) {
                    ++utf8Lines;
                    lastUtf8Line = line;
                    if (firstUtf8Line == 0)
                        firstUtf8Line = line;
                }
                // The whole sequence is skipped, so its continuation bytes, any of 0x80 to 0xBF,
                // are not taken for undefined bytes.
                p += sequence;
                continue;
            }
            // An undefined byte is reported at most once per line; reportedUndefined holds the
            // last line reported.
            if ((c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) && reportedUndefined != line) {
                reportedUndefined = line;
                out.error(file, line, QStringLiteral("byte-indefinido"),
                          QStringLiteral("o byte 0x%1 não existe em Windows-1252").arg(QString::number(c, 16).toUpper()));
            }
        }
        ++p;
    }
    // One error for the whole file, placed at the first line with UTF-8 and giving how many lines
    // have it.
    if (utf8Lines > 0) {
        out.error(file, firstUtf8Line, QStringLiteral("utf8"),
                  QStringLiteral("o arquivo parece estar em UTF-8 (%1 %2 com acentos em UTF-8, a primeira aqui): "
                                 "salve-o em Windows-1252, ou \"água\" aparece como \"Ã¡gua\"")
                      .arg(utf8Lines)
                      .arg(utf8Lines == 1 ? QStringLiteral("linha") : QStringLiteral("linhas")));
    }
}

QStringList linesOf(const QByteArray& bytes)
{
    // As platform::readLines reads a file: decoded, split, ended by a NUL.
    return platform::splitLines(platform::ansi::decode(bytes));
}

// Line numbers of positions in a joined text (every line ending with CR LF),
// kept as Windows-1252 bytes: a position in them is one in the decoded text.
class LineIndex {
public:
    explicit LineIndex(const QByteArray& joined)
    {
        // starts_ holds the offset of each line's first byte: 0, then the byte after each CR LF.
        // For "ab\r\ncd" it is {0, 4}.
        starts_.push_back(0);
        for (qsizetype i = joined.indexOf("\r\n"); i >= 0; i = joined.indexOf("\r\n", i + 2))
            starts_.push_back(i + 2);
    }
    // From 1.
    int lineAt(qsizetype position) const
    {
        return int(std::upper_bound(starts_.begin(), starts_.end(), position) - starts_.begin());
    }

private:
    std::vector<qsizetype> starts_;
};

// ---- Legend files -------------------------------------------------------------

const QStringList& blockKeys()
{
    // The keys a legend block reads; topLevelKeys holds those read outside blocks.
    static const QStringList keys{QStringLiteral("Text"), QStringLiteral("LinkTo"), QStringLiteral("TextCenter"),
                                  QStringLiteral("LineCount")};
    return keys;
}

const QStringList& topLevelKeys()
{
    static const QStringList keys{QStringLiteral("BaseRes"), QStringLiteral("Titulo")};
    return keys;
}

// N when the line carries the key "Line" + N (plain decimal, no leading zero).
int leaderLineKey(const QString& line)
{
    // "Line" has four characters, so "=" must stand at 5 or later for a digit to fit between.
    // carriesKey checks those four characters at the end.
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 5)
        return -1;
    const QString digits = line.mid(4, equals - 4);
    bool ok = false;
    const int n = digits.toInt(&ok);
    // Only the plain form is taken: "Line07" and "Line+7" both read as 7, but 7 prints as "7", so
    // both are rejected.
    if (!ok || n < 0 || QString::number(n) != digits)
        return -1;
    return platform::carriesKey(line, QStringLiteral("Line%1").arg(n)) ? n : -1;
}

bool isLeaderLineName(const QString& name)
{
    // Adding "=" makes the name into the key line that leaderLineKey expects.
    return leaderLineKey(name + QLatin1Char('=')) >= 0;
}

// Why a line with "=" that carries none of the keys is ignored.
QString ignoredKeyMessage(const QString& line, bool insideBlock)
{
    const QString key = line.left(line.indexOf(QLatin1Char('=')));
    const QString trimmed = platform::ansi::trim(key);
    QStringList known = blockKeys() + topLevelKeys();
    const auto isKnown = [&](const QString& name) {
        for (const QString& k : known) {
            if (platform::ansi::sameTextIgnoringCase(name, k))
                return true;
        }
        return isLeaderLineName(name);
    };
    // The cases are tried in order: a known key with blanks around it, then a known key outside a
    // block, then anything else as unknown. Known keys are compared ignoring case.
    if (trimmed != key && isKnown(trimmed))
        return QStringLiteral("%1: recuo ou espaço antes do \"=\" faz o programa ignorar esta linha").arg(quoted(key));
    if (!insideBlock && isKnown(trimmed))
        return QStringLiteral("%1 fora de um bloco { }: o programa ignora esta linha").arg(trimmed);
    return QStringLiteral("chave desconhecida %1: o programa ignora esta linha").arg(quoted(key));
}

struct LinkTarget {
    QString name;
    QString file;
    int line = 0;
};

bool outside(QPoint p, QPoint base)
{
    // Both bounds are inclusive: with BaseRes 800,600 the point 800,600 is inside and 801,0 is
    // outside.
    return p.x() < 0 || p.y() < 0 || p.x() > base.x() || p.y() > base.y();
}

QString ratioText(double ratio)
{
    // Three decimals with a decimal comma, as the messages are in Portuguese: 4/3 gives "1,333".
    return QString::number(ratio, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString pointText(QPoint p)
{
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
}

// `leaderLine` is the one the key gives, -1 for TextCenter.
void checkPoint(const QString& file, int line, const QString& key, const QString& value, QPoint base, bool baseValid,
                int leaderLine, Problems& out)
{
    // Problems reported here carry the leader line's number; the guard resets it on every way out,
    // so later problems are not tagged.
    out.point = leaderLine;
    const auto done = qScopeGuard([&out] { out.point = -1; });
    bool valid = false;
    // A value that does not parse only warns; the out-of-base test needs both a valid point and a
    // valid base.
    const QPoint point = StrToPoint(value, valid);
    if (!valid)
        out.warning(file, line, QStringLiteral("coordenada-invalida"),
                    QStringLiteral("%1=%2: o que não é um número vira 0").arg(key, value));
    else if (baseValid && outside(point, base))
        out.warning(file, line, QStringLiteral("fora-da-base"),
                    QStringLiteral("%1=%2 fica fora de BaseRes=%3").arg(key, pointText(point), pointText(base)));
}

void checkLegend(const QString& folder, const QString& file, const QStringList& lines, std::optional<QSize> pictureSize,
                 Problems& out, std::vector<LinkTarget>& targets)
{
    // The legend record is large, so it is kept on the heap.
    auto links = std::make_unique<TLinks>();
    TLinksSource source;
    // source records where each block's lines lie in the file, the first block left unread, and
    // whether the legend limit was passed.
    ParseLinks(lines, *links, &source);

    // Top-level keys.
    const int baseLine = platform::keyLine(lines, QStringLiteral("BaseRes"));
    const QPoint base = links->BaseRes;
    const bool baseValid = base.x() > 0 && base.y() > 0;
    const auto baseProblem = [&](int line, const QString& message) {
        // Without any legend a bad BaseRes hides nothing, so it is only a warning; with legends it
        // is an error.
        if (links->Count > 0)
            out.error(file, line, QStringLiteral("baseres"), message);
        else
            out.warning(file, line, QStringLiteral("baseres"), message);
    };
    if (baseLine < 0) {
        baseProblem(0, QStringLiteral("falta BaseRes=largura,altura: sem ela nenhuma legenda aparece"));
    } else if (!baseValid) {
        // The value as written, after the eight characters of "BaseRes=".
        baseProblem(baseLine + 1, QStringLiteral("BaseRes=%1: largura e altura precisam ser maiores que zero; assim nenhuma legenda aparece")
                                      .arg(lines[baseLine].mid(8)));
    } else if (pictureSize && !pictureSize->isEmpty()) {
        // The declared and actual aspect ratios must agree within 1%. BaseRes 800,600 on a
        // 1024x768 picture gives 1.333 on both sides and passes; on a 1000x600 picture the ratio
        // is 1.333 / 1.667 = 0.8, which warns. The test needs a valid base and a known, non-empty
        // picture size.
        const double declared = double(base.x()) / base.y();
        const double actual = double(pictureSize->width()) / pictureSize->height();
        if (std::abs(declared / actual - 1.0) > 0.01)
            out.warning(file, baseLine + 1, QStringLiteral("proporcao"),
                        QStringLiteral("BaseRes=%1 tem proporção %2, a imagem (%3x%4) tem %5: as legendas saem deslocadas")
                            .arg(pointText(base))
                            .arg(ratioText(declared))
                            .arg(pictureSize->width())
                            .arg(pictureSize->height())
                            .arg(ratioText(actual)));
    }
    if (platform::keyLine(lines, QStringLiteral("Titulo")) < 0)
        out.warning(file, 0, QStringLiteral("titulo-ausente"),
                    QStringLiteral("falta Titulo=: a miniatura e a janela da imagem ficam sem título"));

    // Lines outside the blocks.
    std::vector<bool> inBlock(size_t(lines.size()), false);
    // Marks every line of a block, from its "{" to its "}"; a block with no "}" runs to the last
    // line. The i >= 0 test skips blocks with no opening line.
    for (const TLinkBlockSource& block : source.Blocks) {
        const int last = block.CloseLine >= 0 ? block.CloseLine : int(lines.size()) - 1;
        for (int i = block.OpenLine; i >= 0 && i <= last; ++i)
            inBlock[size_t(i)] = true;
    }
    // From an unread "{" onward, lines are left to the single report at the end of the file.
    const int unreadFrom = source.UnreadOpenLine >= 0 ? source.UnreadOpenLine : int(lines.size());
    for (int i = 0; i < unreadFrom && i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Lines in blocks are checked below; lone brace lines are not reported here.
        if (inBlock[size_t(i)] || line.contains(QLatin1Char('{')) || line.contains(QLatin1Char('}')))
            continue;
        if (!line.contains(QLatin1Char('='))) {
            if (!platform::ansi::trim(line).isEmpty())
                out.warning(file, i + 1, QStringLiteral("linha-ignorada"),
                            QStringLiteral("linha sem chave fora de um bloco { }: o programa a ignora"));
            continue;
        }
        bool carried = false;
        for (const QString& key : topLevelKeys()) {
            if (platform::carriesKey(line, key)) {
                carried = true;
                const int first = platform::keyLine(lines, key);
                // keyLine finds the first line carrying the key, which is the one that counts; any
                // later one is reported as repeated.
                if (first != i)
                    out.warning(file, i + 1, QStringLiteral("chave-repetida"),
                                QStringLiteral("%1 repetida: vale a da linha %2").arg(key).arg(first + 1));
            }
        }
        if (!carried)
            out.warning(file, i + 1, QStringLiteral("chave-ignorada"), ignoredKeyMessage(line, false));
    }

    // The blocks; what is reported in the loop concerns its legend.
    const auto fileAsAWhole = qScopeGuard([&out] { out.legend = -1; });
    // out.legend is set for each block and reset by the guard above when the function ends, even
    // through an exception.
    for (size_t b = 0; b < source.Blocks.size(); ++b) {
        out.legend = int(b);
        const TLinkBlockSource& block = source.Blocks[b];
        // Items and Blocks are read with the same index, so this relies on the parser keeping one
        // item per recorded block.
        const TLink& link = links->Items[b];
        const int openLine = block.OpenLine + 1;
        // An unclosed block is reported once and not checked further.
        if (block.CloseLine < 0) {
            out.error(file, openLine, QStringLiteral("bloco-aberto"),
                      QStringLiteral("\"{\" sem \"}\" depois: o programa ignora esta legenda"));
            continue;
        }
        const QStringList& blockLines = block.Lines;
        if (blockLines.isEmpty()) {
            out.warning(file, openLine, QStringLiteral("bloco-vazio"), QStringLiteral("bloco { } vazio: uma legenda sem texto"));
            continue;
        }
        const auto lineOf = [&](int k) { return block.FirstLine + k + 1; };

        // Only the first line of each N goes in; later ones are reported as repeated.
        QHash<int, int> leaderLines;  // N -> index of its first line in the block
        for (int k = 0; k < blockLines.size(); ++k) {
            const QString& line = blockLines[k];
            // A "{" inside a block is reported here and not again as a line without "=".
            if (line.contains(QLatin1Char('{')))
                out.warning(file, lineOf(k), QStringLiteral("bloco-aberto"),
                            QStringLiteral("\"{\" dentro de um bloco: falta o \"}\" do bloco anterior"));
            if (!line.contains(QLatin1Char('='))) {
                if (!platform::ansi::trim(line).isEmpty() && !line.contains(QLatin1Char('{')))
                    out.warning(file, lineOf(k), QStringLiteral("linha-ignorada"),
                                QStringLiteral("linha sem \"=\" dentro de um bloco: o programa a ignora"));
                continue;
            }
            bool carried = false;
            for (const QString& key : blockKeys()) {
                if (platform::carriesKey(line, key)) {
                    carried = true;
                    const int first = platform::keyLine(blockLines, key);
                    if (first != k)
                        out.warning(file, lineOf(k), QStringLiteral("chave-repetida"),
                                    QStringLiteral("%1 repetida no bloco: vale a da linha %2").arg(key).arg(lineOf(first)));
                }
            }
            // A line carrying a block key is not looked at again as a leader line or as an unknown
            // key.
            if (carried)
                continue;
            const int n = leaderLineKey(line);
            if (n >= 0) {
                if (leaderLines.contains(n))
                    out.warning(file, lineOf(k), QStringLiteral("chave-repetida"),
                                QStringLiteral("Line%1 repetida no bloco: vale a da linha %2").arg(n).arg(lineOf(leaderLines[n])));
                else
                    leaderLines.insert(n, k);
                continue;
            }
            // A top-level key inside a block gets its own message; anything else falls to
            // ignoredKeyMessage.
            bool topLevel = false;
            for (const QString& key : topLevelKeys())
                topLevel = topLevel || platform::carriesKey(line, key);
            if (topLevel)
                out.warning(file, lineOf(k), QStringLiteral("chave-ignorada"),
                            QStringLiteral("%1 dentro de um bloco: a chave vale para o arquivo todo, não para a legenda")
                                .arg(line.left(line.indexOf(QLatin1Char('=')))));
            else
                out.warning(file, lineOf(k), QStringLiteral("chave-ignorada"), ignoredKeyMessage(line, true));
        }

        // link.Text is the parsed text, so its length is the one the viewer cuts at MaxLegendText.
        const int textLine = platform::keyLine(blockLines, QStringLiteral("Text"));
        if (textLine < 0)
            out.warning(file, openLine, QStringLiteral("sem-texto"), QStringLiteral("legenda sem Text="));
        else if (link.Text.size() > MaxLegendText)
            out.warning(file, lineOf(textLine), QStringLiteral("texto-longo"),
                        QStringLiteral("texto com %1 caracteres: o programa mostra só os primeiros %2")
                            .arg(link.Text.size())
                            .arg(MaxLegendText));

        const int centerLine = platform::keyLine(blockLines, QStringLiteral("TextCenter"));
        if (centerLine < 0)
            out.warning(file, openLine, QStringLiteral("sem-centro"),
                        QStringLiteral("legenda sem TextCenter=: fica no canto (0,0)"));
        else
            checkPoint(file, lineOf(centerLine), QStringLiteral("TextCenter"),
                       platform::valueOf(blockLines, QStringLiteral("TextCenter")), base, baseValid, -1, out);

        // A value that is not a number, or is negative, leaves count at 0. One above MaxLines is
        // capped, and countTooLarge keeps the single LineCount error from being joined by one
        // message per missing or extra leader line.
        const int countLine = platform::keyLine(blockLines, QStringLiteral("LineCount"));
        int count = 0;
        bool countTooLarge = false;
        if (countLine >= 0) {
            const QString value = platform::valueOf(blockLines, QStringLiteral("LineCount"));
            int declared = 0;
            if (!StrToIntStrict(value, declared)) {
                out.error(file, lineOf(countLine), QStringLiteral("linecount"),
                          QStringLiteral("LineCount=%1 não é um número: nenhuma linha de chamada é desenhada").arg(quoted(value)));
            } else if (declared < 0) {
                out.error(file, lineOf(countLine), QStringLiteral("linecount"),
                          QStringLiteral("LineCount=%1 é negativo: nenhuma linha de chamada é desenhada").arg(declared));
            } else if (declared > MaxLines) {
                out.error(file, lineOf(countLine), QStringLiteral("linecount"),
                          QStringLiteral("LineCount=%1 passa de %2: só as %2 primeiras linhas são desenhadas").arg(declared).arg(MaxLines));
                count = MaxLines;
                countTooLarge = true;
            } else {
                count = declared;
            }
        }
        // The count worked out here must equal the one the parser gave.
        Q_ASSERT(count == link.LineCount);
        // Every leader line below count must be present. A missing one is reported at the
        // LineCount line; a present one has its point checked, with n as the problem's point.
        for (int n = 0; n < count; ++n) {
            if (!leaderLines.contains(n)) {
                if (countTooLarge)
                    continue;  // the count itself is the problem
                out.error(file, lineOf(countLine), QStringLiteral("linecount"),
                          QStringLiteral("LineCount=%1, mas falta Line%2: essa linha de chamada vai até o canto (0,0)").arg(count).arg(n));
                continue;
            }
            const int k = leaderLines[n];
            // The value is everything after the first "=".
            checkPoint(file, lineOf(k), QStringLiteral("Line%1").arg(n), blockLines[k].mid(blockLines[k].indexOf(QLatin1Char('=')) + 1),
                       base, baseValid, n, out);
        }
        // Leader lines at or above count are never drawn; the message differs when LineCount is
        // absent.
        for (auto it = leaderLines.constBegin(); it != leaderLines.constEnd(); ++it) {
            if (it.key() < count || countTooLarge)
                continue;
            out.warning(file, lineOf(it.value()), QStringLiteral("linecount"),
                        countLine < 0 ? QStringLiteral("Line%1 ignorada: falta LineCount=").arg(it.key())
                                      : QStringLiteral("Line%1 ignorada: LineCount=%2").arg(it.key()).arg(count));
        }

        // A target that exists in any form is queued for checkPicture, which reports one that lies
        // outside or is not a regular file; only a missing one is reported here.
        if (!link.LinkTo.isEmpty()) {
            const int linkLine = lineOf(platform::keyLine(blockLines, QStringLiteral("LinkTo")));
            // LinkTo names a picture as img/NAME.jpg, found as any other name is.
            const Located target = locate(folder, QStringLiteral("img/") + link.LinkTo + QStringLiteral(".jpg"));
            if (target.kind == Located::Missing)
                out.error(file, linkLine, QStringLiteral("linkto"),
                          QStringLiteral("LinkTo=%1: não há imagem img/%1.jpg").arg(link.LinkTo));
            else
                targets.push_back({link.LinkTo, file, linkLine});
        }
    }
    // The file-wide problems below concern no single legend.
    out.legend = -1;
    // BeyondLimit takes precedence: past the limit, the first unread block is reported as one too
    // many rather than as unclosed.
    if (source.BeyondLimit)
        out.error(file, source.UnreadOpenLine + 1, QStringLiteral("legendas-demais"),
                  QStringLiteral("mais de %1 legendas: o programa ignora esta e as seguintes").arg(MaxLinks));
    else if (source.UnreadOpenLine >= 0)
        out.error(file, source.UnreadOpenLine + 1, QStringLiteral("bloco-aberto"),
                  QStringLiteral("\"{\" sem \"}\" depois: o programa ignora esta legenda"));
}

// The legend-file rules: the encoding, then what the file says.
void checkLegendBytes(const QString& folder, const QString& file, const QByteArray& bytes, std::optional<QSize> pictureSize,
                      Problems& out, std::vector<LinkTarget>& targets)
{
    // The encoding is checked on the raw bytes, the legends on the decoded lines.
    checkEncoding(bytes, file, out);
    checkLegend(folder, file, linesOf(bytes), pictureSize, out, targets);
}

// ---- Pictures ------------------------------------------------------------------

struct PictureJob {
    QString name;
    QString file;  // where the picture is named
    int line = 0;
    // False for pictures reached only through a LinkTo, whose thumbnail is not checked.
    bool needsThumbnail = true;
};

struct PictureResult {
    Problems problems;
    std::vector<LinkTarget> targets;
};

// Decodes as the viewer does, but at the smallest DCT scale: the whole file
// is still entropy-decoded, so a cut or corrupt file fails with the same
// message, for an eighth of the pixels. Returns the picture's own size.
std::optional<QSize> checkJpeg(const Located& file, platform::JpegImage& decoder, Problems& out)
{
    const std::optional<QByteArray> bytes = readLocated(file, out);
    if (!bytes)
        return std::nullopt;
    if (bytes->isEmpty()) {
        out.warning(file.relative, 0, QStringLiteral("jpeg-vazio"),
                    QStringLiteral("arquivo vazio (0 bytes): o programa mostra uma área em branco"));
        return std::nullopt;
    }
    try {
        decoder.loadFromMemory(*bytes, QSize(1, 1));
        // The full size feeds the legend's BaseRes ratio check.
        return decoder.fullSize();
    } catch (const platform::Error& e) {
        out.error(file.relative, 0, QStringLiteral("jpeg"), QStringLiteral("o JPEG não abre: %1").arg(e.message()));
    } catch (const std::bad_alloc&) {
        out.error(file.relative, 0, QStringLiteral("jpeg"), QStringLiteral("o JPEG não abre: memória insuficiente"));
    }
    return std::nullopt;
}

void checkPicture(const QString& folder, const PictureJob& job, platform::JpegImage& decoder, PictureResult& result)
{
    Problems& out = result.problems;
    if (job.name.isEmpty()) {
        out.error(job.file, job.line, QStringLiteral("nome-vazio"),
                  QStringLiteral("linha vazia no meio da lista de imagens: o programa procura uma imagem sem nome"));
        return;
    }
    const auto missing = [&](const QString& relative) {
        QString message = QStringLiteral("imagem %1: falta %2").arg(quoted(job.name), relative);
        // A note when the name has blanks at either end, which are easily missed in a list.
        if (platform::ansi::trim(job.name) != job.name)
            message += QStringLiteral(" (o nome tem espaços no começo ou no fim)");
        out.error(job.file, job.line, QStringLiteral("arquivo-ausente"), message);
    };

    // Missing, or leading out of the folder: either way the name is what to change.
    const auto unusable = [&](const Located& file, const QString& wanted) {
        if (file.kind == Located::Missing)
            missing(wanted);
        else if (file.kind == Located::Outside)
            out.error(job.file, job.line, QStringLiteral("fora-da-pasta"),
                      QStringLiteral("imagem %1: %2 leva para fora da pasta de conteúdo, e o programa se recusa a abri-la")
                          .arg(quoted(job.name), wanted));
        // True when the file is missing or leads outside. A file that is not regular goes on to be
        // read, and readLocated reports it.
        return file.kind == Located::Missing || file.kind == Located::Outside;
    };

    std::optional<QSize> size;
    const QString pictureName = QStringLiteral("img/") + job.name + QStringLiteral(".jpg");
    const Located picture = locate(folder, pictureName);
    // size stays empty when the picture is unusable or does not decode, and the legend's ratio
    // check is then skipped.
    if (!unusable(picture, pictureName))
        size = checkJpeg(picture, decoder, out);

    if (job.needsThumbnail) {
        const QString thumbnailName = QStringLiteral("prev/") + job.name + QStringLiteral(".jpg");
        const Located thumbnail = locate(folder, thumbnailName);
        if (!unusable(thumbnail, thumbnailName))
            checkJpeg(thumbnail, decoder, out);
    }

    const QString legendName = QStringLiteral("img/") + job.name + QStringLiteral(".txt");
    const Located legend = locate(folder, legendName);
    if (unusable(legend, legendName))
        return;
    // Checked before reading, so an oversized file is never loaded.
    if (legend.kind == Located::Regular && legend.size > kLargestLegendFile) {
        out.error(legend.relative, 0, QStringLiteral("grande-demais"),
                  QStringLiteral("arquivo de legendas com %1 MB: grande demais, não foi verificado").arg(legend.size >> 20));
        return;
    }
    const std::optional<QByteArray> bytes = readLocated(legend, out);
    if (!bytes)
        return;
    checkLegendBytes(folder, legend.relative, *bytes, size, out, result.targets);
}

// Runs the jobs on every core; each worker keeps one decoder, whose memory
// the next picture of the same size reuses.
std::vector<PictureResult> checkPictures(const QString& folder, const std::vector<PictureJob>& jobs, int threads)
{
    // One result per job, at the job's index, so the merged order does not depend on which thread
    // ran which job.
    std::vector<PictureResult> results(jobs.size());
    std::atomic<size_t> next{0};
    const auto work = [&] {
        platform::JpegImage decoder;
        // next++ hands out each index once across all threads; a worker stops at the first index
        // past the end.
        for (size_t i = next++; i < jobs.size(); i = next++)
            checkPicture(folder, jobs[i], decoder, results[i]);
    };
    // threads at 0 or below means one per core, at least one, and never more than there are jobs.
    // With 8 cores and 3 jobs, 3 run: the calling thread and 2 started here.
    int count = threads > 0 ? threads : int(std::max(1u, std::thread::hardware_concurrency()));
    count = int(std::min<size_t>(size_t(count), std::max<size_t>(jobs.size(), 1)));
    std::vector<std::thread> workers;
    for (int t = 1; t < count; ++t)
        workers.emplace_back(work);
    // The calling thread works as well, then waits for the others.
    work();
    for (std::thread& worker : workers)
        worker.join();
    return results;
}

// Two names that differ only in case: the viewer opens whichever the
// file system gives first.
void checkAmbiguousNames(const QString& folder, const QString& subfolder, Problems& out)
{
    const QDir dir(subfolder.isEmpty() ? folder : folder + QLatin1Char('/') + subfolder);
    QHash<QString, QString> seen;
    const QString prefix = subfolder.isEmpty() ? QString() : subfolder + QLatin1Char('/');
    // Hidden and system entries are included. Each name is compared, case-folded, with the first
    // name seen for that key, and the later one is reported.
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString key = name.toCaseFolded();
        const auto found = seen.constFind(key);
        if (found == seen.constEnd()) {
            seen.insert(key, name);
            continue;
        }
        out.warning(prefix + name, 0, QStringLiteral("nome-ambiguo"),
                    QStringLiteral("%1 e %2 diferem só em maiúsculas e minúsculas: não se sabe qual o programa abre")
                        .arg(quoted(prefix + found.value()), quoted(prefix + name)));
    }
}

// ---- Index files -----------------------------------------------------------------

std::optional<QByteArray> readIndexFile(const QString& folder, const QString& name, Problems& out)
{
    // A missing index file is a problem of its own; other failures are reported by readLocated.
    // The encoding is checked only on bytes that were read.
    const Located file = locate(folder, name);
    if (file.kind == Located::Missing) {
        out.error(name, 0, QStringLiteral("arquivo-ausente"), QStringLiteral("arquivo não encontrado"));
        return std::nullopt;
    }
    std::optional<QByteArray> bytes = readLocated(file, out);
    if (bytes)
        checkEncoding(*bytes, file.relative, out);
    return bytes;
}

struct SectionIndex {
    QString file;
    SectionFile sections;
    // Line numbers over the joined bytes of the sections.
    std::unique_ptr<LineIndex> lines;
    std::vector<qsizetype> reached;  // body starts that a topic's look-up found, sorted once all are in
};

void loadSections(SectionIndex& index, const std::optional<QByteArray>& bytes)
{
    // Joined as the viewer joins the lines of the file, without making the
    // lines: a text index of a million topics would take gigabytes so.
    QByteArray joined;
    // When the joined form is as long as the bytes, they are already joined, CR LF throughout, and
    // are taken as they are; otherwise they are rewritten. With no bytes the sections are empty,
    // and every look-up fails.
    if (bytes && platform::lengthOfJoinedText(bytes->constData(), bytes->size()) == bytes->size())
        joined = *bytes;  // written with CR LF throughout: the bytes themselves
    else if (bytes)
        joined = platform::joinedFormOf(bytes->constData(), bytes->size());
    index.sections = SectionFile::fromJoinedBytes(joined);
    // Built over the same joined bytes the sections hold, so a section position maps straight to a
    // file line.
    index.lines = std::make_unique<LineIndex>(index.sections.joinedBytes());
}

// The titles of the topics as far as they have been read, found as written
// or ignoring case (upper-cased as the look-ups ignoring case compare them).
// Only each title's hash is kept, and its topic: a list of a million topics
// holds no second copy of its titles.
class TopicTitles {
public:
    // Holds a reference to the topic vector and indices into it, so the vector must outlive this
    // object and keep its size.
    explicit TopicTitles(const std::vector<TopicEntry>& topics)
        : topics_(topics)
    {
    }
    // The first topic of this title as written, or with only the case
    // differing; nullptr when there is none.
    const TopicEntry* sameTitle(const QString& title) const
    {
        // add is called only for a title not already present as written, so at most one entry
        // matches exactly.
        const TopicEntry* found = nullptr;
        forEachIgnoringCase(platform::ansi::upperCase(title), [&](const TopicEntry& topic) {
            if (topic.title == title)
                found = &topic;
        });
        return found;
    }
    const TopicEntry* sameIgnoringCase(const QString& title) const
    {
        // The hash gives entries in no useful order, so the one on the earliest line is chosen.
        const TopicEntry* first = nullptr;
        forEachIgnoringCase(platform::ansi::upperCase(title), [&](const TopicEntry& topic) {
            if (!first || topic.line < first->line)
                first = &topic;
        });
        return first;
    }
    void add(const TopicEntry& topic)
    {
        // Keyed by the hash of the upper-cased title; the value is the topic's index in the
        // vector, so topic must be one of that vector's elements.
        byUpperHash_.insert(qHash(platform::ansi::upperCase(topic.title)), qsizetype(&topic - topics_.data()));
    }

private:
    template <typename Visit>
    void forEachIgnoringCase(const QString& upper, const Visit& visit) const
    {
        // Entries of one key follow each other; comparing the full upper-cased titles rules out
        // titles whose hashes merely collide.
        for (auto it = byUpperHash_.constFind(qHash(upper)); it != byUpperHash_.constEnd() && it.key() == qHash(upper); ++it) {
            const TopicEntry& topic = topics_[size_t(it.value())];
            if (platform::ansi::upperCase(topic.title) == upper)
                visit(topic);
        }
    }

    const std::vector<TopicEntry>& topics_;
    QMultiHash<size_t, qsizetype> byUpperHash_;
};

// Headers no look-up reaches, and "[" that cut a body without opening one.
void checkUnreachedSections(SectionIndex& index, bool ignoringCase, const TopicTitles& titles, Problems& out)
{
    // Sorted once here, for the binary search below.
    std::sort(index.reached.begin(), index.reached.end());
    const QByteArray& text = index.sections.joinedBytes();
    const qsizetype size = text.size();
    for (qsizetype open = text.indexOf('['); open >= 0;) {
        // Scans to the next bracket of either kind: a "[" or the end reached before any "]" means
        // the header never closed.
        qsizetype next = open + 1;
        while (next < size && text[next] != '[' && text[next] != ']')
            ++next;
        const int line = index.lines->lineAt(open);
        if (next == size || text[next] == '[') {
            out.warning(index.file, line, QStringLiteral("colchete"),
                        QStringLiteral("\"[\" sem \"]\": o texto da seção anterior termina aqui"));
            // At the end of the text nothing is left to scan; otherwise the scan resumes at the
            // "[" found.
            if (next == size)
                break;
            open = next;
            continue;
        }
        // A header's body starts right after its "]", and that position is what the look-ups
        // recorded in reached.
        if (!std::binary_search(index.reached.begin(), index.reached.end(), next + 1)) {
            const QString title = platform::ansi::decode(text.mid(open + 1, next - open - 1));
            QString message = QStringLiteral("seção [%1] não pertence a nenhum tópico de topicos.txt").arg(title);
            // The case hint is given only where look-ups respect case: texts are looked up as
            // written, picture lists ignoring case.
            if (const TopicEntry* topic = ignoringCase ? nullptr : titles.sameIgnoringCase(title))
                message += QStringLiteral(" (o tópico %1 difere só em maiúsculas e minúsculas, e aqui elas contam)")
                               .arg(quoted(topic->title));
            out.warning(index.file, line, QStringLiteral("secao-sem-topico"), message);
        }
        // Resumes after the "]"; any "[" in the text, in a body or not, is taken as the start of a
        // header.
        open = text.indexOf('[', next + 1);
    }
}

// The line of the first occurrence of `what` in a body, else of its header.
int lineInBody(const SectionIndex& index, qsizetype bodyStart, const QString& body, const QString& what)
{
    // An empty `what`, or one not found, gives bodyStart - 1, the header's "]", so the header line
    // is reported.
    const qsizetype at = what.isEmpty() ? -1 : body.indexOf(what);
    return index.lines->lineAt(at < 0 ? bodyStart - 1 : bodyStart + at);
}

struct TopicText {
    QStringList hrefs;
    QStringList images;
    platform::TextDocument::Loaded loaded;
    QString refusal;  // why the viewer shows an error instead of the text
};

// The text as the view lays it out (within the same bounds, reading the same
// pictures from inside the folder), with its links and images as the
// document holds them.
TopicText readText(platform::TextDocument& document, const QString& body)
{
    // A text the document refuses keeps its error message and yields no links or images.
    TopicText found;
    try {
        found.loaded = document.load(body);
    } catch (const platform::Error& e) {
        found.refusal = e.message();
        return found;
    }
    QSet<QString> hrefs;
    QSet<QString> images;
    // Every fragment of every block is read; links and image names are each kept once, in the
    // order first seen.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && !format.anchorHref().isEmpty()) {
                QString href = format.anchorHref();
                // As a click delivers it: a target wrapped inside its quotes is one target.
                href.remove(QLatin1Char('\r'));
                href.remove(QLatin1Char('\n'));
                if (!hrefs.contains(href)) {
                    hrefs.insert(href);
                    found.hrefs.append(href);
                }
            }
            if (format.isImageFormat()) {
                const QString name = format.toImageFormat().name();
                if (!images.contains(name)) {
                    images.insert(name);
                    found.images.append(name);
                }
            }
        }
    }
    return found;
}

// Where in textos.txt a limit of a text is passed: the line of its place in
// the HTML, else of the first occurrence of its hint, else of the header.
int lineOfBound(const SectionIndex& index, qsizetype bodyStart, const QString& body,
                const platform::TextDocument::Loaded& loaded, const platform::TextBound& bound)
{
    // A bound with no place is located by its hint through lineInBody.
    if (bound.at < 0)
        return lineInBody(index, bodyStart, body, bound.hint);
    // The HTML the places are in differs from the body only within tags.
    const qsizetype lines = QStringView(loaded.prepared).left(bound.at).count(QLatin1Char('\n'));
    return index.lines->lineAt(bodyStart) + int(lines);
}

}  // namespace

// Checks one legend file on its own. The folder is made absolute for the LinkTo look-ups, and the
// problems are sorted by line, keeping the order found for problems on the same line.
std::vector<Problem> checkLegendFile(const QString& folder, const QString& file, const QByteArray& bytes,
                                     std::optional<QSize> pictureSize)
{
    Problems out;
    std::vector<LinkTarget> targets;
    checkLegendBytes(QFileInfo(folder).absoluteFilePath(), file, bytes, pictureSize, out, targets);
    std::stable_sort(out.list.begin(), out.list.end(), [](const Problem& a, const Problem& b) { return a.line < b.line; });
    return std::move(out.list);
}

int Report::errors() const
{
    // Listed errors plus those that were only counted.
    int count = int(std::count_if(problems.begin(), problems.end(), [](const Problem& p) { return p.severity == Severity::Error; }));
    for (const Omitted& o : omitted)
        count += o.severity == Severity::Error ? o.count : 0;
    return count;
}

int Report::warnings() const
{
    int count = int(std::count_if(problems.begin(), problems.end(), [](const Problem& p) { return p.severity == Severity::Warning; }));
    for (const Omitted& o : omitted)
        count += o.severity == Severity::Warning ? o.count : 0;
    return count;
}

Report checkFolder(const QString& folderPath, const Options& options)
{
    Report report;
    const QFileInfo folderInfo(folderPath);
    // This flag alone leads to exit status 3.
    if (!folderInfo.isDir() || !QDir(folderPath).isReadable()) {
        report.folderUnreadable = true;
        report.problems.push_back({folderPath, 0, Severity::Error, QStringLiteral("pasta"),
                                   QStringLiteral("a pasta não existe ou não pode ser lida")});
        return report;
    }
    const QString folder = folderInfo.absoluteFilePath();
    Problems out;

    // Index files.
    std::vector<TopicEntry> topics;
    if (std::optional<QByteArray> bytes = readIndexFile(folder, kTopicList, out)) {
        // The viewer's tree takes the first kTopicLimit topics only.
        const bool tooMany = CutAfterTopics(*bytes, kTopicLimit);
        // size_t(-1) asks for every topic left.
        topics = TopicListReader(*bytes).next(size_t(-1));
        if (tooMany) {
            // The number is grouped as Brazilian Portuguese writes it.
            const QString limit = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(kTopicLimit);
            // The error is placed after the last topic read.
            out.error(kTopicList, topics.back().line + 1, QStringLiteral("topicos-demais"),
                      QStringLiteral("mais de %1 tópicos: os que vêm depois deste não aparecem na árvore").arg(limit));
        }
    }
    // A text or picture index that cannot be read still gives empty sections, so every look-up in
    // it fails.
    SectionIndex texts{kTexts, {}, {}, {}};
    loadSections(texts, readIndexFile(folder, kTexts, out));
    SectionIndex images{kImageIndex, {}, {}, {}};
    loadSections(images, readIndexFile(folder, kImageIndex, out));
    report.topics = int(topics.size());

    // Topics: their sections and pictures, and the tree's nodes for GOTO://
    // (the titles, and the two sub-items' texts once a topic has them).
    const QString imageFolder = folder + QStringLiteral("/img");
    bool anySubItems = false;
    std::vector<PictureJob> jobs;
    QSet<QString> jobNames;
    bool listsFolder = false;
    // Starts empty and takes topics as the loop reaches them, so each title is compared only with
    // earlier ones.
    TopicTitles titles(topics);
    std::vector<std::pair<const TopicEntry*, qsizetype>> textBodies;
    for (const TopicEntry& topic : topics) {
        const int line = topic.line + 1;
        // An exact repeat is an error and is not added, so the first topic keeps the title; a
        // repeat that differs only in case warns and is added.
        if (const TopicEntry* same = titles.sameTitle(topic.title)) {
            out.error(kTopicList, line, QStringLiteral("topico-duplicado"),
                      QStringLiteral("tópico repetido: %1 já está na linha %2; os dois mostram o mesmo conteúdo")
                          .arg(quoted(topic.title))
                          .arg(same->line + 1));
        } else {
            if (const TopicEntry* similar = titles.sameIgnoringCase(topic.title))
                out.warning(kTopicList, line, QStringLiteral("topico-duplicado"),
                            QStringLiteral("%1 difere do tópico da linha %2 só em maiúsculas e minúsculas: as imagens e os links GOTO:// não os distinguem")
                                .arg(quoted(topic.title))
                                .arg(similar->line + 1));
            titles.add(topic);
        }
        if (topic.title.contains(QLatin1Char('[')) || topic.title.contains(QLatin1Char(']')))
            out.error(kTopicList, line, QStringLiteral("titulo-com-colchete"),
                      QStringLiteral("o título tem \"[\" ou \"]\": suas seções não podem ser encontradas com certeza"));

        // Pictures, as the tree's building looks them up.
        QStringList names;
        // Picture lists are looked up ignoring case; the body start is recorded so that
        // checkUnreachedSections sees the header as reached.
        const qsizetype imagesStart = images.sections.bodyStart(topic.title, true);
        if (imagesStart >= 0) {
            images.reached.push_back(imagesStart);
            const QString body = images.sections.bodyIgnoringCase(topic.title);
            const QString trimmed = platform::ansi::trim(body);
            // Finds the first character above 32, so the line reported is that of the first name
            // rather than the header.
            qsizetype first = 0;
            while (first < body.size() && body[first].unicode() <= 32)
                ++first;
            const int firstLine = images.lines->lineAt(imagesStart + first);
            if (!trimmed.isEmpty()) {
                try {
                    // A "*" whose folder cannot be listed throws, and names then stays empty.
                    names = PictureNamesOfBody(body, imageFolder);
                } catch (const platform::Error&) {
                    out.error(kImageIndex, firstLine, QStringLiteral("pasta-img"),
                              QStringLiteral("\"*\" lista a pasta img, que não existe ou não pode ser lida"));
                }
                const bool all = trimmed == QLatin1String("*");
                listsFolder = listsFolder || all;
                for (int k = 0; k < names.size(); ++k) {
                    // The names find their files ignoring case, so "Rio" and "rio" are one picture.
                    const QString key = names[k].toCaseFolded();
                    // Names are kept once across all topics, case-folded; the first topic to list
                    // a name owns its job.
                    if (jobNames.contains(key))
                        continue;
                    jobNames.insert(key);
                    // With "*" every job points at the line of the "*"; otherwise name k is taken
                    // to stand k lines below the first.
                    jobs.push_back({names[k], kImageIndex, all ? firstLine : firstLine + k, true});
                }
            }
        }
        // Once any topic has sub-items, the sub-item texts count as GOTO targets below.
        anySubItems = anySubItems || HasSubItems(topic, names);

        // The text, which a topic shows unless it opens as a gallery.
        const qsizetype textStart = texts.sections.bodyStart(topic.title, false);
        // Texts are looked up as written; a body of blanks counts as no text.
        const bool hasText = textStart >= 0 && !platform::ansi::trim(texts.sections.body(topic.title)).isEmpty();
        if (textStart >= 0) {
            texts.reached.push_back(textStart);
            // The pointer stays valid, since topics no longer changes.
            textBodies.emplace_back(&topic, textStart);
        }
        // No text and no pictures is an error; pictures with sub-items but no text is a warning,
        // since the text sub-item opens empty.
        if (!hasText && names.isEmpty())
            out.error(kTopicList, line, QStringLiteral("topico-vazio"),
                      QStringLiteral("o tópico %1 não tem texto em textos.txt nem imagens em imagens.txt: mostra uma página vazia")
                          .arg(quoted(topic.title)));
        else if (!hasText && HasSubItems(topic, names))
            out.warning(kTopicList, line, QStringLiteral("sem-texto"),
                        QStringLiteral("o tópico %1 tem imagens mas não tem texto: \"%2\" mostra uma página vazia")
                            .arg(quoted(topic.title), kTextoExplicativo));
    }
    // Texts respect case and picture lists ignore it, as in the look-ups above.
    checkUnreachedSections(texts, false, titles, out);
    checkUnreachedSections(images, true, titles, out);
    // Whether a GOTO:// target names a node, as NodeTextMatcher compares them.
    const auto namesANode = [&](const QString& target) {
        // A target names a node if a topic has that title ignoring case or, once sub-items exist,
        // if it matches either sub-item text.
        return titles.sameIgnoringCase(target)
               || (anySubItems && (NodeTextMatcher(target).matches(kTextoExplicativo)
                                   || NodeTextMatcher(target).matches(kImagensDeReferencia)));
    };

    // Links and images in the texts.
    // Topics of one title share a text, which is checked once.
    std::vector<bool> textsDone(size_t(texts.sections.joinedBytes().size()) + 1);
    platform::TextDocument document;
    document.setDefaultFont(platform::textFont());
    // Relative names are looked up in "img", as the viewer does once a topic lists "*".
    document.setContentFolder(folder, imageFolder);
    for (const auto& [topic, start] : textBodies) {
        // Topics that share a text share its body start, so the text is checked once, for the
        // first of them.
        if (textsDone[size_t(start)])
            continue;
        textsDone[size_t(start)] = true;
        // The title is looked up as written, as bodyStart did above.
        const QString body = texts.sections.body(topic->title);
        const TopicText links = readText(document, body);
        if (!links.refusal.isEmpty()) {
            out.error(kTexts, lineInBody(texts, start, body, QString()), QStringLiteral("texto-recusado"),
                      QStringLiteral("o programa não mostra o texto de %1: %2").arg(quoted(topic->title), links.refusal));
            continue;
        }
        for (const platform::TextBound& bound : links.loaded.bounds)
            out.warning(kTexts, lineOfBound(texts, start, body, links.loaded, bound), bound.code, bound.message);
        for (const QString& href : links.hrefs) {
            const int line = lineInBody(texts, start, body, href);
            if (const std::optional<QString> target = GotoTarget(href)) {
                if (!namesANode(*target))
                    out.error(kTexts, line, QStringLiteral("goto-sem-destino"),
                              QStringLiteral("link %1: nenhum tópico se chama %2").arg(quoted(href), quoted(*target)));
            } else if (!platform::shell::outsideAddressUrl(href).isValid()) {
                out.error(kTexts, line, QStringLiteral("link-recusado"),
                          QStringLiteral("link %1: o programa só abre GOTO://, http, https, ftp e mailto").arg(quoted(href)));
            }
        }
        for (const QString& source : links.images) {
            const int line = lineInBody(texts, start, body, source);
            // An empty name is taken as an image from the network, which is only warned about.
            const QString file = platform::imageReferenceFile(QUrl(source), imageFolder);
            if (file.isEmpty()) {
                out.warning(kTexts, line, QStringLiteral("imagem-externa"),
                            QStringLiteral("imagem %1: o programa não busca imagens na Internet").arg(quoted(source)));
                continue;
            }
            // The tests run in order: outside the folder, then not a file, then a relative name
            // that is found from img only when some topic lists "*".
            if (QFileInfo::exists(file) && !platform::liesInsideFolder(folder, file)) {
                out.error(kTexts, line, QStringLiteral("imagem-fora-da-pasta"),
                          QStringLiteral("imagem %1 fica fora da pasta de conteúdo: o programa não a mostra").arg(quoted(source)));
            } else if (!QFileInfo(file).isFile()) {
                out.error(kTexts, line, QStringLiteral("imagem-ausente"),
                          QStringLiteral("imagem %1 não encontrada (procurada a partir da pasta img)").arg(quoted(source)));
            } else if (!listsFolder && QUrl(source).isRelative()) {
                out.warning(kTexts, line, QStringLiteral("imagem-relativa"),
                            QStringLiteral("imagem %1: só é achada a partir da pasta img quando algum tópico lista \"*\" em imagens.txt")
                                .arg(quoted(source)));
            }
        }
    }

    // Pictures, their thumbnails and legends; then the pictures only legends link to.
    std::vector<PictureJob> round = jobs;
    // Each round checks pictures not checked before, and the next round takes the pictures that
    // only their legends link to. jobNames holds every name queued so far, so no picture is
    // checked twice and the loop ends when a round links to nothing new.
    while (!round.empty()) {
        std::vector<PictureResult> results = checkPictures(folder, round, options.threads);
        // Jobs with an empty name are reported but not counted as pictures.
        report.pictures += int(std::count_if(round.begin(), round.end(), [](const PictureJob& j) { return !j.name.isEmpty(); }));
        std::vector<PictureJob> linked;
        for (PictureResult& result : results) {
            // Results are merged in job order, so the report does not depend on thread timing.
            out.addAll(result.problems);
            for (const LinkTarget& target : result.targets) {
                const QString key = target.name.toCaseFolded();
                if (jobNames.contains(key))
                    continue;
                jobNames.insert(key);
                // A linked picture is placed at the LinkTo line of the legend that names it, and
                // its thumbnail is not checked.
                linked.push_back({target.name, target.file, target.line, false});
            }
        }
        round = std::move(linked);
    }

    // The content folder, img and prev are each checked for names that differ only in case.
    for (const QString& subfolder : {QString(), QStringLiteral("img"), QStringLiteral("prev")})
        checkAmbiguousNames(folder, subfolder, out);

    report.problems = std::move(out.list);
    report.omitted = std::move(out.omitted);
    // Stable, so problems on the same line keep the order they were found in; the omitted counts
    // keep their own order.
    std::stable_sort(report.problems.begin(), report.problems.end(), [](const Problem& a, const Problem& b) {
        if (a.file != b.file)
            return a.file < b.file;
        return a.line < b.line;
    });
    return report;
}

QString summaryLine(const Report& report)
{
    const auto count = [](int n, const char* one, const char* many) {
        // The words are UTF-8 literals with accents, so they are decoded with fromUtf8.
        return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
    };
    return QStringLiteral("%1, %2 em %3 e %4")
        .arg(count(report.errors(), "erro", "erros"), count(report.warnings(), "aviso", "avisos"),
             count(report.topics, "tópico", "tópicos"), count(report.pictures, "imagem", "imagens"));
}

// "topicos.txt: erro: mais 999000 como \"topico-vazio\" não listados (...)"
QString omittedLine(const Omitted& o)
{
    // The "primeiros" count is kListedOfAKind, the cap that Problems applies.
    return QStringLiteral("%1: %2: mais %3 como \"%4\" não listados (só os %5 primeiros de cada tipo em cada arquivo são)")
        .arg(o.file, o.severity == Severity::Error ? QStringLiteral("erro") : QStringLiteral("aviso"))
        .arg(o.count)
        .arg(o.code)
        .arg(kListedOfAKind);
}

QString formatText(const Report& report)
{
    QString text;
    for (const Problem& p : report.problems) {
        text += p.file;
        if (p.line > 0)
            text += QLatin1Char(':') + QString::number(p.line);
        text += p.severity == Severity::Error ? QStringLiteral(": erro: ") : QStringLiteral(": aviso: ");
        text += p.message;
        text += QLatin1Char('\n');
    }
    for (const Omitted& o : report.omitted)
        text += omittedLine(o) + QLatin1Char('\n');
    text += summaryLine(report) + QLatin1Char('\n');
    return text;
}

QByteArray formatJson(const Report& report)
{
    QJsonArray problems;
    for (const Problem& p : report.problems) {
        QJsonObject object{{QStringLiteral("file"), p.file},
                           {QStringLiteral("severity"), p.severity == Severity::Error ? QStringLiteral("erro") : QStringLiteral("aviso")},
                           {QStringLiteral("code"), p.code},
                           {QStringLiteral("message"), p.message}};
        // A line of 0 is written as JSON null.
        object.insert(QStringLiteral("line"), p.line > 0 ? QJsonValue(p.line) : QJsonValue());
        problems.append(object);
    }
    QJsonArray omitted;
    for (const Omitted& o : report.omitted) {
        omitted.append(QJsonObject{{QStringLiteral("file"), o.file},
                                   {QStringLiteral("severity"), o.severity == Severity::Error ? QStringLiteral("erro") : QStringLiteral("aviso")},
                                   {QStringLiteral("code"), o.code},
                                   {QStringLiteral("count"), o.count}});
    }
    const QJsonObject root{{QStringLiteral("problems"), problems},
                           {QStringLiteral("omitted"), omitted},
                           {QStringLiteral("errors"), report.errors()},
                           {QStringLiteral("warnings"), report.warnings()},
                           {QStringLiteral("topics"), report.topics},
                           {QStringLiteral("pictures"), report.pictures},
                           {QStringLiteral("summary"), summaryLine(report)}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

int exitStatus(const Report& report)
{
    // 3 when the folder cannot be read, 2 for any error, 1 for warnings alone, 0 otherwise; errors
    // outrank warnings.
    if (report.folderUnreadable)
        return 3;
    if (report.errors() > 0)
        return 2;
    return report.warnings() > 0 ? 1 : 0;
}

// ---- The search index ------------------------------------------------------------

SearchIndexMade writeSearchIndex(const QString& folder)
{
    const search::Sources sources = search::Sources::fromFolder(folder);
    SearchIndexMade made;
    made.path = search::Index::shippedFile(folder);
    // Opened again right after writing; an index that does not open throws, and the counts come
    // from the opened index.
    search::Index::write(sources, made.path);
    const auto index = search::Index::open(sources, made.path);
    if (!index)
        throw platform::Error(QStringLiteral("O índice de busca %1 foi feito, mas não pôde ser lido").arg(made.path));
    made.topics = index->topicCount();
    made.pictures = index->pictureCount();
    made.bytes = index->fileBytes();
    return made;
}

QString searchIndexLine(const SearchIndexMade& made)
{
    // Kilobytes are rounded up: 1 byte shows as 1 KB, 1025 bytes as 2.
    return QStringLiteral("índice de busca: %1 (%2 tópicos, %3 imagens, %4 KB)")
        .arg(QDir::cleanPath(made.path))
        .arg(made.topics)
        .arg(made.pictures)
        .arg((made.bytes + 1023) / 1024);
}

}  // namespace contentcheck
