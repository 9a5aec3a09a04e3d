/*
 * Reads the stock figures of four tables into a snapshot, each under a name made of the table, the
 * key values and the column, and lists where two snapshots part. StockSnapshot::of runs one query
 * per table through addNumbers, giving how many leading columns form the key. differences merges
 * the names of both sides into sorted sets, so its report comes out in name order. A figure that
 * only one side has is reported as missing.
 */
#include "StockSnapshot.h"

#include "common/Dates.h"
#include "data/DataSource.h"

#include <cmath>
#include <set>
#include <sstream>

namespace {

// The first keyColumns values of each row, joined with slashes after the table name, make the
// prefix. Each later column adds its name from the query's column names. With 3 key columns, a
// Lineas row starting EN, 1, 8 gives the name Lineas/EN/1/8/Cantidad.
void addNumbers(StockSnapshot &snapshot, TDataSource &db, const std::string &sql, const std::string &table,
                int keyColumns)
{
    ColumnNames names;
    for (const Row &row : db.QueryArray(sql, {}, &names)) {
        std::string prefix = table;
        for (int i = 0; i < keyColumns; ++i)
            prefix.append(1, '/').append(row[i].toString());
        for (size_t i = keyColumns; i < row.size(); ++i) {
            // Dates and nil values go to texts through dateToSql and are compared exactly. Every
            // other value is stored as a number.
            if (row[i].isDate() || row[i].isNil())
                snapshot.texts[prefix + "/" + names[i]] = dateToSql(row[i].date());
            else
                snapshot.numbers[prefix + "/" + names[i]] = row[i].number();
        }
    }
}

}  // namespace

StockSnapshot StockSnapshot::of(TDataSource &db)
{
    StockSnapshot s;
    addNumbers(s, db,
               "SELECT Tipo,Numero,NLinea,Cantidad,Importe,Neto,Stock,Existencias,PMC,StockVar,StockTienda,"
               "StockTienda2 FROM Lineas",
               "Lineas", 3);
    addNumbers(s, db,
               "SELECT Codigo,Stock,StockPenC,StockPenV,StockPenT,StockRes,StockExpo,Existencias,PMC,CanCom,ImpCom,"
               "FUlCom,PUlCom,CanVen,ImpVen,FUlVen,PUlVen,Beneficio,Margen FROM Articulos",
               "Articulos", 1);
    addNumbers(s, db,
               "SELECT Articulo,Variacion,Tienda,Stock,StockPenC,StockPenV,StockPenT,StockRes,StockExpo FROM Stocks",
               "Stocks", 3);
    addNumbers(s, db, "SELECT Articulo,Variacion,Stock,StockRes FROM Variaciones", "Variaciones", 2);
    return s;
}

double StockSnapshot::number(const std::string &name) const
{
    const auto found = numbers.find(name);
    // A name that is absent from the numbers gives NaN, and so does one kept among the texts. NaN
    // compares unequal to every value.
    return found == numbers.end() ? NAN : found->second;
}

std::string differences(const StockSnapshot &expected, const StockSnapshot &actual, double tolerance)
{
    std::ostringstream out;
    std::set<std::string> names;
    for (const auto &[name, value] : expected.numbers)
        names.insert(name);
    for (const auto &[name, value] : actual.numbers)
        names.insert(name);
    for (const std::string &name : names) {
        const auto a = expected.numbers.find(name);
        const auto b = actual.numbers.find(name);
        // A figure on one side only is reported whatever the tolerance. With a tolerance of 0, any
        // difference at all is reported.
        if (a == expected.numbers.end() || b == actual.numbers.end())
            out << name << ": " << (a == expected.numbers.end() ? "missing" : std::to_string(a->second)) << " vs "
                << (b == actual.numbers.end() ? "missing" : std::to_string(b->second)) << "\n";
        else if (std::fabs(a->second - b->second) > tolerance)
            out << name << ": " << a->second << " vs " << b->second << "\n";
    }
    std::set<std::string> textNames;
    for (const auto &[name, value] : expected.texts)
        textNames.insert(name);
    for (const auto &[name, value] : actual.texts)
        textNames.insert(name);
    for (const std::string &name : textNames) {
        const auto a = expected.texts.find(name);
        const auto b = actual.texts.find(name);
        const std::string left = a == expected.texts.end() ? "missing" : a->second;
        const std::string right = b == actual.texts.end() ? "missing" : b->second;
        // Texts need an exact match; the tolerance applies only to numbers.
        if (left != right)
            out << name << ": " << left << " vs " << right << "\n";
    }
    return out.str();
}
