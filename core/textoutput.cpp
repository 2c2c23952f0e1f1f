#include "textoutput.h"

#include "apptitle.h"
#include "canvas.h"
#include "printjob.h"
#include "textbounds.h"
#include "textfile.h"

#include <QRect>

#include <algorithm>

namespace {
const QString kTimesNewRoman = QStringLiteral("Times New Roman");
constexpr int kPrinterPoints = 11;
}  // namespace

QStringList PrintedLines(const QString& title, const QStringList& bodyLines)
{
    QStringList lines;
    lines.reserve(bodyLines.size() + 2);
    lines << title << QStringLiteral(" ") << bodyLines;
    return lines;
}

void PrintTextLines(platform::PrintJob& job, const QStringList& lines)
{
    job.beginDoc(AppTitle);
    platform::Canvas& canvas = job.canvas();
    canvas.setFontPoints(kTimesNewRoman, kPrinterPoints);
    const QSize page = job.pageSize();

    int y = 0;
    int pages = 1;
    qsizetype i = 0;
    while (i < lines.size()) {
        const int height = canvas.measureText(QRect(0, y, page.width(), 1), lines[i], true).height();
        if (y + height > page.height() && y > 0) {
            job.newPage();
            y = 0;
            if (++pages > kPrintedPageLimit) {
                // Every line costs the window its time to measure and draw:
                // a text longer than this ends with the note instead.
                const QString note = platform::textCutNote();
                const int noteHeight = canvas.measureText(QRect(0, 0, page.width(), 1), note, true).height();
                canvas.drawText(QRect(0, 0, page.width(), std::min(noteHeight, page.height())), note,
                                platform::TextAlign::Left, true);
                break;
            }
            // Doesn't fit below the last line: the same line again at the
            // top of a new page.
            continue;
        }
        if (height > page.height()) {
            // Taller than a whole page, so it would never fit: it gets a
            // page of its own, cut at the page's end, and the next line
            // starts another page.
            canvas.drawText(QRect(0, 0, page.width(), page.height()), lines[i], platform::TextAlign::Left, true);
            y = page.height() + 1;
        } else {
            canvas.drawText(QRect(0, y, page.width(), height), lines[i], platform::TextAlign::Left, true);
            y += height;
        }
        ++i;
    }
    job.endDoc();
}

QStringList ExportedHtmlLines(const QString& title, const QString& html)
{
    return platform::splitLines(QStringLiteral("<html><body><h2><b>") + title + QStringLiteral("</b></h2>") + html
                                + QStringLiteral("</body></html>"));
}
