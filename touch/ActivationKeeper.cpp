#include "touch/ActivationKeeper.h"

#include "common/DeferredInput.h"

#include <QApplication>

ActivationKeeper::ActivationKeeper()
    : m_active(QApplication::activeWindow()), m_focus(QApplication::focusWidget())
{
}

void ActivationKeeper::restore()
{
    if (!m_active || !m_active->isVisible())
        return;
    // Activation arrives from the window system after the show: let it come first.
    const DeferredInput deferred;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The events let through may have closed and deleted the window meanwhile.
    if (m_active && m_active->isVisible() && QApplication::activeWindow() != m_active) {
        m_active->activateWindow();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (m_active && m_focus && m_focus->window() == m_active && m_focus->isVisible())
        m_focus->setFocus(Qt::OtherFocusReason);
}

void ActivationKeeper::restoreTo(QWidget *window)
{
    if (window != m_active) {
        m_active = window;
        m_focus = window ? window->focusWidget() : nullptr;
    }
    restore();
}
