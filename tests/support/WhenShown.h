#pragma once
// Acts on the window that a blocking call is about to show. It polls for a visible
// top-level window of the type that was not already visible when asked, instead of
// guessing a delay: on a busy machine a fixed delay can fire before the window is up (or
// find the previous one still closing), and the blocking call then waits for ever.
#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

template <class Window>
void whenShown(std::function<void(Window *)> action, int timeoutMilliseconds = 30000)
{
    auto before = std::make_shared<QList<QPointer<QWidget>>>();
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (dynamic_cast<Window *>(widget) && widget->isVisible())
            before->append(widget);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [=] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *window = dynamic_cast<Window *>(widget);
            if (!window || !widget->isVisible() || before->contains(QPointer<QWidget>(widget)))
                continue;
            poll->stop();
            poll->deleteLater();
            QTest::qWait(30);  // let it finish showing and take the focus
            action(window);
            return;
        }
        if (clock->elapsed() > timeoutMilliseconds) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "the expected window was never shown";
        }
    });
    poll->start(10);
}
