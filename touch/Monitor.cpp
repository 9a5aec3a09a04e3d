/*
 * Gives a window's monitor and work-area rectangles, taken from its own screen or else the primary
 * one, unless a fixed rectangle was set, which then serves as both.
 */
#include "touch/Monitor.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
std::optional<QRect> &overrideRect()
{
    static std::optional<QRect> rect;
    return rect;
}

QScreen *screenOf(const QWidget *window)
{
    if (window && window->screen())
        return window->screen();
    return QGuiApplication::primaryScreen();
}
} // namespace

void setMonitorOverride(std::optional<QRect> rect)
{
    overrideRect() = rect;
}

QRect monitorRect(const QWidget *window)
{
    if (overrideRect())
        return *overrideRect();
    QScreen *screen = screenOf(window);
    // With no screen at all, the answer is a 1024 x 768 rectangle at the origin.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QRect monitorClientRect(const QWidget *window)
{
    if (overrideRect())
        return *overrideRect();
    QScreen *screen = screenOf(window);
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}
