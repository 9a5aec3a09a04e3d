#pragma once
// The multi-line text of an error object, used by the log and by error reports.
#include "common/ErrorObject.h"

#include <source_location>
#include <string>
#include <string_view>

// The procedure name and line of a place in the program, as "name(line)".
std::string procedureAndLine(const std::source_location &where);

// Lines joined by CR LF, every line after the first starting with the indent:
//   * Error: <subsystem>/<subcode>
//   <description>
//   <file name>            (when not empty)
//   <operation>            (when not empty)
//   TAB <n> (<type letter>): <value>   for each argument, when the arguments are a list
//   <procedure>(<line>)    from the cargo's elements 2 onward when it is a list of more
//                          than one {procedure, line}; otherwise the calling place
std::string ERRORINFO(const ErrorObject &error, std::string_view indent = "  ",
                      std::source_location where = std::source_location::current());
