/*
 * Keeps the program's maintenance hooks in a function-local static, and its two accessors use the
 * hook when it is set and otherwise fall back to the program INI or the application version.
 */
#include "maintenance/MaintenanceHooks.h"

#include "common/ApplicationInfo.h"
#include "common/IniFile.h"
#include "maintenance/MaintenanceSettings.h"

#include <cstdlib>

MaintenanceHooks &maintenanceHooks()
{
    static MaintenanceHooks hooks;
    return hooks;
}

std::string programIniEntry(const std::string &section, const std::string &key)
{
    if (maintenanceHooks().programIniEntry)
        return maintenanceHooks().programIniEntry(section, key);
    // The fallback reads "Murvex.cfg" from the program folder.
    return IniFile(maintenanceSettings().inProgramFolder("Murvex.cfg")).GetEntry(section, key);
}

int programBuildNumber()
{
    if (maintenanceHooks().programBuild)
        return maintenanceHooks().programBuild();
    // The build number is the last part of the version text.
    const std::string version = applicationVersion();
    // With no dot, rfind gives npos and npos + 1 wraps to 0, so the whole text is parsed. For
    // example, "2.4.1187" gives 1187, and text that is not numeric gives 0.
    return std::atoi(version.substr(version.rfind('.') + 1).c_str());
}
