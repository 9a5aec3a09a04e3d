#pragma once
// Creating a file under the first free name of a series, for names that must be the caller's alone.
#include <functional>
#include <string>

// Creates an empty file (mode 0600) under the first of nameFor(0), nameFor(1), ... up to
// attempts names that names no file or link yet; an existing one is never opened, followed
// or replaced. The name created; the empty text when no name was free or a name could not be
// created for another reason (a missing folder, no write access).
std::string createFirstFreeFile(int attempts, const std::function<std::string(int attempt)> &nameFor);
