#include "maintenance/MaintenanceHooks.h"

#include "common/IniFile.h"
#include "maintenance/MaintenanceSettings.h"

#include <QCoreApplication>
#include <QStringList>

MaintenanceHooks &maintenanceHooks()
{
    static MaintenanceHooks hooks;
    return hooks;
}

std::string programIniEntry(const std::string &section, const std::string &key)
{
    if (maintenanceHooks().programIniEntry)
        return maintenanceHooks().programIniEntry(section, key);
    return IniFile(maintenanceSettings().inProgramFolder("Murvex.cfg")).GetEntry(section, key);
}

int programBuildNumber()
{
    if (maintenanceHooks().programBuild)
        return maintenanceHooks().programBuild();
    return QCoreApplication::applicationVersion().split('.').last().toInt();
}
