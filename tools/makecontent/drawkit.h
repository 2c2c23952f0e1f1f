#pragma once
// Shapes shared by the diagrams: sky, sun, clouds, trees, water, arrows,
// smooth outlines. Everything is deterministic so that remaking the content
// gives the same pictures.

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QVector>
#include <cstdint>

namespace drawkit {

// A small fixed-seed generator for scattered details (pebbles, raindrops).
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed ? seed : 1) {}
    double uniform();                        // [0, 1)
    double range(double low, double high) { return low + (high - low) * uniform(); }
private:
    std::uint32_t state_;
};

QColor rgb(unsigned value, int alpha = 255);
QColor mix(const QColor& a, const QColor& b, double t);

// Catmull-Rom curve through the points, as cubic Bezier segments.
QPainterPath smoothPath(const QVector<QPointF>& points, bool closed = false);
// A closed area under a smooth top edge down to `bottom`.
QPainterPath areaUnder(const QVector<QPointF>& topEdge, qreal bottom);
// A closed band between two smooth edges given left to right.
QPainterPath bandBetween(const QVector<QPointF>& topEdge, const QVector<QPointF>& bottomEdge);
// A ribbon of changing width along a smooth centre line (rivers seen from above).
QPainterPath ribbon(const QVector<QPointF>& centreLine, qreal startWidth, qreal endWidth);
// A sine-wave line from one point to another.
QPainterPath wavyLine(QPointF from, QPointF to, qreal amplitude, qreal waves);

// Fills without an outline. (QPainter::fillPath was seen to ignore a
// gradient brush after an earlier fill, so every fill goes through drawPath.)
void fill(QPainter& p, const QPainterPath& area, const QBrush& brush);
void fillVertical(QPainter& p, const QPainterPath& area, const QColor& top, const QColor& bottom);
void fillVertical(QPainter& p, const QRectF& area, const QColor& top, const QColor& bottom);

void sun(QPainter& p, QPointF centre, qreal radius);
QPainterPath cloudShape(QPointF centre, qreal width, qreal height, int bumps = 5);
void cloud(QPainter& p, QPointF centre, qreal width, qreal height,
           const QColor& light = rgb(0xFFFFFF), const QColor& shade = rgb(0xD5DEE8), int bumps = 5);
void roundTree(QPainter& p, QPointF base, qreal height, const QColor& leaves = rgb(0x3E9B4F));
void pineTree(QPainter& p, QPointF base, qreal height, const QColor& leaves = rgb(0x2F7D4A));
void house(QPainter& p, QPointF base, qreal size, const QColor& wall, const QColor& roof);
// Short slanted streaks inside the area.
void rain(QPainter& p, const QRectF& area, int count, std::uint32_t seed,
          const QColor& colour = rgb(0x4A90D9), qreal slant = 0.25);
// Dots scattered inside the area: sand grains, pebbles, soil.
void speckle(QPainter& p, const QPainterPath& area, int count, std::uint32_t seed,
             const QColor& colour, qreal minRadius, qreal maxRadius);
// A water drop with its point at the top.
QPainterPath dropShape(QPointF centre, qreal radius);
void drop(QPainter& p, QPointF centre, qreal radius, const QColor& colour = rgb(0x3C8DDE));
// A stroked path with an arrow head at its end.
void arrow(QPainter& p, const QPainterPath& path, const QColor& colour, qreal width,
           qreal headSize = 0, Qt::PenStyle style = Qt::SolidLine);
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, qreal width, qreal headSize = 0);
// Light wave crests drawn across a water surface.
void waveCrests(QPainter& p, const QRectF& area, int rows, const QColor& colour, std::uint32_t seed);

}  // namespace drawkit
