#pragma once
// Pictures that are links of their own in an HTML text: client-side image
// maps (<map>/<area>, an <img> with usemap) and server-side ones (an <img>
// with ismap inside a link, whose click position goes with the target). The
// document the view keeps drops maps and those attributes, so they are read
// from the HTML itself.
//
//   <img src="m.gif" usemap="#rios"><map name="rios">
//     <area shape="circle" coords="50,50,20" href="goto://Rios"></map>
//   -> image "m.gif" with map "rios"; (60, 55) inside it -> "goto://Rios"
//   <a href="goto://Mapa"><img src="m.gif" ismap></a>, click at (7, 9)
//   -> "goto://Mapa?7,9"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>

namespace platform {

struct ImageMapArea {
    enum class Shape { Rect, Circle, Poly, Default };
    Shape shape = Shape::Rect;
    QList<int> coords;
    QString href;  // as written, entities decoded; empty for an area without one
};

// One <img> of a text, in the order of the text.
struct HtmlImageTag {
    QString source;  // src, entities decoded
    QString useMap;  // the map's name (usemap without its "#"), lower-cased
    bool isMap = false;
};

struct HtmlImageLinks {
    QList<HtmlImageTag> images;
    QHash<QString, QList<ImageMapArea>> maps;  // by lower-cased name
};

// The images and maps of a text. Comments, scripts and styles are skipped.
HtmlImageLinks scanImageLinks(const QString& html);

// Whether a point, relative to the picture's top left corner, is inside the
// area. Edges are inside.
//   rect "10,10,20,20": (10, 10) and (20, 20) in, (21, 15) out
//   circle "50,50,20": (50, 70) in, (50, 71) out
//   poly "0,0,10,0,0,10": (2, 2) in, (9, 9) out
bool areaContains(const ImageMapArea& area, QPoint point);

// The first area of a map that contains the point; nullptr when none does.
const ImageMapArea* areaAt(const QList<ImageMapArea>& map, QPoint point);

// The text with every single-quoted attribute value of its tags written in
// double quotes, where entities are decoded as in the other forms:
//   <a href='R&amp;S'>  ->  <a href="R&amp;S">
//   <a title='a "b"'>   ->  <a title="a &quot;b&quot;">
QString withDoubleQuotedAttributes(const QString& html);

}  // namespace platform
