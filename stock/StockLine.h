#pragma once
// One movement line (a row of Lineas) as the stock engine reads and writes it, and the
// chronological key that orders an article's lines: Fecha, Hora, CV, Tipo, Numero, NLinea.
#include "common/Value.h"
#include "data/DataSource.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

struct StockLine
{
    int64_t rowId = 0;  // 0: a line that is not stored
    std::string tipo;
    std::string numero;
    double nLinea = 0;
    Date fecha;
    std::string hora;
    std::string cv;
    std::string articulo;
    std::string variacion;
    std::string tienda;
    std::string aTienda;
    double cantidad = 0;
    double precio = 0;
    double importe = 0;
    double neto = 0;
    double inv = 0;  // the counted quantity of an inventory line
    // Running values after the line: the article's stock, value and average cost, the
    // variation's stock, the stock of the line's shop and of the target shop of a transfer.
    double stock = 0;
    double existencias = 0;
    double pmc = 0;
    double stockVar = 0;
    double stockTienda = 0;
    double stockTienda2 = 0;

    // The six key values, in key order, as statement parameters.
    Params keyParams() const;
    // A transfer or pending transfer whose target shop is given and is not its own shop;
    // one without a proper target moves nothing.
    bool movesBetweenShops() const;
    void clearRunning();
    bool sameFigures(const StockLine &other) const;
};

namespace StockLineSql {
// The columns that stockLineFromRow reads, in its order.
inline constexpr const char *columns =
    "rowid,Tipo,Numero,NLinea,Fecha,Hora,CV,Articulo,Variacion,Tienda,ATienda,Cantidad,Precio,Importe,Neto,Inv,"
    "Stock,Existencias,PMC,StockVar,StockTienda,StockTienda2";
inline constexpr const char *key = "(Fecha,Hora,CV,Tipo,Numero,NLinea)";
inline constexpr const char *keyOrder = "Fecha,Hora,CV,Tipo,Numero,NLinea";
inline constexpr const char *keyOrderDescending =
    "Fecha DESC,Hora DESC,CV DESC,Tipo DESC,Numero DESC,NLinea DESC";
}  // namespace StockLineSql

StockLine stockLineFromRow(const Row &row);

// Reads the lines of a statement of StockLineSql::columns, row by row, as the data source
// would give their values, without keeping the rows as values on the way.
class StockLineReader
{
public:
    // convertUtf8: the texts are UTF-8 in the file (TSQLiteDataSource::lUtfToAnsi).
    StockLineReader(sqlite3_stmt *statement, bool convertUtf8);
    // The current row of the statement.
    StockLine line() const;

private:
    std::string text(int column) const;
    double number(int column) const;

    sqlite3_stmt *m_statement;
    bool m_convertUtf8;
    // Per column: declared as plain text, so that a stored text is the value as it stands.
    std::vector<bool> m_plainText;
};
