/*
 * A frameless, translucent window that never takes focus, painting its colour at its alpha over
 * the snapshot of what it covers whenever that snapshot matches its size. Resizes keep it spread
 * over the monitor, and a left-button release runs OnClick.
 */
#include "touch/TouchBackdrop.h"

#include "touch/ActivationKeeper.h"
#include "touch/Monitor.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QPainter>

TouchBackdrop::TouchBackdrop(QWidget *parent, const QColor &colour, int alpha)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_colour(colour),
      m_alpha(alpha)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle("Fondo");
}

void TouchBackdrop::setColour(const QColor &colour, int alpha)
{
    m_colour = colour;
    m_alpha = alpha;
    update();
}

void TouchBackdrop::coverMonitor(const QWidget *reference)
{
    // The flag stops resizeEvent from calling coverMonitor again while the geometry is being set
    // here.
    m_covering = true;
    setGeometry(monitorRect(reference ? reference : this));
    m_covering = false;
}

void TouchBackdrop::showBehind()
{
    // Without a compositor a translucent window shows black: paint what it covers, dimmed.
    m_snapshot = QPixmap();
    // The screen is grabbed only while the backdrop is hidden, so the grab never contains the
    // backdrop itself.
    if (!isVisible())
        if (QScreen *screen = QGuiApplication::screenAt(geometry().center()))
            m_snapshot = screen->grabWindow(0, x() - screen->geometry().x(), y() - screen->geometry().y(), width(),
                                            height());
    ActivationKeeper keeper;
    show();
    keeper.restore();
}

void TouchBackdrop::setSnapshot(const QPixmap &snapshot)
{
    m_snapshot = snapshot;
    update();
}

void TouchBackdrop::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor fill = m_colour;
    fill.setAlpha(m_alpha);
    // Source mode makes the fill replace the window's pixels; once a snapshot is drawn, the fill
    // is blended over it instead.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (!m_snapshot.isNull() && m_snapshot.size() == size()) {
        p.drawPixmap(0, 0, m_snapshot);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    p.fillRect(rect(), fill);
}

void TouchBackdrop::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && OnClick) {
        // A copy runs, so the handler stays alive even if it clears or replaces OnClick.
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
