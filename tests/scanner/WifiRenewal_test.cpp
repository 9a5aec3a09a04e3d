#include "scanner/WifiRenewal.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

TEST(WifiRenewal, CommandsRunWithoutAShellAndEndWhenTheWaitStops)
{
    const auto always = [] { return true; };
    EXPECT_TRUE(runCommandWhile("true", always));
    EXPECT_FALSE(runCommandWhile("", always));
    EXPECT_FALSE(runCommandWhile("/nonexistent/program --x", always));
    // No shell: the separator is an argument of echo, not a second command.
    EXPECT_TRUE(runCommandWhile("echo a ; false", always));

    // The box closes while the command runs: it is ended at once.
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(runCommandWhile("sleep 30", [&] { return clock.elapsed() < 200; }));
    EXPECT_LT(clock.elapsed(), 5000);
}
