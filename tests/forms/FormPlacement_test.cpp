/*
 * Checks centredPlace, which returns the top-left point of a box centred over its parent when the
 * box then stays on the monitor, and centred on the monitor otherwise or without a parent. For
 * example, a 300 x 200 box over the 500 x 400 dialog at 1400,100 lands at 1500,200. An 800-wide
 * one would reach x 2050, past 1920, so it goes to (1920 - 800) / 2 = 560 and (1080 - 200) / 2 =
 * 440.
 */
#include "forms/FormPlacement.h"

#include <gtest/gtest.h>

TEST(FormPlacement, CentredOverTheParentOnlyWhenItStaysOnTheMonitor)
{
    const QRect monitor(0, 0, 1920, 1080);
    const QRect sideMenu(0, 0, 390, 1080);
    const QRect mainWindow(0, 0, 1920, 1080);
    const QRect smallDialog(1400, 100, 500, 400);
    const QRect secondMonitor(1920, 0, 1280, 1024);
    struct Case
    {
        const char *name;
        QSize box;
        QRect area;
        const QRect *parent;
        QPoint expected;
    } cases[] = {
        {"box of 720 over the 390 side menu: on the monitor instead", {720, 188}, monitor, &sideMenu, {600, 446}},
        {"over a full-screen parent", {720, 188}, monitor, &mainWindow, {600, 446}},
        {"over a small parent it fits beside", {300, 200}, monitor, &smallDialog, {1500, 200}},
        {"wider than the room right of the parent", {800, 200}, monitor, &smallDialog, {560, 440}},
        {"no parent", {1280, 800}, monitor, nullptr, {320, 140}},
        {"a monitor that does not start at the origin", {640, 480}, secondMonitor, nullptr, {2240, 272}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(centredPlace(c.box, c.area, c.parent), c.expected) << c.name;
}
