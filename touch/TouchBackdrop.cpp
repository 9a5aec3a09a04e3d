#include "touch/TouchBackdrop.h"

#include "touch/ActivationKeeper.h"
#include "touch/Monitor.h"

#include <QMouseEvent>
#include <QPainter>

TouchBackdrop::TouchBackdrop(QWidget *parent, const QColor &colour, int alpha)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_colour(colour),
      m_alpha(alpha)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void TouchBackdrop::setColour(const QColor &colour, int alpha)
{
    m_colour = colour;
    m_alpha = alpha;
    update();
}

void TouchBackdrop::coverMonitor(const QWidget *reference)
{
    m_covering = true;
    setGeometry(monitorRect(reference ? reference : this));
    m_covering = false;
}

void TouchBackdrop::showBehind()
{
    ActivationKeeper keeper;
    show();
    keeper.restore();
}

void TouchBackdrop::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor fill = m_colour;
    fill.setAlpha(m_alpha);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), fill);
}

void TouchBackdrop::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && OnClick) {
        auto handler = OnClick;
        handler();
    }
}

void TouchBackdrop::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_covering && width() > 0 && height() > 0 && geometry() != monitorRect(this))
        coverMonitor();
}
