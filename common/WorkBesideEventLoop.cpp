#include "common/WorkBesideEventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <exception>
#include <thread>

void runBesideEventLoop(const std::function<void()> &work)
{
    if (!QCoreApplication::instance()) {
        work();
        return;
    }
    QEventLoop loop;
    std::atomic<bool> ended{false};
    std::exception_ptr failure;
    std::thread helper([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        ended = true;
        // Wakes the loop from its wait for events: no polling on the window's thread.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // The application's quit ends every running loop of the thread: the wait goes on, since
    // the work still uses what the caller lent it.
    while (!ended.load())
        loop.exec();
    // The helper has posted its wake-up before it ends; the loop's destruction drops it.
    helper.join();
    if (failure)
        std::rethrow_exception(failure);
}
