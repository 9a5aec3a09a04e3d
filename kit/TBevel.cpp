/*
 * Paints a container panel in three layers: the pane fill with its optional gradient, then a
 * background picture scaled to fit without distortion, then a one-pixel border. Each setter stores
 * its value and schedules a repaint.
 */
#include "kit/TBevel.h"

#include "kit/Colour.h"
#include "kit/Pane.h"
#include "kit/Pictures.h"

#include <QPainter>

TBevel::TBevel(QWidget *parent) : QWidget(parent) {}

void TBevel::setPaneColour(int colour)
{
    m_paneColour = colour;
    update();
}

void TBevel::setTransparent(bool on)
{
    // Turning transparency off changes nothing; the pane stays at -1 until another colour is set.
    if (on)
        setPaneColour(noColour);
}

void TBevel::setBorderStyle(int style)
{
    m_borderStyle = style;
    // Any border keeps one pixel clear on each side, so laid-out children stay inside the line.
    const int margin = style == bvNONE ? 0 : 1;
    setContentsMargins(margin, margin, margin, margin);
    update();
}

void TBevel::setBackgroundPicture(const std::string &name, int mode)
{
    m_picture = picture(name);
    m_pictureMode = mode;
    update();
}

void TBevel::setGradient(int style, int secondColour)
{
    m_gradientStyle = style;
    m_secondColour = secondColour;
    update();
}

void TBevel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPane(painter, rect(), m_paneColour, m_gradientStyle, m_secondColour);
    if (!m_picture.isNull() && width() > 0 && height() > 0) {
        QSize size = m_picture.size().scaled(this->size(), Qt::KeepAspectRatio);
        int x = 0;
        // Only the two low bits of the mode count; 3 and 0 both place the picture left. The
        // picture is always centred vertically.
        if ((m_pictureMode & 3) == 1)
            x = width() - size.width();
        else if ((m_pictureMode & 3) == 2)
            x = (width() - size.width()) / 2;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(QPoint(x, (height() - size.height()) / 2), size), m_picture);
    }
    if (m_borderStyle != bvNONE) {
        const QColor light = toQColor(systemColour(SystemColour::ButtonHighlight));
        const QColor dark = toQColor(systemColour(SystemColour::ButtonShadow));
        const bool raised = m_borderStyle == bvRAISED;
        // Shrunk by one so the right and bottom lines fall inside the widget. Raised draws light
        // top and left with dark bottom and right; every other style swaps them.
        const QRect r = rect().adjusted(0, 0, -1, -1);
        painter.setPen(raised ? light : dark);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(raised ? dark : light);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
}
