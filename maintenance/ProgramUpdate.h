#pragma once
// The update check after a login: a newer program build is offered (the self-update
// wizard); otherwise, once the server's date has reached today, the price-list check runs.
#include "common/CallByName.h"
#include "common/Value.h"

#include <string>

enum class UpdateStep { OfferProgram, CheckPriceList, Nothing };

UpdateStep updateStep(double serverBuild, int programBuild, Date loginDate, Date today);

// MURVEXUPDATE(version text, server build, login date): registered by name for the
// scanner-server client. Returns nothing.
Value MURVEXUPDATE(const Arguments &arguments);
void registerMaintenanceFunctions();

// Starts the configured installer command without a shell, "{instalador}" replaced by
// the installer's full name, in the program folder; false and the reason when it could
// not be started.
bool startInstaller(const std::string &command, const std::string &installerPath, const std::string &folder,
                    std::string *failure);
