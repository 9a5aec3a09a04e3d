/*
 * Builds the subsystem's file paths from the four folder and program fields, and fills one
 * process-wide settings object. The folders come from the running program; then entries of the
 * program-named INI file override the server addresses and the installer command. Paths are joined
 * with "/", and a bare name is returned when its folder is empty.
 */
#include "maintenance/MaintenanceSettings.h"

#include "common/Ansi.h"
#include "common/IniFile.h"
#include "common/PrivateFolder.h"
#include "common/ProgramFolder.h"
#include "maintenance/MaintenanceWords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Drops the folder and only the last extension: "/opt/app/tool.bin" gives "tool", and "a.b.c"
// gives "a.b".
std::string programBaseName(const std::string &programFile)
{
    return fromQt(QFileInfo(toQt(programFile)).completeBaseName());
}

}  // namespace

std::string MaintenanceSettings::inProgramFolder(const std::string &name) const
{
    // An empty program folder leaves the name relative, so it resolves against the current
    // directory.
    return programFolder.empty() ? name : programFolder + "/" + name;
}

std::string MaintenanceSettings::reportIniPath() const
{
    return inProgramFolder(programBaseName(programFile) + ".ini");
}

std::string MaintenanceSettings::errorFilePath() const
{
    if (tempFolder.empty())
        return {};
    return tempFolder + "/" + programBaseName(programFile) + "." + words::errorFileExtension;
}

std::string MaintenanceSettings::previousErrorFilePath() const
{
    if (tempFolder.empty())
        return {};
    // Example: temporary folder "/tmp/x" and program "app" give "/tmp/x/app2.error", beside
    // "/tmp/x/app.error" from errorFilePath.
    return tempFolder + "/" + programBaseName(programFile) + "2." + words::errorFileExtension;
}

std::string MaintenanceSettings::errorLogPath() const
{
    return logFolder.empty() ? std::string(words::errorLogFile) : logFolder + "/" + words::errorLogFile;
}

MaintenanceSettings loadMaintenanceSettings()
{
    MaintenanceSettings settings;
    settings.programFolder = programFolder();
    settings.programFile = fromQt(QCoreApplication::applicationFilePath());
    settings.tempFolder = privateTempFolder();
    settings.logFolder = fromQt(QDir::currentPath());

    // The INI path depends on programFolder and programFile, so both must be set before the file
    // is opened. Each read passes the current value as its default, so a missing key keeps the
    // header's default.
    const IniFile ini(settings.reportIniPath());
    auto read = [&](const char *key, std::string &value) { value = ini.GetEntry(words::serversSection, key, value); };
    read("Instalador", settings.installerUrl);
    read("TarifasInfo", settings.priceListInfoUrl);
    read("Tarifas", settings.priceListArchiveUrl);
    read("Informes", settings.reportUrl);
    read("ComandoInstalar", settings.installCommand);
    return settings;
}

MaintenanceSettings &maintenanceSettings()
{
    // This is a function-local static, so it is loaded once, on the first call. Later changes
    // through the returned reference are seen by every caller.
    static MaintenanceSettings settings = loadMaintenanceSettings();
    return settings;
}
