/*
 * Each SingleInstance is tied to an installation folder through a socket, and claim() reports
 * whether this start may run. A refused claim from the same folder calls the running instance's
 * onAnotherStart, and a claim from a different folder is unaffected. A stale socket file left
 * behind does not block the next claim. When the socket cannot be made, the claim succeeds anyway
 * and a line is written to the log.
 */
#include "app/SingleInstance.h"

#include "common/RotatingLog.h"
#include "tests/support/HangGuard.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include <sys/stat.h>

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
    EXPECT_TRUE(QTest::qWaitFor([&] { return knocks == 1; }, hangGuardMs));
    // A trailing slash still names the same installation, so this claim is refused as well and the
    // running instance counts a second knock.
    SingleInstance third(installation.path() + "/");
    EXPECT_FALSE(third.claim());
    EXPECT_TRUE(QTest::qWaitFor([&] { return knocks == 2; }, hangGuardMs));
}

TEST(SingleInstance, ASocketLeftByAProgramThatDiedDoesNotStopTheNextStart)
{
    TempDir installation;
    // This temporary instance is made only to learn the socket path. An empty file written there
    // stands in for the socket a program that died would leave.
    const QString path = SingleInstance(installation.path()).socketPath();
    {
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance next(installation.path());
    EXPECT_TRUE(next.claim());
    QFile::remove(path);
}

// When the event cannot be made (here: its socket's path is longer than a socket's name may be)
// the program starts all the same, unguarded, and says so in the log.
TEST(SingleInstance, WithoutAUsableEventTheProgramStartsAndTheLogSaysWhy)
{
    TempDir installation, runtime;
    std::string deep = runtime.path();
    // Each pass adds 14 characters until the path reaches at least 120, so the exact final length
    // depends on how long the temporary folder's path is to begin with.
    while (deep.size() < 120) {
        deep += "/carpeta-larga";
        ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
    }
    // The variable is saved whether or not it is set, so the end of the test can restore it or
    // unset it and later tests get their own runtime folder back.
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(deep));
    // SAVELOG returns the previous log file, which is put back at the end, falling back to
    // defaultLogFileName when it was empty.
    const std::string previousLog = SAVELOG(Value(), runtime.file("murvex.log"));

    SingleInstance first(installation.path());
    EXPECT_TRUE(first.claim());
    SingleInstance second(installation.path());
    // With no event to guard, a second claim on the same folder succeeds too.
    EXPECT_TRUE(second.claim());
    QFile log(QString::fromStdString(runtime.file("murvex.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("se inicia sin comprobar si ya se est"));

    SAVELOG(Value(), previousLog.empty() ? defaultLogFileName() : previousLog);
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", previousRuntime);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}
