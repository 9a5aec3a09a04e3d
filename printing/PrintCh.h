#pragma once
// Symbolic names of line-printer controls ("NE" bold, "CO" condensed ...) turned into the
// control text that character-cell printing understands; any other text comes back as it is.
#include <string>
#include <string_view>

// epson: the printer takes ESC/P codes (the printer object's lEpson).
std::string printControlText(std::string_view code, bool epson);

// The same for the program's printer object.
std::string PRINT_CH(std::string_view code);
