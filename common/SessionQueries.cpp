/*
 * Asks the desktop's screen-saver service over the session bus through the dbus-send tool, and
 * keeps a process-wide flag that records the cookie policy.
 */
#include "common/SessionQueries.h"

#include <QProcess>
#include <QStandardPaths>

#include <atomic>

namespace {
std::atomic<bool> cookiesSuppressed{false};
}

bool ScreenSaverRunning()
{
    const QString sender = QStandardPaths::findExecutable("dbus-send");
    if (sender.isEmpty() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    QProcess query;
    query.start(sender, {"--session", "--print-reply", "--reply-timeout=1000", "--dest=org.freedesktop.ScreenSaver",
                         "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver.GetActive"});
    // The tool's own reply timeout is 1000 ms, and waiting 1500 ms leaves room for the tool to
    // start. Past that, the tool is killed and the answer counts as false.
    if (!query.waitForFinished(1500)) {
        query.kill();
        query.waitForFinished(500);
        return false;
    }
    return query.exitCode() == 0 && query.readAllStandardOutput().contains("boolean true");
}

void SuppressPersistentCookies()
{
    cookiesSuppressed = true;
}

bool persistentCookiesSuppressed()
{
    return cookiesSuppressed;
}
