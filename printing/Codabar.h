#pragma once
// Codabar: each known character with its pattern and a one-module gap; T, N, "*" and E
// stand for the start/stop characters A, B, C and D. The caller writes start and stop.
#include <string>
#include <string_view>

std::string codabarModules(std::string_view code);
