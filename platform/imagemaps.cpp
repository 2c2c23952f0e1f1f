/*
 * Reads `<img>`, `<map>` and `<area>` tags straight from HTML text, and tests points against the
 * areas of a map. readTag parses one tag into its lower-cased name and its attributes, keeping
 * each value's place in the text. forEachTag walks every tag through a visitor, skipping comments,
 * declarations, and the bodies of scripts and styles. scanImageLinks uses that walk to list images
 * in text order and to gather the areas of each named map. areaContains and areaAt hit-test points
 * against those areas. withDoubleQuotedAttributes uses the recorded value positions to rewrite
 * single-quoted values and copies everything else as it stands.
 */
#include "imagemaps.h"

#include <QPolygon>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <functional>

namespace platform {
namespace {

struct Attribute {
    QString name;   // lower-cased
    QString value;  // as written, entities not decoded
    QChar quote;    // '"', '\'' or nothing
    // Both positions stay -1 for an attribute written without "=", such as a bare ismap.
    qsizetype valueStart = -1;  // where the value begins in the text, its quotes included
    qsizetype valueEnd = -1;    // one past its end, its quotes included
};

struct Tag {
    QString name;  // lower-cased; "/map" for a closing tag
    QList<Attribute> attributes;
    qsizetype end = 0;  // one past the ">"

    // Names are stored lower-cased, so `wanted` must be lower-case; with repeated attributes the
    // first one is returned.
    const Attribute* attribute(const QString& wanted) const
    {
        for (const Attribute& attribute : attributes) {
            if (attribute.name == wanted)
                return &attribute;
        }
        return nullptr;
    }
};

// Letters of any script, digits and other punctuation all count as name characters; only spaces,
// ">", "=", "/", quotes and "<" end a name.
bool isNameChar(QChar c)
{
    return !c.isSpace() && c != QLatin1Char('>') && c != QLatin1Char('=') && c != QLatin1Char('/')
           && c != QLatin1Char('"') && c != QLatin1Char('\'') && c != QLatin1Char('<');
}

// Reads the tag opening at `start` (the "<").
Tag readTag(const QString& html, qsizetype start)
{
    Tag tag;
    qsizetype i = start + 1;
    const qsizetype length = html.size();
    const bool closing = i < length && html[i] == QLatin1Char('/');
    if (closing)
        ++i;
    const qsizetype nameStart = i;
    while (i < length && isNameChar(html[i]))
        ++i;
    // "</MAP >" gives "/map" and "<IMG" gives "img".
    tag.name = (closing ? QStringLiteral("/") : QString()) + html.mid(nameStart, i - nameStart).toLower();
    while (i < length && html[i] != QLatin1Char('>')) {
        // A "/" between attributes is skipped, so "<img ismap/>" ends cleanly.
        if (html[i].isSpace() || html[i] == QLatin1Char('/')) {
            ++i;
            continue;
        }
        Attribute attribute;
        const qsizetype attributeStart = i;
        while (i < length && isNameChar(html[i]))
            ++i;
        // A character that can start no name is stepped over, so the loop always advances.
        if (i == attributeStart) {
            ++i;  // a stray quote or "="
            continue;
        }
        attribute.name = html.mid(attributeStart, i - attributeStart).toLower();
        // Spaces are looked past only to find "="; without one, i stays at the name's end and the
        // attribute has no value.
        qsizetype j = i;
        while (j < length && html[j].isSpace())
            ++j;
        if (j < length && html[j] == QLatin1Char('=')) {
            ++j;
            while (j < length && html[j].isSpace())
                ++j;
            attribute.valueStart = j;
            // Inside quotes, a ">" does not end the tag, because the scan jumps straight to the
            // closing quote.
            if (j < length && (html[j] == QLatin1Char('"') || html[j] == QLatin1Char('\''))) {
                attribute.quote = html[j];
                const qsizetype close = html.indexOf(attribute.quote, j + 1);
                // An unclosed quote takes the rest of the text as the value, and the tag then ends
                // at the end of the text.
                const qsizetype valueEnd = close < 0 ? length : close;
                attribute.value = html.mid(j + 1, valueEnd - j - 1);
                j = close < 0 ? length : close + 1;
            } else {
                const qsizetype valueStart = j;
                // An unquoted value runs to a space or ">", so "href=a/b>" keeps its slash.
                while (j < length && !html[j].isSpace() && html[j] != QLatin1Char('>'))
                    ++j;
                attribute.value = html.mid(valueStart, j - valueStart);
            }
            attribute.valueEnd = j;
            i = j;
        }
        tag.attributes.append(attribute);
    }
    // A tag without ">" ends at the end of the text, so forEachTag stops after it.
    tag.end = i < length ? i + 1 : length;
    return tag;
}

// Walks the tags of a text, skipping comments, declarations and the insides
// of scripts and styles, which hold no tags of the text.
void forEachTag(const QString& html, const std::function<void(const Tag&, qsizetype start)>& visit)
{
    qsizetype i = 0;
    while ((i = html.indexOf(QLatin1Char('<'), i)) >= 0) {
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype close = html.indexOf(QLatin1String("-->"), i + 4);
            i = close < 0 ? html.size() : close + 3;
            continue;
        }
        // Declarations such as "<!DOCTYPE" and processing instructions such as "<?xml" end at
        // their first ">".
        if (i + 1 < html.size() && (html[i + 1] == QLatin1Char('!') || html[i + 1] == QLatin1Char('?'))) {
            const qsizetype close = html.indexOf(QLatin1Char('>'), i);
            i = close < 0 ? html.size() : close + 1;
            continue;
        }
        const Tag tag = readTag(html, i);
        visit(tag, i);
        i = tag.end;
        if (tag.name == QLatin1String("script") || tag.name == QLatin1String("style")) {
            // The scan resumes at "</script" or "</style" in any case, so the closing tag is
            // itself visited as "/script" or "/style". An unclosed one hides the rest of the text.
            const qsizetype close = html.indexOf(QStringLiteral("</") + tag.name, i, Qt::CaseInsensitive);
            i = close < 0 ? html.size() : close;
        }
    }
}

// An attribute's value with its entities decoded exactly as the view decodes
// a link's target.
QString decoded(const QString& value)
{
    // Without "&" there is nothing to decode, so no document is built.
    if (!value.contains(QLatin1Char('&')))
        return value;
    QString quoted = value;
    // Escaping '"' keeps a value that came from single quotes inside the href's double quotes.
    quoted.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    QTextDocument document;
    document.setHtml(QStringLiteral("<a href=\"") + quoted + QStringLiteral("\">x</a>"));
    for (auto it = document.firstBlock().begin(); !it.atEnd(); ++it) {
        const QString href = it.fragment().charFormat().anchorHref();
        // When no fragment carries a non-empty href, the value is returned undecoded.
        if (!href.isEmpty())
            return href;
    }
    return value;
}

QList<int> coordinatesOf(const QString& text)
{
    // Numbers are split on runs of spaces and commas, so "10, 20 ,30" gives three parts.
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    QList<int> numbers;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts))
        numbers.append(int(part.toDouble()));
    return numbers;
}

ImageMapArea::Shape shapeOf(QString name)
{
    name = name.trimmed().toLower();
    // Prefixes accept both "circle" and "circ", and both "poly" and "polygon"; any other name,
    // unknown ones included, means a rectangle.
    if (name.startsWith(QLatin1String("circ")))
        return ImageMapArea::Shape::Circle;
    if (name.startsWith(QLatin1String("poly")))
        return ImageMapArea::Shape::Poly;
    if (name == QLatin1String("default"))
        return ImageMapArea::Shape::Default;
    return ImageMapArea::Shape::Rect;
}

}  // namespace

HtmlImageLinks scanImageLinks(const QString& html)
{
    HtmlImageLinks links;
    // The map whose areas are being collected; inMap is false outside a map and inside a repeated
    // one.
    QString openMap;
    bool inMap = false;
    forEachTag(html, [&](const Tag& tag, qsizetype) {
        if (tag.name == QLatin1String("img")) {
            HtmlImageTag image;
            if (const Attribute* source = tag.attribute(QStringLiteral("src")))
                image.source = decoded(source->value);
            if (const Attribute* useMap = tag.attribute(QStringLiteral("usemap"))) {
                QString name = decoded(useMap->value).trimmed();
                // usemap="#Rios" becomes "rios"; a name without "#" is kept as it is.
                if (name.startsWith(QLatin1Char('#')))
                    name.remove(0, 1);
                image.useMap = name.toLower();
            }
            // Only the presence of ismap counts, whatever value it has.
            image.isMap = tag.attribute(QStringLiteral("ismap")) != nullptr;
            links.images.append(image);
        } else if (tag.name == QLatin1String("map")) {
            const Attribute* name = tag.attribute(QStringLiteral("name"));
            if (!name)
                name = tag.attribute(QStringLiteral("id"));
            // A map with neither name nor id is filed under the empty name.
            openMap = name ? decoded(name->value).trimmed().toLower() : QString();
            inMap = true;
            // The first map of a name is the one used.
            if (links.maps.contains(openMap))
                inMap = false;
            else
                links.maps.insert(openMap, {});
        } else if (tag.name == QLatin1String("/map")) {
            inMap = false;
        } else if (tag.name == QLatin1String("area") && inMap) {
            // Areas are kept only inside an open map that was the first one of its name.
            ImageMapArea area;
            if (const Attribute* shape = tag.attribute(QStringLiteral("shape")))
                area.shape = shapeOf(shape->value);
            if (const Attribute* coords = tag.attribute(QStringLiteral("coords")))
                area.coords = coordinatesOf(coords->value);
            const Attribute* href = tag.attribute(QStringLiteral("href"));
            // nohref wins over href: the area is kept with an empty href, so it still covers its
            // shape.
            if (href && !tag.attribute(QStringLiteral("nohref")))
                area.href = decoded(href->value);
            // openMap was inserted into maps when its map opened, so this appends to an existing
            // list.
            links.maps[openMap].append(area);
        }
    });
    return links;
}

bool areaContains(const ImageMapArea& area, QPoint point)
{
    const QList<int>& c = area.coords;
    switch (area.shape) {
    case ImageMapArea::Shape::Default:
        return true;
    case ImageMapArea::Shape::Rect:
        // With fewer than four coordinates a rectangle contains nothing; its corners may come in
        // either order, so "20,20,10,10" equals "10,10,20,20".
        if (c.size() < 4)
            return false;
        return std::min(c[0], c[2]) <= point.x() && point.x() <= std::max(c[0], c[2])
               && std::min(c[1], c[3]) <= point.y() && point.y() <= std::max(c[1], c[3]);
    case ImageMapArea::Shape::Circle: {
        if (c.size() < 3)
            return false;
        // Squares are taken in 64 bits so that large coordinates cannot overflow; for circle
        // 50,50,20, the point (50,70) gives 0+400 <= 400, which is inside.
        const qint64 dx = point.x() - c[0];
        const qint64 dy = point.y() - c[1];
        return dx * dx + dy * dy <= qint64(c[2]) * c[2];
    }
    case ImageMapArea::Shape::Poly: {
        if (c.size() < 6)
            return false;
        QPolygon polygon;
        // An odd trailing coordinate is dropped, and at least three points are needed.
        for (qsizetype i = 0; i + 1 < c.size(); i += 2)
            polygon << QPoint(c[i], c[i + 1]);
        return polygon.containsPoint(point, Qt::OddEvenFill);
    }
    }
    // This is reached only for a Shape value outside the enum.
    return false;
}

const ImageMapArea* areaAt(const QList<ImageMapArea>& map, QPoint point)
{
    // Areas are tried in the order of the text, so an earlier area hides a later default, even one
    // whose href is empty.
    for (const ImageMapArea& area : map) {
        if (areaContains(area, point))
            return &area;
    }
    return nullptr;
}

QString withDoubleQuotedAttributes(const QString& html)
{
    QString result;
    // How far into html the text has been copied into result.
    qsizetype copied = 0;
    forEachTag(html, [&](const Tag& tag, qsizetype) {
        for (const Attribute& attribute : tag.attributes) {
            // Double-quoted and unquoted values are left where they are, inside the text copied
            // around them.
            if (attribute.quote != QLatin1Char('\''))
                continue;
            if (result.isEmpty())
                result.reserve(html.size() + 16);
            // This copies up to the opening quote, since valueStart includes it; valueEnd is past
            // the closing quote.
            result += QStringView(html).mid(copied, attribute.valueStart - copied);
            QString value = attribute.value;
            value.replace(QLatin1Char('"'), QLatin1String("&quot;"));
            result += QLatin1Char('"') + value + QLatin1Char('"');
            copied = attribute.valueEnd;
        }
    });
    // No value was rewritten, so the input is returned unchanged.
    if (copied == 0)
        return html;
    result += QStringView(html).mid(copied);
    return result;
}

}  // namespace platform
