/*
 * Holds the pictures the content generator draws and turns each one into its outputs. A Picture
 * starts as a white image; the caller draws into it and then calls label for each legend, in the
 * same pixel coordinates. checkPicture reports hard limit violations, while layoutWarnings and
 * previewWithLegends size the legend boxes through the shared LegendMetrics and textRect, so the
 * warnings match the preview. legendFileBytes, thumbnailOf and previewWithLegends then produce the
 * files written for the picture.
 */
#include "picture.h"

#include "ansitext.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <cmath>

Picture::Picture(QString pictureName, QString pictureTitle, QSize size)
    : name(std::move(pictureName)), title(std::move(pictureTitle)),
      image(size, QImage::Format_RGB32)
{
    // A new QImage holds uninitialised pixels, so anything the drawing code leaves untouched would
    // otherwise be garbage.
    image.fill(Qt::white);
}

void Picture::label(const QString& text, QPointF center, std::initializer_list<QPointF> targets,
                    const QString& linkTo)
{
    Legend legend;
    legend.text = text;
    legend.linkTo = linkTo;
    // toPoint rounds to the nearest pixel, so (10.6, 3.2) is stored as (11, 3).
    legend.center = center.toPoint();
    for (const QPointF& target : targets)
        legend.lines.append(target.toPoint());
    legends.append(legend);
}

namespace {

// The viewer's legend geometry at a target of the picture's own size: font
// height H div 38, pen H div 480 (at least 1), margin twice the pen.
struct LegendMetrics {
    QFont font;
    int pen;
    int margin;
    // Integer division, so a 960-pixel-high picture gets pen 2, margin 4 and a 25-pixel font, and
    // one under 480 pixels still gets pen 1.
    explicit LegendMetrics(int height)
        : font(QStringLiteral("Arial")), pen(qMax(1, height / 480)), margin(2 * pen)
    {
        font.setPixelSize(height / 38);
    }
};

QString displayText(const Legend& legend)
{
    QString text = legend.text;
    // replace works on the local copy, so the stored text keeps its "|" separators for the legend
    // file.
    return text.replace(QLatin1Char('|'), QLatin1Char('\n'));
}

QRect textRect(const Legend& legend, const QFontMetrics& metrics)
{
    // Measuring against an empty rectangle gives the size the multi-line text needs; the box is
    // then centred on the legend centre, so a width of 81 puts the left edge at centre.x - 40.
    const QRect needed = metrics.boundingRect(QRect(), Qt::AlignHCenter, displayText(legend));
    const int left = legend.center.x() - needed.width() / 2;
    const int top = legend.center.y() - needed.height() / 2;
    return QRect(left, top, needed.width(), needed.height());
}

bool inside(QPoint point, QSize size)
{
    // The right and bottom limits are inclusive, so a point exactly at x == width still counts as
    // inside.
    return point.x() >= 0 && point.y() >= 0 && point.x() <= size.width() && point.y() <= size.height();
}

}  // namespace

QStringList checkPicture(const Picture& picture, const QStringList& allNames)
{
    QStringList problems;
    const auto problem = [&](const QString& what) {
        problems.append(picture.name + QStringLiteral(": ") + what);
    };
    if (picture.title.isEmpty())
        problem(QStringLiteral("no title"));
    if (picture.legends.size() > 513)
        problem(QStringLiteral("more than 513 legends"));
    for (const Legend& legend : picture.legends) {
        const QString what = QStringLiteral("legend \"%1\": ").arg(legend.text);
        if (legend.text.isEmpty())
            problem(what + QStringLiteral("empty text"));
        // "|" becomes CR LF when loaded, so it counts twice against the 255.
        if (legend.text.size() + legend.text.count(QLatin1Char('|')) > 255)
            problem(what + QStringLiteral("longer than 255 characters"));
        for (const QString& forbidden : {QStringLiteral("{"), QStringLiteral("}")})
            if (legend.text.contains(forbidden) || legend.linkTo.contains(forbidden))
                problem(what + QStringLiteral("contains a block brace"));
        for (const QString& key : {QStringLiteral("BaseRes="), QStringLiteral("Titulo=")})
            if (legend.text.contains(key, Qt::CaseInsensitive))
                problem(what + QStringLiteral("contains a top-level key"));
        if (legend.lines.size() > 20)
            problem(what + QStringLiteral("more than 20 leader lines"));
        if (!inside(legend.center, picture.image.size()))
            problem(what + QStringLiteral("centre outside the picture"));
        for (const QPoint& end : legend.lines)
            if (!inside(end, picture.image.size()))
                problem(what + QStringLiteral("leader line ends outside the picture"));
        // Empty links are skipped, and names match regardless of case, as in the self-link test
        // below.
        if (!legend.linkTo.isEmpty() && !allNames.contains(legend.linkTo, Qt::CaseInsensitive))
            problem(what + QStringLiteral("links to unknown picture \"%1\"").arg(legend.linkTo));
        if (legend.linkTo.compare(picture.name, Qt::CaseInsensitive) == 0)
            problem(what + QStringLiteral("links to its own picture"));
    }
    return problems;
}

QStringList layoutWarnings(const Picture& picture)
{
    const LegendMetrics metrics(picture.image.height());
    const QFontMetrics fontMetrics(metrics.font);
    QVector<QRect> boxes;
    for (const Legend& legend : picture.legends)
        boxes.append(textRect(legend, fontMetrics)
                         .adjusted(-metrics.margin, -metrics.margin, metrics.margin, metrics.margin));
    QStringList warnings;
    const QRect bounds(QPoint(0, 0), picture.image.size());
    // Starting j at i + 1 tests each pair once, so each touching pair gives one warning.
    for (int i = 0; i < boxes.size(); ++i) {
        if (!bounds.contains(boxes[i]))
            warnings.append(QStringLiteral("%1: box \"%2\" leaves the picture")
                                .arg(picture.name, picture.legends[i].text));
        for (int j = i + 1; j < boxes.size(); ++j)
            if (boxes[i].adjusted(-3, -3, 3, 3).intersects(boxes[j]))
                warnings.append(QStringLiteral("%1: boxes \"%2\" and \"%3\" touch")
                                    .arg(picture.name, picture.legends[i].text,
                                         picture.legends[j].text));
    }
    return warnings;
}

QByteArray legendFileBytes(const Picture& picture)
{
    QStringList lines;
    // BaseRes records the pixel size that every TextCenter and Line coordinate below refers to.
    lines << QStringLiteral("BaseRes=%1,%2").arg(picture.image.width()).arg(picture.image.height())
          << QStringLiteral("Titulo=") + picture.title;
    for (const Legend& legend : picture.legends) {
        lines << QStringLiteral("{") << QStringLiteral("Text=") + legend.text;
        // An unlinked legend simply has no LinkTo line: a missing key reads as empty.
        if (!legend.linkTo.isEmpty())
            lines << QStringLiteral("LinkTo=") + legend.linkTo;
        lines << QStringLiteral("TextCenter=%1,%2").arg(legend.center.x()).arg(legend.center.y())
              << QStringLiteral("LineCount=%1").arg(legend.lines.size());
        // Indices start at 0, so a legend with LineCount=2 writes Line0 and Line1.
        for (int i = 0; i < legend.lines.size(); ++i)
            lines << QStringLiteral("Line%1=%2,%3").arg(i).arg(legend.lines[i].x()).arg(legend.lines[i].y());
        lines << QStringLiteral("}");
    }
    return ansitext::encodeLines(lines);
}

QImage thumbnailOf(const QImage& image)
{
    const QSize box(120, 90);
    QImage thumb(box, QImage::Format_RGB32);
    thumb.fill(Qt::white);
    // Aspect ratio is kept, so an 800x400 picture becomes 120x60 and is drawn 15 pixels down, with
    // white bands above and below.
    const QImage scaled = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter p(&thumb);
    p.drawImage((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2, scaled);
    p.setPen(QColor(0xC8, 0xC8, 0xC8));
    // The rectangle is one pixel smaller than the box because a one-pixel pen draws the outline
    // one pixel wider and taller than the rectangle it is given.
    p.drawRect(0, 0, box.width() - 1, box.height() - 1);
    return thumb;
}

QImage previewWithLegends(const Picture& picture)
{
    // Painting goes onto a converted copy, so the picture's own image stays unchanged.
    QImage out = picture.image.convertToFormat(QImage::Format_RGB32);
    const LegendMetrics metrics(out.height());
    QPainter p(&out);
    p.setFont(metrics.font);
    const QFontMetrics fontMetrics(metrics.font);
    for (const Legend& legend : picture.legends) {
        const QRect text = textRect(legend, fontMetrics);
        const int m = metrics.margin;
        p.setPen(QPen(Qt::black, metrics.pen));
        // Yellow marks a plain legend and cyan marks one that links to another picture.
        p.setBrush(legend.linkTo.isEmpty() ? QColor(0xFF, 0xFF, 0x00) : QColor(0x00, 0xFF, 0xFF));
        p.drawRect(text.adjusted(-m, -m, m, m));
        p.drawText(text, Qt::AlignHCenter, displayText(legend));
        const int left = text.left(), top = text.top();
        const int right = left + text.width(), bottom = top + text.height();
        for (const QPoint& end : legend.lines) {
            // The leader starts on the box side facing its end point, level with the centre, and
            // horizontal sides take priority. For example, with centre (100,50), a box spanning x
            // 80 to 120 and an end at (200,60), the line starts at (120+m, 50). An end point
            // inside the box keeps the centre as the start.
            QPoint start = legend.center;
            if (right < end.x())
                start.setX(right + m);
            else if (end.x() < left)
                start.setX(left - m);
            else if (end.y() < top)
                start.setY(top - m);
            else if (bottom < end.y())
                start.setY(bottom + m);
            p.drawLine(start, end);
        }
    }
    return out;
}
