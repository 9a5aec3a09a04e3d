#pragma once
// File-system helpers on program text (Windows-1252) file names.
#include <cstdint>
#include <filesystem>
#include <string>

std::filesystem::path localPath(const std::string &name);
bool fileExists(const std::string &name);
// -1 when the file is missing.
int64_t fileSize(const std::string &name);
// The whole file, or the empty text when it cannot be read.
std::string readWholeFile(const std::string &name);
// Replaces "to" by "from" in one step (both in the same folder).
bool replaceFile(const std::string &from, const std::string &to, std::string *failure = nullptr);
