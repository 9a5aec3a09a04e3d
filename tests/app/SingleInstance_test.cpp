#include "app/SingleInstance.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

TEST(SingleInstance, ALaterStartOfTheSameInstallationBringsTheRunningOneForwardAndEnds)
{
    TempDir installation, other;
    SingleInstance running(installation.path());
    int knocks = 0;
    running.onAnotherStart = [&] { ++knocks; };
    ASSERT_TRUE(running.claim());

    // Another installation runs beside it.
    SingleInstance elsewhere(other.path());
    EXPECT_TRUE(elsewhere.claim());

    SingleInstance second(installation.path());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(QTest::qWaitFor([&] { return knocks == 1; }, 3000));
    SingleInstance third(installation.path() + "/");
    EXPECT_FALSE(third.claim());
    EXPECT_TRUE(QTest::qWaitFor([&] { return knocks == 2; }, 3000));
}

TEST(SingleInstance, ASocketLeftByAProgramThatDiedDoesNotStopTheNextStart)
{
    TempDir installation;
    const QString path = SingleInstance(installation.path()).socketPath();
    {
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance next(installation.path());
    EXPECT_TRUE(next.claim());
    QFile::remove(path);
}
