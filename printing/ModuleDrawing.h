#pragma once
// Draws a row of modules ("1" bar, "0" space) into a rectangle: each module a whole
// number of pixels (the rectangle's size divided by the module count), the symbol centred
// in what is left over. Horizontal: bars upright, modules left to right; vertical:
// modules top to bottom, bars across. Nothing is drawn when a module would be narrower
// than one pixel, nor for an empty row.
#include <QColor>
#include <QRect>
#include <string_view>

class QPainter;

void drawModules(QPainter &painter, const QRect &rectangle, std::string_view modules, const QColor &colour,
                 bool vertical);
