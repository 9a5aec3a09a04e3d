#pragma once
// The program's text log: lines of "<date> <time>> <message>" beside the program. When
// the file has grown past 1 MiB it is renamed to <name>2.log after the line is written
// (older ones move up to <name>9.log, the oldest is lost) and the next line starts a new
// file.
#include "common/ErrorObject.h"
#include "common/Value.h"

#include <source_location>
#include <string>
#include <string_view>

namespace RotatingLogLimits {
inline constexpr long long maxSize = 1048576;
inline constexpr int oldestNumber = 9;
}

// The log file used when none has been given: the program folder, the executable's name,
// extension "log".
std::string defaultLogFileName();

// With a file name, that file becomes the log for this and later calls. Writes the
// message (its general text form; nothing at all for nil). Returns the log file name in
// force before the call (empty on the very first call). A log that cannot be opened is
// skipped silently. In debug mode the message goes to the debug output as well.
std::string SAVELOG(const Value &message = {}, std::string_view file = {});
// An error object is written as ERRORINFO with three tabs of indent.
std::string SAVELOG(const ErrorObject &error, std::string_view file = {},
                    std::source_location where = std::source_location::current());
