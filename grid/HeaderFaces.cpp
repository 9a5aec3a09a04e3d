/*
 * Drawing helpers shared by the header and row painters. Each returns at once on an empty
 * rectangle, and the flat-edge helpers save and restore the painter around their pen.
 */
#include "grid/HeaderFaces.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QWidget>
#include <qdrawutil.h>

QRect rectOf(int left, int top, int right, int bottom)
{
    // Exclusive right and bottom edges become a width and height: (10, 5, 70, 25) gives 60 by 20.
    return QRect(left, top, right - left, bottom - top);
}

void drawThemedItem(QPainter &painter, const QWidget *widget, const QRect &rect, ItemState state, bool rightOfColumns)
{
    if (rect.isEmpty())
        return;
    QStyleOptionHeader option;
    option.initFrom(widget);
    option.rect = rect;
    option.orientation = Qt::Horizontal;
    option.position = QStyleOptionHeader::Middle;
    option.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    // Pressed maps to a sunken section under the mouse, hot to a raised one under the mouse, and
    // normal to raised.
    if (state == ItemState::Pressed)
        option.state |= QStyle::State_Sunken | QStyle::State_MouseOver;
    else if (state == ItemState::Hot)
        option.state |= QStyle::State_Raised | QStyle::State_MouseOver;
    else
        option.state |= QStyle::State_Raised;
    // The item right of the columns has no divider; some styles leave it unpainted.
    if (rightOfColumns)
        painter.fillRect(rect, widget->palette().color(QPalette::Button));
    // Column items are drawn as header sections; the area right of them is drawn as the style's
    // empty header area.
    widget->style()->drawControl(rightOfColumns ? QStyle::CE_HeaderEmptyArea : QStyle::CE_HeaderSection, &option,
                                 &painter, widget);
}

void drawClassicButton(QPainter &painter, const QWidget *widget, const QRect &rect)
{
    if (rect.isEmpty())
        return;
    const QPalette &palette = widget->palette();
    qDrawWinButton(&painter, rect, palette, false, &palette.brush(QPalette::Button));
}

void drawFlatEdge(QPainter &painter, const QWidget *widget, const QRect &rect)
{
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setPen(widget->palette().color(QPalette::Mid));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline of a QRect covers one pixel more each way, so shrinking by one keeps it
    // inside the rectangle.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

void drawFlatRightBottomEdge(QPainter &painter, const QWidget *widget, const QRect &rect)
{
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setPen(widget->palette().color(QPalette::Mid));
    // right() and bottom() are the last pixels inside the rectangle, so these lines are its own
    // right column and bottom row.
    painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    painter.restore();
}
