/*
 * Draws a checkable button as a rounded track with a round knob, followed by the text for the
 * current state. A click or setValue toggles the check state; the toggled signal then repaints and
 * raises OnChange. Size comes from sizeHint in scaled units, while paintEvent works from whatever
 * size the widget actually has.
 */
#include "kit/TSwitch.h"

#include "common/Ansi.h"
#include "kit/Application.h"
#include "kit/Colour.h"

#include <QPainter>

TSwitch::TSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    // toggled is emitted only on a real change, so setting the same value again raises no
    // OnChange.
    connect(this, &QAbstractButton::toggled, this, [this] {
        update();
        if (OnChange)
            OnChange(this);
    });
}

void TSwitch::setTexts(const std::string &onText, const std::string &offText)
{
    m_onText = toQt(onText);
    m_offText = toQt(offText);
    update();
}

QSize TSwitch::sizeHint() const
{
    return {scaled(186), scaled(40)};
}

void TSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int h = height();
    // The track is at most half the width and at most twice the height. For example, 186x40 gives
    // min(93, 80) = 80.
    const int trackWidth = std::min(width() / 2, h * 2);
    // The track takes the middle 70% of the height. For a height of 40 that is y 6 and height 28,
    // giving a radius of 14.
    const QRectF track(1, h * 0.15, trackWidth - 2, h * 0.7);
    const qreal radius = track.height() / 2;
    const QColor accent = toQColor(nClrAccent);
    const QColor text = toQColor(nClrText);
    painter.setPen(QPen(text, 2));
    // When off, the track is only outlined, because its fill is fully transparent.
    painter.setBrush(isChecked() ? accent : QColor(0, 0, 0, 0));
    // When disabled, everything drawn from here on is half opaque.
    if (!isEnabled())
        painter.setOpacity(0.5);
    painter.drawRoundedRect(track, radius, radius);
    // The knob is 8 px smaller than the track and inset 4 px. For example, a 28 px track gives a
    // 20 px knob at the right end when on.
    const qreal knob = track.height() - 8;
    const qreal knobX = isChecked() ? track.right() - 4 - knob : track.left() + 4;
    painter.setPen(Qt::NoPen);
    painter.setBrush(text);
    painter.drawEllipse(QRectF(knobX, track.top() + 4, knob, knob));
    painter.setPen(text);
    painter.setFont(font());
    // The state text starts 12 units to the right of the track.
    const QRect label(trackWidth + scaled(12), 0, width() - trackWidth - scaled(12), h);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, isChecked() ? m_onText : m_offText);
    if (hasFocus()) {
        painter.setPen(QPen(text, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
