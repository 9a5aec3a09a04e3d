/*
 * Converts the forms' packed colours (red in the low byte, blue in the third) to and from QColor.
 * It also reads system colours from the application palette and sets one palette role of a widget.
 */
#include "kit/Colour.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

QColor toQColor(int colour)
{
    if (colour < 0)
        return {};
    // Unpacks the low byte as red, the next as green and the next as blue; e.g. 0x0080FF gives red
    // 255, green 128, blue 0.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

int fromQColor(const QColor &colour)
{
    if (!colour.isValid())
        return noColour;
    return rgbColour(colour.red(), colour.green(), colour.blue());
}

int systemColour(SystemColour which)
{
    const QPalette palette = QApplication::palette();
    switch (which) {
    // Each system colour is read from the application palette at the time of the call, so the
    // result follows palette changes.
    case SystemColour::Window: return fromQColor(palette.color(QPalette::Base));
    case SystemColour::WindowText: return fromQColor(palette.color(QPalette::Text));
    case SystemColour::ButtonFace: return fromQColor(palette.color(QPalette::Button));
    case SystemColour::ButtonShadow: return fromQColor(palette.color(QPalette::Mid));
    case SystemColour::ButtonHighlight: return fromQColor(palette.color(QPalette::Light));
    case SystemColour::DarkShadow: return fromQColor(palette.color(QPalette::Shadow));
    case SystemColour::Light: return fromQColor(palette.color(QPalette::Midlight));
    case SystemColour::Highlight: return fromQColor(palette.color(QPalette::Highlight));
    case SystemColour::HighlightText: return fromQColor(palette.color(QPalette::HighlightedText));
    case SystemColour::Menu: return fromQColor(palette.color(QPalette::Window));
    }
    // Reached only for a value outside the enumerators.
    return noColour;
}

void setRoleColour(QWidget *widget, QPalette::ColorRole role, int colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour >= 0 ? toQColor(colour) : QApplication::palette().color(role));
    widget->setPalette(palette);
}
