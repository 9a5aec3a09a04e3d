#pragma once
// Finding items of a drop-down list from the keyboard. Positions are 1-based; 0 is none.
#include <string>
#include <vector>

// The first item that begins with the prefix, compared in capitals.
int seekOnList(const std::vector<std::string> &items, const std::string &prefix);
// The next item after the current one whose first non-blank character is the typed one
// (ignoring case), wrapping round to the first item.
int nextByInitial(const std::vector<std::string> &items, int current, char typed);
