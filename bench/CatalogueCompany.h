#pragma once
// The company database of the capture benchmarks: made as the program makes it (encrypted
// with the installation's key, its pragmas) in a fresh program folder, filled with a
// catalogue of articles "A<n>" whose bar codes catalogueBarcode gives, then closed and opened
// again the way the program starts. The company stays open.
#include "common/ProgramFolder.h"
#include "common/ProgramName.h"
#include "data/Empresas.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"
#include "data/SQLiteDataSource.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

inline std::string catalogueBarcode(int n)
{
    return std::to_string(8400000000000LL + n);
}

inline TSQLiteDataSource &makeCatalogueCompany(const std::filesystem::path &folder, int articles)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    setProgramFolder(folder.string());
    std::ofstream(folder / "Murvex.key") << "CompanyPassword=Clave-De-Banco-De-Pruebas\nHashKey=0123456789ABCDEF\n";
    std::filesystem::permissions(folder / "Murvex.key",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    resetModuleRegistry();
    MURVEXINIT();
    SELFNAME("Murvex");
    OEMPRESA = TEmpresa::New();
    if (!OEMPRESA->Crear("", "Banco de pruebas"))
        throw std::runtime_error("the company database was not created");

    auto &db = dynamic_cast<TSQLiteDataSource &>(*ODB);
    db.BeginTrans();
    sqlite3_stmt *insert = db.Prepare("INSERT INTO Articulos(Codigo,CBarras,Nombre,Precio1,Stock) VALUES(?,?,?,?,?)");
    for (int i = 0; i < articles; ++i) {
        const std::string code = "A" + std::to_string(i), bar = catalogueBarcode(i),
                          name = "Articulo " + std::to_string(i);
        sqlite3_bind_text(insert, 1, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, bar.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 4, 1 + i % 100);
        sqlite3_bind_int(insert, 5, i % 7);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    db.Finalize(insert);
    db.CommitTrans();
    OEMPRESA->Cerrar(true);
    if (!OEMPRESA->Abrir())
        throw std::runtime_error("the company database did not open");
    return dynamic_cast<TSQLiteDataSource &>(*ODB);
}
