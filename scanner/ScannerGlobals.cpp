/*
 * Defines the scanner's own globals, resets every program-wide global to an empty state at
 * start-up, and hands out the company's configuration table only when it can be read.
 */
#include "scanner/ScannerGlobals.h"

#include "common/Parametros.h"
#include "common/SqlErrorReport.h"
#include "data/DataSource.h"
#include "data/Empresas.h"
#include "data/SQLDataset.h"
#include "scanner/Principal.h"
#include "scanner/Tarifas.h"

QPointer<TPrincipal> OPRINCIPAL;
Value OTAREAS;
bool LACTUALIZAR = false;

void createProgramGlobals()
{
    OPRINCIPAL = nullptr;
    OTAREAS = Value();
    OEMPRESA.reset();
    ODB.reset();
    OSGD.reset();
    OPARAMETROS.reset();
    OSQLERROR() = ErrorObject();
    LACTUALIZAR = false;
    DFCAJA = Value();
    NNCAJA = Value();
    NTURNO = Value();
    OTARIFAS.reset();
}

std::shared_ptr<TSQLTable> companyConfig()
{
    // Each link is checked in turn, so no company, a closed company, no table or an empty table
    // all give nullptr.
    if (OEMPRESA && OEMPRESA->lOpen && OEMPRESA->oConfig && OEMPRESA->oConfig->RecCount() > 0)
        return OEMPRESA->oConfig;
    return nullptr;
}
