// Keys typed while an event loop holds the user's input back (a wait before its box shows,
// an animation) must reach their window once the input is taken again, even when nothing
// else happens on screen afterwards (a box waiting on a server that never answers).
#include "common/DeferredInput.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

extern VirtualDisplay *testDisplay;

namespace {

// A window that keeps the keys it gets and never repaints by itself (no blinking cursor,
// which would wake the event loop on its own).
class KeyWindow : public QWidget
{
public:
    KeyWindow()
    {
        setWindowTitle("Comprobando");
        setFocusPolicy(Qt::StrongFocus);
        setGeometry(440, 300, 400, 120);
    }
    QString typed;

protected:
    void keyPressEvent(QKeyEvent *event) override { typed += event->text(); }
};

// The loop of a wait: woken by a timer now and then, taking every event.
void waitTaking(const std::function<bool()> &done, int milliseconds)
{
    QEventLoop loop;
    QTimer tick;
    tick.start(50);
    for (QDeadlineTimer deadline(milliseconds); !done() && !deadline.hasExpired();)
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void waitHoldingInputBack(int milliseconds)
{
    QEventLoop loop;
    QTimer tick;
    tick.start(20);
    for (QDeadlineTimer deadline(milliseconds); !deadline.hasExpired();)
        loop.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace

TEST(HeldInput, KeysTypedWhileInputIsHeldBackReachTheirWindowWhenNothingElseHappens)
{
    KeyWindow window;
    window.show();
    window.activateWindow();
    waitTaking([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }, 5000);
    ASSERT_EQ(QGuiApplication::focusWindow(), window.windowHandle()) << "the window never took the keyboard";
    waitTaking([] { return false; }, 300);  // whatever the showing left to do

    {
        const DeferredInput heldBack;
        waitHoldingInputBack(100);
        testDisplay->xdotool({"type", "--delay", "3", "4100"});
        waitHoldingInputBack(300);  // the keys are read and set aside meanwhile
        EXPECT_EQ(window.typed, "");
    }
    waitTaking([&] { return window.typed.size() == 4; }, 2000);
    EXPECT_EQ(window.typed, "4100");
}
