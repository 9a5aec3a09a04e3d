#pragma once
// Background painting shared by forms and containers: a pane colour (-1 = transparent)
// and an optional gradient towards a second colour.
#include <QRect>

class QPainter;

enum GradientStyle { gsNONE = 0, gsHORIZONTAL = 1, gsVERTICAL = 2 };

void paintPane(QPainter &painter, const QRect &rect, int paneColour, int gradientStyle = gsNONE,
               int secondColour = -1);
// A vertical gradient from one colour at the top to the other at the bottom.
void paintVerticalGradient(QPainter &painter, const QRect &rect, int topColour, int bottomColour);
