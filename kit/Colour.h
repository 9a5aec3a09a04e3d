#pragma once
// Colours as the forms give them: an RGB triple packed as red + green * 256 + blue * 65536,
// and -1 for "no colour".
#include <QColor>
#include <QPalette>

class QWidget;

constexpr int noColour = -1;

constexpr int rgbColour(int red, int green, int blue)
{
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

// An invalid QColor for noColour.
QColor toQColor(int colour);
int fromQColor(const QColor &colour);

// The system colours the forms name.
enum class SystemColour { Window, WindowText, ButtonFace, ButtonShadow, ButtonHighlight, DarkShadow, Light,
                          Highlight, HighlightText, Menu };
int systemColour(SystemColour which);

// Gives one colour role of the widget's palette the colour; noColour puts back the
// application's own colour for that role.
void setRoleColour(QWidget *widget, QPalette::ColorRole role, int colour);
