#pragma once
// Waiting on the GUI thread while windows keep working.
#include <QPointer>
#include <QWidget>
#include <functional>

// Processes the window messages that are waiting, then returns.
void processMessages();
// Processes window messages, blocking for the next one, while the condition holds.
void waitWhile(const std::function<bool()> &condition);
// Waits while the window exists and is visible.
void waitForWindow(QPointer<QWidget> window);
// Sleeps the given milliseconds while processing window messages.
void waitMilliseconds(int milliseconds);
