#pragma once
// The listing definitions built into the program, kept as resources under ":/<TYPE>/<NAME>"
// (type "QZLST", names BASENAME_NNNN without extension).
#include <optional>
#include <string>
#include <vector>

// The content of the built-in definition of that name and type, name and type compared
// ignoring case; none when there is no such definition.
std::optional<std::string> builtinListing(const std::string &type, const std::string &name);
// The names of the built-in definitions of a type whose name begins with basename + "_"
// (ignoring case), sorted.
std::vector<std::string> builtinListingNames(const std::string &type, const std::string &basename);
