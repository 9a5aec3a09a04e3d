#pragma once
// What the application object tells the shared procedures: the program's title, the
// full path of its executable, its version text and its display scale. (The program
// folder is in ProgramFolder.h.)
#include <string>

struct ApplicationInfo
{
    std::string title;     // empty until the program sets it
    std::string fileName;  // empty: the running executable
    std::string version;   // empty: the application's version
    int scale = 100;       // display scale in percent
};

ApplicationInfo &applicationInfo();

// The full path of the executable (Windows-1252).
std::string executablePath();
std::string applicationVersion();
