/*
 * Provides the drawing pieces that the content pictures share. smoothPath turns point lists into
 * curves, and areaUnder, bandBetween and ribbon build closed outlines on top of those curves. The
 * remaining functions paint scenery such as sun, clouds, trees, houses, rain, drops, arrows and
 * wave crests. Every painting function wraps its work in save() and restore(), so the caller's
 * pen, brush and clip come back unchanged. Scattered details take their positions from a Random
 * seeded by the caller, so a given seed always gives the same picture.
 */
#include "drawkit.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QtMath>

namespace drawkit {

// The state never becomes zero here, because the constructor turns a zero seed into 1 and xorshift
// maps nonzero states only to nonzero states.
double Random::uniform()
{
    // xorshift32: small, fast and the same on every platform.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Keeps the top 24 bits and divides by 2^24, so the result runs from 0 up to
    // 16777215/16777216, which is just below 1.
    return (state_ >> 8) / double(1u << 24);
}

QColor rgb(unsigned value, int alpha)
{
    // Reads value as 0xRRGGBB, and bits above the low 24 are ignored; for example 0x123456 gives
    // red 18, green 52 and blue 86.
    return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, alpha);
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    // Interpolates each channel, alpha included, in a straight line: t = 0 gives a, t = 1 gives b,
    // and t = 0.5 gives the halfway colour.
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QPainterPath smoothPath(const QVector<QPointF>& points, bool closed)
{
    QPainterPath path;
    const int n = points.size();
    // An empty list gives an empty path.
    if (n == 0)
        return path;
    path.moveTo(points[0]);
    // With one or two points there are no neighbours to shape a curve, so the points are joined by
    // straight lines.
    if (n < 3) {
        for (int i = 1; i < n; ++i)
            path.lineTo(points[i]);
        if (closed)
            path.closeSubpath();
        return path;
    }
    // A closed curve wraps the index, so -1 becomes n-1 and n becomes 0. An open curve clamps the
    // index, so each end segment uses its own end point twice as the missing neighbour.
    const auto at = [&](int i) {
        if (closed)
            return points[(i % n + n) % n];
        return points[qBound(0, i, n - 1)];
    };
    // A closed curve needs one more segment, which runs from the last point back to the first; for
    // example 4 points give 4 segments closed and 3 segments open.
    const int segments = closed ? n : n - 1;
    for (int i = 0; i < segments; ++i) {
        const QPointF p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // Each segment runs from p1 to p2, and its control points follow the neighbours' direction
        // at one sixth of the chord. Because adjacent segments share that direction, the curve has
        // no corners at the given points.
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    if (closed)
        path.closeSubpath();
    return path;
}

QPainterPath areaUnder(const QVector<QPointF>& topEdge, qreal bottom)
{
    // The top edge must have at least one point, because its first and last x values place the
    // vertical sides.
    QPainterPath path = smoothPath(topEdge);
    // Drops from the right end of the curve to the bottom line, runs back at the left end's x, and
    // then closes up to the first point.
    path.lineTo(topEdge.last().x(), bottom);
    path.lineTo(topEdge.first().x(), bottom);
    path.closeSubpath();
    return path;
}

QPainterPath bandBetween(const QVector<QPointF>& topEdge, const QVector<QPointF>& bottomEdge)
{
    QPainterPath path = smoothPath(topEdge);
    // The bottom edge is walked right to left, so the outline goes once around the band without
    // crossing itself.
    QVector<QPointF> reversed(bottomEdge.rbegin(), bottomEdge.rend());
    QPainterPath lower = smoothPath(reversed);
    // Joins the top's right end to the bottom's right end. The lower curve then continues from
    // that point back to the left, and closing the path joins it to the top's start.
    path.lineTo(reversed.first());
    path.connectPath(lower);
    path.closeSubpath();
    return path;
}

QPainterPath ribbon(const QVector<QPointF>& centreLine, qreal startWidth, qreal endWidth)
{
    const QPainterPath centre = smoothPath(centreLine);
    // The centre is sampled at 121 points evenly spaced along its length rather than along its
    // curve parameter, so the width changes smoothly with distance.
    const int steps = 120;
    QVector<QPointF> left, right;
    for (int i = 0; i <= steps; ++i) {
        const qreal t = centre.percentAtLength(centre.length() * i / steps);
        const QPointF point = centre.pointAtPercent(t);
        const qreal angle = qDegreesToRadians(centre.angleAtPercent(t));
        // angleAtPercent counts counter-clockwise with y up; the normal is the tangent turned by 90 degrees.
        const QPointF normal(-qSin(angle), -qCos(angle));
        // The width changes linearly with the sample index; for example, with widths 10 and 30 the
        // middle sample (i = 60) has half-width 10.
        const qreal half = (startWidth + (endWidth - startWidth) * i / steps) / 2;
        left.append(point + normal * half);
        right.append(point - normal * half);
    }
    // The outline runs forward along one side and back along the other, so the two ends are
    // squared off.
    QPainterPath path(left.first());
    for (const QPointF& point : left)
        path.lineTo(point);
    for (int i = right.size() - 1; i >= 0; --i)
        path.lineTo(right[i]);
    path.closeSubpath();
    return path;
}

QPainterPath wavyLine(QPointF from, QPointF to, qreal amplitude, qreal waves)
{
    const QPointF along = to - from;
    const qreal length = qSqrt(QPointF::dotProduct(along, along));
    // Turns the unit direction by 90 degrees, which is the side the wave swings to.
    const QPointF normal(-along.y() / length, along.x() / length);
    QPainterPath path(from);
    const int steps = 60;
    for (int i = 1; i <= steps; ++i) {
        const qreal t = qreal(i) / steps;
        // The wave fades out at both ends so the line starts and ends on its axis.
        const qreal envelope = qSin(M_PI * t);
        // The offset is amplitude × sin(πt) × sin(2π·waves·t). For example, with waves = 2 and
        // amplitude 10, at t = 0.125 the offset is about 3.8. The 60 straight steps give each wave
        // 60/waves segments.
        path.lineTo(from + along * t + normal * (amplitude * envelope * qSin(2 * M_PI * waves * t)));
    }
    return path;
}

void fill(QPainter& p, const QPainterPath& area, const QBrush& brush)
{
    // save() and restore() undo the NoPen and the brush change for the caller.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawPath(area);
    p.restore();
}

void fillVertical(QPainter& p, const QPainterPath& area, const QColor& top, const QColor& bottom)
{
    const QRectF bounds = area.boundingRect();
    // The gradient runs down the left edge of the bounding box, so the colour depends only on y:
    // the topmost point gets top and the lowest point gets bottom.
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    fill(p, area, gradient);
}

void fillVertical(QPainter& p, const QRectF& area, const QColor& top, const QColor& bottom)
{
    QPainterPath path;
    path.addRect(area);
    fillVertical(p, path, top, bottom);
}

void sun(QPainter& p, QPointF centre, qreal radius)
{
    p.save();
    // A soft halo 2.4 radii wide fades from alpha 170 to fully clear. It is drawn first, so the
    // rays and the disc sit on top of it.
    QRadialGradient glow(centre, radius * 2.4);
    glow.setColorAt(0, rgb(0xFFF3B0, 170));
    glow.setColorAt(1, rgb(0xFFF3B0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, radius * 2.4, radius * 2.4);
    p.setBrush(rgb(0xFFB627));
    // There are 12 rays spaced 30 degrees apart. Each ray is a triangle whose base spans ±0.13 rad
    // at 1.12 radii and whose point lies at 1.55 radii, so the rays stay clear of the disc.
    for (int i = 0; i < 12; ++i) {
        const qreal a = 2 * M_PI * i / 12;
        const qreal w = 0.13;
        QPolygonF ray;
        ray << centre + QPointF(qCos(a - w), qSin(a - w)) * radius * 1.12
            << centre + QPointF(qCos(a), qSin(a)) * radius * 1.55
            << centre + QPointF(qCos(a + w), qSin(a + w)) * radius * 1.12;
        p.drawPolygon(ray);
    }
    // The gradient's centre is moved up and to the left, which puts the bright spot off-centre.
    QRadialGradient disc(centre - QPointF(radius, radius) * 0.3, radius * 1.3);
    disc.setColorAt(0, rgb(0xFFF7A8));
    disc.setColorAt(0.6, rgb(0xFFD23F));
    disc.setColorAt(1, rgb(0xF9A11B));
    p.setBrush(disc);
    // The outline grows with size but is never thinner than one pixel; a radius of 60 gives a
    // 2-pixel pen.
    p.setPen(QPen(rgb(0xE8891A), qMax<qreal>(1, radius / 30)));
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

QPainterPath cloudShape(QPointF centre, qreal width, qreal height, int bumps)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const qreal baseHeight = height * 0.45;
    // The base fills the lowest 45% of the box. Its corner radius is half its height, so its ends
    // are semicircles.
    const QRectF base(centre.x() - width / 2, centre.y() + height / 2 - baseHeight, width, baseHeight);
    path.addRoundedRect(base, baseHeight / 2, baseHeight / 2);
    // Bumps rise towards the middle, like a fair-weather cumulus.
    for (int i = 0; i < bumps; ++i) {
        // The bump centres are evenly spaced between 12% and 88% of the width. For example, with 5
        // bumps, t = 0.1, 0.3, 0.5, 0.7 and 0.9, and the middle bump (t = 0.5, lift 1) sits at the
        // centre x with radius 0.5·height. With bumps of zero or less the loop is skipped and only
        // the base remains.
        const qreal t = (i + 0.5) / bumps;
        const qreal x = centre.x() - width / 2 + width * (0.12 + 0.76 * t);
        const qreal lift = qSin(M_PI * t);
        // Odd-numbered bumps are 10% smaller, so neighbouring bumps differ in size.
        const qreal r = height * (0.22 + 0.28 * lift) * (i % 2 ? 0.9 : 1.0);
        const qreal y = centre.y() + height / 2 - baseHeight * 0.55 - lift * height * 0.25;
        path.addEllipse(QPointF(x, y), r * 1.05, r);
    }
    // Winding fill plus simplified() merges the overlapping shapes into one outline, so cloud()
    // strokes only the outer edge.
    return path.simplified();
}

void cloud(QPainter& p, QPointF centre, qreal width, qreal height, const QColor& light,
           const QColor& shade, int bumps)
{
    p.save();
    const QPainterPath shape = cloudShape(centre, width, height, bumps);
    // The light colour holds over the upper 55% of the box and then shades towards the bottom.
    QLinearGradient gradient(centre.x(), centre.y() - height / 2, centre.x(), centre.y() + height / 2);
    gradient.setColorAt(0, light);
    gradient.setColorAt(0.55, light);
    gradient.setColorAt(1, shade);
    p.setPen(QPen(shade.darker(112), qMax<qreal>(1, height / 70)));
    p.setBrush(gradient);
    p.drawPath(shape);
    p.restore();
}

void roundTree(QPainter& p, QPointF base, qreal height, const QColor& leaves)
{
    p.save();
    const qreal trunkW = height * 0.12;
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0x7A4E2D));
    // The trunk is 12% of the height wide and rises 45% of the height from the base.
    p.drawRoundedRect(QRectF(base.x() - trunkW / 2, base.y() - height * 0.45, trunkW, height * 0.45),
                      trunkW / 3, trunkW / 3);
    QPainterPath crown;
    crown.setFillRule(Qt::WindingFill);
    const qreal r = height * 0.3;
    // The main circle reaches 0.98 of the height, and the two smaller circles widen the lower
    // crown on each side.
    crown.addEllipse(QPointF(base.x(), base.y() - height * 0.68), r, r);
    crown.addEllipse(QPointF(base.x() - r * 0.7, base.y() - height * 0.5), r * 0.75, r * 0.75);
    crown.addEllipse(QPointF(base.x() + r * 0.7, base.y() - height * 0.5), r * 0.75, r * 0.75);
    // Merging the circles keeps the crown's stroke from crossing its inside.
    crown = crown.simplified();
    QRadialGradient gradient(base + QPointF(-r * 0.5, -height * 0.8), height * 0.7);
    gradient.setColorAt(0, leaves.lighter(135));
    gradient.setColorAt(1, leaves.darker(125));
    p.setBrush(gradient);
    p.setPen(QPen(leaves.darker(150), qMax<qreal>(1, height / 90)));
    p.drawPath(crown);
    p.restore();
}

void pineTree(QPainter& p, QPointF base, qreal height, const QColor& leaves)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0x6B4226));
    p.drawRect(QRectF(base.x() - height * 0.05, base.y() - height * 0.2, height * 0.1, height * 0.2));
    // The tiers are drawn bottom first, each one higher and narrower, and each covers the top of
    // the one below. Their bases sit at 0.15, 0.37 and 0.59 of the height with half-widths 0.32,
    // 0.25 and 0.18, and each point is 0.42 above its base, so the top reaches 1.01.
    for (int i = 0; i < 3; ++i) {
        const qreal bottom = base.y() - height * (0.15 + 0.22 * i);
        const qreal half = height * (0.32 - 0.07 * i);
        QPolygonF tier;
        tier << QPointF(base.x() - half, bottom) << QPointF(base.x(), bottom - height * 0.42)
             << QPointF(base.x() + half, bottom);
        // The gradient is horizontal across this tier's own width, so every tier has its lit side
        // on the left.
        QLinearGradient g(base.x() - half, 0, base.x() + half, 0);
        g.setColorAt(0, leaves.lighter(125));
        g.setColorAt(1, leaves.darker(130));
        p.setBrush(g);
        p.setPen(QPen(leaves.darker(160), qMax<qreal>(1, height / 100)));
        p.drawPolygon(tier);
    }
    p.restore();
}

void house(QPainter& p, QPointF base, qreal size, const QColor& wall, const QColor& roof)
{
    p.save();
    p.setPen(QPen(wall.darker(160), qMax<qreal>(1, size / 30)));
    p.setBrush(wall);
    p.drawRect(QRectF(base.x() - size / 2, base.y() - size * 0.6, size, size * 0.6));
    QPolygonF top;
    // The roof overhangs the walls by 0.12·size on each side. Its eaves sit at 0.58·size, below
    // the wall top at 0.6·size, so the roof covers the wall's top edge.
    top << QPointF(base.x() - size * 0.62, base.y() - size * 0.58)
        << QPointF(base.x(), base.y() - size * 1.05)
        << QPointF(base.x() + size * 0.62, base.y() - size * 0.58);
    p.setBrush(roof);
    p.setPen(QPen(roof.darker(150), qMax<qreal>(1, size / 30)));
    p.drawPolygon(top);
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0x6D4C3A));
    // The door is drawn last and without an outline, on top of the wall.
    p.drawRect(QRectF(base.x() - size * 0.1, base.y() - size * 0.3, size * 0.2, size * 0.3));
    p.restore();
}

void rain(QPainter& p, const QRectF& area, int count, std::uint32_t seed, const QColor& colour,
          qreal slant)
{
    p.save();
    Random random(seed);
    // The streak length follows the area's height but is at least 8; the pen is at least 1.5 wide.
    const qreal length = qMax<qreal>(8, area.height() / 9);
    p.setPen(QPen(colour, qMax<qreal>(1.5, length / 9), Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < count; ++i) {
        const QPointF top(random.range(area.left(), area.right() - slant * length),
                          random.range(area.top(), area.bottom() - length));
        p.drawLine(top, top + QPointF(-slant * length, length));
    }
    p.restore();
}

void speckle(QPainter& p, const QPainterPath& area, int count, std::uint32_t seed,
             const QColor& colour, qreal minRadius, qreal maxRadius)
{
    p.save();
    // Dots are placed over the bounding box and the clip cuts away everything outside the path, so
    // only some of count may show in a thin or irregular area.
    p.setClipPath(area, Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    Random random(seed);
    const QRectF bounds = area.boundingRect();
    for (int i = 0; i < count; ++i) {
        const QPointF centre(random.range(bounds.left(), bounds.right()),
                             random.range(bounds.top(), bounds.bottom()));
        const qreal r = random.range(minRadius, maxRadius);
        // Each dot is stretched sideways by a random factor from 1 to 1.5.
        p.drawEllipse(centre, r * random.range(1.0, 1.5), r);
    }
    p.restore();
}

QPainterPath dropShape(QPointF centre, qreal radius)
{
    // A round body whose sides meet in a point 1.9 radii above its centre.
    QPainterPath path;
    const QPointF tip = centre + QPointF(0, -radius * 1.9);
    path.moveTo(tip);
    // The right flank curves from the tip down to the circle's rightmost point.
    path.cubicTo(centre + QPointF(radius * 0.35, -radius * 1.35), centre + QPointF(radius, -radius * 0.55),
                 centre + QPointF(radius, 0));
    // A sweep of -180 degrees from 0 runs clockwise on screen through the bottom, giving the lower
    // half-circle from right to left.
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 0, -180);
    // The left flank mirrors the right one back to the tip.
    path.cubicTo(centre + QPointF(-radius, -radius * 0.55), centre + QPointF(-radius * 0.35, -radius * 1.35),
                 tip);
    path.closeSubpath();
    return path;
}

void drop(QPainter& p, QPointF centre, qreal radius, const QColor& colour)
{
    p.save();
    QRadialGradient g(centre + QPointF(-radius * 0.35, -radius * 0.4), radius * 1.6);
    g.setColorAt(0, colour.lighter(160));
    g.setColorAt(1, colour.darker(115));
    p.setBrush(g);
    p.setPen(QPen(colour.darker(150), qMax<qreal>(1, radius / 12)));
    p.drawPath(dropShape(centre, radius));
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0xFFFFFF, 190));
    // A semi-transparent white oval, taller than it is wide, is drawn up and to the left of the
    // centre as a highlight.
    p.drawEllipse(centre + QPointF(-radius * 0.4, -radius * 0.3), radius * 0.18, radius * 0.3);
    p.restore();
}

void arrow(QPainter& p, const QPainterPath& path, const QColor& colour, qreal width, qreal headSize,
           Qt::PenStyle style)
{
    // A head size of zero or less is replaced by 3.2 × width; for example, width 4 gives a head
    // 12.8 long.
    if (headSize <= 0)
        headSize = width * 3.2;
    p.save();
    const qreal length = path.length();
    // Stop the shaft inside the head so its round cap does not show past the point.
    const qreal shaftEnd = path.percentAtLength(qMax<qreal>(0, length - headSize * 0.6));
    QPainterPath shaft;
    const int steps = 80;
    // The shaft is rebuilt as an 81-point polyline over the first part of the path, so the pen
    // style applies only up to shaftEnd.
    for (int i = 0; i <= steps; ++i) {
        const QPointF point = path.pointAtPercent(shaftEnd * i / steps);
        if (i == 0)
            shaft.moveTo(point);
        else
            shaft.lineTo(point);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, width, style, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(shaft);
    const QPointF tip = path.pointAtPercent(1);
    // The head points along the chord from one head length back to the tip, not along the tangent
    // at the tip, so a tight final bend still gives a head aligned with the last stretch.
    const QPointF back = path.pointAtPercent(path.percentAtLength(qMax<qreal>(0, length - headSize)));
    QPointF dir = tip - back;
    const qreal d = qSqrt(QPointF::dotProduct(dir, dir));
    // A zero-length chord leaves dir as zero instead of dividing by zero.
    dir /= (d > 0 ? d : 1);
    const QPointF normal(-dir.y(), dir.x());
    QPolygonF head;
    // The points are tip, barb, notch at 0.72 head sizes back, and barb, so the head is 1.1 head
    // sizes wide. The shaft stops at 0.6 head sizes, between the tip and the notch.
    head << tip << tip - dir * headSize + normal * headSize * 0.55
         << tip - dir * headSize * 0.72 << tip - dir * headSize - normal * headSize * 0.55;
    // The head always uses a thin solid pen whatever the shaft style, which keeps its edge crisp.
    p.setPen(QPen(colour, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    p.drawPolygon(head);
    p.restore();
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, qreal width, qreal headSize)
{
    QPainterPath path(from);
    path.lineTo(to);
    arrow(p, path, colour, width, headSize);
}

void waveCrests(QPainter& p, const QRectF& area, int rows, const QColor& colour, std::uint32_t seed)
{
    p.save();
    Random random(seed);
    // The pen width follows the height of one row's strip but is at least 1.2.
    p.setPen(QPen(colour, qMax<qreal>(1.2, area.height() / (rows * 9.0)), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int row = 0; row < rows; ++row) {
        // Each row sits at the middle of its own horizontal strip.
        const qreal y = area.top() + area.height() * (row + 0.5) / rows;
        // This is integer division, so the span grows in whole steps; for example, with 4 rows the
        // spans are 18, 21, 24 and 28.
        const qreal span = 18 + 10 * row / qMax(1, rows - 1);
        // The first crest starts at a random offset below 2·span, later crests follow at 2.5 to 4
        // spans apart, and a crest starts only while its full width fits.
        for (qreal x = area.left() + random.range(0, span * 2); x < area.right() - span; x += span * random.range(2.5, 4.0)) {
            QPainterPath crest(QPointF(x, y));
            // The control point sits 0.28·span above the line, so the crest peaks 0.14·span high
            // at its middle.
            crest.quadTo(QPointF(x + span / 2, y - span * 0.28), QPointF(x + span, y));
            p.drawPath(crest);
        }
    }
    p.restore();
}

}  // namespace drawkit
