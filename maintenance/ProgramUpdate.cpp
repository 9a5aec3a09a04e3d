/*
 * Decides and runs the update step after a login, and starts the downloaded installer.
 * MURVEXUPDATE reads its arguments by position and updateStep picks one action. The program update
 * goes through the offer hook, while the price-list check runs directly.
 * registerMaintenanceFunctions exposes both under their names.
 */
#include "maintenance/ProgramUpdate.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "maintenance/DesktopUpdate.h"
#include "maintenance/MaintenanceHooks.h"
#include "maintenance/PriceListCheck.h"

#include <QFile>
#include <QProcess>

UpdateStep updateStep(double serverBuild, int programBuild, Date loginDate, Date today)
{
    // A program update takes priority and skips the price-list check for this call. Example:
    // server build 1205 over program build 1204 is offered whatever the dates.
    if (serverBuild > programBuild)
        return UpdateStep::OfferProgram;
    // An empty login date never leads to the price-list check.
    if (!loginDate.isEmpty() && loginDate >= today)
        return UpdateStep::CheckPriceList;
    return UpdateStep::Nothing;
}

Value MURVEXUPDATE(const Arguments &arguments)
{
    // Argument 0 is not read. Missing arguments give build 0 and an empty date, which yield
    // Nothing unless the program build is negative.
    const double serverBuild = arguments.size() > 1 ? arguments[1].number() : 0;
    const Date loginDate = arguments.size() > 2 ? arguments[2].date() : Date{};
    switch (updateStep(serverBuild, programBuildNumber(), loginDate, today())) {
    case UpdateStep::OfferProgram:
        if (maintenanceHooks().offerProgramUpdate)
            maintenanceHooks().offerProgramUpdate();
        break;
    case UpdateStep::CheckPriceList:
        ACTUALIZARTARIFAS();
        break;
    case UpdateStep::Nothing:
        break;
    }
    return {};
}

void registerMaintenanceFunctions()
{
    registerFunction("MURVEXUPDATE", [](const Arguments &arguments) { return MURVEXUPDATE(arguments); });
    registerFunction("ACTUALIZARTARIFAS", [](const Arguments &) {
        ACTUALIZARTARIFAS();
        return Value();
    });
    registerDesktopUpdate();
}

bool startInstaller(const std::string &command, const std::string &installerPath, const std::string &folder,
                    std::string *failure)
{
    // splitCommand handles quoting but no shell features, so pipes and variables pass through
    // literally.
    QStringList parts = QProcess::splitCommand(toQt(command));
    if (parts.isEmpty()) {
        *failure = "No hay ninguna orden de instalación configurada."_ansi;
        return false;
    }
    for (QString &part : parts)
        part.replace(QLatin1String("{instalador}"), toQt(installerPath));
    QFile::setPermissions(toQt(installerPath), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadGroup | QFile::ExeGroup);
    const QString program = parts.takeFirst();
    // Detached, the installer keeps running after this program ends.
    if (!QProcess::startDetached(program, parts, toQt(folder))) {
        *failure = "No se ha podido iniciar la instalación: "_ansi + fromQt(program);
        return false;
    }
    return true;
}
