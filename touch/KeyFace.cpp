/*
 * Paints on-screen key faces in one of three looks and returns the rectangle left for the key's
 * text or icon. drawKeyFace dispatches on the style. The Windows 7 look uses fixed colour triples.
 * The Metro look uses a gradient towards lighterKeyColour, with a frame when hot or pressed. Any
 * other style value falls back to the widget's QStyle push-button panel.
 */
#include "touch/KeyFace.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

namespace {

struct Windows7Colours
{
    QColor top, bottom, outline;
};

Windows7Colours windows7Colours(bool hot, bool pressed)
{
    // Pressed takes precedence over hot, so a key that is both gets the pressed colours.
    if (pressed)
        return {QColor(211, 235, 249), QColor(100, 177, 255), QColor(44, 98, 139)};
    if (hot)
        return {QColor(225, 244, 252), QColor(175, 222, 248), QColor(60, 127, 177)};
    return {QColor(240, 240, 240), QColor(210, 210, 210), QColor(114, 114, 114)};
}

// Linear blend of each channel from a (t = 0) to b (t = 1); alpha is not carried over. For
// example, red 240 towards 210 at t = 0.35 gives int(240 - 10.5) = 229.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor(int(a.red() + (b.red() - a.red()) * t), int(a.green() + (b.green() - a.green()) * t),
                  int(a.blue() + (b.blue() - a.blue()) * t));
}

void drawWindows7Face(QPainter &p, const QRect &rect, bool hot, bool pressed)
{
    const Windows7Colours c = windows7Colours(hot, pressed);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0.0, c.top);
    // The stops at 0.49 and 0.5 make a hard edge halfway down. The upper half fades from the top
    // colour partway to the bottom colour. The lower half starts at the full bottom colour and
    // lightens back towards the top colour.
    gradient.setColorAt(0.49, mix(c.top, c.bottom, 0.35));
    gradient.setColorAt(0.5, c.bottom);
    gradient.setColorAt(1.0, mix(c.bottom, c.top, 0.45));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // Inset by half a pixel so the 1-pixel antialiased outline lands on whole pixels inside rect.
    const QRectF outer = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    outline.addRoundedRect(outer, 2, 2);
    p.fillPath(outline, gradient);
    p.setPen(QPen(QColor(255, 255, 251), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outer.adjusted(1, 1, -1, -1), 1, 1);
    p.setPen(QPen(c.outline, 1));
    p.drawPath(outline);
    p.restore();
}

void drawMetroFace(QPainter &p, QRect rect, bool hot, bool pressed, const QColor &keyColour)
{
    // A pressed key is drawn 2 pixels smaller on each side so it looks pushed in; drawKeyFace
    // returns the same smaller rectangle for the content.
    if (pressed)
        rect.adjust(2, 2, -2, -2);
    QLinearGradient gradient(rect.topLeft(), rect.topRight());
    gradient.setColorAt(0.0, keyColour);
    gradient.setColorAt(1.0, lighterKeyColour(keyColour));
    p.fillRect(rect, gradient);
    if (hot || pressed) {
        // A 3-pixel frame inside the key.
        const QRect frame = rect.adjusted(1, 1, -2, -2);
        const QColor frameColour(33, 89, 103);
        p.fillRect(QRect(frame.left(), frame.top(), frame.width(), 3), frameColour);
        // The bottom and right bands start at bottom() - 2 and right() - 2, so each 3-pixel band
        // ends on the frame's last row or column.
        p.fillRect(QRect(frame.left(), frame.bottom() - 2, frame.width(), 3), frameColour);
        p.fillRect(QRect(frame.left(), frame.top(), 3, frame.height()), frameColour);
        p.fillRect(QRect(frame.right() - 2, frame.top(), 3, frame.height()), frameColour);
    }
}

QRect drawThemedFace(QPainter &p, const QRect &rect, bool hot, bool pressed, const QWidget *widget)
{
    QStyleOptionButton option;
    option.rect = rect;
    option.state = QStyle::State_Enabled | (pressed ? QStyle::State_Sunken : QStyle::State_Raised);
    if (hot)
        option.state |= QStyle::State_MouseOver;
    if (widget)
        option.palette = widget->palette();
    QStyle *style = widget ? widget->style() : nullptr;
    // Without a widget there is no style, so nothing is painted and the whole rect is returned for
    // content.
    if (!style)
        return rect;
    style->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &p, widget);
    // The content rectangle comes from the style, so it allows for that style's own bevel and
    // margins.
    return style->subElementRect(QStyle::SE_PushButtonContents, &option, widget);
}

} // namespace

QColor lighterKeyColour(const QColor &keyColour)
{
    // Each channel is scaled by 120/100 in integers, then capped: 200 gives 240, while 230 gives
    // 276, which is capped to 255.
    auto up = [](int channel) { return std::min(255, channel * 120 / 100); };
    return QColor(up(keyColour.red()), up(keyColour.green()), up(keyColour.blue()));
}

QRect drawKeyFace(QPainter &painter, const QRect &rect, int style, bool hot, bool pressed, const QColor &keyColour,
                  const QWidget *widget)
{
    switch (style) {
    case bsWINDOWS7:
        drawWindows7Face(painter, rect, hot, pressed);
        return rect;
    case bsMETRO:
        drawMetroFace(painter, rect, hot, pressed, keyColour);
        return pressed ? rect.adjusted(2, 2, -2, -2) : rect;
    default:
        return drawThemedFace(painter, rect, hot, pressed, widget);
    }
}
