/*
 * Paints the program's artwork with QPainter and the drawkit helpers. The desktop icon is
 * described once, as a back-to-front list of IconShape built by desktopIconShapes; drawDesktopIcon
 * rasterises that list and desktopIconSvg writes the same list as SVG, so both outputs show one
 * picture. The cursor comes from a character grid, the small icon is painted and then snapped to
 * sixteen colours, and the banners layer gradients, waves, a drop emblem and text. Each scale
 * argument multiplies the image size and the painter's transform, so drawing coordinates stay in
 * scale-1 pixels.
 */
#include "artwork.h"

#include "drawkit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QRadialGradient>
#include <QTextStream>
#include <QtMath>
#include <optional>
#include <vector>
#include <climits>
#include <stdexcept>

using namespace drawkit;

namespace {

// The window palette the banners match.
const QColor kPaleRose = rgb(0xF9E3E3);
const QColor kRose = rgb(0xECB0B0);
const QColor kWine = rgb(0x7B1A1A);

// Pixel art: one string per row, one character per pixel, looked up in `colours`;
// a character missing from `colours` is transparent.
QImage pixelArt(const char* const rows[], int size, const QMap<char, QColor>& colours)
{
    // Starting fully transparent is what leaves unmapped characters clear.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < size; ++y) {
        const QByteArray row(rows[y]);
        // Only widths are checked; rows must hold at least size strings.
        if (row.size() != size)
            throw std::runtime_error("pixel art row " + std::to_string(y) + " is not " + std::to_string(size) + " wide");
        for (int x = 0; x < size; ++x)
            if (colours.contains(row[x]))
                image.setPixelColor(x, y, colours[row[x]]);
    }
    return image;
}

// A stylised water drop emblem: blue body, light rim, white glint.
void dropEmblem(QPainter& p, QPointF centre, qreal radius)
{
    // Saving and restoring keeps this pen and brush from leaking into the caller's later drawing.
    p.save();
    // The gradient centre sits up and left of the drop so the light comes from the top left; for
    // radius 26 it is offset by (-9.1, -7.8) with radius 44.2.
    QRadialGradient body(centre + QPointF(-radius * 0.35, -radius * 0.3), radius * 1.7);
    body.setColorAt(0, rgb(0xBEE3FB));
    body.setColorAt(0.5, rgb(0x4A9BE0));
    body.setColorAt(1, rgb(0x1D5A9E));
    p.setBrush(body);
    // The outline grows with the drop but never goes below 1.2: radius 26 gives 2.89, radius 11
    // gives 1.22.
    p.setPen(QPen(kWine, qMax<qreal>(1.2, radius / 9)));
    p.drawPath(dropShape(centre, radius));
    p.setPen(Qt::NoPen);
    p.setBrush(rgb(0xFFFFFF, 210));
    p.drawEllipse(centre + QPointF(-radius * 0.42, -radius * 0.25), radius * 0.17, radius * 0.3);
    p.restore();
}

QFont titleFont(qreal pixelSize)
{
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(qRound(pixelSize));
    font.setBold(true);
    font.setItalic(true);
    return font;
}

// Gentle waves along the bottom edge of a banner.
void bannerWaves(QPainter& p, const QSizeF& size, qreal height, int waves)
{
    // Three layers, back to front, each higher base nearer the bottom: with a height of 118 and a
    // wave height of 30 the bases are 88, 97 and 106, each swinging by 6.6.
    for (int layer = 0; layer < 3; ++layer) {
        const qreal base = size.height() - height * (1.0 - layer * 0.3);
        QPainterPath wave(QPointF(0, size.height()));
        // 200 straight segments across the width; `waves` full sine periods fit in it, and each
        // layer is phase shifted by 1.3 radians so crests do not line up.
        for (int i = 0; i <= 200; ++i) {
            const qreal x = size.width() * i / 200.0;
            const qreal y = base + height * 0.22 * qSin(2 * M_PI * waves * i / 200.0 + layer * 1.3);
            wave.lineTo(x, y);
        }
        // Returning along the bottom edge closes the area under the curve, so the fill covers
        // everything below the wave.
        wave.lineTo(size.width(), size.height());
        wave.closeSubpath();
        const QColor colour = layer == 0 ? rgb(0xECB0B0, 110) : layer == 1 ? rgb(0xE39B9B, 120) : rgb(0xFFFFFF, 120);
        fill(p, wave, colour);
    }
}

// One shape of the desktop icon: an outline filled with a colour or a
// gradient, and stroked when `strokeWidth` is above 0.
struct IconShape {
    QPainterPath path;
    QColor fill = Qt::transparent;
    // When set it takes precedence over `fill`, both when painting and in the SVG.
    std::optional<QLinearGradient> gradient;
    QColor stroke = Qt::transparent;
    qreal strokeWidth = 0;
};

// Shape coordinates are in this 256-unit space; drawDesktopIcon scales it to the requested size
// and the SVG uses it as its viewBox.
constexpr qreal kIconCanvas = 256;

QLinearGradient gradient(QPointF from, QPointF to, std::initializer_list<std::pair<qreal, QColor>> stops)
{
    QLinearGradient g(from, to);
    for (const auto& [at, colour] : stops)
        g.setColorAt(at, colour);
    return g;
}

// The shapes, back to front, on a 256 x 256 canvas.
std::vector<IconShape> desktopIconShapes()
{
    std::vector<IconShape> shapes;
    QPainterPath disc;
    disc.addEllipse(QPointF(128, 128), 119, 119);
    // The disc of radius 119 about the centre, stroked 6 wide, reaches 122 from the centre and so
    // stays inside the canvas; its gradient runs exactly from its top (9) to its bottom (247).
    shapes.push_back({disc, {}, gradient({128, 9}, {128, 247}, {{0, kPaleRose}, {1, kRose}}), kWine, 6});

    // An open book: the cover, two pages bent towards the spine, and lines of text.
    QPainterPath cover;
    cover.moveTo(26, 152);
    cover.quadTo(78, 140, 128, 164);
    cover.quadTo(178, 140, 230, 152);
    cover.lineTo(230, 206);
    cover.quadTo(178, 196, 128, 220);
    cover.quadTo(78, 196, 26, 206);
    cover.closeSubpath();
    shapes.push_back({cover, rgb(0x8E2323), {}, kWine, 4});
    // side -1 draws the left page and +1 mirrors it about the spine at x 128: x(88) is 40 on the
    // left and 216 on the right.
    for (const int side : {-1, 1}) {
        const auto x = [side](qreal fromSpine) { return 128 + side * fromSpine; };
        QPainterPath page;
        page.moveTo(x(88), 142);
        page.quadTo(x(44), 130, x(4), 152);
        page.lineTo(x(4), 208);
        page.quadTo(x(44), 188, x(88), 198);
        page.closeSubpath();
        shapes.push_back({page, rgb(0xFFFFFF), {}, rgb(0x8A8A8A), 3});
        QPainterPath lines;
        for (int i = 0; i < 3; ++i) {
            const qreal y = 156 + i * 13;
            lines.moveTo(x(76), y);
            lines.quadTo(x(44), y - 8, x(16), y + 8);
        }
        // A transparent fill paints nothing here and becomes fill="none" in the SVG, so only the
        // strokes show.
        shapes.push_back({lines, Qt::transparent, {}, rgb(0xB4B4B4), 4});
    }

    // A drop above it, lit from the top left.
    const QPointF centre(128, 96);
    const qreal radius = 40;
    // The drop's gradient runs diagonally from (88, 20) to (152, 136), beyond the drop's top left
    // towards its lower right.
    shapes.push_back({dropShape(centre, radius), {},
                      gradient(centre + QPointF(-radius, -radius * 1.9), centre + QPointF(radius * 0.6, radius),
                               {{0, rgb(0xBEE3FB)}, {0.5, rgb(0x4A9BE0)}, {1, rgb(0x1D5A9E)}}),
                      rgb(0x173F73), 5});
    QPainterPath glint;
    glint.addEllipse(centre + QPointF(-radius * 0.42, -radius * 0.2), radius * 0.17, radius * 0.32);
    shapes.push_back({glint, rgb(0xFFFFFF, 215), {}, Qt::transparent, 0});
    return shapes;
}

QString svgNumber(qreal value)
{
    // Two decimals, then a trailing run of zeros and any dot before it is removed: 12.50 gives
    // "12.5", 128.00 gives "128", 0.30 gives "0.3".
    return QString::number(value, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

QString svgColour(const QColor& colour)
{
    // Alpha is dropped here; callers write it separately as fill-opacity where it matters.
    return colour.name(QColor::HexRgb);
}

// The outline as SVG path data; Qt keeps arcs and quadratic curves as cubic
// ones. A figure that ends where it began is closed, so its stroke joins there.
QString svgPathData(const QPainterPath& path)
{
    QStringList parts;
    QPointF figureStart, last;
    // Closed paths from closeSubpath or addEllipse end on their start point and so get Z, while
    // the open text strokes do not.
    const auto closeFigure = [&] {
        if (!parts.isEmpty() && last == figureStart)
            parts << QStringLiteral("Z");
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString point = svgNumber(e.x) + QLatin1Char(' ') + svgNumber(e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            closeFigure();
            figureStart = e;
            parts << QStringLiteral("M ") + point;
            break;
        case QPainterPath::LineToElement:
            parts << QStringLiteral("L ") + point;
            break;
        // A curve element is followed by two data elements, giving "C x1 y1 x2 y2 x3 y3".
        case QPainterPath::CurveToElement:
            parts << QStringLiteral("C ") + point;
            break;
        case QPainterPath::CurveToDataElement:
            parts << point;
            break;
        }
        // Updated for every element, so at the next MoveTo it holds the end of the figure just
        // finished.
        last = e;
    }
    closeFigure();
    return parts.join(QLatin1Char(' '));
}

QString svgPaint(const QColor& colour)
{
    // Fully transparent paint, the IconShape default, is written as "none" rather than as a
    // colour.
    if (colour.alpha() == 0)
        return QStringLiteral("none");
    return svgColour(colour);
}

}  // namespace

QImage drawDesktopIcon(int size)
{
    // Painting happens in premultiplied form and the result is converted to plain ARGB32 at the
    // end.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // For a size of 48 the factor is 0.1875, so the 256-unit shapes fill the image exactly.
    p.scale(size / kIconCanvas, size / kIconCanvas);
    for (const IconShape& shape : desktopIconShapes()) {
        p.setBrush(shape.gradient ? QBrush(*shape.gradient) : QBrush(shape.fill));
        if (shape.strokeWidth > 0)
            p.setPen(QPen(shape.stroke, shape.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            p.setPen(Qt::NoPen);
        p.drawPath(shape.path);
    }
    // The painter must finish before the image is converted.
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QByteArray desktopIconSvg()
{
    QString svg;
    QTextStream out(&svg);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
    const std::vector<IconShape> shapes = desktopIconShapes();
    out << "  <defs>\n";
    // Gradient ids use the shape's index, so each path can name its own; here only the disc and
    // the drop have one, giving g0 and g6.
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (!shapes[i].gradient)
            continue;
        const QLinearGradient& g = *shapes[i].gradient;
        // userSpaceOnUse puts gradient ends in canvas coordinates, the same units the
        // QLinearGradient was given.
        out << "    <linearGradient id=\"g" << i << "\" gradientUnits=\"userSpaceOnUse\" x1=\""
            << svgNumber(g.start().x()) << "\" y1=\"" << svgNumber(g.start().y()) << "\" x2=\""
            << svgNumber(g.finalStop().x()) << "\" y2=\"" << svgNumber(g.finalStop().y()) << "\">\n";
        // svgColour writes only RGB, so the alpha of a stop is not carried over.
        for (const QGradientStop& stop : g.stops())
            out << "      <stop offset=\"" << svgNumber(stop.first) << "\" stop-color=\"" << svgColour(stop.second)
                << "\"/>\n";
        out << "    </linearGradient>\n";
    }
    out << "  </defs>\n";
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const IconShape& shape = shapes[i];
        out << "  <path d=\"" << svgPathData(shape.path) << "\"";
        if (shape.gradient)
            out << " fill=\"url(#g" << i << ")\"";
        else
            out << " fill=\"" << svgPaint(shape.fill) << "\"";
        // Partial alpha needs its own attribute because the colour is written without it: the
        // glint's 215 becomes fill-opacity "0.84".
        if (shape.fill.alpha() != 0 && shape.fill.alpha() != 255 && !shape.gradient)
            out << " fill-opacity=\"" << svgNumber(shape.fill.alphaF()) << "\"";
        // Qt paths default to the odd-even rule, so these shapes are written with evenodd to fill
        // the same way.
        if (shape.path.fillRule() == Qt::OddEvenFill)
            out << " fill-rule=\"evenodd\"";
        if (shape.strokeWidth > 0)
            out << " stroke=\"" << svgPaint(shape.stroke) << "\" stroke-width=\"" << svgNumber(shape.strokeWidth)
                << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";
        out << "/>\n";
    }
    out << "</svg>\n";
    out.flush();
    // UTF-8 matches the encoding named in the XML declaration.
    return svg.toUtf8();
}

QImage drawHandCursor(int scale)
{
    // The hot spot (6, 0) is the black pixel at the top of the index finger.
    static const char* const rows[32] = {
        ".....XXXX.......................",
        "....XooooX......................",
        "....XooooX......................",
        "....XooooX......................",
        "....XooooX......................",
        "....XooooX......................",
        "....XooooXXXX...................",
        "....XooooXoooXXXX...............",
        "....XooooXoooXoooXXX............",
        "....XooooXoooXoooXooX...........",
        ".XX.XooooXoooXoooXooX...........",
        "XooXXooooXoooXoooXooX...........",
        "XoooXoooooooooooooooX...........",
        "XooooXooooooooooooooX...........",
        ".XooooXoooooooooooooX...........",
        "..XooooooooooooooooooX..........",
        "...XoooooooooooooooooX..........",
        "....XooooooooooooooooX..........",
        "....XooooooooooooooooX..........",
        ".....XoooooooooooooooX..........",
        ".....XooooooooooooooX...........",
        "......XoooooooooooooX...........",
        "......XoooooooooooooX...........",
        "......XXXXXXXXXXXXXXX...........",
        "......XoooooooooooooX...........",
        "......XoooooooooooooX...........",
        "......XoooooooooooooX...........",
        "......XXXXXXXXXXXXXXX...........",
        "................................",
        "................................",
        "................................",
        "................................",
    };
    // X becomes black, o white, and the dots, absent from the map, stay transparent.
    const QImage hand = pixelArt(rows, 32, {{'X', Qt::black}, {'o', Qt::white}});
    // Pixel art grows pixel by pixel: each becomes a square of `scale` pixels.
    return scale == 1 ? hand : hand.scaled(hand.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage drawIcon(int scale)
{
    // Only colours of the 16-colour VGA palette, drawn without smoothing.
    const QColor navy = rgb(0x000080), blue = rgb(0x0000FF), aqua = rgb(0x00FFFF), white = rgb(0xFFFFFF);
    const QColor maroon = rgb(0x800000), silver = rgb(0xC0C0C0), gray = rgb(0x808080), black = rgb(0x000000);
    // The image is scale times larger while the painter's scale keeps coordinates on the 32-pixel
    // grid.
    QImage image(32 * scale, 32 * scale, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // No antialiasing, so edges produce solid pixels rather than blends of the palette colours.
    p.setRenderHint(QPainter::Antialiasing, false);
    if (scale != 1)
        p.scale(scale, scale);

    // An open book.
    QPolygonF cover;
    cover << QPointF(0, 20) << QPointF(15, 23) << QPointF(16, 23) << QPointF(31, 20) << QPointF(31, 29)
          << QPointF(16, 31) << QPointF(15, 31) << QPointF(0, 29);
    p.setPen(black);
    p.setBrush(maroon);
    p.drawPolygon(cover);
    QPolygonF left, right;
    left << QPointF(2, 18) << QPointF(15, 21) << QPointF(15, 28) << QPointF(2, 26);
    right << QPointF(16, 21) << QPointF(29, 18) << QPointF(29, 26) << QPointF(16, 28);
    p.setPen(gray);
    p.setBrush(white);
    p.drawPolygon(left);
    p.drawPolygon(right);
    p.setPen(silver);
    for (int i = 0; i < 3; ++i) {
        // The lines slope down towards the spine on both pages, following the pages' own slant.
        p.drawLine(QPointF(4, 21 + i * 2), QPointF(13, 23 + i * 2));
        p.drawLine(QPointF(18, 23 + i * 2), QPointF(27, 21 + i * 2));
    }

    // A drop above it.
    // A drop above it, as a polygon so that no curve leaves stray pixels.
    QPolygon drop;
    drop << QPoint(16, 1) << QPoint(18, 5) << QPoint(20, 8) << QPoint(22, 11) << QPoint(22, 15) << QPoint(20, 18)
         << QPoint(17, 19) << QPoint(15, 19) << QPoint(12, 18) << QPoint(10, 15) << QPoint(10, 11) << QPoint(12, 8)
         << QPoint(14, 5);
    p.setPen(navy);
    p.setBrush(blue);
    p.drawPolygon(drop);
    p.setPen(Qt::NoPen);
    p.setBrush(aqua);
    // The aqua strips and white dot form a highlight on the drop's upper left.
    p.drawRect(QRect(11, 11, 2, 5));
    p.drawRect(QRect(12, 9, 2, 2));
    p.setBrush(white);
    p.drawRect(QRect(12, 12, 1, 2));
    p.end();

    // Snap any stray pixel to the palette, so the 16-colour look holds whatever the rasteriser did.
    const QColor palette[] = {rgb(0x000000), rgb(0x800000), rgb(0x008000), rgb(0x808000), rgb(0x000080),
                              rgb(0x800080), rgb(0x008080), rgb(0xC0C0C0), rgb(0x808080), rgb(0xFF0000),
                              rgb(0x00FF00), rgb(0xFFFF00), rgb(0x0000FF), rgb(0xFF00FF), rgb(0x00FFFF),
                              rgb(0xFFFFFF)};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Half-transparent pixels become fully transparent; all others become fully opaque
            // palette colours.
            if (c.alpha() < 128) {
                image.setPixelColor(x, y, Qt::transparent);
                continue;
            }
            int best = 0, bestDistance = INT_MAX;
            // Nearest palette entry by squared RGB distance, ties going to the earlier entry:
            // (100, 100, 100) lies 2352 from gray and 25392 from silver, so it becomes gray.
            for (int i = 0; i < 16; ++i) {
                const int dr = c.red() - palette[i].red(), dg = c.green() - palette[i].green(),
                          db = c.blue() - palette[i].blue();
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = i;
                }
            }
            image.setPixelColor(x, y, palette[best]);
        }
    return image;
}

QImage drawMainBanner(int scale)
{
    const QSize size(1280, 118);
    // The image is not cleared; the background fill below covers every pixel.
    QImage image(size * scale, QImage::Format_ARGB32);
    QPainter p(&image);
    if (scale != 1)
        p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient background(0, 0, size.width(), 0);
    background.setColorAt(0, kPaleRose);
    background.setColorAt(0.55, rgb(0xF6D6D6));
    background.setColorAt(1, kRose);
    p.fillRect(QRect(QPoint(0, 0), size), background);

    // Soft bubbles rising on the right-hand side.
    Random random(201);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 26; ++i) {
        // Bubbles are placed only from x 520 on, keeping the emblem and title on the left clear.
        const QPointF at(random.range(520, 1270), random.range(8, 100));
        const qreal r = random.range(4, 18);
        // The bright centre is shifted up and left by a third of the radius so each bubble looks
        // lit from there.
        QRadialGradient g(at - QPointF(r / 3, r / 3), r * 1.3);
        g.setColorAt(0, rgb(0xFFFFFF, 170));
        g.setColorAt(1, rgb(0xFFFFFF, 25));
        p.setBrush(g);
        p.drawEllipse(at, r, r);
    }
    bannerWaves(p, size, 30, 5);

    dropEmblem(p, QPointF(62, 66), 26);
    const QFont title = titleFont(64);
    p.setFont(title);
    // A pale copy 3 pixels down and right, drawn first, stands out behind the wine-coloured title.
    p.setPen(rgb(0xFFFFFF, 200));
    p.drawText(QPointF(113, 76), QStringLiteral("Tessaly"));
    p.setPen(kWine);
    p.drawText(QPointF(110, 73), QStringLiteral("Tessaly"));
    // The title's measured width places the subtitle 8 pixels after its end, at 118 plus that
    // width.
    const qreal titleWidth = QFontMetricsF(title).horizontalAdvance(QStringLiteral("Tessaly"));
    QFont subtitle(QStringLiteral("Liberation Sans"));
    subtitle.setPixelSize(17);
    subtitle.setItalic(true);
    p.setFont(subtitle);
    p.setPen(rgb(0x8E3A3A));
    p.drawText(QPointF(118 + titleWidth, 72), QString::fromUtf8("guia ilustrado das águas"));
    p.setPen(QPen(kWine, 2));
    // A 2-pixel rule centred on the last row marks the banner's bottom edge.
    p.drawLine(QPointF(0, size.height() - 1), QPointF(size.width(), size.height() - 1));
    p.end();
    return image;
}

QImage drawViewerBanner(int scale)
{
    const QSize size(632, 41);
    QImage image(size * scale, QImage::Format_ARGB32);
    QPainter p(&image);
    if (scale != 1)
        p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Rose under the name on the left, fading to the plain pale rose the
    // picture's title is written on at the right.
    QLinearGradient background(0, 0, size.width(), 0);
    background.setColorAt(0, kRose);
    background.setColorAt(0.35, kPaleRose);
    background.setColorAt(1, kPaleRose);
    p.fillRect(QRect(QPoint(0, 0), size), background);
    // The wave's colour fades to nothing by 45 % of the width, just before the wave itself ends at
    // the middle.
    QLinearGradient waveFade(0, 0, size.width(), 0);
    waveFade.setColorAt(0, rgb(0xE39B9B, 150));
    waveFade.setColorAt(0.45, rgb(0xE39B9B, 0));
    QPainterPath wave(QPointF(0, 41));
    for (int i = 0; i <= 120; ++i)
        wave.lineTo(size.width() * 0.5 * i / 120.0, 33 + 3 * qSin(2 * M_PI * 3 * i / 120.0));
    wave.lineTo(size.width() * 0.5, 41);
    wave.closeSubpath();
    fill(p, wave, waveFade);

    dropEmblem(p, QPointF(20, 24), 11);
    const QFont title = titleFont(28);
    p.setFont(title);
    p.setPen(kWine);
    p.drawText(QPointF(40, 30), QStringLiteral("Tessaly"));
    p.setPen(QPen(kWine, 1));
    // At 40.5 a 1-pixel pen covers exactly the last row of pixels.
    p.drawLine(QPointF(0, size.height() - 0.5), QPointF(size.width(), size.height() - 0.5));
    p.end();
    return image;
}
