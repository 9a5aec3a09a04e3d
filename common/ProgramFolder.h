#pragma once
// The program folder: where the company database, the INI file and the key file live.
// It is the executable's folder when that can be written, otherwise
// $XDG_DATA_HOME/<registered name>. The start procedure settles it once (and makes it the
// current folder, so that the program's relative file names land there); tests may put it
// anywhere. Folders are program text (Windows-1252).
#include <string>
#include <string_view>

// The folder for the registered name, created when it is the data-home one.
std::string findProgramFolder(std::string_view registeredName);

// The settled folder; until something settles it, findProgramFolder of the application
// name.
std::string programFolder();
void setProgramFolder(std::string folder);
