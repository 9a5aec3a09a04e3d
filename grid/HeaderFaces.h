#pragma once
// The faces of header and footer cells in the grid's three looks: an item drawn by the
// desktop's style (normal, hot or pressed; the item right of the columns), a classic
// push button, and flat edges in the button shadow colour. Rectangles exclude their
// right and bottom edges.
#include <QRect>

class QPainter;
class QWidget;

enum class ItemState { Normal, Hot, Pressed };

QRect rectOf(int left, int top, int right, int bottom);
void drawThemedItem(QPainter &painter, const QWidget *widget, const QRect &rect, ItemState state,
                    bool rightOfColumns = false);
void drawClassicButton(QPainter &painter, const QWidget *widget, const QRect &rect);
void drawFlatEdge(QPainter &painter, const QWidget *widget, const QRect &rect);
void drawFlatRightBottomEdge(QPainter &painter, const QWidget *widget, const QRect &rect);
