#pragma once
// A print job and a canvas that record what they are asked to do, with
// round-number text metrics, so a test can read back exactly where each line,
// box and picture went on which page.

#include "canvas.h"
#include "errors.h"
#include "printing.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <vector>

namespace testsupport {

struct CanvasCall {
    QString what;  // "pen", "font", "fontPoints", "brush", "text", "rectangle", "line", "picture", "newPage"
    QRect rect;    // rectangle, text and picture: where; line: from topLeft to bottomRight
    QString text;  // text: the text; font: the face
    int number = 0;  // pen: width; font: height or points; picture: the picture's width
    int page = 0;    // 0 for the first page
};

// Text measures charWidth per character and lineHeight per line; with word
// breaking a line takes as many whole characters as fit the width.
class RecordingCanvas : public platform::Canvas {
public:
    int charWidth = 10;
    int lineHeight = 100;
    std::vector<CanvasCall> calls;
    int page = 0;

    int linesOf(const QString& text, int width, bool wordBreak) const
    {
        int count = 0;
        for (const QString& line : text.split(QStringLiteral("\r\n"))) {
            const int perLine = std::max(width / charWidth, 1);
            count += wordBreak ? std::max(1, int((line.size() + perLine - 1) / perLine)) : 1;
        }
        return count;
    }

    void setPen(int width, QColor) override { calls.push_back({QStringLiteral("pen"), {}, {}, width, page}); }
    void setBrushSolid(QColor color) override { calls.push_back({QStringLiteral("brush"), {}, color.name(), 0, page}); }
    void setBrushClear() override { calls.push_back({QStringLiteral("brush"), {}, QStringLiteral("clear"), 0, page}); }
    void setFont(const QString& face, int height) override { calls.push_back({QStringLiteral("font"), {}, face, height, page}); }
    void setFontPoints(const QString& face, int points) override
    {
        calls.push_back({QStringLiteral("fontPoints"), {}, face, points, page});
    }
    QRect measureText(const QRect& start, const QString& text, bool wordBreak) const override
    {
        int widest = 0;
        for (const QString& line : text.split(QStringLiteral("\r\n")))
            widest = std::max(widest, int(line.size()) * charWidth);
        if (wordBreak)
            widest = std::min(widest, start.width());
        return QRect(start.left(), start.top(), widest, linesOf(text, start.width(), wordBreak) * lineHeight);
    }
    void drawText(const QRect& rect, const QString& text, platform::TextAlign, bool) override
    {
        calls.push_back({QStringLiteral("text"), rect, text, 0, page});
    }
    void rectangle(int left, int top, int right, int bottom) override
    {
        calls.push_back({QStringLiteral("rectangle"), QRect(QPoint(left, top), QPoint(right, bottom)), {}, 0, page});
    }
    void line(QPoint from, QPoint to) override { calls.push_back({QStringLiteral("line"), QRect(from, to), {}, 0, page}); }
    void stretchDraw(const QRect& target, const QImage& picture) override
    {
        calls.push_back({QStringLiteral("picture"), target, {}, picture.width(), page});
    }

    std::vector<CanvasCall> callsOf(const QString& what) const
    {
        std::vector<CanvasCall> found;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                     [&](const CanvasCall& call) { return call.what == what; });
        return found;
    }
};

// A print job over a RecordingCanvas. failAt names a step that throws, as a
// printer that goes away would: "begin", "newPage" or "end".
class RecordingPrintJob : public platform::PrintJob {
public:
    explicit RecordingPrintJob(QSize page = QSize(1000, 1000)) : page_(page) {}

    RecordingCanvas recorder;
    QString title;
    bool begun = false;
    bool ended = false;
    int pages = 0;
    QString failAt;
    // A print loop that never ends would start pages without end.
    int pageLimit = 1000;
    // Runs when the document starts, to look at the program meanwhile.
    std::function<void()> onBegin;

    void beginDoc(const QString& documentTitle) override
    {
        if (failAt == QLatin1String("begin"))
            throw platform::Error(QStringLiteral("printer gone"));
        title = documentTitle;
        begun = true;
        pages = 1;
        if (onBegin)
            onBegin();
    }
    QSize pageSize() const override { return page_; }
    platform::Canvas& canvas() override { return recorder; }
    void newPage() override
    {
        if (failAt == QLatin1String("newPage") || pages >= pageLimit)
            throw platform::Error(QStringLiteral("no more pages"));
        ++pages;
        ++recorder.page;
        recorder.calls.push_back({QStringLiteral("newPage"), {}, {}, 0, recorder.page});
    }
    void endDoc() override
    {
        if (failAt == QLatin1String("end"))
            throw platform::Error(QStringLiteral("printer gone"));
        ended = true;
    }

private:
    QSize page_;
};

// Hands a print dialog's job over to a recording the test keeps: the program
// owns and frees the job the dialog gives it.
class ForwardingJob : public platform::PrintJob {
public:
    explicit ForwardingJob(RecordingPrintJob& job) : job_(job) {}
    void beginDoc(const QString& title) override { job_.beginDoc(title); }
    QSize pageSize() const override { return job_.pageSize(); }
    platform::Canvas& canvas() override { return job_.canvas(); }
    void newPage() override { job_.newPage(); }
    void endDoc() override { job_.endDoc(); }

private:
    RecordingPrintJob& job_;
};

}  // namespace testsupport
