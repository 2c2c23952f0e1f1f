#include "textoutput.h"

#include "canvas.h"
#include "htmlview.h"
#include "printing.h"
#include "textbounds.h"
#include "textfile.h"
#include "vestro_uteis.h"

#include <QFont>
#include <QRect>

#include <algorithm>

namespace {
const QString kTimesNewRoman = QStringLiteral("Times New Roman");
constexpr int kPrintViewPoints = 6;
constexpr int kPrinterPoints = 11;
}  // namespace

void SetUpPrintView(platform::HtmlView& view)
{
    view.setFont(QFont(kTimesNewRoman, kPrintViewPoints));
    view.resize(kPrintViewWidth, view.height());
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A hidden widget gets no resize events, so its layout width cannot follow
    // its size; a fixed wrapping width holds also while it is hidden.
    view.setLineWrapMode(QTextEdit::FixedPixelWidth);
    view.setLineWrapColumnOrWidth(kPrintViewLayoutWidth);
    // The whole layout width is for the text: page margins there would make
    // the lines 20 pixels shorter than the printed form expects.
    view.setSideMargins(0);
}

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
