// Pictures of the water on and under the ground: a river from source to
// mouth, its basin, its delta, a waterfall, a hydroelectric dam, aquifers.

#include "diagrams.h"
#include "drawkit.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QtMath>
#include <algorithm>

using namespace drawkit;

namespace {

// Paints six labelled pictures of water on and under the ground with QPainter and the drawkit
// helpers: a river from source to sea, a drainage basin, a delta, a waterfall in section, a
// hydroelectric plant and aquifers. Each exported function builds a Picture from an id, a title
// and a pixel size, paints into pic.image back to front so later shapes cover earlier ones, ends
// the painter, and only then adds labels, each pairing text and a position with a list of anchor
// points. The anonymous-namespace helpers draw repeated map features; river, spring, mountain and
// treeClump leave their pen and brush set on the painter, while fieldPatch and roofTop wrap their
// rotation in save and restore. Each scatter of trees, foam or mist gets its own integer seed. s()
// turns the UTF-8 literals, many of them accented, into QString.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Shared by river() and the oxbow lake in drawRiverAnatomy; kRiverEdge also outlines the pool in
// spring(), so changing either recolours every river drawn here.
const QColor kRiver = rgb(0x4FA6E6);
const QColor kRiverEdge = rgb(0x2A72B8);

// A river seen from above: a darker bank line under a lighter stream.
void river(QPainter& p, const QVector<QPointF>& course, qreal startWidth, qreal endWidth)
{
    // The two widths go straight to drawkit's ribbon. The pen and brush stay set after the call,
    // so code that draws something else afterwards sets its own first.
    p.setPen(QPen(kRiverEdge, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kRiver);
    p.drawPath(ribbon(course, startWidth, endWidth));
}

// A spring seen from above: a small pool with a ring of ripples.
void spring(QPainter& p, QPointF at, qreal radius)
{
    // The outer ring is drawn first with no brush, then the filled pool on top of it. With radius
    // 7 the ring has radius 12.6 and the pool 7, leaving a visible gap between them.
    p.setPen(QPen(rgb(0xFFFFFF, 220), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(at, radius * 1.8, radius * 1.8);
    p.setPen(QPen(kRiverEdge, 1.5));
    p.setBrush(rgb(0x7FC4F2));
    p.drawEllipse(at, radius, radius);
}

// A mountain seen slightly from the side: a lit left face, a shaded right
// face, and snow when it is tall enough.
void mountain(QPainter& p, QPointF base, qreal width, qreal height, bool snow)
{
    // The peak sits 5% of the width right of base, and foot, 12% right, splits the base into two
    // triangles. For width 200 the lit face spans x −100 to +24 from base (124 px) and the shaded
    // face +24 to +100 (76 px).
    const QPointF peak = base + QPointF(width * 0.05, -height);
    const QPointF left = base + QPointF(-width / 2, 0), right = base + QPointF(width / 2, 0);
    const QPointF foot = base + QPointF(width * 0.12, 0);
    QPolygonF lit, shade;
    lit << left << peak << foot;
    shade << foot << peak << right;
    p.setPen(Qt::NoPen);
    // Both gradients run from the peak down to the base, so colour follows height, not the face's
    // slope. The lit face is painted first and the shaded face shares its peak–foot edge.
    QLinearGradient litFill(peak, base);
    litFill.setColorAt(0, rgb(0xB7A98F));
    litFill.setColorAt(1, rgb(0x9DB77A));
    p.setBrush(litFill);
    p.drawPolygon(lit);
    QLinearGradient shadeFill(peak, base);
    shadeFill.setColorAt(0, rgb(0x857A68));
    shadeFill.setColorAt(1, rgb(0x6F8F59));
    p.setBrush(shadeFill);
    p.drawPolygon(shade);
    if (snow) {
        // The cap reaches t = 0.3 of the way down the outer edges; the middle points use 0.21,
        // 0.24 and 0.18 of the way, plus small offsets, for a ragged lower rim. For width 200 and
        // height 130 the left corner lands 33 px left and 39 px below the peak.
        const qreal t = 0.3;
        QPolygonF cap;
        cap << peak << peak + (left - peak) * t << peak + (left - peak) * t * 0.7 + QPointF(width * 0.05, 4)
            << peak + (foot - peak) * t * 0.8 << peak + (right - peak) * t * 0.6 + QPointF(-4, 6)
            << peak + (right - peak) * t;
        p.setBrush(rgb(0xF7FBFF));
        p.drawPolygon(cap);
    }
}

// A clump of trees seen from above.
void treeClump(QPainter& p, QPointF centre, int count, qreal spread, std::uint32_t seed, qreal size = 9)
{
    // Offsets come from random.range over ±spread, with the vertical offset scaled by 0.7 so the
    // clump is wider than tall. The default size 9 gives radii from 6.75 to 10.8.
    Random random(seed);
    for (int i = 0; i < count; ++i) {
        const QPointF at = centre + QPointF(random.range(-spread, spread), random.range(-spread, spread) * 0.7);
        const qreal r = size * random.range(0.75, 1.2);
        // The gradient's centre is shifted up and left by a third of the radius, which puts the
        // lighter colour on that side of each crown.
        QRadialGradient g(at - QPointF(r / 3, r / 3), r * 1.4);
        g.setColorAt(0, rgb(0x7FCB62));
        g.setColorAt(1, rgb(0x2F7A37));
        p.setPen(QPen(rgb(0x23602B), 1));
        p.setBrush(g);
        p.drawEllipse(at, r, r);
    }
}

// A field seen from above: a tilted rectangle with furrows.
void fieldPatch(QPainter& p, QPointF centre, QSizeF size, qreal angle, const QColor& colour)
{
    // The rectangle is built around the origin after translate and rotate, so angle turns the
    // field about its own centre. restore also brings back the caller's pen and brush.
    p.save();
    p.translate(centre);
    p.rotate(angle);
    const QRectF rect(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    p.setPen(QPen(colour.darker(125), 1.5));
    p.setBrush(colour);
    p.drawRect(rect);
    p.setPen(QPen(colour.darker(112), 1));
    // Furrows start 6 px in from the left and repeat every 7 px, stopping 2 px short of top and
    // bottom. A 90-px-wide field has left = −45, giving furrows at −39, −32, … 38: twelve of them.
    for (qreal x = rect.left() + 6; x < rect.right(); x += 7)
        p.drawLine(QPointF(x, rect.top() + 2), QPointF(x, rect.bottom() - 2));
    p.restore();
}

// A roof seen from above, for villages on maps.
void roofTop(QPainter& p, QPointF centre, qreal size, qreal angle)
{
    // The roof is size by 0.7·size with a ridge line across its middle along the long side. It is
    // rotated about its own centre and the painter state is restored afterwards.
    p.save();
    p.translate(centre);
    p.rotate(angle);
    p.setPen(QPen(rgb(0x7A2E1E), 1));
    p.setBrush(rgb(0xD0573A));
    p.drawRect(QRectF(-size / 2, -size * 0.35, size, size * 0.7));
    p.setPen(QPen(rgb(0x8F3A26), 1));
    p.drawLine(QPointF(-size / 2, 0), QPointF(size / 2, 0));
    p.restore();
}

}  // namespace

// Assembles a 1024×768 map of one river from two springs to the sea: mountains, the floodplain,
// fields, woods and a town, then the oxbow, both rivers, the sea, the delta lobe, the springs and
// the waterfall. Later items are meant to sit over earlier ones.
Picture drawRiverAnatomy()
{
    Picture pic(s("rio"), s("Anatomia de um Rio"), QSize(1024, 768));
    QPainter p(&pic.image);
    p.setRenderHint(QPainter::Antialiasing);

    fillVertical(p, QRectF(0, 0, 1024, 768), rgb(0xA9BE8C), rgb(0xB9DE8E));
    // The mountain range along the top, drawn back to front.
    struct Peak { qreal x, y, w, h; bool snow; };
    // Peaks are listed in no drawing order; the sort below orders them by base y. Smaller y is
    // higher on the canvas and further back, so those are painted first and nearer peaks overlap
    // them.
    QVector<Peak> peaks = {{60, 150, 210, 130, true},  {230, 130, 200, 125, true}, {420, 120, 190, 110, false},
                           {600, 140, 220, 140, true}, {790, 120, 200, 115, true}, {960, 150, 210, 130, false},
                           {130, 230, 190, 100, false}, {330, 235, 200, 95, false}, {520, 230, 190, 90, false},
                           {720, 240, 210, 100, false}, {900, 245, 200, 95, false}, {20, 260, 150, 70, false}};
    // stable_sort keeps list order among equal y: of the peaks with y 120, the one at x 420 is
    // drawn before the one at x 790, and of those with y 150, x 60 before x 960.
    std::stable_sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.y < b.y; });
    for (const Peak& m : peaks)
        mountain(p, QPointF(m.x, m.y), m.w, m.h, m.snow);

    // The floodplain: a pale band the river covers in the rainy season.
    const QVector<QPointF> lowerCourse = {{262, 318}, {238, 384}, {300, 436}, {384, 404}, {440, 448}, {404, 522},
                                          {480, 566}, {566, 534}, {626, 588}, {668, 650}, {702, 694}};
    p.setBrush(Qt::NoBrush);
    // The floodplain is a single 120-px, partly transparent stroke along lowerCourse, not a filled
    // shape. It comes before the rivers so the channel sits inside the pale band.
    p.setPen(QPen(rgb(0xD8ECAE, 210), 120, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(smoothPath(lowerCourse));

    // Fields, woods and a riverside town.
    fieldPatch(p, QPointF(820, 390), QSizeF(90, 60), 12, rgb(0xE6D37A));
    fieldPatch(p, QPointF(905, 455), QSizeF(80, 70), -8, rgb(0x9FCB63));
    fieldPatch(p, QPointF(820, 480), QSizeF(70, 50), 20, rgb(0xD9B86A));
    fieldPatch(p, QPointF(120, 640), QSizeF(100, 70), -10, rgb(0xE6D37A));
    fieldPatch(p, QPointF(250, 690), QSizeF(90, 60), 8, rgb(0x9FCB63));
    treeClump(p, QPointF(620, 420), 14, 40, 82);
    treeClump(p, QPointF(110, 360), 10, 36, 83);
    treeClump(p, QPointF(960, 360), 12, 40, 84);
    treeClump(p, QPointF(420, 680), 12, 44, 85);
    // Each roof's angle comes from its x: 520 × 0.7 = 364°, which is 4°, and 540 gives 378°, or
    // 18°, so the houses do not line up.
    for (const QPointF& at : {QPointF(520, 600), QPointF(540, 618), QPointF(506, 624), QPointF(560, 598),
                              QPointF(528, 640), QPointF(552, 636), QPointF(500, 604)})
        roofTop(p, at, 14, at.x() * 0.7);

    // Oxbow lake: a meander the river cut off.
    const QPainterPath oxbow = smoothPath({{150, 420}, {128, 462}, {150, 505}, {196, 510}, {214, 478}});
    // The oxbow is an open path, so it is stroked rather than filled: a 16-px edge stroke under a
    // 12-px water stroke leaves a 2-px bank on each side.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kRiverEdge, 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(oxbow);
    p.setPen(QPen(kRiver, 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(oxbow);

    // The main river and its tributary.
    const QVector<QPointF> upperCourse = {{150, 70}, {176, 118}, {160, 168}, {206, 218}, {242, 262}, {262, 318}};
    // upperCourse ends at (262, 318), which is also lowerCourse's first point. Dropping it keeps
    // that point from appearing twice in the joined course.
    QVector<QPointF> course = upperCourse;
    course.removeLast();
    course += lowerCourse;
    // The tributary is drawn before the main river and ends at (436, 432), close to the main
    // course's (440, 448), so the wider main river paints over the join. The main river widens
    // from 4 to 34 px over its whole length.
    river(p, {{820, 86}, {792, 160}, {722, 238}, {640, 300}, {560, 352}, {470, 392}, {436, 432}}, 4, 14);
    river(p, course, 4, 34);
    // Sea and beach in the lower right corner.
    const QVector<QPointF> coast = {{560, 768}, {640, 735}, {705, 706}, {790, 660}, {880, 612}, {960, 590}, {1024, 584}};
    // The sea outline follows the coast, runs to the bottom-right corner and closes back to (560,
    // 768) along the bottom edge.
    QPainterPath sea = smoothPath(coast);
    sea.lineTo(1024, 768);
    sea.closeSubpath();
    // The 16-px beach stroke goes down first; the sea filled afterwards covers the half of the
    // stroke on its side, leaving a strip of sand on the land side.
    p.setPen(QPen(rgb(0xF1DFA8), 16, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(smoothPath(coast));
    p.setPen(Qt::NoPen);
    QLinearGradient seaFill(700, 600, 1000, 768);
    seaFill.setColorAt(0, rgb(0x6CC3E8));
    seaFill.setColorAt(1, rgb(0x1E5FA3));
    fill(p, sea, seaFill);
    waveCrests(p, QRectF(780, 660, 240, 100), 4, rgb(0xD7F1FC, 200), 81);

    // Mouth: a little delta of new land, the river split into channels across it.
    const QPainterPath lobe = smoothPath({{660, 716}, {700, 690}, {760, 690}, {790, 716}, {760, 748}, {690, 754}}, true);
    p.setPen(QPen(rgb(0xF1DFA8), 4));
    p.setBrush(rgb(0xB9D98A));
    p.drawPath(lobe);
    p.save();
    p.setClipPath(lobe);
    river(p, {{700, 690}, {712, 724}, {706, 770}}, 12, 10);
    river(p, {{702, 690}, {740, 708}, {800, 714}}, 11, 9);
    river(p, {{698, 690}, {680, 720}, {660, 760}}, 10, 8);
    // Removes the lobe clip, so the springs and waterfall drawn next are not cut off by it.
    p.restore();
    // Springs are drawn after the rivers so each pool sits on top of a course's first point: (150,
    // 70) for the main river and (820, 86) for the tributary.
    spring(p, QPointF(150, 70), 7);
    spring(p, QPointF(820, 86), 6);

    // The waterfall where the river leaves the mountains: a rock step and white foam.
    p.setPen(QPen(rgb(0x5D5247), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(228, 258), QPointF(258, 264));
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0xFFFFFF, 235));
    Random foam(86);
    for (int i = 0; i < 12; ++i)
        p.drawEllipse(QPointF(foam.range(232, 262), foam.range(264, 282)), foam.range(2.5, 5), foam.range(2, 4));
    // Rapids in the upper course.
    p.setPen(QPen(rgb(0xFFFFFF, 220), 2, Qt::SolidLine, Qt::RoundCap));
    for (const QPointF& at : {QPointF(172, 110), QPointF(166, 150), QPointF(190, 196)})
        p.drawLine(at + QPointF(-4, 0), at + QPointF(5, 3));
    // The image is finished here. Labels are added after painting and record text, a position and
    // anchor points rather than drawing into this painter.
    p.end();

    // The last argument names another picture made in this file: "aquifero" is drawGroundwater's
    // id. "cachoeira" differs from drawWaterfall's id only in case.
    pic.label(s("Nascente"), {70, 40}, {{146, 66}}, s("aquifero"));
    pic.label(s("Curso superior:|águas rápidas"), {340, 60}, {{180, 122}, {196, 200}});
    pic.label(s("Cachoeira"), {95, 240}, {{236, 268}}, s("cachoeira"));
    pic.label(s("Afluente"), {760, 330}, {{690, 270}, {600, 328}}, s("bacia"));
    pic.label(s("Meandros"), {560, 460}, {{444, 448}, {500, 560}});
    pic.label(s("Lago em|ferradura"), {80, 500}, {{134, 470}});
    pic.label(s("Várzea:|planície de inundação"), {300, 560}, {{360, 470}, {430, 505}});
    pic.label(s("Cidade ribeirinha"), {430, 740}, {{520, 628}});
    pic.label(s("Foz em delta"), {880, 740}, {{768, 716}, {700, 740}}, s("foz"));
    // An empty anchor list gives this label no anchor points, only a position.
    pic.label(s("Mar"), {930, 650}, {});
    return pic;
}

// Builds an 800×600 map of one basin. The closed divide outline is filled first; then come the
// neighbouring rivers outside it, trees and fields, tributaries, the main river and springs, and
// finally the dashed divide with its ticks.
Picture drawDrainageBasin()
{
    Picture pic(s("bacia"), s("Bacia Hidrográfica"), QSize(800, 600));
    QPainter p(&pic.image);
    p.setRenderHint(QPainter::Antialiasing);

    fillVertical(p, QRectF(0, 0, 800, 600), rgb(0xE4E6C2), rgb(0xD3DDAF));
    // The divide starts and ends near the bottom, at (405, 588) and (522, 540). The main river
    // runs on to (405, 600), so its outlet crosses the outline there.
    const QVector<QPointF> divide = {{405, 588}, {300, 562}, {186, 488}, {112, 366}, {118, 226}, {196, 112},
                                     {330, 50},  {470, 44},  {600, 98},  {690, 200}, {702, 330}, {642, 452},
                                     {522, 540}};
    const QPainterPath basin = smoothPath(divide, true);
    QRadialGradient inside(QPointF(400, 300), 330);
    inside.setColorAt(0, rgb(0xC3E6A4));
    inside.setColorAt(1, rgb(0x98CC7C));
    fill(p, basin, inside);

    // Rivers of the neighbouring basins flow away on the other side of the divide.
    p.setPen(Qt::NoPen);
    // These four courses start just outside the divide and run to the canvas edge, away from the
    // basin.
    river(p, {{735, 250}, {760, 280}, {800, 300}}, 3, 9);
    river(p, {{720, 92}, {760, 76}, {800, 70}}, 3, 9);
    river(p, {{82, 300}, {40, 330}, {0, 346}}, 3, 9);
    river(p, {{84, 470}, {44, 500}, {0, 520}}, 3, 8);

    treeClump(p, QPointF(250, 150), 16, 50, 91, 8);
    treeClump(p, QPointF(560, 150), 14, 46, 92, 8);
    treeClump(p, QPointF(200, 380), 10, 36, 93, 8);
    treeClump(p, QPointF(600, 380), 10, 36, 94, 8);
    fieldPatch(p, QPointF(300, 470), QSizeF(60, 40), 15, rgb(0xE6D37A));
    fieldPatch(p, QPointF(520, 470), QSizeF(60, 40), -12, rgb(0xD9B86A));

    // The tributaries, each from its spring near the divide down to the river it feeds.
    const QVector<QVector<QPointF>> tributaries = {
        {{300, 82}, {350, 108}, {405, 130}},
        {{520, 72}, {462, 108}, {418, 140}},
        {{196, 160}, {260, 196}, {330, 228}, {386, 246}},
        {{150, 262}, {210, 246}, {262, 202}},
        {{600, 130}, {542, 196}, {470, 258}, {412, 300}},
        {{660, 244}, {600, 248}, {506, 228}},
        {{142, 384}, {228, 390}, {318, 418}, {396, 430}},
        {{222, 478}, {246, 450}, {272, 406}},
        {{652, 380}, {562, 418}, {480, 458}, {406, 480}},
        {{576, 508}, {540, 486}, {521, 440}},
    };
    // Tributaries are painted before the main river so its wider ribbon covers their ends.
    for (const auto& t : tributaries)
        river(p, t, 2.5, 7);
    const QVector<QPointF> mainRiver = {{392, 70}, {420, 150}, {382, 240}, {420, 330}, {392, 430}, {410, 520}, {405, 600}};
    river(p, mainRiver, 4, 16);
    // The test picks spring positions by the first point's y or x. With the ten starts listed,
    // each one passes at least one test: (576, 508) by x > 560, (300, 82) by y < 90.
    for (const auto& t : tributaries)
        if (t.first().y() < 90 || t.first().x() < 230 || t.first().x() > 560)
            spring(p, t.first(), 4);
    spring(p, mainRiver.first(), 5);

    // The divide: a ridge line with small ticks pointing downhill on both sides.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rgb(0x8A5A32), 3, Qt::DashLine, Qt::RoundCap));
    p.drawPath(basin);
    p.setPen(QPen(rgb(0x8A5A32, 150), 1.5));
    // Ninety samples at t = i/90 run from 0 to 89/90, so the closed outline's start is not ticked
    // twice. angleAtPercent gives degrees counter-clockwise with y pointing up, so the tangent on
    // screen is (cos a, −sin a) and (sin a, cos a) is perpendicular to it.
    for (int i = 0; i < 90; ++i) {
        const qreal t = i / 90.0;
        const QPointF at = basin.pointAtPercent(t);
        const qreal a = qDegreesToRadians(basin.angleAtPercent(t));
        const QPointF normal(qSin(a), qCos(a));
        // Each sample gets two 6-px ticks, from 3 to 9 px either side of the line, which is why
        // ticks point away from the divide on both the inside and the outside.
        p.drawLine(at + normal * 3, at + normal * 9);
        p.drawLine(at - normal * 3, at - normal * 9);
    }
    p.end();

    // The anchor points reuse vertices of the divide and courses above, such as (642, 452) and
    // (702, 330), so the leader points land on the drawn features.
    pic.label(s("Divisor de águas"), {700, 520}, {{642, 452}, {702, 330}});
    pic.label(s("Rio principal"), {290, 520}, {{393, 470}}, s("rio"));
    pic.label(s("Afluentes"), {590, 320}, {{542, 196}, {562, 418}, {470, 258}});
    pic.label(s("Nascentes"), {90, 60}, {{196, 160}, {300, 82}, {392, 70}}, s("aquifero"));
    pic.label(s("Exutório: a saída|de toda a água da bacia"), {590, 578}, {{410, 590}});
    pic.label(s("Bacias vizinhas"), {690, 30}, {{770, 75}, {770, 286}});
    return pic;
}

// Builds an 800×600 view from above. The sea and its sediment plume come first, then the land is
// painted over the upper part, then sand bars, mangroves, the trunk river and five channels
// clipped to the land.
Picture drawRiverDelta()
{
    Picture pic(s("foz"), s("Foz em Delta"), QSize(800, 600));
    QPainter p(&pic.image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient seaFill(0, 250, 0, 600);
    seaFill.setColorAt(0, rgb(0x58C3D8));
    seaFill.setColorAt(1, rgb(0x1F5E9E));
    // The gradient runs down from y 250 to 600 but fills the whole canvas; the land drawn later
    // covers the upper part.
    p.fillRect(QRectF(0, 0, 800, 600), seaFill);
    // The sediment plume: muddy water fanning out from the mouths.
    p.save();
    // The plume is a circle of radius 260 drawn under a 1.45 × 0.75 scale, so it appears as an
    // ellipse about 377 px across and 195 px tall around (410, 470). The gradient is scaled with
    // it and fades to alpha 0 at the rim.
    p.translate(410, 470);
    p.scale(1.45, 0.75);
    QRadialGradient plume(QPointF(0, 0), 260);
    plume.setColorAt(0, rgb(0xB89B62, 220));
    plume.setColorAt(0.55, rgb(0xA99C70, 120));
    plume.setColorAt(1, rgb(0x8FB0A8, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(plume);
    p.drawEllipse(QPointF(0, 0), 260, 260);
    p.restore();
    waveCrests(p, QRectF(20, 500, 760, 90), 3, rgb(0xD7F1FC, 160), 101);

    // Mainland and the fan of the delta built out into the sea.
    QPainterPath land = smoothPath({{0, 292}, {50, 312}, {120, 404}, {250, 492}, {400, 522}, {550, 494},
                                    {668, 410}, {745, 318}, {800, 298}});
    land.lineTo(800, 0);
    land.lineTo(0, 0);
    land.closeSubpath();
    // The 8-px shore stroke is painted before the land fill, which covers its inner half and
    // leaves a pale rim on the sea side.
    p.setPen(QPen(rgb(0xE9D9A0), 8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(land);
    fillVertical(p, land, rgb(0x8CC068), rgb(0xBBD98A));

    // Sand bars beyond the mouths.
    p.setPen(QPen(rgb(0xD8C28A), 1));
    p.setBrush(rgb(0xF0E0A8));
    // Each bar holds x, y, horizontal radius, vertical radius and rotation in degrees, read back
    // as bar[0] to bar[4].
    for (const auto& bar : {QVector<qreal>{196, 520, 24, 8, 30}, {330, 560, 30, 9, 8}, {470, 562, 28, 8, -8},
                            {598, 526, 26, 8, -30}})
    {
        p.save();
        p.translate(bar[0], bar[1]);
        p.rotate(bar[4]);
        p.drawEllipse(QPointF(0, 0), bar[2], bar[3]);
        p.restore();
    }

    // Mangroves along the delta's shore.
    const QVector<QPointF> mangroves = {{150, 430}, {112, 392}, {248, 488}, {300, 500}, {520, 500}, {600, 462},
                                        {660, 412}, {690, 372}};
    // Seeds 102 to 109 give each mangrove clump a different layout; the two inland clumps use 110
    // and 111.
    for (int i = 0; i < mangroves.size(); ++i)
        treeClump(p, mangroves[i], 7, 16, 102 + i, 7);
    treeClump(p, QPointF(150, 120), 16, 60, 110, 9);
    treeClump(p, QPointF(650, 100), 14, 56, 111, 9);
    fieldPatch(p, QPointF(250, 200), QSizeF(70, 50), -6, rgb(0xE6D37A));
    fieldPatch(p, QPointF(560, 210), QSizeF(80, 50), 10, rgb(0xD9B86A));

    // The river and its distributaries.
    const QPointF apex(400, 262);
    river(p, {{392, 0}, {372, 80}, {420, 170}, apex}, 30, 30);
    const QVector<QVector<QPointF>> channels = {
        {apex, {330, 330}, {250, 410}, {196, 476}},
        {apex, {372, 360}, {340, 440}, {320, 516}},
        {apex, {420, 370}, {430, 450}, {440, 524}},
        {apex, {470, 340}, {530, 410}, {580, 480}},
        {apex, {520, 300}, {610, 350}, {690, 400}},
    };
    p.save();
    p.setClipPath(land);
    // c is a copy, so appending to it leaves channels unchanged. For the first channel the last
    // step is (250, 410)→(196, 476); 0.4 of it, (−21.6, 26.4), adds an end point at (174.4,
    // 502.4), beyond the shore.
    for (auto c : channels) {
        // Run each channel on past the shore; the clip ends it at the waterline.
        const QPointF last = c.last(), before = c[c.size() - 2];
        c.append(last + (last - before) * 0.4);
        river(p, c, 16, 9);
    }
    p.restore();
    p.end();

    // The anchor (380, 70) lies on the trunk river; "rio" is drawRiverAnatomy's id.
    pic.label(s("O rio traz areia|e argila"), {220, 60}, {{380, 70}}, s("rio"));
    pic.label(s("Canais do delta"), {620, 260}, {{690, 400}, {530, 410}, {600, 345}});
    pic.label(s("Ilhas de sedimento"), {200, 345}, {{310, 420}, {380, 450}});
    pic.label(s("Manguezal"), {100, 500}, {{150, 440}, {250, 490}});
    pic.label(s("Bancos de areia"), {700, 580}, {{600, 526}, {470, 562}});
    pic.label(s("Pluma de sedimentos"), {180, 575}, {{300, 546}});
    pic.label(s("Mar"), {745, 470}, {});
    return pic;
}

// Draws a 600×800 cross-section with the river flowing right across a hard cap, falling at x = lip
// into a pool. The soft rock, the hollow, the cap, the blocks, the water, then spray, rainbow and
// the retreat arrow are painted in that order.
Picture drawWaterfall()
{
    // Stored with a capital letter on purpose: the content refers to it as
    // "cachoeira", and the program finds its files ignoring case.
    Picture pic(s("Cachoeira"), s("Queda-d'Água"), QSize(600, 800));
    QPainter p(&pic.image);
    p.setRenderHint(QPainter::Antialiasing);
    // y grows downward: the river surface on the cap (298) sits 8 px above the cap top (306), the
    // cap is 66 px thick (306–372), and the pool surface is at 642. lip is the x where the cap
    // ends.
    const qreal upperWater = 298, lowerWater = 642, capTop = 306, capBottom = 372, lip = 346;

    // The sky stops at y 700; everything lower is covered by rock or water.
    fillVertical(p, QRectF(0, 0, 600, 700), rgb(0x8CCBF0), rgb(0xE6F6FB));
    cloud(p, QPointF(470, 90), 160, 70);
    // Far side: the forest below the falls, seen behind the pool.
    fillVertical(p, areaUnder({{300, 600}, {380, 560}, {470, 570}, {540, 548}, {600, 560}}, lowerWater + 4),
                 rgb(0x5F9E58), rgb(0x3E7A3E));
    // Trees stand at x 400, 434, … 570. The y offset (int(x) % 3)·6 staggers them: x 400 gives 6,
    // 434 gives 12, 468 gives 0.
    for (qreal x = 400; x < 600; x += 34)
        roundTree(p, QPointF(x, 600 + (int(x) % 3) * 6), 60, rgb(0x3F8F47));
    // Near bank above the falls.
    for (qreal x : {30.0, 95.0, 160.0, 225.0})
        roundTree(p, QPointF(x, upperWater + 2), 70 + int(x) % 20);

    // Soft sandstone in layers, cut back under the hard cap.
    const QVector<QPointF> face = {{lip - 36, capBottom}, {262, 430}, {246, 520}, {262, 600}, {292, 660}};
    QPainterPath soft;
    soft.moveTo(0, capBottom);
    soft.lineTo(face.first());
    // connectPath joins from the current point to the face curve's start; that is the point just
    // reached, so no extra edge appears.
    soft.connectPath(smoothPath(face));
    soft.lineTo(292, 800);
    soft.lineTo(0, 800);
    soft.closeSubpath();
    const QPainterPath bedBelow = areaUnder({{280, 700}, {330, 772}, {450, 774}, {530, 700}, {600, 690}}, 800);
    // Uniting the face-side rock with the bed under the pool gives one shape, so one gradient, one
    // clip and one speckle pass cover both.
    const QPainterPath sandstone = soft.united(bedBelow);
    fillVertical(p, sandstone, rgb(0xE2B77C), rgb(0xB7844F));
    p.save();
    p.setClipPath(sandstone);
    p.setPen(QPen(rgb(0xC4935A), 2));
    // Bedding lines start 24 px under the cap and repeat every 30 px (396, 426, …), each with
    // slight waves; the clip keeps them inside the sandstone.
    for (qreal y = capBottom + 24; y < 800; y += 30)
        p.drawPath(smoothPath({{0, y}, {150, y + 6}, {300, y - 4}, {600, y + 4}}));
    speckle(p, sandstone, 160, 121, rgb(0xA87643), 1.2, 2.4);
    p.restore();

    // The hollow behind the falling water, deep in shadow.
    QPainterPath hollow;
    // The hollow runs along the rock face down to the pool, across to (380, lowerWater) and back
    // up to the lip's underside. The falling sheet drawn later covers its right-hand part.
    hollow.moveTo(lip - 36, capBottom);
    hollow.connectPath(smoothPath(face));
    hollow.lineTo(380, lowerWater);
    hollow.lineTo(lip, capBottom);
    hollow.closeSubpath();
    QLinearGradient dark(240, 0, 380, 0);
    dark.setColorAt(0, rgb(0x3B3026));
    dark.setColorAt(1, rgb(0x6D604F));
    fill(p, hollow, dark);

    // The hard basalt cap, in columns, with its overhanging lip.
    QPainterPath cap;
    // The cap's top runs out to lip − 4, curves round the lip to (lip, capTop + 18) and slopes
    // back to lip − 10 at its underside. That underside reaches x 336 while the soft face starts
    // at 310, so the cap overhangs by 26 px.
    cap.moveTo(0, capTop);
    cap.lineTo(lip - 4, capTop);
    cap.quadTo(QPointF(lip + 4, capTop + 4), QPointF(lip, capTop + 18));
    cap.lineTo(lip - 10, capBottom);
    cap.lineTo(0, capBottom);
    cap.closeSubpath();
    fillVertical(p, cap, rgb(0x5E6470), rgb(0x3F444E));
    p.setPen(QPen(rgb(0x2E323A), 1.5));
    // Column joints every 26 px from x 22, each leaning 3 px, stop before the sloping lip.
    for (qreal x = 22; x < lip - 10; x += 26)
        p.drawLine(QPointF(x, capTop + 3), QPointF(x + 3, capBottom - 2));

    // Fallen blocks at the bottom of the pool.
    p.setPen(QPen(rgb(0x2E323A), 1.5));
    p.setBrush(rgb(0x565C66));
    for (const QPolygonF& block : {QPolygonF({{318, 760}, {332, 728}, {364, 722}, {378, 748}, {360, 768}}),
                                   QPolygonF({{380, 768}, {392, 744}, {420, 740}, {432, 762}}),
                                   QPolygonF({{300, 740}, {306, 716}, {326, 712}, {334, 734}})})
        p.drawPolygon(block);

    // Water: the river on the cap, the pool and the river below.
    p.setPen(Qt::NoPen);
    // This fills only the 8-px strip between the river surface and the cap top, from the left edge
    // to the lip.
    fillVertical(p, QRectF(0, upperWater, lip, capTop - upperWater), rgb(0x6BB8EC), rgb(0x3A8AD0));
    QPainterPath pool;
    pool.moveTo(262, lowerWater);
    pool.lineTo(600, lowerWater);
    pool.lineTo(600, 690);
    // The pool's bottom reuses bedBelow's points in reverse, so it sits exactly on the rock bed.
    // lineTo (292, 660) then joins it to the foot of the face.
    pool.connectPath(smoothPath({{600, 690}, {530, 700}, {450, 774}, {330, 772}, {280, 700}}));
    pool.lineTo(292, 660);
    pool.closeSubpath();
    QLinearGradient poolFill(0, lowerWater, 0, 780);
    poolFill.setColorAt(0, rgb(0x5DB2E8, 235));
    poolFill.setColorAt(1, rgb(0x13508F, 235));
    fill(p, pool, poolFill);

    // The falling sheet of water, pulled into a curve by its own speed.
    QPainterPath sheet(QPointF(lip - 6, upperWater));
    sheet.cubicTo(QPointF(lip + 40, upperWater + 2), QPointF(408, 380), QPointF(416, lowerWater));
    sheet.lineTo(378, lowerWater);
    sheet.cubicTo(QPointF(372, 420), QPointF(lip + 20, capTop + 10), QPointF(lip - 2, capTop + 2));
    sheet.closeSubpath();
    QLinearGradient fall(lip, 0, 420, 0);
    fall.setColorAt(0, rgb(0xBFE4FA));
    fall.setColorAt(0.5, rgb(0xEAF7FF));
    fall.setColorAt(1, rgb(0x7CC1EE));
    fill(p, sheet, fall);
    p.save();
    p.setClipPath(sheet);
    p.setPen(QPen(rgb(0xFFFFFF, 200), 2));
    p.setBrush(Qt::NoBrush);
    // Six streaks offset by 7 px each (dx 0 to 35) follow the sheet's curve; the clip keeps them
    // inside the sheet.
    for (int i = 0; i < 6; ++i) {
        const qreal dx = i * 7;
        QPainterPath streak(QPointF(lip + dx * 0.4, upperWater + 4));
        streak.cubicTo(QPointF(lip + 30 + dx, upperWater + 10), QPointF(376 + dx, 400), QPointF(382 + dx, lowerWater));
        p.drawPath(streak);
    }
    p.restore();

    // Spray and a rainbow over the pool.
    p.save();
    QPainterPath above;
    above.addRect(QRectF(0, 0, 600, lowerWater));
    // Clipping to the area above lowerWater stops the rainbow and anything else drawn under this
    // clip at the pool's surface.
    p.setClipPath(above);
    p.setBrush(Qt::NoBrush);
    const QColor bands[] = {rgb(0xE84A3C, 110), rgb(0xF39C2B, 110), rgb(0xF4D03F, 110), rgb(0x58C06A, 110),
                            rgb(0x3F8FE0, 110), rgb(0x7F5BC4, 110)};
    for (int i = 0; i < 6; ++i) {
        p.setPen(QPen(bands[i], 5));
        const qreal r = 150 - i * 5;
        // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock, so
        // each band runs from 20° to 160°. For r = 150 the ends are 150·sin 20° ≈ 51 px above the
        // centre, at y ≈ 639, just above the water at 642.
        p.drawArc(QRectF(480 - r, 690 - r, 2 * r, 2 * r), 20 * 16, 140 * 16);
    }
    p.restore();
    p.setPen(Qt::NoPen);
    Random mist(122);
    // Each of the 26 mist puffs is a radial gradient fading from white to transparent over a
    // radius of 12 to 26 px, placed above and around the plunge point.
    for (int i = 0; i < 26; ++i) {
        const QPointF at(mist.range(340, 560), mist.range(590, 650));
        const qreal r = mist.range(12, 26);
        QRadialGradient g(at, r);
        g.setColorAt(0, rgb(0xFFFFFF, 170));
        g.setColorAt(1, rgb(0xFFFFFF, 0));
        p.setBrush(g);
        p.drawEllipse(at, r, r);
    }
    waveCrests(p, QRectF(430, lowerWater + 8, 170, 30), 2, rgb(0xD7F1FC, 200), 123);

    // The falls wear their way upstream.
    QPainterPath retreat(QPointF(lip - 20, 250));
    retreat.lineTo(200, 250);
    arrow(p, retreat, rgb(0xC0392B), 4, 16, Qt::DashLine);
    p.end();

    pic.label(s("O rio corre|sobre a rocha"), {110, 200}, {{120, 302}}, s("rio"));
    pic.label(s("A queda|recua rio acima"), {440, 230}, {{260, 250}});
    pic.label(s("Rocha dura|(basalto)"), {120, 440}, {{120, 340}, {250, 350}});
    pic.label(s("Rocha mole|(arenito)"), {120, 620}, {{140, 560}, {200, 700}});
    pic.label(s("Cavidade atrás|da queda"), {485, 400}, {{300, 500}});
    pic.label(s("Névoa e|arco-íris"), {520, 490}, {{460, 600}, {520, 560}});
    pic.label(s("Poço de|mergulho"), {520, 730}, {{450, 700}});
    pic.label(s("Blocos caídos"), {180, 775}, {{318, 740}});
    // "represa" is drawHydroPlant's id; the anchor (390, 420) lies on the falling sheet.
    pic.label(s("A força da água|gera energia"), {440, 40}, {{390, 420}}, s("represa"));
    return pic;
}

// Draws a 1024×768 section through a dam: sky and hills, rock, the reservoir against the dam's
// vertical face, the dam, the tailwater, the powerhouse, the penstock, the intake, turbine and
// generator, the outflow, then the tower and wires.
Picture drawHydroPlant()
{
    Picture pic(s("represa"), s("Usina Hidrelétrica"), QSize(1024, 768));
    QPainter p(&pic.image);
    p.setRenderHint(QPainter::Antialiasing);
    // The reservoir surface (250) is 24 px below the dam crest at 226; the tailwater surface (620)
    // is far lower, which is the head the penstock drops through.
    const qreal reservoirLevel = 250, tailLevel = 620;

    fillVertical(p, QRectF(0, 0, 1024, 640), rgb(0x7CC4EC), rgb(0xE2F4FB));
    cloud(p, QPointF(200, 90), 180, 76);
    cloud(p, QPointF(640, 70), 130, 56);
    // Hills behind the reservoir and beyond the river.
    fillVertical(p, areaUnder({{0, 230}, {120, 180}, {260, 210}, {380, 170}, {460, 232}}, 260),
                 rgb(0x8FBF7A), rgb(0x6BA25C));
    fillVertical(p, areaUnder({{700, 560}, {800, 470}, {900, 440}, {1024, 470}}, 640), rgb(0x8FBF7A),
                 rgb(0x5F9652));
    // Tree bases climb with x along the far hill: 820 gives y 472, 990 gives 489.
    for (qreal x : {820.0, 870.0, 990.0})
        roundTree(p, QPointF(x, 470 + (x - 800) * 0.1), 50);

    // Ground in section under everything.
    const QPainterPath rock = areaUnder({{0, 560}, {150, 600}, {300, 630}, {430, 650}, {720, 662}, {860, 680},
                                         {1024, 690}}, 768);
    fillVertical(p, rock, rgb(0x9C7B55), rgb(0x6D5338));
    speckle(p, rock, 220, 131, rgb(0x5E4630), 1.5, 4);

    // The reservoir.
    QPainterPath lake;
    lake.moveTo(0, reservoirLevel);
    lake.lineTo(432, reservoirLevel);
    lake.lineTo(432, 648);
    lake.connectPath(smoothPath({{432, 648}, {300, 630}, {150, 600}, {0, 560}}));
    lake.closeSubpath();
    fillVertical(p, lake, rgb(0x4FA6E0), rgb(0x0F3F7A));
    waveCrests(p, QRectF(10, reservoirLevel + 6, 400, 50), 3, rgb(0xCDEBFB, 200), 132);

    // The dam: concrete, vertical upstream face, sloping downstream face.
    QPolygonF dam;
    // The upstream face is vertical at x 430, the crest spans 430–494, and the downstream face
    // slopes to (724, 664).
    dam << QPointF(430, 226) << QPointF(494, 226) << QPointF(724, 664) << QPointF(430, 664);
    QLinearGradient concrete(430, 0, 724, 0);
    concrete.setColorAt(0, rgb(0xC9CCD1));
    concrete.setColorAt(1, rgb(0x9298A1));
    p.setPen(QPen(rgb(0x6A7078), 2));
    p.setBrush(concrete);
    p.drawPolygon(dam);
    p.setPen(QPen(rgb(0xB2B7BE), 1));
    for (qreal y = 270; y < 660; y += 44)
        p.drawLine(QPointF(432, y), QPointF(494 + (y - 226) * 230 / 438.0, y));
    // Crest road with a railing.
    p.setPen(QPen(rgb(0x50565E), 2));
    // The crest road is drawn 2 px wider than the crest on each side; the posts every 10 px from
    // 432 to 492 (seven) carry a rail 10 px higher.
    p.drawLine(QPointF(428, 226), QPointF(496, 226));
    for (qreal x = 432; x <= 492; x += 10)
        p.drawLine(QPointF(x, 226), QPointF(x, 216));
    p.drawLine(QPointF(430, 216), QPointF(494, 216));

    // Tailwater: the river below the dam.
    QPainterPath tail;
    // The tailwater's bottom repeats the rock points (720, 662), (860, 680) and (1024, 690), so
    // the river fits the ground.
    tail.moveTo(700, tailLevel);
    tail.lineTo(1024, tailLevel);
    tail.lineTo(1024, 690);
    tail.lineTo(860, 680);
    tail.lineTo(720, 662);
    tail.closeSubpath();
    fillVertical(p, tail, rgb(0x5DB2E8), rgb(0x1F5E9E));

    // The powerhouse at the foot of the dam, drawn cut open.
    const QRectF house(640, 494, 210, 150);
    p.setPen(QPen(rgb(0x5A5F66), 2));
    p.setBrush(rgb(0xE9E4D8));
    // The house is drawn first, then a 14-px roof band overhanging 8 px each side, then an inset
    // lighter panel that shows the inside.
    p.drawRect(house);
    p.setBrush(rgb(0x8A3B2E));
    p.drawRect(QRectF(house.left() - 8, house.top() - 14, house.width() + 16, 14));
    p.setBrush(rgb(0xF6F2EA));
    p.drawRect(house.adjusted(14, 10, -14, -10));

    // Penstock: from the intake through the dam down to the turbine.
    const QVector<QPointF> pipe = {{428, 452}, {520, 468}, {640, 556}, {720, 604}, {748, 612}};
    const QPainterPath pipePath = smoothPath(pipe);
    p.setBrush(Qt::NoBrush);
    // A 34-px dark stroke under a 24-px water stroke leaves a 5-px wall on each side; flat caps
    // keep the ends square at the two end points.
    p.setPen(QPen(rgb(0x3E444C), 34, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawPath(pipePath);
    p.setPen(QPen(rgb(0x3F92D8), 24, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.drawPath(pipePath);
    for (qreal t : {0.2, 0.5, 0.78}) {
        // Each arrow runs from 7% before to 5% after its position along the pipe, e.g. t = 0.78
        // gives 0.71 to 0.83, so every arrow stays inside 0..1.
        const QPointF a = pipePath.pointAtPercent(t - 0.07), b = pipePath.pointAtPercent(t + 0.05);
        arrow(p, a, b, rgb(0xFFFFFF, 230), 4, 13);
    }
    // Intake with its trash rack.
    p.setPen(QPen(rgb(0x30353C), 2));
    p.setBrush(rgb(0x5F666F));
    // The intake box stands against the face at x 430, and its bars stick out 8 px upstream every
    // 7 px from y 432: seven bars.
    p.drawRect(QRectF(414, 428, 16, 50));
    for (qreal y = 432; y < 478; y += 7)
        p.drawLine(QPointF(408, y), QPointF(416, y));

    // Turbine, shaft and generator.
    const QPointF turbine(760, 612), generator(760, 540);
    p.setPen(QPen(rgb(0x3E444C), 3));
    // The shaft is drawn first so the turbine and generator cover its ends.
    p.drawLine(turbine, generator);
    QRadialGradient wheel(turbine, 30);
    wheel.setColorAt(0, rgb(0xDDE3EA));
    wheel.setColorAt(1, rgb(0x6F7B89));
    p.setBrush(wheel);
    p.setPen(QPen(rgb(0x3E444C), 2));
    // The runner is an ellipse 28 by 22; the blades scale y by 0.8 to follow that squash.
    p.drawEllipse(turbine, 28, 22);
    p.setPen(QPen(rgb(0x3E444C), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Six blades start 60° apart; each is a quadratic curve from radius 6 to 26 that turns a
    // further 1.0 rad, giving a swirl.
    for (int i = 0; i < 6; ++i) {
        const qreal a = M_PI * i / 3;
        QPainterPath blade(turbine + QPointF(qCos(a), qSin(a) * 0.8) * 6);
        blade.quadTo(turbine + QPointF(qCos(a + 0.6), qSin(a + 0.6) * 0.8) * 18,
                     turbine + QPointF(qCos(a + 1.0), qSin(a + 1.0) * 0.8) * 26);
        p.drawPath(blade);
    }
    QLinearGradient gen(generator.x() - 40, 0, generator.x() + 40, 0);
    gen.setColorAt(0, rgb(0xB5392B));
    gen.setColorAt(0.45, rgb(0xF06A4F));
    gen.setColorAt(1, rgb(0x8E2A20));
    p.setBrush(gen);
    p.setPen(QPen(rgb(0x5E1C15), 2));
    p.drawRoundedRect(QRectF(generator.x() - 40, generator.y() - 26, 80, 52), 8, 8);
    p.setPen(QPen(rgb(0x5E1C15, 150), 1.5));
    // Eight vertical lines from −28 to +28 every 8 px score the generator's casing.
    for (qreal x = -28; x <= 28; x += 8)
        p.drawLine(generator + QPointF(x, -20), generator + QPointF(x, 20));
    // Outflow to the river.
    p.setBrush(Qt::NoBrush);
    // The 20-px casing ends at x 872 and the 13-px water inside at 874, so the water shows just
    // past the end of the pipe.
    p.setPen(QPen(rgb(0x3E444C), 20, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(turbine + QPointF(20, 10), QPointF(872, 636));
    p.setPen(QPen(rgb(0x5DB2E8), 13, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(turbine + QPointF(20, 10), QPointF(874, 636));
    arrow(p, QPointF(880, 640), QPointF(960, 646), rgb(0xFFFFFF, 230), 4, 14);

    // Transformer on the roof and the transmission tower.
    p.setPen(QPen(rgb(0x3E444C), 2));
    p.setBrush(rgb(0x8E979F));
    p.drawRect(QRectF(800, 458, 34, 22));
    // The legs taper from 76 px apart at the foot (902 and 978) to 16 px at the top.
    const qreal towerX = 940, towerTop = 250, towerFoot = 500;
    p.setPen(QPen(rgb(0x4A5058), 3));
    const QPointF legL(towerX - 38, towerFoot), legR(towerX + 38, towerFoot);
    const QPointF topL(towerX - 8, towerTop), topR(towerX + 8, towerTop);
    p.drawLine(legL, topL);
    p.drawLine(legR, topR);
    p.setPen(QPen(rgb(0x4A5058), 1.5));
    // Each of six bays interpolates both legs at t0 and t1 = t0 + 1/6, draws the two diagonals of
    // an X and a rung across its top.
    for (int i = 0; i < 6; ++i) {
        const qreal t0 = i / 6.0, t1 = (i + 1) / 6.0;
        const QPointF l0 = legL + (topL - legL) * t0, r0 = legR + (topR - legR) * t0;
        const QPointF l1 = legL + (topL - legL) * t1, r1 = legR + (topR - legR) * t1;
        p.drawLine(l0, r1);
        p.drawLine(r0, l1);
        p.drawLine(l1, r1);
    }
    p.setPen(QPen(rgb(0x4A5058), 3));
    p.drawLine(QPointF(towerX - 50, towerTop + 20), QPointF(towerX + 50, towerTop + 20));
    p.drawLine(QPointF(towerX - 40, towerTop + 60), QPointF(towerX + 40, towerTop + 60));
    p.setPen(QPen(rgb(0x2F3338), 1.5));
    p.setBrush(Qt::NoBrush);
    for (const QPointF& arm : {QPointF(towerX - 48, towerTop + 22), QPointF(towerX + 48, towerTop + 22),
                               QPointF(towerX - 38, towerTop + 62), QPointF(towerX + 38, towerTop + 62)}) {
        QPainterPath wire(arm);
        // Left arms run to (826, 460) on the transformer (x 800–834, y 458–480), their control
        // point halfway across and 80 px lower so the wire sags. Right arms leave the canvas at x
        // 1024, 10 px above the arm.
        if (arm.x() < towerX)
            wire.quadTo(QPointF((arm.x() + 830) / 2, arm.y() + 80), QPointF(826, 460));
        else
            wire.quadTo(QPointF((arm.x() + 1024) / 2, arm.y() + 30), QPointF(1024, arm.y() - 10));
        p.drawPath(wire);
    }
    p.end();

    // Anchors reuse drawn coordinates, e.g. (408, 452) on the intake bars and (752, 630) under the
    // turbine.
    pic.label(s("Reservatório"), {200, 400}, {{120, 252}, {300, 330}});
    pic.label(s("Barragem"), {620, 330}, {{530, 330}});
    pic.label(s("Tomada d'água|com grade"), {290, 480}, {{408, 452}});
    pic.label(s("Conduto forçado"), {520, 600}, {{580, 510}, {650, 562}});
    pic.label(s("Gerador"), {720, 420}, {{752, 516}});
    pic.label(s("Turbina"), {640, 720}, {{752, 630}});
    pic.label(s("Linhas de|transmissão"), {900, 150}, {{990, 262}, {866, 330}});
    pic.label(s("Canal de fuga:|a água volta ao rio"), {900, 730}, {{950, 650}}, s("rio"));
    pic.label(s("Casa de força"), {920, 560}, {{850, 560}});
    return pic;
}

// Draws a 1024×768 section. The ground layers are painted under a clip to the ground outline, then
// come the lake, the grass, the rain and flow arrows, the trees and house, a dug well reaching the
// water table and an artesian well reaching the confined layer.
Picture drawGroundwater()
{
    Picture pic(s("aquifero"), s("Água Subterrânea"), QSize(1024, 768));
    QPainter p(&pic.image);
    p.setRenderHint(QPainter::Antialiasing);

    // The surface dips to y 378 around x 850, below the water table there (about 352), which is
    // where the lake shows.
    const QVector<QPointF> surface = {{0, 238}, {120, 250}, {220, 260}, {330, 276}, {450, 294}, {600, 312},
                                      {720, 328}, {760, 344}, {800, 372}, {850, 378}, {900, 360}, {940, 340}, {1024, 326}};
    const QVector<QPointF> waterTable = {{380, 330}, {520, 338}, {660, 346}, {760, 350}, {840, 352}, {920, 356},
                                         {1024, 364}};
    const QVector<QPointF> clayTop = {{0, 160}, {200, 232}, {330, 296}, {460, 372}, {650, 430}, {850, 470}, {1024, 490}};
    // The clay's lower edge is its upper edge moved 56 px down, so the layer is 56 px thick
    // everywhere.
    QVector<QPointF> clayBottom;
    for (const QPointF& point : clayTop)
        clayBottom.append(point + QPointF(0, 56));
    const QVector<QPointF> bedrockTop = {{0, 250}, {150, 300}, {330, 400}, {500, 500}, {700, 570}, {880, 610}, {1024, 630}};

    // The sky stops at y 380; below that only ground is visible.
    fillVertical(p, QRectF(0, 0, 1024, 380), rgb(0x79BDE8), rgb(0xDDF1FA));
    const QPainterPath ground = areaUnder(surface, 768);

    // Layers, each clipped to the ground: unsaturated sand, the free aquifer
    // below the water table, the clay, the confined aquifer, then bedrock.
    p.save();
    // Every layer from here to restore is clipped to the ground, so parts above the surface
    // disappear: the clay's upper edge begins at y 160 on the left, above the surface at 238.
    // Layers are painted top to bottom, each covering the one before.
    p.setClipPath(ground);
    fillVertical(p, QRectF(0, 230, 1024, 538), rgb(0xE6CB96), rgb(0xD0AF74));
    speckle(p, ground, 500, 141, rgb(0xB8935A), 1.2, 2.6);
    const QPainterPath saturated = areaUnder(waterTable, 768);
    fill(p, saturated, rgb(0x86BCE0));
    speckle(p, saturated, 400, 142, rgb(0x5C97C6), 1.2, 2.6);
    const QPainterPath clay = bandBetween(clayTop, clayBottom);
    fillVertical(p, clay, rgb(0x9A8172), rgb(0x7C6558));
    p.setPen(QPen(rgb(0x6B564A), 1.5));
    p.setBrush(Qt::NoBrush);
    // Three lines at 14, 28 and 42 px below the clay's upper edge stay inside its 56-px band.
    for (int k = 1; k < 4; ++k) {
        QVector<QPointF> line;
        for (const QPointF& point : clayTop)
            line.append(point + QPointF(0, 14 * k));
        p.drawPath(smoothPath(line));
    }
    // The confined band lies between the clay and the bedrock, about 34 px thick at x 0 (216 to
    // 250) and 84 px at x 1024 (546 to 630).
    const QPainterPath confined = bandBetween(clayBottom, bedrockTop);
    fillVertical(p, confined, rgb(0x6FA9D6), rgb(0x3F7FB8));
    speckle(p, confined, 420, 143, rgb(0x2F6A9E), 1.5, 3.2);
    const QPainterPath bedrock = areaUnder(bedrockTop, 768);
    fillVertical(p, bedrock, rgb(0x7D7B82), rgb(0x55535A));
    speckle(p, bedrock, 120, 144, rgb(0x48464D), 2, 6);
    // The water table.
    p.setPen(QPen(rgb(0x1D5FA3), 3, Qt::DashLine));
    p.drawPath(smoothPath(waterTable));
    p.restore();

    // A lake where the ground dips below the water table.
    p.save();
    QPainterPath lake;
    lake.addRect(QRectF(700, 350, 300, 40));
    // Subtracting the ground from this rectangle leaves the part of it above the surface, which is
    // where the lake water appears.
    fill(p, lake.subtracted(ground), rgb(0x4FA6E0));
    p.restore();
    // Topsoil and grass along the surface.
    p.setPen(QPen(rgb(0x5E9E3E), 8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.save();
    QPainterPath noLake;
    noLake.addRect(QRectF(0, 0, 1024, 768));
    QPainterPath lakeArea;
    // The clip excludes the lake's bounding box, 4 px narrower each side and 20 px taller and 30
    // px deeper, so the 8-px grass line is not drawn along the lake bed.
    lakeArea.addRect(lake.subtracted(ground).boundingRect().adjusted(4, -20, -4, 30));
    p.setClipPath(noLake.subtracted(lakeArea));
    p.drawPath(smoothPath(surface));
    p.restore();

    // Rain over the recharge zone, soaking into the exposed aquifer.
    cloud(p, QPointF(220, 78), 260, 110, rgb(0xEEF2F6), rgb(0x8E9DB0), 6);
    rain(p, QRectF(110, 140, 230, 100), 60, 145, rgb(0x3B7FCC), 0.18);
    // Arrows at x 150, 215 and 280 start at y 272, 285 and 298 and end at 318, 337.5 and 357,
    // following the sloping ground.
    for (qreal x : {150.0, 215.0, 280.0})
        arrow(p, QPointF(x, 272 + (x - 150) * 0.2), QPointF(x, 318 + (x - 150) * 0.3), rgb(0x1D5FA3), 3.5, 13);
    // Flow along the confined aquifer, down its slope.
    QPainterPath flow(QPointF(300, 380));
    // The path ends at (720, 538), inside the confined band there, which runs roughly from y 500
    // to 574.
    flow.cubicTo(QPointF(420, 440), QPointF(560, 500), QPointF(720, 538));
    arrow(p, flow, rgb(0x0F3F7A), 4, 16);
    // This arrow runs just under the water table toward the lake at about x 800.
    QPainterPath shallowFlow(QPointF(560, 384));
    shallowFlow.cubicTo(QPointF(650, 392), QPointF(720, 380), QPointF(800, 378));
    arrow(p, shallowFlow, rgb(0x1D5FA3), 3.5, 14);

    roundTree(p, QPointF(420, 292), 70);
    roundTree(p, QPointF(470, 298), 56);
    house(p, QPointF(560, 310), 46, rgb(0xF3E3C3), rgb(0xC0472E));

    // A common dug well reaching just below the water table.
    const qreal wellX = 640;
    p.setPen(QPen(rgb(0x4A4F57), 2));
    p.setBrush(rgb(0x2B3B4C));
    p.drawRect(QRectF(wellX - 7, 318, 14, 48));
    p.setBrush(rgb(0x4FA6E0));
    p.drawRect(QRectF(wellX - 5, 347, 10, 18));
    p.setBrush(rgb(0xA3825C));
    p.drawRect(QRectF(wellX - 16, 304, 32, 16));
    p.setPen(QPen(rgb(0x5A3A20), 3));
    p.drawLine(QPointF(wellX - 14, 304), QPointF(wellX - 14, 280));
    p.drawLine(QPointF(wellX + 14, 304), QPointF(wellX + 14, 280));
    p.drawLine(QPointF(wellX - 18, 280), QPointF(wellX + 18, 280));

    // An artesian well: cased through the clay into the confined aquifer; the
    // pressure pushes the water out above the ground.
    const qreal artesianX = 975;
    p.setPen(QPen(rgb(0x3E444C), 2));
    p.setBrush(rgb(0x8E979F));
    p.drawRect(QRectF(artesianX - 7, 330, 14, 280));
    p.setBrush(rgb(0x3F92D8));
    p.drawRect(QRectF(artesianX - 4, 332, 8, 276));
    p.setBrush(rgb(0x8E979F));
    p.drawRect(QRectF(artesianX - 8, 318, 16, 14));
    p.setPen(QPen(rgb(0x4FA6E0), 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Two mirrored jets rise from the wellhead toward y 250 and fall 40 px to either side at y
    // 300.
    for (int side : {-1, 1}) {
        QPainterPath jet(QPointF(artesianX, 318));
        jet.cubicTo(QPointF(artesianX + side * 4, 250), QPointF(artesianX + side * 30, 250), QPointF(artesianX + side * 40, 300));
        p.drawPath(jet);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0xBFE4FA));
    // Eight droplets, 10 px apart from x 939, alternate between y 304 and 309.
    for (int i = 0; i < 8; ++i)
        p.drawEllipse(QPointF(artesianX - 36 + i * 10, 304 + (i % 2) * 5), 3, 3);
    // The arrow inside the casing points up, from 600 to 540, for the water rising under pressure.
    arrow(p, QPointF(artesianX, 600), QPointF(artesianX, 540), rgb(0xFFFFFF, 230), 3, 12);
    p.end();

    pic.label(s("Chuva que infiltra"), {470, 110}, {{330, 180}}, s("ciclo"));
    pic.label(s("Zona de recarga"), {90, 340}, {{150, 300}, {240, 330}});
    pic.label(s("Zona não saturada"), {470, 172}, {{520, 320}});
    pic.label(s("Lençol freático"), {720, 260}, {{660, 346}, {760, 350}});
    pic.label(s("Aquífero livre"), {560, 430}, {{520, 370}});
    pic.label(s("Camada impermeável|(argila)"), {140, 560}, {{330, 330}, {420, 380}});
    pic.label(s("Aquífero confinado"), {620, 630}, {{620, 520}, {420, 440}});
    pic.label(s("Poço comum"), {620, 205}, {{636, 290}});
    pic.label(s("Poço artesiano:|a água jorra sozinha"), {890, 200}, {{966, 262}, {975, 420}});
    // "rio" is drawRiverAnatomy's id; the anchor (830, 362) lies in the lake cut out above.
    pic.label(s("Lago alimentado|pelo lençol"), {830, 440}, {{830, 362}}, s("rio"));
    return pic;
}
