#pragma once
// Where the update and error-report subsystem reads and writes, and the addresses of the
// maker's servers. The addresses and the installer command are settings of the
// error-report INI file (section "SERVIDORES"), with the defaults below when missing.
// Texts are Windows-1252.
#include <cstdint>
#include <string>

struct MaintenanceSettings
{
    std::string programFolder;  // downloads, the price-list database and the error-report INI
    std::string programFile;    // full file name of the executable, named in every report
    std::string tempFolder;     // the error file and its previous generation (private to the user)
    std::string logFolder;      // "Error.log"

    std::string installerUrl = "https://actualizaciones.murvex.es/murvex/MurvexInstalar.run";
    std::string priceListInfoUrl = "https://actualizaciones.murvex.es/tarifas/Tarifas.txt";
    std::string priceListArchiveUrl = "https://actualizaciones.murvex.es/tarifas/Tarifas.zip";
    std::string reportUrl = "https://informes.murvex.es/senderror.php";
    // Run without a shell: split into program and arguments, "{instalador}" replaced by the
    // full name of the downloaded installer. The working folder is the program folder.
    std::string installCommand = "{instalador}";

    int64_t maxDatabaseSize = int64_t(1) << 30;  // largest price-list database unpacked
    int timeoutMs = 30000;                      // a transfer silent this long fails

    // "<program name>.ini" in the program folder: the report consent and these settings.
    std::string reportIniPath() const;
    // "<program name>.error" in the temporary folder, and "<program name>2.error"; empty
    // without a temporary folder.
    std::string errorFilePath() const;
    std::string previousErrorFilePath() const;
    std::string errorLogPath() const;
    std::string inProgramFolder(const std::string &name) const;
};

// The process-wide settings: the first call fills the folders from the running program
// and reads the addresses from the INI file. Tests change them freely.
MaintenanceSettings &maintenanceSettings();

// Defaults for the running program (program folder, executable, private temporary folder,
// current folder), then the INI entries of the servers section.
MaintenanceSettings loadMaintenanceSettings();
