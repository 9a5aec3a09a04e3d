#pragma once
// A logo on the printed page.
#include <QPixmap>
#include <QRect>

// Draws the picture on the printer's canvas in the rectangle (device units): at the
// rectangle's full width and proportional height, centred vertically; when that is too
// tall, at its full height and proportional width, placed left (0), right (2) or centred
// (6). Scaled smoothly. Nothing without a document being printed.
void PRINTLOGO(const QPixmap &picture, const QRect &rectangle, int alignment = 0);
// The target rectangle of that placement.
QRect logoPlacement(QSize picture, const QRect &rectangle, int alignment);
