#pragma once
// Codabar: each character with its pattern and a one-module gap; T, N, "*" and E stand for
// the start/stop characters A, B, C and D. The caller writes start and stop. A character
// outside the symbology, or a start/stop character anywhere but first or last, is refused
// with ErrorObject.
#include <string>
#include <string_view>

std::string codabarModules(std::string_view code);
