#pragma once
// Code 39: upper case, one to 32 of its 43 data characters (any other character, "*"
// inside the code, an empty or a longer code is refused with ErrorObject), optional
// modulo-43 check character; "*" start and stop; each character followed by a one-module
// gap; wide elements three modules.
#include <string>
#include <string_view>

std::string code39Modules(std::string_view code, bool withCheck);
