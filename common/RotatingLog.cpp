/*
 * Appends time-stamped lines to a log file and rotates it into numbered copies once it has grown
 * past the limit. Both SAVELOG overloads turn their input into text and pass it to writeLog.
 * writeLog holds one mutex over the file name, the write and the rotation, so threads of this
 * process neither interleave lines nor race a rename.
 */
#include "common/RotatingLog.h"

#include "common/ApplicationInfo.h"
#include "common/CallByName.h"
#include "common/Dates.h"
#include "common/DebugLog.h"
#include "common/ErrorInfo.h"
#include "common/PathProcs.h"
#include "common/ProgramFolder.h"

#include <QFile>

#include <mutex>

namespace {
std::mutex logMutex;
std::string logFileName;

// For log "/x/app.log" and number 3 this gives "/x/app3.log", with the separator the log path
// itself uses.
std::string numberedFileName(const std::string &log, int number)
{
    return ADDSLASH(EXTRACTPATH(log), pathSeparatorOf(log)) + EXTRACTNAMEONLY(log) + std::to_string(number) + ".log";
}

// The oldest copy is removed first and the renames run downward from the highest number, because a
// rename does not replace an existing file; each step frees the name that the next step needs.
void rotate(const std::string &log)
{
    QFile::remove(nativePath(numberedFileName(log, RotatingLogLimits::oldestNumber)));
    for (int n = RotatingLogLimits::oldestNumber - 1; n >= 2; --n)
        QFile::rename(nativePath(numberedFileName(log, n)), nativePath(numberedFileName(log, n + 1)));
    QFile::rename(nativePath(log), nativePath(numberedFileName(log, 2)));
}

// Optional callers look it up by name: SAVELOG(message, [file]).
std::string writeLog(const std::string *message, std::string_view file);
const FunctionRegistration saveLogByName("SAVELOG", [](const Arguments &a) {
    return Value(SAVELOG(a.empty() ? Value() : a[0], a.size() > 1 ? a[1].text() : std::string()));
});

std::string writeLog(const std::string *message, std::string_view file)
{
    std::lock_guard lock(logMutex);
    const std::string previous = logFileName;
    if (!file.empty())
        logFileName = file;
    else if (logFileName.empty())
        logFileName = defaultLogFileName();
    // A nil message only selects or reports the file, so the name has already been switched before
    // this return.
    if (!message)
        return previous;
    if (debugMode())
        debugLog(*message);

    QFile log(nativePath(logFileName));
    if (!log.open(QIODevice::ReadWrite))
        return previous;
    const qint64 sizeBefore = log.size();
    const std::string line = TTOC(now()) + "> " + *message + "\r\n";
    log.seek(sizeBefore);
    log.write(line.data(), qint64(line.size()));
    log.close();
    // The size is taken before the line is added, so the line that crosses the limit still goes
    // into the file that is then renamed away.
    if (sizeBefore > RotatingLogLimits::maxSize)
        rotate(logFileName);
    return previous;
}
}

std::string defaultLogFileName()
{
    return MERGEPATH(programFolder(), EXTRACTNAMEONLY(executablePath()) + ".log");
}

std::string SAVELOG(const Value &message, std::string_view file)
{
    if (message.isNil())
        return writeLog(nullptr, file);
    const std::string text = message.toString();
    return writeLog(&text, file);
}

std::string SAVELOG(const ErrorObject &error, std::string_view file, std::source_location where)
{
    const std::string text = ERRORINFO(error, "\t\t\t", where);
    return writeLog(&text, file);
}
