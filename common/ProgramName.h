#pragma once
// The name the program is registered under, its INI file, its short version, the about
// form and the test for a development installation.
#include "common/IniFile.h"
#include "common/Value.h"

#include <string>
#include <string_view>

namespace ProgramWords {
inline constexpr std::string_view iniExtension = ".cfg";
inline constexpr char versionSeparator = '.';    // a fourth version character that is this ...
inline constexpr char versionFill = '0';         // ... gives "1." + this + the third: "1.2.3" -> "1.02"
inline constexpr std::string_view aboutFormClass = "TAcercaDe";
inline constexpr std::string_view developmentExtension = "dev";
inline constexpr std::string_view developmentMarks[] = {"/etc/murvex/modo-desarrollo",
                                                        "/etc/murvex/murvex-desarrollo"};
}

// With a name: it becomes the registered name. Without: the registered name, taken when
// still empty from the application title, else the executable's file name.
std::string SELFNAME(std::string_view name = {});
// A new INI file object on <program folder>/<registered name>.cfg; nothing is cached.
IniFile SELFINI();
// The first four characters of the version text ("1.2.3" gives "1.02", "10.2.1" "10.2").
std::string APPVERSION();
// Creates and shows the about form when the program has one (registered under
// ProgramWords::aboutFormClass, called with {autoClose}); errors end it silently.
// Nil without an about form.
Value ACERCADE(bool autoClose = false);
// With flag: a file beside the executable with its name and the extension "dev".
// Without: one of the two marker files exists. Each answer is kept for the run.
bool ISDEV(bool flag = false);
// The same test, not kept.
bool isDevelopmentInstallation(bool flag);
