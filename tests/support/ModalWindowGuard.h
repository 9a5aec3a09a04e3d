#pragma once
// A modal window that a test opens and nobody answers would keep the test waiting inside the
// window's loop until CTest kills it, without a word. Every test program's main() keeps this
// guard: a modal window still open after the hang guard's time fails the running test, naming
// the window, and is closed so that the test goes on to its end.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

class ModalWindowGuard : public QObject
{
public:
    // limitMs: how long a modal window may stay open (the hang guard's time by default;
    // MURVEX_MODAL_GUARD_MS sets another for the guard's own test).
    explicit ModalWindowGuard(int limitMs);
    static int limitFromEnvironment();

private:
    struct Open
    {
        QPointer<QWidget> window;
        QElapsedTimer since;
    };
    void look();

    int m_limitMs;
    QTimer m_poll;
    std::vector<Open> m_open;
};
