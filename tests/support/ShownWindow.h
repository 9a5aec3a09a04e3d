#pragma once
#include <QApplication>
#include <QWidget>

// The visible top-level window of the class, if one is shown.
template <class Window>
Window *shownWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = dynamic_cast<Window *>(widget); window && window->isVisible())
            return window;
    return nullptr;
}
