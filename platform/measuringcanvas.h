#pragma once
// A canvas that draws nothing and measures text as the canvas it wraps would:
// running legends through it records where they lie (their hit boxes) without
// drawing them.

#include "canvas.h"

namespace platform {

class MeasuringCanvas : public Canvas {
public:
    explicit MeasuringCanvas(Canvas& measure) : measure_(measure) {}

    void setPen(int width, QColor color) override { measure_.setPen(width, color); }
    void setBrushSolid(QColor) override {}
    void setBrushClear() override {}
    void setFont(const QString& face, int characterHeight) override { measure_.setFont(face, characterHeight); }
    void setFontPoints(const QString& face, int points) override { measure_.setFontPoints(face, points); }
    QRect measureText(const QRect& start, const QString& text, bool wordBreak) const override
    {
        return measure_.measureText(start, text, wordBreak);
    }
    void drawText(const QRect&, const QString&, TextAlign, bool) override {}
    void rectangle(int, int, int, int) override {}
    void line(QPoint, QPoint) override {}
    void stretchDraw(const QRect&, const QImage&) override {}

private:
    Canvas& measure_;
};

}  // namespace platform
