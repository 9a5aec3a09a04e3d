/*
 * Formats into a fixed 8192-byte stack buffer and passes the text to debugLog; a formatting error
 * drops the line.
 */
#include "kit/DebugPrint.h"

#include "common/DebugLog.h"

#include <cstdarg>
#include <cstdio>

void debugPrint(const char *format, ...)
{
    char buffer[8192];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    debugLog(buffer);
}
