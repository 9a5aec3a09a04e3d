#pragma once
// Optional parts of the program (forms, hooks, class overrides) are registered under a
// name and looked up and called by that name at run time; a missing one is skipped.
//
// Names are compared in upper case, read up to the first blank or tab, at most 63
// characters. A class is registered as a function that makes an object: its base under
// "X" + name, an override under "T" + name.
#include "common/Value.h"

#include <string>
#include <string_view>
#include <vector>

using Arguments = std::vector<Value>;

// The key a name is stored and looked up under.
std::string symbolName(std::string_view name);

// Registers (or replaces) a callable name.
void registerFunction(std::string_view name, Callback function);
void unregisterFunction(std::string_view name);

// Registers a function of the program's start-up: a static object of this type made at
// namespace scope puts the name in the table before main() runs.
struct FunctionRegistration
{
    FunctionRegistration(std::string_view name, Callback function) { registerFunction(name, std::move(function)); }
};

// True when the name is known.
bool FUNCEXISTS(std::string_view name);
// Calls the named function with the arguments. An unknown name writes
// "No existe la función: <name>" to the debug output and gives none; an error raised
// inside the function reaches the caller.
Value FUNCEXECUTE(std::string_view name, const Arguments &arguments = {});
// Calls "T" + name when that exists, otherwise "X" + name.
Value FUNCEXECUTETX(std::string_view name, const Arguments &arguments = {});
