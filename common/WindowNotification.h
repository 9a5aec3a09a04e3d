#pragma once
// The notification that the system utilities send to a window: one event type (the kit's
// private message) carrying a code, delivered synchronously on the GUI thread.
#include <QEvent>

class QObject;

class WindowNotification : public QEvent
{
public:
    // The event type: QEvent::User + 25 (the private message number 1025 lies above it).
    static QEvent::Type eventType();
    explicit WindowNotification(int code) : QEvent(eventType()), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// Sends the notification with the code to the object; true when it was handled.
bool notifyWindow(QObject *window, int code);
