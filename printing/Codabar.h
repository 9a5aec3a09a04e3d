#pragma once
// Codabar: each character with its pattern and a one-module gap; T, N, "*" and E stand for
// the start/stop characters A, B, C and D. The caller writes start and stop: a code must begin
// and end with one and carry at least one character between them, as scanners read no other.
// A character outside the symbology, a start/stop character anywhere but first or last, or a
// code without its start, its stop or anything between them is refused with ErrorObject. An
// empty code gives no modules.
#include <string>
#include <string_view>

std::string codabarModules(std::string_view code);
