/*
 * Fills the maintenance hooks with window actions, so the engines can open wizards and end the
 * program without knowing the interface.
 */
#include "maintenance/MaintenanceWindows.h"

#include "kit/Application.h"
#include "maintenance/MaintenanceHooks.h"
#include "maintenance/TActualizarTarifas.h"
#include "maintenance/TMailError.h"
#include "maintenance/TMurvexUpdate.h"

#include <QApplication>

void installMaintenanceWindows()
{
    installMailErrorWindows();
    MaintenanceHooks &hooks = maintenanceHooks();
    // Each call builds a new wizard parented to the main form.
    hooks.offerProgramUpdate = [] { (new TMurvexUpdate(Application().mainForm()))->ShowModal(); };
    hooks.offerPriceList = [](const PriceListInfo &info) {
        (new TActualizarTarifas(info, Application().mainForm()))->ShowModal();
    };
    hooks.endApplication = [] {
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    };
}
