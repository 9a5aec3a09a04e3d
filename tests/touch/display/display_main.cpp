// The tests' main(): a QApplication on the X11 platform of an Xvfb started for this run.
#include "tests/support/VirtualDisplay.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>

VirtualDisplay *testDisplay = nullptr;

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    VirtualDisplay display;
    if (display.name().isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    testDisplay = &display;
    qputenv("DISPLAY", display.name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
