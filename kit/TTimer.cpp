/*
 * Wraps a QTimer held by value and forwards each timeout to OnTimer when one is set.
 */
#include "kit/TTimer.h"

TTimer::TTimer(QObject *owner, int interval) : QObject(owner)
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (OnTimer)
            OnTimer(this);
    });
}

void TTimer::setInterval(int milliseconds)
{
    m_timer.setInterval(milliseconds);
}

void TTimer::setEnabled(bool on)
{
    // Starting an active QTimer restarts its interval from now.
    if (on)
        m_timer.start();
    else
        m_timer.stop();
}
