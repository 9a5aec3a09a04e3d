/*
 * Converts movement lines between their Lineas rows and StockLine, either from a general Row or
 * straight from a SQLite statement. It also holds the key, transfer and comparison helpers. Both
 * readers expect the column order of StockLineSql::columns. StockLineReader decides once per
 * statement which columns it may read directly from SQLite, and sends every other column through
 * sqliteColumnValue, so its results match what the data source would give.
 */
#include "stock/StockLine.h"

#include "data/SqliteRows.h"

#include <sqlite3.h>
#include <strings.h>

Params StockLine::keyParams() const
{
    // The order must match StockLineSql::key, so that each parameter binds to the right column.
    return {fecha, hora, cv, tipo, numero, nLinea};
}

bool StockLine::movesBetweenShops() const
{
    // A transfer to its own shop or to no shop does not move stock between shops.
    return (tipo == "TR" || tipo == "PT") && !aTienda.empty() && aTienda != tienda;
}

void StockLine::clearRunning()
{
    // Only the six running fields are cleared; the quantities and amounts stay.
    stock = existencias = pmc = stockVar = stockTienda = stockTienda2 = 0;
}

bool StockLine::sameFigures(const StockLine &other) const
{
    // Compares only amounts and running values, not the key or the texts, so lines with different
    // keys but the same figures compare equal.
    return cantidad == other.cantidad && importe == other.importe && neto == other.neto && stock == other.stock &&
           existencias == other.existencias && pmc == other.pmc && stockVar == other.stockVar &&
           stockTienda == other.stockTienda && stockTienda2 == other.stockTienda2;
}

StockLine stockLineFromRow(const Row &row)
{
    // Missing columns read as empty text or 0, so a shorter row still produces a line.
    auto text = [&](size_t i) { return i < row.size() ? row[i].text() : std::string(); };
    auto number = [&](size_t i) { return i < row.size() ? row[i].number() : 0.0; };
    StockLine line;
    line.rowId = int64_t(number(0));
    line.tipo = text(1);
    // A Numero stored as a number is turned into text with Value's toString rather than text().
    line.numero = row.size() > 2 && row[2].isNumber() ? row[2].toString() : text(2);
    line.nLinea = number(3);
    line.fecha = row.size() > 4 ? row[4].date() : Date{};
    line.hora = text(5);
    line.cv = text(6);
    line.articulo = text(7);
    line.variacion = text(8);
    line.tienda = text(9);
    line.aTienda = text(10);
    line.cantidad = number(11);
    line.precio = number(12);
    line.importe = number(13);
    line.neto = number(14);
    line.inv = number(15);
    line.stock = number(16);
    line.existencias = number(17);
    line.pmc = number(18);
    line.stockVar = number(19);
    line.stockTienda = number(20);
    line.stockTienda2 = number(21);
    return line;
}

namespace {

bool declaredAs(const char *declared, const char *prefix)
{
    // A case-insensitive prefix match, so a type such as DATETIME also counts as DATE; a null
    // declaration never matches.
    return declared && strncasecmp(declared, prefix, std::char_traits<char>::length(prefix)) == 0;
}

}  // namespace

StockLineReader::StockLineReader(sqlite3_stmt *statement, bool convertUtf8)
    : m_statement(statement), m_convertUtf8(convertUtf8)
{
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        const char *declared = sqlite3_column_decltype(statement, column);
        // Columns with no declared type, or declared as date, JSON or boolean, are not read
        // directly; they always go through sqliteColumnValue. LOGICAL must match in full, in any
        // case.
        m_plainText.push_back(declared && !declaredAs(declared, "DATE") && !declaredAs(declared, "JSON") &&
                              !declaredAs(declared, "BOOL") && strcasecmp(declared, "LOGICAL") != 0);
    }
}

std::string StockLineReader::text(int column) const
{
    const int type = sqlite3_column_type(m_statement, column);
    if (type == SQLITE_NULL)
        return {};
    // Only text in a column read directly, with no UTF-8 conversion, is returned as its raw bytes.
    // The length comes from sqlite3_column_bytes, so embedded zero bytes are kept.
    if (type == SQLITE_TEXT && !m_convertUtf8 && m_plainText[size_t(column)])
        return std::string(reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column)),
                           size_t(sqlite3_column_bytes(m_statement, column)));
    return sqliteColumnValue(m_statement, column, m_convertUtf8).text();
}

double StockLineReader::number(int column) const
{
    const int type = sqlite3_column_type(m_statement, column);
    // A stored integer or float in a column read directly is taken as a double. Anything else,
    // including numbers in date or boolean columns, goes through sqliteColumnValue.
    if ((type == SQLITE_FLOAT || type == SQLITE_INTEGER) && m_plainText[size_t(column)])
        return sqlite3_column_double(m_statement, column);
    return sqliteColumnValue(m_statement, column, m_convertUtf8).number();
}

StockLine StockLineReader::line() const
{
    StockLine line;
    // Column 0 is rowid, read directly as a 64-bit integer, whereas stockLineFromRow takes it
    // through a double.
    line.rowId = sqlite3_column_int64(m_statement, 0);
    line.tipo = text(1);
    const int numberType = sqlite3_column_type(m_statement, 2);
    // A numeric Numero takes its text from Value's toString, as in stockLineFromRow, so both
    // readers give the same text.
    line.numero = numberType == SQLITE_INTEGER || numberType == SQLITE_FLOAT
                      ? sqliteColumnValue(m_statement, 2, m_convertUtf8).toString()
                      : text(2);
    line.nLinea = number(3);
    // Fecha always goes through sqliteColumnValue, whatever its declared type, to produce a Date.
    line.fecha = sqliteColumnValue(m_statement, 4, m_convertUtf8).date();
    line.hora = text(5);
    line.cv = text(6);
    line.articulo = text(7);
    line.variacion = text(8);
    line.tienda = text(9);
    line.aTienda = text(10);
    // These fields follow columns 11 to 21 in order, so this array and StockLineSql::columns must
    // change together.
    double *numbers[] = {&line.cantidad, &line.precio,      &line.importe, &line.neto,
                         &line.inv,      &line.stock,       &line.existencias, &line.pmc,
                         &line.stockVar, &line.stockTienda, &line.stockTienda2};
    for (int i = 0; i < int(std::size(numbers)); ++i)
        *numbers[i] = number(11 + i);
    return line;
}
