/*
 * Fills a rectangle with a packed colour or with a two-colour linear gradient.
 */
#include "kit/Pane.h"

#include "kit/Colour.h"

#include <QLinearGradient>
#include <QPainter>

void paintVerticalGradient(QPainter &painter, const QRect &rect, int topColour, int bottomColour)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, toQColor(topColour));
    gradient.setColorAt(1, toQColor(bottomColour));
    painter.fillRect(rect, gradient);
}

void paintPane(QPainter &painter, const QRect &rect, int paneColour, int gradientStyle, int secondColour)
{
    // With no pane colour nothing is painted, so whatever is already there stays.
    if (paneColour < 0)
        return;
    // Without a gradient style or a second colour, the fill is solid.
    if (gradientStyle == gsNONE || secondColour < 0) {
        painter.fillRect(rect, toQColor(paneColour));
        return;
    }
    if (gradientStyle == gsVERTICAL) {
        paintVerticalGradient(painter, rect, paneColour, secondColour);
        return;
    }
    // Any style other than none or vertical runs from left to right.
    QLinearGradient gradient(rect.topLeft(), rect.topRight());
    gradient.setColorAt(0, toQColor(paneColour));
    gradient.setColorAt(1, toQColor(secondColour));
    painter.fillRect(rect, gradient);
}
