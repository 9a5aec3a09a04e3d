/*
 * Draws the keyboard's key glyphs into 24 by 24 transparent pixmaps with a 2-pixel round-capped
 * pen, and can lay all seven side by side in one strip. Icon numbers follow KeyIcon, so glyph n
 * sits at x = (n - 1) * 24.
 */
#include "touch/KeyIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

void drawShift(QPainter &p)
{
    // Hollow upward arrow.
    QPolygonF arrow({{12, 3}, {21, 12}, {16, 12}, {16, 20}, {8, 20}, {8, 12}, {3, 12}});
    // Outline only; the arrow is hollow so the key face shows through.
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(arrow);
}

void drawBackspace(QPainter &p)
{
    // Leftward arrow with a long shaft.
    p.drawLine(QPointF(4, 12), QPointF(21, 12));
    p.drawLine(QPointF(4, 12), QPointF(10, 6));
    p.drawLine(QPointF(4, 12), QPointF(10, 18));
}

void drawEnter(QPainter &p)
{
    // Return arrow: down from the top right, then left.
    QPainterPath path;
    path.moveTo(19, 4);
    path.lineTo(19, 15);
    path.lineTo(5, 15);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.drawLine(QPointF(5, 15), QPointF(10, 10));
    p.drawLine(QPointF(5, 15), QPointF(10, 20));
}

void drawSolidArrow(QPainter &p, int direction)
{
    // Solid triangle pointing left (4), right (5), up (6) or down (7).
    QPolygonF shape;
    switch (direction) {
    case 4: shape = QPolygonF({{6, 12}, {17, 4}, {17, 20}}); break;
    case 5: shape = QPolygonF({{18, 12}, {7, 4}, {7, 20}}); break;
    case 6: shape = QPolygonF({{12, 5}, {20, 17}, {4, 17}}); break;
    // keyIcon passes only 4 to 7 here, so the default case is the down arrow (7).
    default: shape = QPolygonF({{12, 19}, {20, 7}, {4, 7}}); break;
    }
    // The four direction triangles are filled with the pen colour, unlike the outline glyphs.
    p.setBrush(p.pen().color());
    p.drawPolygon(shape);
}

} // namespace

QPixmap keyIcon(int icon, const QColor &colour)
{
    QPixmap glyph(keyIconSize, keyIconSize);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (icon) {
    case 1: drawShift(p); break;
    case 2: drawBackspace(p); break;
    case 3: drawEnter(p); break;
    case 4:
    case 5:
    case 6:
    case 7: drawSolidArrow(p, icon); break;
    // An icon number outside 1 to 7, such as kiNONE, gives a blank transparent pixmap.
    default: break;
    }
    return glyph;
}

QPixmap keyIconStrip(const QColor &colour)
{
    QPixmap strip(keyIconSize * keyIconCount, keyIconSize);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    // The loop counts from 1 because 0 is the no-icon value. Glyph i goes to x = (i - 1) * 24, so
    // Enter (3) lands at 48.
    for (int i = 1; i <= keyIconCount; ++i)
        p.drawPixmap((i - 1) * keyIconSize, 0, keyIcon(i, colour));
    return strip;
}
