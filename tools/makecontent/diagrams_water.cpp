// Pictures of the water's way through the air: the cycle as a whole,
// evaporation, clouds and raindrops.

#include "diagrams.h"
#include "drawkit.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QtMath>

using namespace drawkit;

namespace {

// Decodes each literal explicitly as UTF-8, so titles and labels with accents, such as "Água" or
// "Condensação", keep their characters whatever the default narrow-string codec is.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

Picture drawWaterCycle()
{
    // The first string is the key that labels in other pictures pass as their last argument;
    // drawEvaporation's "O ciclo completo" label, for instance, names "ciclo".
    Picture pic(s("ciclo"), s("O Ciclo da Água"), QSize(1024, 768));
    QPainter p(&pic.image);
    p.setRenderHint(QPainter::Antialiasing);

    // seaLevel is the ocean's surface line. cutLine is the top edge of the cut-away front face of
    // the land block. Both feed many coordinates below, so moving one means checking the sea bed,
    // river mouth, arrows and labels too.
    const qreal seaLevel = 460, cutLine = 522;
    // The sky is painted first because everything after paints over it. It runs to y=530, past
    // cutLine, so no gap shows above the section face.
    fillVertical(p, QRectF(0, 0, 1024, 530), rgb(0x6FBBEA), rgb(0xDDF2FB));

    const QPointF sunCentre(110, 100);
    sun(p, sunCentre, 48);

    // The block of land: skyline with a mountain, green top face down to the cut.
    const QVector<QPointF> skyline = {{380, seaLevel + 2}, {440, 452}, {520, 446}, {600, 440}, {660, 436},
                                      {700, 410}, {745, 330}, {785, 275}, {825, 300}, {865, 232},
                                      {900, 188}, {940, 228}, {985, 268}, {1024, 292}};
    // The land is closed down to cutLine + 1. Its lower edge therefore overlaps the section face,
    // which starts exactly at cutLine.
    const QPainterPath land = areaUnder(skyline, cutLine + 1);
    fillVertical(p, land, rgb(0x8BAE6B), rgb(0x6FB255));
    // Rock shading on the mountain, then snow on its peak.
    QPainterPath rock = smoothPath({{700, 412}, {745, 330}, {785, 275}, {825, 300}, {865, 232}, {900, 188},
                                    {940, 228}, {985, 268}, {1024, 292}});
    rock.lineTo(1024, 400);
    rock.cubicTo(QPointF(930, 390), QPointF(820, 420), QPointF(700, 412));
    fillVertical(p, rock, rgb(0x9C8F7E), rgb(0x7FA35C));
    // The main snowcap starts at the highest skyline point (900, 188) and runs down the right
    // flank. It returns along a jagged lower edge and climbs back to the peak.
    QPainterPath snow(QPointF(900, 188));
    snow.cubicTo(QPointF(912, 198), QPointF(930, 216), QPointF(944, 232));
    snow.lineTo(930, 236); snow.lineTo(918, 226); snow.lineTo(905, 240); snow.lineTo(892, 226);
    snow.lineTo(878, 238); snow.lineTo(866, 233);
    snow.cubicTo(QPointF(878, 218), QPointF(890, 200), QPointF(900, 188));
    p.setPen(QPen(rgb(0xB9CAD8), 1.5));
    p.setBrush(rgb(0xFAFDFF));
    p.drawPath(snow);
    // A smaller cap on the lesser peak at (785, 275), closed straight back to its start.
    QPainterPath snow2(QPointF(785, 275));
    snow2.lineTo(800, 289); snow2.lineTo(790, 292); snow2.lineTo(782, 285); snow2.lineTo(772, 292);
    snow2.closeSubpath();
    p.drawPath(snow2);

    // The front face of the block: soil layers seen in section.
    const qreal seabedTop = seaLevel + 6;
    // The sea bed runs from the coast at x=392 down to the left edge. It is used reversed at the
    // section's left side and forwards at the ocean's lower edge, so both outlines share exactly
    // one curve.
    const QVector<QPointF> seabed = {{392, seabedTop}, {330, 560}, {230, 640}, {110, 700}, {0, 722}};
    // Outline of the front face: along cutLine from the coast to the right edge, down and across
    // the bottom, up the left edge to the sea bed, then along the sea bed back to the coast. It
    // therefore also covers the wedge under the ocean.
    QPainterPath section;
    section.moveTo(392, cutLine);
    section.lineTo(1024, cutLine);
    section.lineTo(1024, 768);
    section.lineTo(0, 768);
    section.lineTo(0, 722);
    // connectPath joins the current point (0, 722) to the path's first point, which is the same
    // point, so no stray segment appears.
    section.connectPath(smoothPath({{0, 722}, {110, 700}, {230, 640}, {330, 560}, {392, seabedTop}}));
    section.lineTo(392, cutLine);
    section.closeSubpath();
    fillVertical(p, section, rgb(0xE3C48E), rgb(0xC9A46B));
    p.save();
    p.setClipPath(section);
    fill(p, areaUnder({{0, 598}, {300, 600}, {500, 606}, {700, 600}, {900, 612}, {1024, 608}}, 768),
               rgb(0x7FB6DA));
    speckle(p, areaUnder({{0, 598}, {300, 600}, {500, 606}, {700, 600}, {900, 612}, {1024, 608}}, 768), 420, 11,
            rgb(0x5E98C2), 1.2, 2.6);
    // Speckles the dry band between the cut line and the water table.
    speckle(p, bandBetween({{0, cutLine}, {1024, cutLine}}, {{0, 598}, {300, 600}, {500, 606}, {700, 600}, {900, 612}, {1024, 608}}),
            260, 12, rgb(0xB88F55), 1.2, 2.6);
    const QPainterPath bedrock = areaUnder({{0, 712}, {200, 700}, {450, 706}, {700, 694}, {900, 708}, {1024, 700}}, 768);
    fillVertical(p, bedrock, rgb(0x8C8A8F), rgb(0x6C6A70));
    speckle(p, bedrock, 90, 13, rgb(0x5B5960), 2, 5);
    // The 24 px topsoil strip is drawn last inside the clip, so it lies over the upper edge of
    // every layer beneath it.
    fillVertical(p, QRectF(0, cutLine, 1024, 24), rgb(0x7A5636), rgb(0x9A7247));
    p.restore();
    // Water table.
    p.setPen(QPen(rgb(0x2366A8), 2.5, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.setClipPath(section);
    p.drawPath(smoothPath({{0, 598}, {300, 600}, {500, 606}, {700, 600}, {900, 612}, {1024, 608}}));
    p.setClipping(false);

    // The river, from the melting snow down to the sea.
    const QVector<QPointF> river = {{905, 242}, {884, 292}, {902, 345}, {860, 405}, {790, 452},
                                    {700, 482}, {610, 498}, {520, 496}, {440, 482}, {380, seaLevel + 4}};
    // The river's last point (380, 464) lies just inside the ocean's top-right corner. The ocean
    // is painted afterwards, so the river mouth slips under the sea.
    p.setPen(QPen(rgb(0x2E7DC4), 2));
    p.setBrush(rgb(0x5AB0EA));
    p.drawPath(ribbon(river, 3, 20));

    // The ocean, in front of the sloping sea bed.
    QPainterPath ocean;
    // The ocean runs along sea level to x=395 and joins the sea bed's top at (392, 466). It
    // follows the sea bed down to (0, 722) and closes up the left edge. It is painted after the
    // section, so it sits in front of the sloping bed.
    ocean.moveTo(0, seaLevel);
    ocean.lineTo(395, seaLevel);
    ocean.connectPath(smoothPath(seabed));
    ocean.lineTo(0, seaLevel);
    ocean.closeSubpath();
    fillVertical(p, ocean, rgb(0x4FA8E0), rgb(0x0F4D8C));
    waveCrests(p, QRectF(0, seaLevel + 4, 380, 60), 3, rgb(0xBFE4FA, 200), 21);
    p.setPen(QPen(rgb(0x1C5E9E), 2));
    // A firm surface line laid over the gradient's top edge.
    p.drawLine(QPointF(0, seaLevel), QPointF(395, seaLevel));

    // Trees along the plain.
    for (const QPointF& base : {QPointF(478, 470), QPointF(545, 474), QPointF(585, 468), QPointF(512, 488),
                                QPointF(640, 470)})
        roundTree(p, base, base.y() > 480 ? 62 : 54);
    pineTree(p, QPointF(725, 420), 46);
    pineTree(p, QPointF(755, 410), 40);

    // Clouds: one forming over the sea, one raining on the mountain.
    const QPointF seaCloud(320, 180), rainCloud(720, 112);
    cloud(p, seaCloud, 220, 110);
    // The rain is drawn before its cloud, so the cloud's body covers the tops of the streaks. The
    // streaks start at y=172, near the cloud's lower part around (720, 112).
    rain(p, QRectF(618, 172, 210, 160), 70, 7, rgb(0x3B7FCC), 0.22);
    cloud(p, rainCloud, 270, 124, rgb(0xE9EEF4), rgb(0x8E9DB0), 6);

    // Processes.
    const QColor vapour = rgb(0xFFFFFF, 215);
    // Three vapour arrows rise from just above the sea at x = 140, 220 and 300 up to y=262. The
    // "Evaporação" label's anchors at x = 140 and 300 sit on the outer two.
    for (qreal x : {140.0, 220.0, 300.0})
        arrow(p, wavyLine(QPointF(x, seaLevel - 6), QPointF(x, 262), 9, 2.5), vapour, 5, 18);
    const QColor plantVapour = rgb(0xE8FBE2, 225);
    // Transpiration rises from the round trees at x = 515 and 565, where the "Transpiração" label
    // points.
    for (qreal x : {515.0, 565.0})
        arrow(p, wavyLine(QPointF(x, 420), QPointF(x, 332), 6, 2), plantVapour, 4, 15);
    // Wind blows from above the sea cloud at (320, 180) towards the rain cloud.
    QPainterPath wind(QPointF(450, 160));
    wind.cubicTo(QPointF(490, 128), QPointF(545, 122), QPointF(592, 134));
    arrow(p, wind, rgb(0xFFFFFF, 230), 5, 18);
    // Infiltration arrows run from just below the cut line down to y=592. That is a few pixels
    // above the dashed water table at about y=600.
    for (qreal x : {800.0, 870.0, 940.0})
        arrow(p, QPointF(x, cutLine + 6), QPointF(x, 592), rgb(0x1F5FA8), 3.5, 14);
    const QColor flow = rgb(0x0E4A86);
    // Groundwater flow is split into two arrows so two heads show along the way. The second ends
    // at (330, 604), at the sea bed.
    QPainterPath groundFlow1(QPointF(990, 660));
    groundFlow1.cubicTo(QPointF(900, 652), QPointF(800, 656), QPointF(700, 650));
    arrow(p, groundFlow1, flow, 4, 16);
    QPainterPath groundFlow2(QPointF(640, 650));
    groundFlow2.cubicTo(QPointF(540, 646), QPointF(440, 640), QPointF(330, 604));
    arrow(p, groundFlow2, flow, 4, 16);
    // The painter on pic.image is finished before any labels are added.
    p.end();

    pic.label(s("Energia do Sol"), {110, 204}, {{110, 160}});
    pic.label(s("Condensação"), {320, 88}, {{320, 132}}, s("nuvem"));
    pic.label(s("Evaporação"), {220, 530}, {{140, 420}, {300, 420}}, s("evaporacao"));
    pic.label(s("Vento"), {515, 200}, {{520, 130}});
    pic.label(s("Precipitação"), {520, 290}, {{650, 250}, {700, 310}}, s("gota"));
    pic.label(s("Neve e gelo"), {960, 128}, {{906, 206}});
    pic.label(s("Transpiração|das plantas"), {420, 332}, {{515, 370}, {565, 385}}, s("evaporacao"));
    pic.label(s("Escoamento|superficial"), {655, 405}, {{700, 482}, {876, 330}}, s("rio"));
    pic.label(s("Infiltração"), {690, 566}, {{800, 560}, {870, 580}}, s("aquifero"));
    pic.label(s("Água subterrânea|corre para o mar"), {520, 700}, {{560, 646}, {800, 655}});
    // An empty anchor list gives the label no pointer.
    pic.label(s("Oceano"), {110, 600}, {});
    return pic;
}

namespace {

// A leaf with a few veins, pointing along `angle` degrees from its stalk.
void leaf(QPainter& p, QPointF stalk, qreal length, qreal angle, const QColor& colour)
{
    p.save();
    // Translating and rotating first lets the blade be built along the +x axis from the stalk at
    // the origin. At angle 0 the leaf points right; at 90 it points down the screen.
    p.translate(stalk);
    p.rotate(angle);
    QPainterPath blade(QPointF(0, 0));
    // Two mirrored cubics about the x axis form the blade. Its half-width peaks near 0.21 ×
    // length, so a 30 px leaf is about 13 px wide.
    blade.cubicTo(QPointF(length * 0.3, -length * 0.32), QPointF(length * 0.75, -length * 0.25), QPointF(length, 0));
    blade.cubicTo(QPointF(length * 0.75, length * 0.25), QPointF(length * 0.3, length * 0.32), QPointF(0, 0));
    QLinearGradient g(0, -length * 0.3, 0, length * 0.3);
    g.setColorAt(0, colour.lighter(130));
    g.setColorAt(1, colour.darker(120));
    p.setBrush(g);
    // The outline width grows with size but never falls below 1 px. Any length under 60 gives 1.
    p.setPen(QPen(colour.darker(160), qMax<qreal>(1, length / 60)));
    p.drawPath(blade);
    p.setPen(QPen(colour.lighter(160), qMax<qreal>(1, length / 70)));
    p.drawLine(QPointF(length * 0.05, 0), QPointF(length * 0.9, 0));
    // Three pairs of side veins leave the midrib at 0.22, 0.44 and 0.66 of the length. Each pair
    // slants forward and outward by 0.14 of the length.
    for (int i = 1; i <= 3; ++i) {
        const qreal x = length * 0.22 * i;
        p.drawLine(QPointF(x, 0), QPointF(x + length * 0.14, -length * 0.14));
        p.drawLine(QPointF(x, 0), QPointF(x + length * 0.14, length * 0.14));
    }
    // Restoring here undoes the transform, pen and brush, so a caller drawing many leaves sees no
    // accumulated rotation.
    p.restore();
}

// A magnifying-glass inset: a white disc with a ring, joined to what it
// enlarges by two faint lines.
void insetFrame(QPainter& p, QPointF centre, qreal radius, QPointF source)
{
    // The two faint lines start at the source and end on the disc's edge, at the ends of the
    // diameter perpendicular to the source–centre line. In drawEvaporation, centre (700, 300) and
    // source (648, 200) give d = (52, 100) and len ≈ 112.7. n is then about (−0.89, 0.46), and the
    // ends lie near (631, 336) and (769, 264).
    p.setPen(QPen(rgb(0x5B6B7A, 160), 1.5, Qt::DashLine));
    const QPointF d = centre - source;
    // The centre and source must be distinct points, since len is the divisor for n.
    const qreal len = qSqrt(QPointF::dotProduct(d, d));
    const QPointF n(-d.y() / len, d.x() / len);
    p.drawLine(source, centre + n * radius);
    p.drawLine(source, centre - n * radius);
    // The white disc is drawn after the lines, so it hides their ends. The caller then clips to
    // the same disc for the enlarged content and finishes with insetRing.
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0xFFFFFF));
    p.drawEllipse(centre, radius, radius);
}

// Draws the inset's border after the clipped content has been restored. A 5 px dark ring carries
// an inner 2 px light ring three pixels further in.
void insetRing(QPainter& p, QPointF centre, qreal radius)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rgb(0x44515E), 5));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(rgb(0xC7D2DC), 2));
    p.drawEllipse(centre, radius - 3, radius - 3);
}

}  // namespace

Picture drawEvaporation()
{
    Picture pic(s("evaporacao"), s("Evaporação e Transpiração"), QSize(800, 600));
    QPainter p(&pic.image);
    p.setRenderHint(QPainter::Antialiasing);
    // The ground line at y=392. The sky, lake, roots, trunk base and vapour arrows are all placed
    // relative to it.
    const qreal ground = 392;

    fillVertical(p, QRectF(0, 0, 800, ground + 10), rgb(0x78C2EE), rgb(0xE4F5FC));
    const QPointF sunCentre(80, 78);
    // Sun rays reaching the lake.
    p.setPen(QPen(rgb(0xFFC533, 200), 3, Qt::DashLine, Qt::RoundCap));
    // The rays start at (100, 118), about 45 px from the sun's centre, just outside its 42 px
    // disc. They run to the lake surface at x = 120, 210 and 300.
    for (qreal x : {120.0, 210.0, 300.0})
        p.drawLine(sunCentre + QPointF(20, 40), QPointF(x, ground - 4));
    sun(p, sunCentre, 42);

    // Soil in section, the lake in its hollow on the left.
    const QPainterPath soil = areaUnder({{0, ground}, {400, ground}, {800, ground}}, 600);
    fillVertical(p, soil, rgb(0x9A6B43), rgb(0x6E4B2E));
    speckle(p, soil, 260, 31, rgb(0x5A3C24), 1.5, 3.5);
    // Translucent blue specks stand for water held in the soil.
    speckle(p, soil, 120, 32, rgb(0x6FA8D8, 170), 1.5, 3);
    p.setPen(QPen(rgb(0x4E8F3A), 7));
    p.drawLine(QPointF(0, ground), QPointF(800, ground));
    // The lake is cut into the soil from the left edge. It runs along the ground to x=340, curves
    // down to (0, 530) and closes up the left edge.
    QPainterPath lake;
    lake.moveTo(0, ground);
    lake.lineTo(340, ground);
    lake.cubicTo(QPointF(300, 470), QPointF(200, 520), QPointF(0, 530));
    lake.closeSubpath();
    p.setPen(QPen(rgb(0x1F5E9C), 2));
    fillVertical(p, lake, rgb(0x5AB2EA), rgb(0x145A9C));
    p.setBrush(Qt::NoBrush);
    // The lake's outline is stroked separately, with no brush, after the fill.
    p.drawPath(lake);
    waveCrests(p, QRectF(0, ground + 5, 300, 50), 3, rgb(0xCDEBFB, 220), 33);

    // Roots spreading in the soil.
    const QPointF trunkBase(540, ground);
    p.setPen(QPen(rgb(0x5C3A1E), 7, Qt::SolidLine, Qt::RoundCap));
    const QVector<QVector<QPointF>> roots = {
        {{540, 392}, {510, 430}, {470, 470}, {440, 520}},
        {{540, 392}, {545, 450}, {530, 510}, {540, 560}},
        {{540, 392}, {580, 430}, {620, 470}, {660, 500}},
        {{540, 392}, {600, 410}, {680, 420}, {740, 440}},
        {{540, 392}, {490, 405}, {420, 420}},
    };
    // Each root is a smoothed path from the trunk base at (540, 392). A fork of two short rootlets
    // is added at its last point.
    for (const auto& root : roots) {
        p.setPen(QPen(rgb(0x5C3A1E), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(smoothPath(root));
        p.setPen(QPen(rgb(0x5C3A1E), 2.5, Qt::SolidLine, Qt::RoundCap));
        const QPointF tip = root.last();
        p.drawLine(tip, tip + QPointF(-16, 14));
        p.drawLine(tip, tip + QPointF(14, 16));
    }
    // Water drawn up from the soil by the roots.
    for (const QPointF& at : {QPointF(448, 500), QPointF(532, 540), QPointF(648, 480)})
        arrow(p, at + QPointF(0, 30), at, rgb(0x3D8FD6), 3, 11);

    // Trunk with sap rising inside it, then the crown of leaves.
    QPainterPath trunk;
    // The trunk is 38 px wide at its base (522–560) and narrows to 22 px (530–552) at y=220, where
    // the branches start.
    trunk.moveTo(522, ground + 4);
    trunk.cubicTo(QPointF(530, 330), QPointF(526, 280), QPointF(530, 220));
    trunk.lineTo(552, 220);
    trunk.cubicTo(QPointF(556, 280), QPointF(552, 330), QPointF(560, ground + 4));
    trunk.closeSubpath();
    // A horizontal gradient across the trunk's width, lighter in the middle, makes it look round.
    QLinearGradient bark(520, 0, 560, 0);
    bark.setColorAt(0, rgb(0x6B4428));
    bark.setColorAt(0.5, rgb(0x9A6A40));
    bark.setColorAt(1, rgb(0x5A3820));
    p.setPen(QPen(rgb(0x4A2E18), 2));
    p.setBrush(bark);
    p.drawPath(trunk);
    // A dotted line up the trunk's centre with one arrowhead shows sap rising.
    p.setPen(QPen(rgb(0x3D8FD6), 4, Qt::DotLine, Qt::RoundCap));
    p.drawLine(QPointF(541, 380), QPointF(541, 240));
    arrow(p, QPointF(541, 300), QPointF(541, 262), rgb(0x3D8FD6), 4, 13);
    p.setPen(QPen(rgb(0x5A3820), 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(536, 240), QPointF(470, 175));
    p.drawLine(QPointF(546, 240), QPointF(620, 170));
    p.drawLine(QPointF(541, 230), QPointF(545, 140));

    QPainterPath crown;
    // Winding fill plus simplified() merges the six overlapping ellipses into one outline. The pen
    // then strokes only the crown's outer edge and not every ellipse border inside it.
    crown.setFillRule(Qt::WindingFill);
    for (const auto& blob : {QVector<qreal>{540, 150, 95}, {450, 180, 70}, {630, 175, 72}, {500, 120, 66},
                             {590, 118, 66}, {545, 215, 62}})
        crown.addEllipse(QPointF(blob[0], blob[1]), blob[2], blob[2] * 0.85);
    crown = crown.simplified();
    QRadialGradient leaves(QPointF(500, 100), 220);
    leaves.setColorAt(0, rgb(0x7CCB5A));
    leaves.setColorAt(1, rgb(0x2E7D3A));
    p.setPen(QPen(rgb(0x22602C), 2));
    p.setBrush(leaves);
    p.drawPath(crown);
    // Lighter leaves on the crown's edge.
    Random random(41);
    for (int i = 0; i < 26; ++i) {
        const qreal a = random.range(0, 2 * M_PI);
        // The points scatter round (540, 160) at 60–130 px across and 40–90 px down. Each leaf is
        // rotated by the same angle a in degrees, plus or minus 30. Since y grows downwards,
        // rotation and qSin agree, and the leaf points away from the crown's centre.
        const QPointF at(540 + qCos(a) * random.range(60, 130), 160 + qSin(a) * random.range(40, 90));
        leaf(p, at, random.range(22, 32), qRadiansToDegrees(a) + random.range(-30, 30), rgb(0x5DB84A));
    }

    // Vapour leaving the lake and the leaves.
    const QColor vapour = rgb(0xFFFFFF, 225);
    for (qreal x : {70.0, 160.0, 250.0})
        arrow(p, wavyLine(QPointF(x, ground - 8), QPointF(x, 250), 8, 2.2), vapour, 5, 17);
    // Short vapour arrows rise 70 px from three points on the crown's top.
    for (const QPointF& from : {QPointF(455, 95), QPointF(545, 62), QPointF(640, 100)})
        arrow(p, wavyLine(from, from + QPointF(0, -70), 5, 1.6), vapour, 4, 14);
    Random dots(42);
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0xFFFFFF, 200));
    // Forty small white dots over the lake, in x 30–300 and y 260–380, stand for vapour near the
    // water.
    for (int i = 0; i < 40; ++i)
        p.drawEllipse(QPointF(dots.range(30, 300), dots.range(260, 380)), 2.2, 2.2);

    // Inset: the underside of a leaf with one stoma open.
    const QPointF insetCentre(700, 300), leafSpot(648, 200);
    insetFrame(p, insetCentre, 78, leafSpot);
    p.save();
    QPainterPath disc;
    disc.addEllipse(insetCentre, 78, 78);
    p.setClipPath(disc);
    // The background square 620–780 by 220–380 covers the whole 78 px disc round (700, 300). The
    // clip trims it to a circle.
    fillVertical(p, QRectF(620, 220, 160, 160), rgb(0x9AD67A), rgb(0x5FA84A));
    p.setPen(QPen(rgb(0x7CBF5E), 1.5));
    // Seven faint lines, 24 px apart and slanted 10 px over their length, suggest the leaf's
    // surface.
    for (int i = -3; i <= 3; ++i) {
        const qreal y = insetCentre.y() + i * 24;
        p.drawLine(QPointF(620, y), QPointF(780, y + 10));
    }
    const QPointF stoma = insetCentre + QPointF(0, 10);
    // The two guard cells sit 14 px either side of the stoma, each an upright 16 × 34 ellipse.
    // Each holds three dots, 14 px apart, near its middle.
    for (int side : {-1, 1}) {
        QPainterPath cell;
        cell.addEllipse(stoma + QPointF(side * 14, 0), 16, 34);
        QRadialGradient g(stoma + QPointF(side * 14, -8), 34);
        g.setColorAt(0, rgb(0xC4F09A));
        g.setColorAt(1, rgb(0x4E9A38));
        p.setBrush(g);
        p.setPen(QPen(rgb(0x2F6B24), 2));
        p.drawPath(cell);
        p.setBrush(rgb(0x2B7A2A));
        p.setPen(Qt::NoPen);
        for (int k = -1; k <= 1; ++k)
            p.drawEllipse(stoma + QPointF(side * 16, k * 14), 3.5, 3.5);
    }
    p.setBrush(rgb(0x1E3B1A));
    // The dark pore is drawn after both cells, so it lies over their inner edges between them.
    p.drawEllipse(stoma, 5, 20);
    // Three vapour arrows leave the pore and fan out. They start 6 px apart at x −6, 0 and 6, and
    // end 14 px apart at x −14, 0 and 14.
    for (int i = 0; i < 3; ++i)
        arrow(p, wavyLine(stoma + QPointF(-6 + 6 * i, -18), stoma + QPointF(-14 + 14 * i, -62), 3, 1.3),
              rgb(0x2F8FE0), 2.5, 9);
    // The clip must be removed before insetRing. Otherwise the outer half of its 5 px ring would
    // be cut off at the disc's edge.
    p.restore();
    insetRing(p, insetCentre, 78);
    p.end();

    pic.label(s("Energia do Sol|aquece a água"), {215, 60}, {{130, 80}});
    pic.label(s("O vapor d'água|sobe para o céu"), {160, 205}, {{70, 262}, {250, 262}}, s("nuvem"));
    pic.label(s("Superfície do lago"), {150, 460}, {{200, 394}});
    pic.label(s("Raízes absorvem|a água do solo"), {660, 555}, {{648, 490}, {540, 545}, {450, 505}});
    pic.label(s("A seiva sobe|pelo tronco"), {420, 330}, {{538, 300}});
    pic.label(s("Transpiração"), {350, 40}, {{455, 50}, {545, 20}}, s("nuvem"));
    pic.label(s("Estômato:|poro da folha"), {700, 420}, {{700, 330}});
    // An empty anchor list gives this label no pointer. It only carries the link to "ciclo".
    pic.label(s("O ciclo completo"), {330, 572}, {}, s("ciclo"));
    return pic;
}

Picture drawCloudFormation()
{
    Picture pic(s("nuvem"), s("Formação das Nuvens"), QSize(800, 600));
    QPainter p(&pic.image);
    p.setRenderHint(QPainter::Antialiasing);
    // condensation is the y of the dashed line and of the cloud placed above it. Label 474 also
    // anchors to it.
    const qreal ground = 478, condensation = 236;

    fillVertical(p, QRectF(0, 0, 800, ground + 5), rgb(0x5EA6DF), rgb(0xD4ECF8));
    sun(p, QPointF(720, 70), 40);

    // Fields: green meadows with a ploughed field that the sun heats most.
    fillVertical(p, QRectF(0, ground, 800, 122), rgb(0x6DB253), rgb(0x4C8A3A));
    // The ploughed field is a trapezoid, 200 px wide at the horizon and 260 px at the bottom edge.
    QPainterPath field;
    field.moveTo(270, ground);
    field.lineTo(470, ground);
    field.lineTo(500, 600);
    field.lineTo(240, 600);
    field.closeSubpath();
    fillVertical(p, field, rgb(0xB0703C), rgb(0x8A5128));
    p.setPen(QPen(rgb(0x7A4522), 2));
    // Seven furrows join matching fractions of the field's top and bottom edges. For i=4, t=0.5
    // gives the line from (370, 478) to (370, 600).
    for (int i = 1; i < 8; ++i) {
        const qreal t = i / 8.0;
        p.drawLine(QPointF(270 + 200 * t, ground), QPointF(240 + 260 * t, 600));
    }
    // Heat shimmer over the field.
    p.setPen(QPen(rgb(0xFF7A3D, 150), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Heat shimmer rises just inside the field's two top corners.
    for (qreal x : {292.0, 448.0})
        p.drawPath(wavyLine(QPointF(x, ground - 4), QPointF(x, ground - 34), 4, 1.5));
    roundTree(p, QPointF(120, ground + 6), 70);
    roundTree(p, QPointF(170, ground + 10), 56);
    roundTree(p, QPointF(600, ground + 8), 64);
    house(p, QPointF(680, ground + 12), 40, rgb(0xF3E3C3), rgb(0xC0472E));
    house(p, QPointF(730, ground + 16), 34, rgb(0xF6EAD6), rgb(0xA83A28));

    // Thermometer: warm near the ground, cold aloft.
    const QRectF tube(28, 90, 18, 380);
    // The gradient runs from blue at the tube's top to red at its bottom, matching the label "A
    // temperatura cai com a altitude".
    QLinearGradient temp(0, tube.top(), 0, tube.bottom());
    temp.setColorAt(0, rgb(0x3B6FD8));
    temp.setColorAt(0.5, rgb(0xB9A6D6));
    temp.setColorAt(1, rgb(0xE8472F));
    p.setPen(QPen(rgb(0x51606E), 2));
    p.setBrush(temp);
    p.drawRoundedRect(tube, 9, 9);
    p.setBrush(rgb(0xE8472F));
    // The bulb at (37, 478) overlaps the tube's lower end at y=470.
    p.drawEllipse(QPointF(37, 478), 16, 16);
    p.setPen(QPen(rgb(0x51606E), 1.5));
    // Nine ticks split the 380 px tube into ten 38 px steps, from y=128 to y=432.
    for (int i = 1; i < 10; ++i)
        p.drawLine(QPointF(46, 90 + 38 * i), QPointF(54, 90 + 38 * i));

    // Air rising from the field in ever larger, cooler bubbles.
    const QVector<QPointF> bubbles = {{370, 420}, {366, 378}, {372, 330}, {368, 275}};
    // The bubbles grow from r=16 to 31 in steps of 5. Their colour moves from deep orange to pale
    // as i/3 goes from 0 to 1.
    for (int i = 0; i < bubbles.size(); ++i) {
        const qreal r = 16 + 5 * i;
        const QColor warm = mix(rgb(0xFF6A3D), rgb(0xFFC9A0), i / 3.0);
        QRadialGradient g(bubbles[i] - QPointF(r / 3, r / 3), r * 1.3);
        g.setColorAt(0, rgb(0xFFFFFF, 170));
        // The outer colour keeps the mixed RGB but is made translucent, so the sky shows through
        // each bubble.
        g.setColorAt(1, QColor(warm.red(), warm.green(), warm.blue(), 170));
        p.setBrush(g);
        p.setPen(QPen(warm.darker(120), 2));
        p.drawEllipse(bubbles[i], r, r);
    }
    // Each arrow starts 6 px outside bubble i's right edge (22 + 5i = r + 6) and ends 6 px outside
    // the next bubble's right edge (27 + 5i). The arrows therefore hug the column's right side.
    for (int i = 0; i + 1 < bubbles.size(); ++i)
        arrow(p, bubbles[i] + QPointF(22 + 5 * i, -6), bubbles[i + 1] + QPointF(27 + 5 * i, 8), rgb(0xE2542B), 3, 11);

    // The cloud whose flat base marks the condensation level.
    p.setPen(QPen(rgb(0x2A4D75), 2.5, Qt::DashLine));
    p.drawLine(QPointF(70, condensation), QPointF(800, condensation));
    // The cumulus is centred 78 px above the condensation line.
    cloud(p, QPointF(370, condensation - 78), 330, 160, rgb(0xFFFFFF), rgb(0xC9D5E2), 6);

    // Cooler air sinking on both sides.
    const QColor cool = rgb(0x2E6FD1);
    // The two sinking-air arrows mirror each other about x ≈ 372, the column of rising bubbles.
    QPainterPath left(QPointF(190, 200));
    left.cubicTo(QPointF(150, 260), QPointF(150, 360), QPointF(185, 430));
    arrow(p, left, cool, 5, 18);
    QPainterPath right(QPointF(555, 200));
    right.cubicTo(QPointF(595, 260), QPointF(595, 360), QPointF(560, 430));
    arrow(p, right, cool, 5, 18);

    // Inset: cloud droplets, each grown around a speck of dust.
    const QPointF insetCentre(690, 330), source(450, 175);
    insetFrame(p, insetCentre, 70, source);
    p.save();
    QPainterPath disc;
    disc.addEllipse(insetCentre, 70, 70);
    p.setClipPath(disc);
    fillVertical(p, QRectF(610, 250, 160, 160), rgb(0xF4F8FC), rgb(0xD9E4EF));
    Random random(51);
    for (int i = 0; i < 16; ++i) {
        // The droplets are scattered over a 124 px square round the inset's centre. Any that fall
        // outside the 70 px disc are cut by the clip.
        const QPointF at(insetCentre.x() + random.range(-62, 62), insetCentre.y() + random.range(-62, 62));
        const qreal r = random.range(7, 14);
        QRadialGradient g(at - QPointF(r / 3, r / 3), r * 1.4);
        g.setColorAt(0, rgb(0xD6ECFF));
        g.setColorAt(1, rgb(0x4A97DD));
        p.setBrush(g);
        p.setPen(QPen(rgb(0x2D6FB0), 1.2));
        p.drawEllipse(at, r, r);
        p.setPen(Qt::NoPen);
        p.setBrush(rgb(0x6B4A2B));
        // The dust grain inside each droplet is a quarter of its radius and set slightly
        // below-right of centre.
        p.drawEllipse(at + QPointF(r * 0.1, r * 0.15), r * 0.25, r * 0.22);
    }
    p.restore();
    insetRing(p, insetCentre, 70);
    p.end();

    pic.label(s("Solo aquecido|pelo Sol"), {370, 545}, {{370, 490}});
    pic.label(s("O ar quente sobe,|se expande e esfria"), {250, 330}, {{346, 378}, {344, 330}});
    pic.label(s("Nível de condensação"), {180, 262}, {{120, condensation}, {470, condensation}});
    pic.label(s("Cúmulo"), {370, 38}, {{370, 84}}, s("tipos_nuvens"));
    pic.label(s("O ar frio desce"), {370, 462}, {{186, 428}, {559, 428}});
    pic.label(s("Gotículas em torno|de grãos de poeira"), {690, 440}, {{690, 400}}, s("gota"));
    pic.label(s("A temperatura cai|com a altitude"), {130, 110}, {{46, 120}, {46, 200}});
    pic.label(s("Calor do Sol"), {630, 150}, {{690, 95}});
    return pic;
}

namespace {

// A wisp of cirrus: a thin curved streak with a hooked end.
void cirrusWisp(QPainter& p, QPointF start, qreal length, qreal lift)
{
    QPainterPath wisp(start);
    // The first cubic rises by lift over length. The second curls past the end and hooks back to
    // 0.92 length at 1.55 lift.
    wisp.cubicTo(start + QPointF(length * 0.35, -lift * 0.2), start + QPointF(length * 0.7, -lift * 0.5),
                 start + QPointF(length, -lift));
    wisp.cubicTo(start + QPointF(length * 1.08, -lift * 1.3), start + QPointF(length * 1.02, -lift * 1.6),
                 start + QPointF(length * 0.92, -lift * 1.55));
    for (int k = 0; k < 3; ++k) {
        // Three strokes of the same curve get thinner and more opaque: 7, 4.5 and 2 px wide at
        // alpha 90, 140 and 190. Each is shifted 1.5 px lower, which gives a soft edge round a
        // brighter core.
        p.setPen(QPen(rgb(0xFFFFFF, 90 + 50 * k), 7 - 2.5 * k, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(wisp.translated(0, k * 1.5));
    }
}

// A flat sheet of cloud with soft edges.
void cloudSheet(QPainter& p, const QRectF& area, const QColor& top, const QColor& bottom)
{
    QPainterPath sheet;
    sheet.setFillRule(Qt::WindingFill);
    // A corner radius of half the height gives fully rounded ends.
    sheet.addRoundedRect(area, area.height() / 2, area.height() / 2);
    // The seed comes from the sheet's position, so sheets at different places get different bumps.
    // For example, the altostratus sheet at (660, 205) uses 865.
    Random random(uint(area.left() + area.top()));
    // Bumps are added along the top edge, leaving 20 px clear at each end. The step between bumps
    // is drawn anew each time, from 30 to 60 px.
    for (qreal x = area.left() + 20; x < area.right() - 20; x += random.range(30, 60))
        sheet.addEllipse(QPointF(x, area.top() + 4), random.range(18, 34), random.range(6, 12));
    // As with the crown, the union is simplified into one outline before filling.
    sheet = sheet.simplified();
    fillVertical(p, sheet, top, bottom);
}

}  // namespace

Picture drawCloudTypes()
{
    Picture pic(s("tipos_nuvens"), s("Tipos de Nuvens"), QSize(1000, 500));
    QPainter p(&pic.image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal ground = 448;

    // The sky stops at the ground line, and the hills drawn later fill the rest.
    fillVertical(p, QRectF(0, 0, 1000, ground), rgb(0x2C66B0), rgb(0xC8E8F8));
    // The three height bands.
    p.setPen(QPen(rgb(0xFFFFFF, 120), 1.5, Qt::DashLine));
    // The dashed lines at y=150 and y=292 split the sky into high, middle and low cloud bands.
    // Each cloud is placed inside its band.
    p.drawLine(QPointF(0, 150), QPointF(1000, 150));
    p.drawLine(QPointF(0, 292), QPointF(1000, 292));

    // High clouds: cirrus on the left, a veil of cirrostratus with a halo round the sun on the right.
    for (const auto& w : {QVector<qreal>{60, 95, 110, 30}, {150, 60, 120, 26}, {230, 110, 95, 34},
                          {300, 70, 120, 24}, {95, 130, 80, 18}})
        cirrusWisp(p, QPointF(w[0], w[1]), w[2], w[3]);
    const QPointF haloSun(850, 78);
    p.setPen(Qt::NoPen);
    // The glow fades to fully transparent at its 22 px edge, so the small sun has no hard rim.
    QRadialGradient sunGlow(haloSun, 22);
    sunGlow.setColorAt(0, rgb(0xFFFDF0));
    sunGlow.setColorAt(0.6, rgb(0xFFF2B8));
    sunGlow.setColorAt(1, rgb(0xFFF2B8, 0));
    p.setBrush(sunGlow);
    p.drawEllipse(haloSun, 22, 22);
    // The veil: a radial glow squeezed flat, so its edges fade out evenly.
    p.save();
    p.translate(820, 82);
    // Scaling y by 0.32 squeezes the 210 px circle into an ellipse about 420 px wide and 134 px
    // tall round (820, 82). The gradient is squeezed with it, so the fade-out reaches every edge
    // at once.
    p.scale(1, 0.32);
    QRadialGradient veil(QPointF(0, 0), 210);
    veil.setColorAt(0, rgb(0xFFFFFF, 130));
    veil.setColorAt(0.6, rgb(0xFFFFFF, 70));
    veil.setColorAt(1, rgb(0xFFFFFF, 0));
    p.setBrush(veil);
    p.drawEllipse(QPointF(0, 0), 210, 210);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rgb(0xFFF0D0, 170), 3));
    // The halo rings are drawn after the veil, so they stay visible over it.
    p.drawEllipse(haloSun, 52, 52);
    p.setPen(QPen(rgb(0xE9B7D9, 90), 2));
    p.drawEllipse(haloSun, 56, 56);

    // Middle clouds: rows of small altocumulus puffs, and a grey altostratus sheet.
    Random puffs(61);
    // Three rows of six puffs, 46 px apart. Each row is shifted 18 px right and 28 px down from
    // the one above, with a few pixels of jitter per puff.
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 6; ++i) {
            const QPointF c(70 + i * 46 + row * 18 + puffs.range(-5, 5), 190 + row * 28 + puffs.range(-4, 4));
            cloud(p, c, 40, 24, rgb(0xFFFFFF), rgb(0xC4CFDB), 3);
        }
    cloudSheet(p, QRectF(660, 205, 320, 50), rgb(0xD9DFE6), rgb(0x9AA6B4));

    // Low clouds: fair-weather cumulus, and a grey stratus layer hiding a hilltop.
    const QPainterPath hills = areaUnder({{0, ground}, {150, ground - 10}, {330, ground + 2}, {600, ground - 4},
                                          {760, ground - 40}, {860, ground - 56}, {1000, ground - 20}}, 500);
    fillVertical(p, hills, rgb(0x76B85A), rgb(0x3F8A3A));
    cloud(p, QPointF(120, 350), 150, 80);
    cloud(p, QPointF(290, 370), 110, 60);
    // The translucent stratus sheet spans y 352–396 on the right. It is drawn after the hills, so
    // it covers their highest part.
    cloudSheet(p, QRectF(640, 352, 360, 44), rgb(0xC9D0D8, 235), rgb(0xA3ADB8, 235));

    // The cumulonimbus: a tower through all three bands, its anvil flattened at the top.
    const qreal towerX = 505;
    // The rain is drawn before the storm cloud, so the cloud's base covers the streaks' tops.
    rain(p, QRectF(430, 400, 160, 48), 60, 62, rgb(0x5A7FA8), 0.15);
    QPainterPath storm;
    storm.setFillRule(Qt::WindingFill);
    // The anvil is a flat closed shape from y≈14 to 74. It reaches about 190 px left and 210 px
    // right of the tower.
    QPainterPath anvil(QPointF(towerX - 40, 70));
    anvil.cubicTo(QPointF(towerX - 110, 40), QPointF(towerX - 170, 36), QPointF(towerX - 190, 30));
    anvil.cubicTo(QPointF(towerX - 60, 18), QPointF(towerX + 90, 14), QPointF(towerX + 210, 26));
    anvil.cubicTo(QPointF(towerX + 170, 40), QPointF(towerX + 110, 50), QPointF(towerX + 50, 74));
    anvil.closeSubpath();
    storm.addPath(anvil);
    Random tower(63);
    // Fourteen ellipses climb from y=390 to y=70, about 24.6 px apart, with each 40 px tall, so
    // neighbours overlap. Their half-widths follow 64 + 22·sin(0.9πt): 64 at the base, about 86
    // near t=0.56, and about 71 at the top.
    for (int i = 0; i < 14; ++i) {
        const qreal t = i / 13.0;
        const qreal y = 390 - t * 320;
        const qreal w = 64 + 22 * qSin(M_PI * t * 0.9);
        storm.addEllipse(QPointF(towerX + tower.range(-14, 14), y), w, 40);
    }
    // Merging the anvil and the tower ellipses into one outline lets a single stroke and gradient
    // cover the whole cloud.
    storm = storm.simplified();
    // The shading runs from white at the anvil's top to dark grey at the tower's base, across the
    // full height of the cloud.
    QLinearGradient stormShade(0, 20, 0, 430);
    stormShade.setColorAt(0, rgb(0xFFFFFF));
    stormShade.setColorAt(0.45, rgb(0xE2E7EE));
    stormShade.setColorAt(1, rgb(0x5E6B7C));
    p.setPen(QPen(rgb(0x6F7C8C), 1.5));
    p.setBrush(stormShade);
    p.drawPath(storm);
    // A flash of lightning under the storm.
    QPolygonF bolt;
    // The bolt's zig-zag runs from the cloud base at y=402 to the ground at y=448.
    bolt << QPointF(530, 402) << QPointF(516, 424) << QPointF(528, 424) << QPointF(512, 448)
         << QPointF(540, 418) << QPointF(528, 418) << QPointF(540, 402);
    p.setPen(QPen(rgb(0xE8A400), 1));
    p.setBrush(rgb(0xFFE14D));
    p.drawPolygon(bolt);
    p.end();

    pic.label(s("Cirros"), {200, 30}, {{160, 48}, {270, 72}});
    pic.label(s("Cirrostratos|e halo"), {740, 130}, {{790, 82}, {850, 130}});
    pic.label(s("Cumulonimbo:|nuvem de tempestade"), {330, 120}, {{470, 150}, {505, 300}}, s("gota"));
    pic.label(s("Altocúmulos"), {205, 265}, {{200, 222}, {290, 246}});
    pic.label(s("Altostratos"), {820, 270}, {{820, 240}});
    pic.label(s("Cúmulos"), {100, 420}, {{120, 380}, {265, 392}}, s("nuvem"));
    pic.label(s("Estratos"), {820, 425}, {{820, 388}});
    return pic;
}

Picture drawRaindrop()
{
    Picture pic(s("gota"), s("A Gota de Chuva"), QSize(800, 600));
    QPainter p(&pic.image);
    p.setRenderHint(QPainter::Antialiasing);
    fillVertical(p, QRectF(0, 0, 800, 600), rgb(0xEAF5FC), rgb(0xB5D9F1));

    // The drops sit on one row at y=270, growing from left to right.
    const qreal row = 270;
    const QColor water = rgb(0x3C8DDE);
    // Builds a brush rather than setting it, so each drop can pass its own centre and radius. The
    // highlight sits up and to the left, and the gradient reaches 1.5 r so the darkest tone falls
    // just outside the outline.
    const auto waterBrush = [&](QPointF c, qreal r) {
        QRadialGradient g(c + QPointF(-r * 0.35, -r * 0.4), r * 1.5);
        g.setColorAt(0, rgb(0xDDF0FF));
        g.setColorAt(0.55, water.lighter(120));
        g.setColorAt(1, water.darker(125));
        return QBrush(g);
    };
    // Sets its own pen and brush, so callers must set theirs again before drawing anything else.
    const auto shine = [&](QPointF c, qreal r) {
        p.setPen(Qt::NoPen);
        p.setBrush(rgb(0xFFFFFF, 200));
        p.drawEllipse(c + QPointF(-r * 0.42, -r * 0.32), r * 0.16, r * 0.26);
    };
    // Spreads count vertical lines across 1.2 r, centred on the drop. Each runs 1.4 r long,
    // starting 18 px above the drop's top. qMax keeps the divisor at least 1 when count is 1. For
    // the small drop (r=20, count=2), the lines fall at x = 178 and 202, from y=232 up to y=204.
    const auto speedLines = [&](QPointF c, qreal r, int count) {
        p.setPen(QPen(rgb(0x6E9DC8, 170), 2.5, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < count; ++i) {
            const qreal x = c.x() - r * 0.6 + r * 1.2 * i / qMax(1, count - 1);
            p.drawLine(QPointF(x, c.y() - r - 18), QPointF(x, c.y() - r - 18 - r * 1.4));
        }
    };

    // 1. A cloud droplet, far too small to fall: shown inside a little ring.
    const QPointF tiny(80, row);
    p.setBrush(waterBrush(tiny, 4));
    p.setPen(QPen(water.darker(140), 1));
    p.drawEllipse(tiny, 4, 4);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rgb(0x7C8B99), 1.5, Qt::DashLine));
    // The dashed 18 px ring only marks where the 4 px droplet is. It gets no speed lines, matching
    // its label that it does not fall.
    p.drawEllipse(tiny, 18, 18);

    // 2. A small drop: a sphere, held round by surface tension.
    const QPointF small(190, row);
    speedLines(small, 20, 2);
    p.setBrush(waterBrush(small, 20));
    p.setPen(QPen(water.darker(150), 2));
    p.drawEllipse(small, 20, 20);
    shine(small, 20);

    // 3. A medium drop, flattened underneath by the air.
    const QPointF medium(320, row);
    speedLines(medium, 34, 3);
    // The top curve bulges about 40 px above centre, the bottom only about 21 px below. The drop
    // is about 76 px wide and 48 px tall.
    QPainterPath bun(medium + QPointF(-38, 14));
    bun.cubicTo(medium + QPointF(-44, -40), medium + QPointF(44, -40), medium + QPointF(38, 14));
    bun.cubicTo(medium + QPointF(30, 24), medium + QPointF(-30, 24), medium + QPointF(-38, 14));
    p.setBrush(waterBrush(medium, 36));
    p.setPen(QPen(water.darker(150), 2));
    p.drawPath(bun);
    shine(medium, 34);

    // 4. A large drop pushed in from below, like a bun.
    const QPointF large(480, row);
    speedLines(large, 50, 4);
    QPainterPath big(large + QPointF(-58, 22));
    big.cubicTo(large + QPointF(-66, -52), large + QPointF(66, -52), large + QPointF(58, 22));
    // The bottom is pulled up to y+8 in the middle between two lower lobes at y+22. This gives the
    // dent that the arrows below push into.
    big.cubicTo(large + QPointF(40, 30), large + QPointF(20, 8), large + QPointF(0, 8));
    big.cubicTo(large + QPointF(-20, 8), large + QPointF(-40, 30), large + QPointF(-58, 22));
    p.setBrush(waterBrush(large, 52));
    p.setPen(QPen(water.darker(150), 2));
    p.drawPath(big);
    shine(large, 50);
    // The air pushing up from below.
    for (qreal dx : {-30.0, 0.0, 30.0})
        arrow(p, large + QPointF(dx, 90), large + QPointF(dx, 36), rgb(0xE06A3B), 4, 14);

    // 5. A giant drop blown into a bag that bursts into small drops.
    const QPointF giant(670, row - 10);
    QPainterPath bag(giant + QPointF(-70, 34));
    // The outer dome peaks about 44 px above centre, the inner curve about 12 px above. What is
    // left is a thin film shaped like a bag.
    bag.cubicTo(giant + QPointF(-80, -70), giant + QPointF(80, -70), giant + QPointF(70, 34));
    bag.cubicTo(giant + QPointF(56, -28), giant + QPointF(-56, -28), giant + QPointF(-70, 34));
    QLinearGradient film(giant.x(), giant.y() - 60, giant.x(), giant.y() + 40);
    film.setColorAt(0, rgb(0x9FD0F5, 200));
    film.setColorAt(1, rgb(0x3C8DDE, 230));
    p.setBrush(film);
    p.setPen(QPen(water.darker(150), 2));
    p.drawPath(bag);
    // Its thick rim.
    p.setPen(QPen(water.darker(115), 9, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // A thick stroke along the bag's open lower edge forms the rim.
    QPainterPath rim(giant + QPointF(-70, 34));
    rim.cubicTo(giant + QPointF(-30, 44), giant + QPointF(30, 44), giant + QPointF(70, 34));
    p.drawPath(rim);
    Random spray(71);
    for (int i = 0; i < 11; ++i) {
        // Eleven small drops scatter 60–120 px below the bag and up to 80 px to each side, as the
        // burst spray.
        const QPointF c(giant.x() + spray.range(-80, 80), giant.y() + spray.range(60, 120));
        const qreal r = spray.range(5, 10);
        p.setBrush(waterBrush(c, r));
        p.setPen(QPen(water.darker(150), 1.2));
        p.drawEllipse(c, r, r);
    }

    // The drop of the drawings: never seen falling.
    const QPointF myth(110, 470);
    p.setBrush(rgb(0xFFFFFF, 120));
    p.setPen(QPen(rgb(0x5C6F82), 2.5, Qt::DashLine));
    // dropShape gives the familiar pointed shape. The red cross drawn over it marks the shape as
    // wrong.
    p.drawPath(dropShape(myth, 34));
    p.setPen(QPen(rgb(0xD8402B), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(myth + QPointF(-44, -80), myth + QPointF(44, 30));
    p.drawLine(myth + QPointF(44, -80), myth + QPointF(-44, 30));

    // A scale bar under the row of drops: one tick per millimetre, drawn at 20 pixels each.
    const qreal scaleY = 530;
    p.setPen(QPen(rgb(0x3D4C5C), 2));
    p.drawLine(QPointF(60, scaleY), QPointF(760, scaleY));
    // Thirty-six ticks at 20 px steps span x 60 to 760, and every fifth tick is twice as long. On
    // that scale the small drop's 40 px width reads as 2 mm.
    for (int i = 0; i <= 35; ++i) {
        const qreal x = 60 + 20 * i;
        p.drawLine(QPointF(x, scaleY), QPointF(x, scaleY + (i % 5 == 0 ? 14 : 7)));
    }
    // Falling: a column of arrows on the right edge.
    arrow(p, QPointF(770, 90), QPointF(770, 210), rgb(0x4C6A88), 4, 16);
    p.end();

    // Anchors point at each drawn drop or arrow. The last argument links the label to another
    // picture's key, as with "nuvem" here.
    pic.label(s("Gotícula de nuvem:|0,02 mm – não cai"), {100, 170}, {{80, 252}}, s("nuvem"));
    pic.label(s("Gota pequena:|uma esfera"), {190, 330}, {{190, 292}});
    pic.label(s("Gota média:|base achatada"), {330, 150}, {{320, 232}});
    pic.label(s("Gota grande:|forma de pão|de hambúrguer"), {500, 450}, {{500, 285}});
    pic.label(s("Gota gigante|se rompe em|gotas menores"), {660, 450}, {{640, 340}, {700, 360}});
    pic.label(s("Resistência|do ar"), {350, 390}, {{446, 340}, {476, 352}});
    pic.label(s("Forma de lágrima:|só nos desenhos!"), {250, 470}, {{150, 455}});
    // The anchors sit on the scale bar, between its ticks.
    pic.label(s("Escala: 1 traço = 1 mm"), {600, 575}, {{600, 540}, {700, 540}});
    // An empty anchor list gives this label no pointer. It only carries the link to "rio".
    pic.label(s("Para onde vai|a chuva?"), {90, 50}, {}, s("rio"));
    return pic;
}
