#pragma once
// The face of one on-screen key in the three styles of the keyboard.
#include <QColor>
#include <QRect>

class QPainter;
class QWidget;

enum KeyFaceStyle { bsDEFAULT = 0, bsWINDOWS7 = 1, bsMETRO = 2 };

// Paints the face (not the text) of a key and answers the rectangle left for its content.
// bsDEFAULT uses the widget's style as a push button; bsWINDOWS7 a two-tone gradient with a
// light inner frame and a rounded outline; bsMETRO a flat horizontal gradient from keyColour.
QRect drawKeyFace(QPainter &painter, const QRect &rect, int style, bool hot, bool pressed, const QColor &keyColour,
                  const QWidget *widget);

// keyColour with each channel raised by a fifth, at most 255.
QColor lighterKeyColour(const QColor &keyColour);
