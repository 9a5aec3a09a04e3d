/*
 * Reads the release and renew commands, defaults filling missing keys, and runs one with its
 * output discarded, spinning a local event loop that the process's end or a 50 ms check of
 * keepWaiting quits.
 */
#include "scanner/WifiRenewal.h"

#include "common/Ansi.h"
#include "common/ProgramName.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

WifiCommands wifiCommands()
{
    const IniFile ini = SELFINI();
    return {ini.GetEntry(WifiWords::section, WifiWords::releaseKey, WifiWords::defaultRelease),
            ini.GetEntry(WifiWords::section, WifiWords::renewKey, WifiWords::defaultRenew)};
}

bool runCommandWhile(const std::string &command, const std::function<bool()> &keepWaiting)
{
    QStringList words = QProcess::splitCommand(toQt(command));
    if (words.isEmpty())
        return false;
    const QString program = words.takeFirst();

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, words);
    if (!process.waitForStarted(5000))
        return false;

    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!keepWaiting())
            loop.quit();
    });
    poll.start(50);
    // The loop starts only while the process runs and waiting is wanted; otherwise only
    // keepWaiting turning false could quit it.
    if (process.state() != QProcess::NotRunning && keepWaiting())
        loop.exec();
    poll.stop();

    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        return false;
    }
    // A normal exit counts whatever its exit code; a crash gives false.
    return process.exitStatus() == QProcess::NormalExit;
}
