#pragma once
// A program folder ready for the scanner's start: a key file with the shared keys, the module
// registry made anew with the scanner module as the main one, and the program's name set.
#include "common/ProgramName.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"
#include "tests/support/OwnProgramFolder.h"

#include <fstream>

inline void prepareScannerStart(const OwnProgramFolder &folder)
{
    std::ofstream(folder.file("Murvex.key"))
        << "CompanyPassword=Clave-Empresa-16\nHashKey=0123456789ABCDEF\nServerKey=clave-compartida\n";
    resetModuleRegistry();
    TMurvexModule::setPasswordSource({});
    MURVEXINIT();
    SELFNAME("Murvex");
}
