#include "canvas.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Windows ends a text line at CR LF, and also at a lone CR or LF; splitting
// the same way keeps a cut-off text (a CR without its LF) from drawing a
// stray glyph. Every break starts a line, so "a\r\n" is two lines, the second
// empty, and "" is one empty line.
QStringList paragraphsOf(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text[i + 1].unicode() == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

int advanceOf(const QFontMetrics& metrics, QStringView text)
{
    return metrics.horizontalAdvance(text.toString());
}

// Greedy word wrapping at blanks, as a word-breaking calc-rect call does it:
// a line takes as many words as fit in `width`; the blanks where a line
// breaks are dropped; a word wider than `width` stands alone on its line and
// sticks out rather than being cut.
void wrapParagraph(const QFontMetrics& metrics, const QString& paragraph, int width, QStringList& out)
{
    const qsizetype size = paragraph.size();
    qsizetype start = 0;
    while (true) {
        // The candidate line ends before the blanks that follow a word.
        qsizetype fitEnd = -1;    // end of the longest prefix that fits
        qsizetype resume = size;  // where the next line starts
        qsizetype i = start;
        while (i < size) {
            // Skip to the end of the next word (blanks before it belong to the line).
            while (i < size && paragraph[i] == QLatin1Char(' '))
                ++i;
            while (i < size && paragraph[i] != QLatin1Char(' '))
                ++i;
            const int lineWidth = advanceOf(metrics, QStringView(paragraph).mid(start, i - start));
            if (lineWidth > width && fitEnd >= 0)
                break;
            fitEnd = i;
            if (lineWidth > width)
                break;  // a single word wider than the line
        }
        if (fitEnd < 0)
            fitEnd = size;
        resume = fitEnd;
        while (resume < size && paragraph[resume] == QLatin1Char(' '))
            ++resume;
        if (resume >= size) {
            // The last line keeps its own trailing blanks, as they were written.
            out.append(paragraph.mid(start));
            return;
        }
        out.append(paragraph.mid(start, fitEnd - start));
        start = resume;
    }
}

QStringList layoutLines(const QFontMetrics& metrics, const QString& text, bool wordBreak, int width)
{
    const QStringList paragraphs = paragraphsOf(text);
    if (!wordBreak)
        return paragraphs;
    QStringList lines;
    for (const QString& paragraph : paragraphs)
        wrapParagraph(metrics, paragraph, width, lines);
    return lines;
}

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter) : painter_(painter)
{
    // Lines and box outlines are drawn hard-edged, to the pixel, as on the
    // Windows canvas; only text keeps its smoothing.
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

void PainterCanvas::setPen(int width, QColor color)
{
    // Wide pens end and join round, as a wide pen of the Windows canvas does.
    painter_.setPen(QPen(color, std::max(width, 1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void PainterCanvas::setBrushSolid(QColor color)
{
    painter_.setBrush(QBrush(color, Qt::SolidPattern));
}

void PainterCanvas::setBrushClear()
{
    painter_.setBrush(Qt::NoBrush);
}

void PainterCanvas::setFont(const QString& face, int characterHeight)
{
    QFont font(face);
    // A pixel size is taken in the device's own pixels, also on a printer.
    // A height below one pixel would be refused by Qt; the smallest font
    // stands in for it, so a tiny target gets tiny (unreadable) legends.
    font.setPixelSize(std::max(characterHeight, 1));
    painter_.setFont(font);
}

void PainterCanvas::setFontPoints(const QString& face, int points)
{
    // Whole pixels, as the Windows canvas converts a point size: a font of
    // 11 points at 1200 dpi is 183 pixels high, not 183.33.
    const int dpi = painter_.device() ? painter_.device()->logicalDpiY() : 96;
    setFont(face, int(std::lround(points * double(dpi) / 72.0)));
}

QRect PainterCanvas::measureText(const QRect& start, const QString& text, bool wordBreak) const
{
    const QFontMetrics metrics = painter_.fontMetrics();
    const QStringList lines = layoutLines(metrics, text, wordBreak, start.width());
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return QRect(start.left(), start.top(), width, int(lines.size()) * metrics.height());
}

void PainterCanvas::drawText(const QRect& rect, const QString& text, TextAlign align, bool wordBreak)
{
    const QFontMetrics metrics = painter_.fontMetrics();
    const QStringList lines = layoutLines(metrics, text, wordBreak, rect.width());
    const int lineHeight = metrics.height();
    const QPen savedPen = painter_.pen();
    const QBrush background = painter_.brush();
    // The text colour belongs to the font, not to the pen of the lines.
    painter_.setPen(QPen(textColor_));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineWidth = metrics.horizontalAdvance(lines[i]);
        const int x = align == TextAlign::Center ? rect.left() + (rect.width() - lineWidth) / 2 : rect.left();
        const int top = rect.top() + i * lineHeight;
        // With a solid brush the text is drawn on its own background, as
        // the Windows canvas does; with a clear brush it is transparent.
        if (background.style() != Qt::NoBrush)
            painter_.fillRect(QRect(x, top, lineWidth, lineHeight), background);
        painter_.drawText(QPoint(x, top + metrics.ascent()), lines[i]);
    }
    painter_.setPen(savedPen);
}

void PainterCanvas::rectangle(int left, int top, int right, int bottom)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    const QRect area(QPoint(left, top), QPoint(right - 1, bottom - 1));
    if (area.isEmpty())
        return;
    if (painter_.brush().style() != Qt::NoBrush)
        painter_.fillRect(area, painter_.brush());
    const QPen pen = painter_.pen();
    if (pen.style() == Qt::NoPen)
        return;
    // The outline lies inside the area, so a box never grows with its pen;
    // drawn as four bands it is exact to the pixel on every device.
    const int w = std::max(pen.width(), 1);
    const QBrush ink(pen.color());
    if (2 * w >= area.width() || 2 * w >= area.height()) {
        painter_.fillRect(area, ink);
        return;
    }
    painter_.fillRect(QRect(area.left(), area.top(), area.width(), w), ink);
    painter_.fillRect(QRect(area.left(), area.bottom() - w + 1, area.width(), w), ink);
    painter_.fillRect(QRect(area.left(), area.top() + w, w, area.height() - 2 * w), ink);
    painter_.fillRect(QRect(area.right() - w + 1, area.top() + w, w, area.height() - 2 * w), ink);
}

void PainterCanvas::line(QPoint from, QPoint to)
{
    painter_.drawLine(from, to);
}

void PainterCanvas::stretchDraw(const QRect& target, const QImage& picture)
{
    if (target.isEmpty() || picture.isNull())
        return;
    // Printers and PDF files get the picture as it is and scale it at their
    // own resolution.
    const auto drawFiltered = [&] {
        painter_.save();
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter_.drawImage(target, picture);
        painter_.restore();
    };
    const bool raster = painter_.paintEngine() && painter_.paintEngine()->type() == QPaintEngine::Raster;
    if (!raster) {
        drawFiltered();
        return;
    }
    if (target.size() == picture.size()) {
        painter_.drawImage(target.topLeft(), picture);
        return;
    }
    const bool shrinking = target.width() <= picture.width() && target.height() <= picture.height();
    if (!shrinking) {
        // Enlarging: bilinear filtering while painting is enough.
        drawFiltered();
        return;
    }
    // Shrinking a photograph by plain sampling leaves jagged edges and moiré,
    // so it is averaged. Averaging from the full picture costs tens of
    // milliseconds per redraw for a large photo (and far more for 24-bit
    // pictures, which are converted whole first), so a large picture is first
    // sampled down to twice the target size, which is cheap, and then averaged:
    // four samples per target pixel keep the edges smooth.
    QImage source = picture;
    const QSize twice = target.size() * 2;
    if (picture.width() > twice.width() || picture.height() > twice.height())
        source = picture.scaled(twice.boundedTo(picture.size()), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32_Premultiplied)
        source = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                  : QImage::Format_RGB32);
    painter_.drawImage(target.topLeft(),
                       source.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace platform
