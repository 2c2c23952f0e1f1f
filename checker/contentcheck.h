#pragma once
// The content checker: every problem of a content folder in one run, found
// with the same rules the viewer applies, reported with the file and line an
// author has to change.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

namespace contentcheck {

enum class Severity { Warning, Error };

struct Problem {
    QString file;     // relative to the content folder, "/" as separator
    int line = 0;     // from 1; 0 when the problem has no line
    Severity severity = Severity::Error;
    QString code;     // a short fixed name, for tools
    QString message;  // Portuguese, for the author
    // In a legend file: the legend (block) the problem concerns, from 0, and
    // the leader line of it; -1 for the file as a whole or the legend as a whole.
    int legend = -1;
    int point = -1;
};

// Problems of one kind in one file past the first kListedOfAKind, counted only.
constexpr int kListedOfAKind = 1000;
struct Omitted {
    QString file;
    Severity severity = Severity::Error;
    QString code;
    int count = 0;
};

struct Report {
    std::vector<Problem> problems;  // sorted by file and line
    std::vector<Omitted> omitted;   // counted in errors() and warnings()
    int topics = 0;
    int pictures = 0;
    // The folder itself could not be read: nothing else was checked.
    bool folderUnreadable = false;

    int errors() const;
    int warnings() const;
};

struct Options {
    int threads = 0;  // 0: one per core
};

// Checks the content folder (the one holding "topicos.txt").
Report checkFolder(const QString& folder, const Options& options = {});

// The legend-file rules alone, on one legend file's bytes as they lie on
// disk: the encoding, the keys and blocks, the points against BaseRes (and
// BaseRes against the picture's pixel size, when given), and whether each
// LinkTo names a picture img/NAME.jpg of `folder`. `file` is the name the
// problems carry. checkFolder applies exactly these to every legend file;
// past kListedOfAKind problems of one kind, the rest are left out.
std::vector<Problem> checkLegendFile(const QString& folder, const QString& file, const QByteArray& bytes,
                                     std::optional<QSize> pictureSize);

// "arquivo:linha: erro: mensagem" lines, a line for each kind of problem
// not all listed, then the summary line.
QString formatText(const Report& report);
// The problems as JSON objects (file, line, severity, code, message), those
// not listed (file, severity, code, count), and the counts.
QByteArray formatJson(const Report& report);
// "N erros, M avisos em T tópicos e I imagens"
QString summaryLine(const Report& report);
// 0 clean, 1 warnings only, 2 errors, 3 the folder could not be read.
int exitStatus(const Report& report);

// The search index of the folder, made beside the content where the viewer
// looks for it first (search::Index::shippedFile), so that no reader's
// viewer has to make it. Throws platform::Error when it cannot be made.
struct SearchIndexMade {
    QString path;
    int topics = 0;
    int pictures = 0;
    qint64 bytes = 0;
};
SearchIndexMade writeSearchIndex(const QString& folder);
// "índice de busca: PATH (T tópicos, I imagens, N KB)"
QString searchIndexLine(const SearchIndexMade& made);

}  // namespace contentcheck
