#pragma once
// The error of a table, memo or index file that cannot be read: a Spanish description
// naming the file, raised as an error object of the "DBF" subsystem.
#include "common/ErrorObject.h"

#include <string>

enum class TableFileFault { Missing = 1, Damaged = 2, Unsupported = 3 };

[[noreturn]] void throwTableFileError(TableFileFault fault, const std::string &fileName, const std::string &detail);
