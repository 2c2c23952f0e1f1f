#include "canvas.h"

#include <QPainter>

namespace platform {
PainterCanvas::PainterCanvas(QPainter& painter) : painter_(painter) {}
void PainterCanvas::setPen(int, QColor) {}
void PainterCanvas::setBrushSolid(QColor) {}
void PainterCanvas::setBrushClear() {}
void PainterCanvas::setFont(const QString&, int) {}
void PainterCanvas::setFontPoints(const QString&, int) {}
QRect PainterCanvas::measureText(const QRect& start, const QString&, bool) const { return start; }
void PainterCanvas::drawText(const QRect&, const QString&, TextAlign, bool) {}
void PainterCanvas::rectangle(int, int, int, int) {}
void PainterCanvas::line(QPoint, QPoint) {}
void PainterCanvas::stretchDraw(const QRect&, const QImage&) {}
}  // namespace platform
