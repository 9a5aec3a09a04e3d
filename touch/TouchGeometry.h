#pragma once
// Sizes and places of the touch boxes, the side menu and the docked keyboards.
#include <QRect>
#include <string>

// A message box wider than its monitor's client width is narrowed to that width.
int narrowedBoxWidth(int boxWidth, int monitorClientWidth);
// Left edge of a button centred in the client width.
int centredLeft(int clientWidth, int buttonWidth);
// Top-left corner of a window of the given size centred in the area.
QPoint centredIn(const QRect &area, const QSize &size);
// Side-menu button caption: three blanks before the text and after every carriage return.
std::string sideMenuCaption(const std::string &text);
// The docked keyboard window: full monitor width, a quarter of it high, on the bottom edge.
QRect dockedKeyboardGeometry(const QRect &monitor);
// The one-line input form along the bottom of a screen of that size: 25/80 of the width
// high in landscape, 40/80 in portrait.
QRect inputFormGeometry(int screenWidth, int screenHeight);
