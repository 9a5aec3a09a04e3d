#pragma once
// A timer of the GUI thread with the kit's members: interval in milliseconds, an enabled
// flag and the handler that runs on each tick.
#include <QObject>
#include <QTimer>
#include <functional>

class TTimer : public QObject
{
public:
    explicit TTimer(QObject *owner = nullptr, int interval = 1000);

    int nInterval() const { return m_timer.interval(); }
    void setInterval(int milliseconds);
    bool lEnabled() const { return m_timer.isActive(); }
    void setEnabled(bool on);
    void Start() { setEnabled(true); }
    void Stop() { setEnabled(false); }

    std::function<void(TTimer *)> OnTimer;

private:
    QTimer m_timer;
};
