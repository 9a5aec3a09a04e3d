#pragma once
// Temporary file names of the form <folder>/<prefix up to 3 characters><4 hex digits>.TMP.
#include <string>

// With unique 0: a number is chosen and the empty file is created exclusively (never an
// existing file or link), so the name is the caller's. With another unique: only the name
// of that number (nothing is created). An empty folder is the system's temporary folder.
// The empty text when no file could be created.
std::string TempFileNameC(const std::string &folder = {}, const std::string &prefix = "TMP", unsigned unique = 0);
