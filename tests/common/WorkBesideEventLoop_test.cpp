// Work run beside the window's event loop: the loop turns while it runs, the caller returns
// only at its end (even when the application is told to quit meanwhile), and an exception
// of the work reaches the caller.
#include "common/WorkBesideEventLoop.h"
#include "tests/support/HangGuard.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// Waits on the helper thread until seen holds, up to the hang guard; answers whether it held.
bool waitFor(const std::atomic<bool> &seen)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(hangGuardMs);
    while (!seen.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return seen.load();
}

}  // namespace

// The work waits for the window's timer: on the calling thread it would wait for ever (to
// the hang guard), since the timer fires only when the loop turns.
TEST(WorkBesideEventLoop, TheCallersTimersFireWhileTheWorkRuns)
{
    std::atomic<bool> fired{false};
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { fired = true; });
    tick.start(1);
    bool sawTheTimer = false;
    std::thread::id workedOn;
    runBesideEventLoop([&] {
        workedOn = std::this_thread::get_id();
        sawTheTimer = waitFor(fired);
    });
    EXPECT_TRUE(sawTheTimer);
    EXPECT_NE(workedOn, std::this_thread::get_id());
}

TEST(WorkBesideEventLoop, AQuitMeanwhileDoesNotEndTheWaitBeforeTheWork)
{
    std::atomic<bool> quitAsked{false}, workEnded{false};
    QTimer::singleShot(0, [&] {
        QCoreApplication::quit();
        quitAsked = true;
    });
    runBesideEventLoop([&] {
        waitFor(quitAsked);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        workEnded = true;
    });
    EXPECT_TRUE(quitAsked.load());
    EXPECT_TRUE(workEnded.load()) << "returned before the work ended";
}

TEST(WorkBesideEventLoop, TheWorksExceptionReachesTheCaller)
{
    EXPECT_THROW(runBesideEventLoop([] { throw std::runtime_error("disco lleno"); }), std::runtime_error);
}
