#pragma once
// The grid's two selection looks: the rounded box with its gradient (state 1 focused,
// anything else not), and the outlined rectangle of the current row or cell (state 1
// focused, 2 not). Rectangles exclude their right and bottom edges.
class QPainter;

void DrawSelectionBox(QPainter &painter, int left, int top, int right, int bottom, int state);
void drawSelectionRectangle(QPainter &painter, int left, int top, int right, int bottom, int state);
