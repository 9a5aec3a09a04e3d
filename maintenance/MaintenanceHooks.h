#pragma once
// What the update checks need from the rest of the program, given by the program at
// start-up (tests give their own). Every member may stay empty: the feature that needs it
// then does nothing.
#include "common/Value.h"

#include <functional>
#include <string>

struct PriceListInfo;

// The company's configuration record as the price-list update uses it.
class MaintenanceConfig
{
public:
    virtual ~MaintenanceConfig() = default;
    virtual double versionTarifas() const = 0;
    virtual Date tarifasUpdate() const = 0;
    // Recorded after a price list has been installed.
    virtual void setVersionTarifas(double version) = 0;
};

struct MaintenanceHooks
{
    std::function<MaintenanceConfig *()> config;
    // The program's INI entry (section, key), where a price-list version can be marked
    // as not wanted. Without it the program INI "Murvex.cfg" of the program folder is read.
    std::function<std::string(const std::string &section, const std::string &key)> programIniEntry;
    // Closes the open price-list database, if any, before it is replaced.
    std::function<void()> closePriceList;
    // The program's own build number.
    std::function<int()> programBuild;
    // Show the wizards modally over the main window.
    std::function<void()> offerProgramUpdate;
    std::function<void(const PriceListInfo &info)> offerPriceList;
    // Ends the program once the installer has been started.
    std::function<void()> endApplication;
};

MaintenanceHooks &maintenanceHooks();

// The program INI entry through the hook, or from "Murvex.cfg" in the program folder.
std::string programIniEntry(const std::string &section, const std::string &key);
// The program's build number: the hook, else the last number of the application version.
int programBuildNumber();
