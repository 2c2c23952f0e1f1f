#pragma once
// A drawing surface with the few operations the legends and the printed text
// need, behaving the same on a bitmap, a printer page and a PDF.
//
// Conventions, as on the Windows device contexts the content was designed for:
//  - rectangle(l, t, r, b) fills and outlines the area from (l, t) up to but
//    not including (r, b);
//  - a font is chosen by its character (em) height in pixels;
//  - text measuring works like a calc-rect call: lines are split at CR LF
//    (and, with word breaking, wrapped at blanks to the rectangle's width);
//    each line is as high as the font's ascent plus descent. A lone CR or LF
//    breaks a line too, every break starts a line ("a\r\n" is two lines, ""
//    one empty line), and "&" is drawn as it is (no mnemonic underline);
//  - a font height below one pixel becomes one pixel;
//  - with a solid brush, text is drawn on a background of the brush colour.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

namespace platform {

enum class TextAlign { Left, Center };

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void setPen(int width, QColor color = Qt::black) = 0;
    virtual void setBrushSolid(QColor color) = 0;
    virtual void setBrushClear() = 0;
    virtual void setFont(const QString& face, int characterHeight) = 0;
    virtual void setFontPoints(const QString& face, int points) = 0;  // points at the surface's resolution

    // The rectangle the text needs: its left and top stay, its right and
    // bottom are computed. Without word breaking the width is the widest line.
    virtual QRect measureText(const QRect& start, const QString& text, bool wordBreak = false) const = 0;
    virtual void drawText(const QRect& rect, const QString& text, TextAlign align, bool wordBreak = false) = 0;

    virtual void rectangle(int left, int top, int right, int bottom) = 0;
    virtual void line(QPoint from, QPoint to) = 0;
    virtual void stretchDraw(const QRect& target, const QImage& picture) = 0;
};

// A canvas over a QPainter that is already active on an image, printer or PDF.
class PainterCanvas : public Canvas {
public:
    explicit PainterCanvas(QPainter& painter);

    void setPen(int width, QColor color = Qt::black) override;
    void setBrushSolid(QColor color) override;
    void setBrushClear() override;
    void setFont(const QString& face, int characterHeight) override;
    void setFontPoints(const QString& face, int points) override;
    QRect measureText(const QRect& start, const QString& text, bool wordBreak = false) const override;
    void drawText(const QRect& rect, const QString& text, TextAlign align, bool wordBreak = false) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void line(QPoint from, QPoint to) override;
    void stretchDraw(const QRect& target, const QImage& picture) override;

    QPainter& painter() { return painter_; }

private:
    QPainter& painter_;
    // The font colour; the program never changes it from the default.
    QColor textColor_ = Qt::black;
};

}  // namespace platform
