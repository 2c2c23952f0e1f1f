#pragma once
// Putting the topic on display onto other media: paginated plain text on the
// printer, plain text on the clipboard, an HTML file.

#include <QString>
#include <QStringList>

namespace platform {
class Canvas;
class PrintJob;
}  // namespace platform

// The hidden view that turns a topic's HTML into plain text for printing
// (SetUpPrintView, in the main window): 640 pixels wide, Times New Roman at
// 6 points, laid out 617 pixels wide whether or not it is ever shown.
constexpr int kPrintViewWidth = 640;
constexpr int kPrintViewLayoutWidth = 617;
constexpr int kPrintViewPoints = 6;

// The lines to print: the title, a line holding one blank, then the body lines.
QStringList PrintedLines(const QString& title, const QStringList& bodyLines);

// Prints the lines in 11-point Times New Roman, each word-wrapped to the page
// width below the last, starting a new page when a line does not fit below
// the last one. A line taller than a whole page gets a page of its own, cut
// at the page's end. Past kPrintedPageLimit pages, one more page holds only
// the note of a text cut short (platform::textCutNote). Starts and ends the
// document; throws on any printing failure.
constexpr int kPrintedPageLimit = 100;
void PrintTextLines(platform::PrintJob& job, const QStringList& lines);

// The HTML file written by "Exportar":
//   "<html><body><h2><b>" + title + "</b></h2>" + html + "</body></html>"
// split into lines (written later with CR LF after every line).
QStringList ExportedHtmlLines(const QString& title, const QString& html);
