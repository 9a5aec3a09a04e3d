#pragma once
// The debug output of the program (Qt's debug channel) and the debug-mode switch.
#include <string_view>

// Writes one line of Windows-1252 text to the debug output.
void debugLog(std::string_view text);

// Debug mode: some procedures copy what they log to the debug output as well.
bool debugMode();
void setDebugMode(bool on);
