#pragma once
// The program-wide globals of the scanner. Those of the shared libraries live there
// (OEMPRESA, ODB, OSGD, DFCAJA, NNCAJA, NTURNO in data/Empresas.h, OPARAMETROS in
// common/Parametros.h, OSQLERROR() in common/SqlErrorReport.h, OTARIFAS in
// scanner/Tarifas.h); the start procedure resets all twelve with createProgramGlobals().
#include "common/Value.h"

#include <QPointer>

#include <memory>

class TPrincipal;
class TSQLTable;

// The main window, from its creation at start-up on.
extern QPointer<TPrincipal> OPRINCIPAL;
// The desktop library's task window; never set in this program.
extern Value OTAREAS;
// Not read in this program.
extern bool LACTUALIZAR;

// Gives the twelve globals their initial values: none, and LACTUALIZAR false.
void createProgramGlobals();

// The open company's configuration table when it holds its record; none otherwise.
std::shared_ptr<TSQLTable> companyConfig();
