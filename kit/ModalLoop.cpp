/*
 * Nested event loops that keep windows working while code on the GUI thread waits. waitWhile polls
 * its condition every 10 ms, and the window and time waits build on it.
 */
#include "kit/ModalLoop.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

void processMessages()
{
    QApplication::sendPostedEvents();
    QApplication::processEvents(QEventLoop::AllEvents);
}

void waitWhile(const std::function<bool()> &condition)
{
    // A condition that is already false returns without starting a loop.
    if (!condition())
        return;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!condition())
            loop.quit();
    });
    poll.start();
    loop.exec();
}

void waitForWindow(QPointer<QWidget> window)
{
    waitWhile([&] { return window && window->isVisible(); });
}

void waitMilliseconds(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    waitWhile([&] { return !deadline.hasExpired(); });
}
