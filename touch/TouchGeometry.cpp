/*
 * Integer arithmetic for the sizes and places of the touch boxes, menu captions and docked
 * keyboards.
 */
#include "touch/TouchGeometry.h"

#include <algorithm>

int narrowedBoxWidth(int boxWidth, int monitorClientWidth)
{
    return std::min(boxWidth, monitorClientWidth);
}

int centredLeft(int clientWidth, int buttonWidth)
{
    // Rounds down: 720 and 172 give 274.
    return (clientWidth - buttonWidth) / 2;
}

QPoint centredIn(const QRect &area, const QSize &size)
{
    return QPoint(area.left() + centredLeft(area.width(), size.width()),
                  area.top() + (area.height() - size.height()) / 2);
}

std::string sideMenuCaption(const std::string &text)
{
    std::string caption = "   ";
    for (char c : text) {
        // "A\rB" becomes "   A\r   B".
        caption += c;
        if (c == '\r')
            caption += "   ";
    }
    return caption;
}

QRect dockedKeyboardGeometry(const QRect &monitor)
{
    // A 1920-wide monitor gives a keyboard 480 high.
    const int height = monitor.width() * 20 / 80;
    return QRect(monitor.left(), monitor.top() + monitor.height() - height, monitor.width(), height);
}

QRect inputFormGeometry(int screenWidth, int screenHeight)
{
    // A 1920 by 1080 screen gives a 600-high form at top 480; a 1080 by 1920 screen gives 540 at
    // top 1380.
    const int height = screenWidth > screenHeight ? screenWidth * 25 / 80 : screenWidth * 40 / 80;
    return QRect(0, screenHeight - height, screenWidth, height);
}
