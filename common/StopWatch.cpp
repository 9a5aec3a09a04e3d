/*
 * Measures the time between calls with one shared monotonic timer and writes it to the debug
 * output.
 */
#include "common/StopWatch.h"

#include "common/DebugLog.h"

#include <QElapsedTimer>

#include <cstdio>
#include <mutex>

void MEDIRTIEMPO(const Value &labelOrReset)
{
    // A monotonic clock, so a measurement across midnight stays right.
    static std::mutex mutex;
    static QElapsedTimer mark;
    std::lock_guard lock(mutex);
    const bool reset = labelOrReset.isLogical() && labelOrReset.logical();
    if (reset || !mark.isValid()) {
        mark.start();
        return;
    }
    char seconds[32];
    // Nanoseconds become seconds with three decimals: 1234567890 ns prints "1.235", and with the
    // label "load" the line reads "load 1.235".
    std::snprintf(seconds, sizeof seconds, "%.3f", double(mark.nsecsElapsed()) / 1e9);
    const std::string label = labelOrReset.isText() ? labelOrReset.text() + " " : std::string();
    debugLog(label + seconds);
    mark.start();
}
