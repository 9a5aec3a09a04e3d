/*
 * Checks the pure geometry helpers with worked numbers for narrowing, centring, docking and
 * caption indenting.
 */
#include "touch/TouchGeometry.h"

#include <gtest/gtest.h>

TEST(TouchGeometry, BoxesAndDockedForms)
{
    // A box wider than the monitor is cut to the monitor width; 734 fits in 1024 and is kept.
    EXPECT_EQ(narrowedBoxWidth(734, 600), 600);
    EXPECT_EQ(narrowedBoxWidth(734, 1024), 734);
    EXPECT_EQ(centredLeft(720, 172), 274);
    // Centring adds the monitor origin: 1920 + (1024 - 720) / 2 = 2072 and 40 + (728 - 188) / 2 =
    // 310.
    EXPECT_EQ(centredIn(QRect(1920, 40, 1024, 728), QSize(720, 188)), QPoint(2072, 310)); // second monitor

    EXPECT_EQ(dockedKeyboardGeometry(QRect(0, 0, 1920, 1080)), QRect(0, 600, 1920, 480));
    EXPECT_EQ(dockedKeyboardGeometry(QRect(1920, 0, 1024, 768)), QRect(1920, 512, 1024, 256));

    EXPECT_EQ(inputFormGeometry(800, 1280), QRect(0, 880, 800, 400));  // portrait: 40/80
    EXPECT_EQ(inputFormGeometry(1280, 800), QRect(0, 400, 1280, 400)); // landscape: 25/80
}

TEST(TouchGeometry, SideMenuCaptionIndentsEveryLine)
{
    EXPECT_EQ(sideMenuCaption("Ajustes"), "   Ajustes");
    // Every \r-separated line gets its own indent.
    EXPECT_EQ(sideMenuCaption("Reconectar\rWiFi"), "   Reconectar\r   WiFi");
}
