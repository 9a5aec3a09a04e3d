#pragma once
// Element widths to modules: the digits of a width text are alternating runs of bar
// ("1") and space ("0") modules, starting with a bar.
#include <string>
#include <string_view>

std::string widthsToModules(std::string_view widths);

// A narrow/wide element text ("n" one module, "w" three) to alternating runs, starting
// with a bar.
std::string narrowWideToModules(std::string_view elements);
