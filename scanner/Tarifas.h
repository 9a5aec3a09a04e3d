#pragma once
// The price-list database: a password-protected SQLite file in the program folder with
// an Articulos table (Referencia, EAN, Descripcion, PVP) and the list's date in
// Version(Fecha). The capture form looks articles up in it when the downloaded catalogue
// does not know them. It is accepted only when it holds articles and is not dated after
// the company's last successful server login (TarifasUpdate).
#include "data/SQLiteDataSource.h"

#include <functional>
#include <memory>
#include <string>

namespace PriceListWords {
// The file the price-list update installs (maintenance's words use the same name).
inline constexpr const char *fileName = "Tarifas.db";
inline constexpr const char *countQuery = "SELECT COUNT(*) FROM Articulos";
inline constexpr const char *dateQuery = "SELECT MAX(Fecha) FROM Version";
}  // namespace PriceListWords

// The open price-list data source, or none.
extern std::shared_ptr<TSQLiteDataSource> OTARIFAS;

// With close: disconnects and releases OTARIFAS. Without: OTARIFAS when already open
// (no query is run); otherwise opens and checks the file, and answers the open source
// or none. A missing file is never created; nothing is shown on failure.
std::shared_ptr<TSQLiteDataSource> OPENTARIFAS(bool close = false);

// Where OPENTARIFAS finds what it needs; the program installs the company's, tests
// their own. Empty members fall back to: the program folder's file, the key file's
// "PriceListPassword", the serverlink environment's TarifasUpdate reader.
struct PriceListEnvironment
{
    std::function<std::string()> path;
    std::function<std::string()> password;
    std::function<Date()> lastLogin;
};
PriceListEnvironment &priceListEnvironment();
