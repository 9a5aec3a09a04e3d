#pragma once
// The scanner server's schema: a version table with one row, and eight tables in the
// order they are created or brought up to date. Column names are the ones the catalogue
// download, the document upload and the retail-side operations read.
#include "data/TableDefinition.h"

namespace ServerSchema {
inline constexpr int Version = 10;

inline constexpr const char *VersionTable = "MvxVersion";
inline constexpr const char *VersionColumn = "Version";

inline constexpr const char *Articles = "MvxArticulos";
inline constexpr const char *Barcodes = "MvxCodBarras";
inline constexpr const char *Variations = "MvxVariaciones";
inline constexpr const char *Stocks = "MvxStocks";
inline constexpr const char *Cards = "MvxTarjetas";
inline constexpr const char *Headers = "MvxDocumentos";
inline constexpr const char *Lines = "MvxLineas";
inline constexpr const char *Users = "MvxUsuarios";

// Columns every table keys on, and the ones the login reads.
inline constexpr const char *UserId = "IdUser";
inline constexpr const char *UserName = "Usuario";
inline constexpr const char *UserDigest = "Clave";
inline constexpr const char *UserVersion = "Version";
inline constexpr const char *UserBuild = "Build";
// The send id of a document header: drawn at random by the device when it first sends the
// document, so the device knows its own copy from another's under the same number.
inline constexpr const char *SendId = "IdEnvio";
inline constexpr int SendIdLength = 24;

// The eight tables, in creation order.
const TableList &tables();
}  // namespace ServerSchema
