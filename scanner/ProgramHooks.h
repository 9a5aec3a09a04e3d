#pragma once
// Connects the shared libraries to the scanner program: the hooks they read (server
// settings, price-list dates, effects preference, closing the price list before it is
// replaced) and the procedures they call by name (the main window's notices, the Wi-Fi
// renewal, the message boxes, and the empty entry points of the desktop system's
// optional features). The start procedure calls it once.
#include <string_view>
#include <vector>

void installProgramHooks();

// The names registered with empty bodies, so that tests by name find them.
const std::vector<std::string_view> &emptyEntryPoints();
