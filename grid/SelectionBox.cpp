/*
 * Draws the current line's selection in two styles, a rounded box with a vertical gradient inside
 * and a plain rectangle. Both take four coordinates with exclusive right and bottom edges. A state
 * of 1 selects the focused colours and any other value the grey ones.
 */
#include "grid/SelectionBox.h"

#include <QLinearGradient>
#include <QPainter>

void DrawSelectionBox(QPainter &painter, int left, int top, int right, int bottom, int state)
{
    if (right - left < 2 || bottom - top < 2)
        return;
    const bool focused = state == 1;
    const QColor outline = focused ? QColor(125, 162, 206) : QColor(217, 217, 217);
    const QColor fill = focused ? QColor(219, 234, 253) : QColor(240, 240, 240);
    const QColor gradientTop = focused ? QColor(220, 235, 252) : QColor(248, 248, 248);
    const QColor gradientBottom = focused ? QColor(193, 219, 252) : QColor(229, 229, 229);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    // The outline is one pixel narrower and shorter than the box because a one-pixel pen draws
    // past the QRect's size.
    painter.drawRoundedRect(QRect(left, top, right - left - 1, bottom - top - 1), 3, 3, Qt::AbsoluteSize);
    // The gradient fills the inside two pixels in from each edge, and only when the box is wider
    // and taller than 4 pixels.
    if (right - left > 4 && bottom - top > 4) {
        QLinearGradient gradient(0, top + 2, 0, bottom - 3);
        gradient.setColorAt(0, gradientTop);
        gradient.setColorAt(1, gradientBottom);
        painter.fillRect(QRect(left + 2, top + 2, right - left - 4, bottom - top - 4), gradient);
    }
    painter.restore();
}

void drawSelectionRectangle(QPainter &painter, int left, int top, int right, int bottom, int state)
{
    if (right - left < 1 || bottom - top < 1)
        return;
    const bool focused = state == 1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(focused ? QColor(49, 106, 197) : QColor(172, 168, 153), 1));
    painter.setBrush(focused ? QColor(193, 210, 238) : QColor(239, 237, 222));
    painter.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    painter.restore();
}
