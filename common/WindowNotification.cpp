/*
 * Defines the notification's event type and sends one synchronously to a window, returning false
 * for a null window.
 */
#include "common/WindowNotification.h"

#include <QCoreApplication>

QEvent::Type WindowNotification::eventType()
{
    return QEvent::Type(QEvent::User + 25);
}

bool notifyWindow(QObject *window, int code)
{
    if (!window)
        return false;
    WindowNotification notification(code);
    return QCoreApplication::sendEvent(window, &notification);
}
