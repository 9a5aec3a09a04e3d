/*
 * Shows a caption converted from the kit's byte strings and paints an optional pane colour beneath
 * QLabel's own drawing. Caption, word-wrap and auto-size changes all end in applyAutoSize, so the
 * size follows the latest text whenever automatic size is on.
 */
#include "kit/TLabel.h"

#include "common/Ansi.h"
#include "kit/Colour.h"
#include "kit/TextAlign.h"
#include "kit/WidgetText.h"

#include <QMouseEvent>
#include <QPainter>

TLabel::TLabel(QWidget *parent, const std::string &caption) : QLabel(parent)
{
    // Keeps Qt's alignment in step with m_alignment, whose default 0 means left and top.
    QLabel::setAlignment(toQtAlignment(m_alignment));
    // Plain text, so a caption is never read as rich text.
    setTextFormat(Qt::PlainText);
    setCaption(caption);
}

std::string TLabel::cCaption() const
{
    return fromQt(text());
}

void TLabel::setCaption(const std::string &caption)
{
    setText(widgetText(caption));
    applyAutoSize();
}

void TLabel::setTextColour(int colour)
{
    m_textColour = colour;
    setRoleColour(this, QPalette::WindowText, colour);
}

void TLabel::setPaneColour(int colour)
{
    m_paneColour = colour;
    update();
}

void TLabel::setTransparent(bool on)
{
    m_transparent = on;
    update();
}

void TLabel::setAlignment(int alignment)
{
    m_alignment = alignment;
    QLabel::setAlignment(toQtAlignment(alignment));
}

void TLabel::setMultiLine(bool on)
{
    setWordWrap(on);
    applyAutoSize();
}

void TLabel::setAutoSize(bool on)
{
    m_autoSize = on;
    applyAutoSize();
}

void TLabel::applyAutoSize()
{
    if (!m_autoSize)
        return;
    // With wrapping the width stays and the height fits the wrapped text, but never less than one
    // line.
    if (wordWrap())
        resize(width(), std::max(heightForWidth(width()), fontMetrics().height()));
    else
        resize(sizeHint());
}

void TLabel::paintEvent(QPaintEvent *event)
{
    // A pane is painted only when transparency is off and a colour is set. Transparency starts on,
    // so setPaneColour alone shows nothing.
    if (!m_transparent && m_paneColour >= 0) {
        QPainter painter(this);
        painter.fillRect(rect(), toQColor(m_paneColour));
    }
    QLabel::paintEvent(event);
}

void TLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // OnClick fires only when the left button is released inside the label.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick(this);
}
