/*
 * Declares the tables kept on the server, each as a name, its columns and its named indexes.
 * Columns are built with the column helper and a few builders for columns that repeat. Every table
 * starts with the UserId column; articles, barcodes, variations, stocks and cards end with
 * LastUpdate and DeleteReg; and every index listed has UserId as its first column. tables() builds
 * the whole list once and returns that same instance afterwards.
 */
#include "serverlink/ServerSchema.h"

namespace ServerSchema {
namespace {

// Shared by five tables so that LastUpdate is defined the same way in each; its default is the
// Value "CURRENT_TIMESTAMP".
ColumnDef lastUpdate()
{
    return column("LastUpdate", "T", 30, 0, Value("CURRENT_TIMESTAMP"));
}

// Every column built here has type "N", 4 as its fourth argument and a default of 0. The length is
// 16 unless given; lines passes 14.
ColumnDef quantity(const char *name, int length = 16)
{
    return column(name, "N", length, 4, Value(0));
}

TableDef articles()
{
    std::vector<ColumnDef> columns = {
        column(UserId, "N*", 4),       column("Codigo", "C*", 20),     column("CBarras", "C", 20),
        column("Nombre", "C", 50),     column("Descripcion", "M", 10), column("Familia", "C", 4),
    };
    // The column order follows these loops: the six leading columns, Precio1 to Precio5, Dto1 to
    // Dto5, six single columns, ten quantity columns, then the supplier columns, LastUpdate and
    // DeleteReg.
    for (const char *name : {"Precio1", "Precio2", "Precio3", "Precio4", "Precio5"})
        columns.push_back(quantity(name));
    for (const char *name : {"Dto1", "Dto2", "Dto3", "Dto4", "Dto5"})
        columns.push_back(column(name, "N", 6, 2, Value(0)));
    for (ColumnDef c : {column("TipoIva", "C", 1), column("IvaIncluido", "C", 1), column("CStock", "C", 1),
                        column("Ubicacion", "C", 10), column("Temporada", "C", 5), column("Baja", "C", 1)})
        columns.push_back(c);
    for (const char *name : {"Stock", "StockPenC", "StockPenV", "StockPenT", "StockRes", "Existencias", "Beneficio",
                             "Margen", "PMC", "Costo"})
        columns.push_back(quantity(name));
    for (ColumnDef c : {column("Proveedor", "C", 6), column("RefProveedor", "C", 30), lastUpdate(),
                        column("DeleteReg", "C", 1)})
        columns.push_back(c);
    // Each index pairs a name with its columns, with UserId first.
    return {Articles,
            columns,
            {{"IdxCBarras", {UserId, "CBarras"}},
             {"IdxLastUpdate", {UserId, "LastUpdate"}},
             {"IdxRefProveedor", {UserId, "RefProveedor"}}}};
}

TableDef barcodes()
{
    return {Barcodes,
            {column(UserId, "N*", 4), column("Articulo", "C*", 20), column("NLinea", "N*", 4),
             column("CBarras", "C*", 20), lastUpdate(), column("DeleteReg", "C", 1)},
            {{"IdxCBarras", {UserId, "CBarras"}}, {"IdxLastUpdate", {UserId, "LastUpdate"}}}};
}

TableDef variations()
{
    return {Variations,
            {column(UserId, "N*", 4), column("Articulo", "C*", 20), column("NLinea", "N*", 4),
             column("Variacion", "C", 20), column("Nombre", "C", 50), column("CBarras", "C", 20), quantity("Precio"),
             quantity("Stock"), quantity("StockRes"), lastUpdate(), column("DeleteReg", "C", 1)},
            {{"IdxCBarras", {UserId, "CBarras"}}, {"IdxLastUpdate", {UserId, "LastUpdate"}}}};
}

TableDef stocks()
{
    return {Stocks,
            {column(UserId, "N*", 4), column("Articulo", "C*", 20), column("Variacion", "C*", 20),
             column("Tienda", "C*", 1), quantity("Stock"), quantity("StockPenC"), quantity("StockPenV"),
             quantity("StockPenT"), quantity("StockRes"), quantity("Existencias"), lastUpdate(),
             column("DeleteReg", "C", 1)},
            {{"IdxLastUpdate", {UserId, "LastUpdate"}}}};
}

TableDef cards()
{
    return {Cards,
            {column(UserId, "N*", 4), column("Codigo", "C*", 6), column("Nombre", "C", 40), column("Tarjeta", "C", 20),
             lastUpdate(), column("DeleteReg", "C", 1)},
            {{"IdxTarjeta", {UserId, "Tarjeta"}}, {"IdxLastUpdate", {UserId, "LastUpdate"}}}};
}

// The four columns at the head of both headers and lines; each of those tables appends its own
// columns after them.
std::vector<ColumnDef> documentKey()
{
    return {column(UserId, "N*", 4), column("IdScanner", "N*", 4), column("Tienda", "C*", 4),
            column("Numero", "N*", 4)};
}

TableDef headers()
{
    std::vector<ColumnDef> columns = documentKey();
    // The SendId column takes its length from SendIdLength and defaults to an empty text.
    for (ColumnDef c : {column("Tipo", "C", 2), column("Fecha", "D", 10), column("Hora", "C", 5),
                        column("Vendedor", "C", 6), column(SendId, "C", SendIdLength, 0, Value(""))})
        columns.push_back(c);
    return {Headers, columns, {}};
}

TableDef lines()
{
    std::vector<ColumnDef> columns = documentKey();
    // Here Variacion defaults to an empty text, unlike the column of the same name in variations
    // and stocks.
    for (ColumnDef c : {column("NLinea", "N*", 4), column("Fecha", "D", 10), column("Hora", "C", 5),
                        column("Articulo", "C", 20), column("CBarras", "C", 20), quantity("Cantidad", 14),
                        quantity("Precio", 14), quantity("Importe", 14), column("Estado", "C", 15),
                        column("Variacion", "C", 20, 0, Value("")), column("FechaIni", "D", 10),
                        column("HoraIni", "C", 5), quantity("StockIni", 14)})
        columns.push_back(c);
    return {Lines, columns, {}};
}

TableDef users()
{
    // In users, UserId has type "N" rather than "N*" as in the other tables, and the user name
    // column is the one with "C*".
    return {Users,
            {column(UserId, "N", 4), column(UserName, "C*", 100), column(UserDigest, "C", 100),
             column(UserVersion, "C", 4, 0, Value("")), column(UserBuild, "N", 4, 0, Value(0)),
             column("Licencia", "C", 8)},
            {}};
}

}  // namespace

const TableList &tables()
{
    // A function-local static is initialised once on the first call, even with concurrent callers
    // under C++11 rules, and every later call returns the same list in this order.
    static const TableList all = {articles(), barcodes(), variations(), stocks(),
                                  cards(),    headers(),  lines(),      users()};
    return all;
}

}  // namespace ServerSchema
