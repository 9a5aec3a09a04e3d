/*
 * Converts Windows-1252 lines for Qt's debug channel and holds the debug-mode switch as an atomic
 * flag.
 */
#include "common/DebugLog.h"

#include "common/Ansi.h"

#include <QDebug>

#include <atomic>

namespace {
std::atomic<bool> debugModeOn{false};
}

void debugLog(std::string_view text)
{
    qDebug().noquote() << toQt(text);
}

bool debugMode()
{
    return debugModeOn;
}

void setDebugMode(bool on)
{
    debugModeOn = on;
}
