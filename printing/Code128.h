#pragma once
// Code 128 with one start code set for the whole symbol: "A", "B" or "C" forces it,
// anything else chooses C for an even number of digits without a leading zero, A when
// fewer than half of the characters are printable, B otherwise. The encoder changes set
// only where a character needs it. Characters above 127 are not in the symbology's sets:
// such a code is refused with an error rather than drawn as function symbols.
#include <string>
#include <string_view>
#include <vector>

// The symbol values from the start symbol to the stop symbol (check symbol included).
// Throws ErrorObject for a character above 127.
std::vector<int> code128Symbols(std::string_view code, std::string_view codeSet);

std::string code128Modules(std::string_view code, std::string_view codeSet);
