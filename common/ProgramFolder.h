#pragma once
// The program folder: where the company database, the INI file and the key file live.
// It is the user's data folder $XDG_DATA_HOME/<registered name> (mode 0700), or the
// executable's folder when a marker file "portable" stands beside the executable. The start
// procedure settles it once (and makes it the current folder, so that the program's relative
// file names land there); tests may put it anywhere. Folders are program text (Windows-1252).
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view portableMarker = "portable";

// The folder for the registered name, given the executable's folder and the data home;
// only the choice, nothing is created.
std::string chooseProgramFolder(const std::string &executableFolder, const std::string &dataHome,
                                std::string_view registeredName);

// Moves an installation left beside the executable (the company databases, the key file and
// the preferences of the registered name) into the program folder, unless that already
// holds a company database. Answers the names of the files moved.
std::vector<std::string> moveInstallationBesideExecutable(const std::string &executableFolder,
                                                          const std::string &programFolder,
                                                          std::string_view registeredName);

// The folder for the registered name, created (mode 0700) when it is the data-home one, with
// an installation found beside the executable moved into it.
std::string findProgramFolder(std::string_view registeredName);

// The settled folder; until something settles it, findProgramFolder of the application
// name.
std::string programFolder();
void setProgramFolder(std::string folder);
