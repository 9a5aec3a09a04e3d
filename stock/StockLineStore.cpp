/*
 * Builds and runs the SQL over Lineas behind StockLineStore: every read composes its condition
 * with selectLines and binds its values in placeholder order, and every row becomes a StockLine
 * through stockLineFromRow or, on a SQLite source, a StockLineReader. walk is the one query behind
 * the walks: lastBefore takes the nearest earlier line in descending key order, and from takes the
 * later lines in ascending order, both through a row-value comparison with the given line's key.
 * allLines reads an article's history and, when a stored CV disagrees with purchaseOrSale,
 * corrects those rows and reads again. The writes each update one row by rowid.
 */
#include "stock/StockLineStore.h"

#include "data/SQLiteDataSource.h"
#include "stock/KeptStatements.h"
#include "stock/StockNumbers.h"
#include "stock/StockTypes.h"

#include <QScopeGuard>

#include <algorithm>
#include <string>

namespace {

using namespace StockLineSql;

// Adds more's values after to's, so that values bound later in the list match placeholders that
// come later in the SQL.
void append(Params &to, const Params &more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// Every line query reads the same columns, so any of its rows can be turned into a StockLine the
// same way.
std::string selectLines(const std::string &condition)
{
    return std::string("SELECT ") + columns + " FROM Lineas WHERE " + condition;
}

}  // namespace

std::optional<StockLine> StockLineStore::find(const std::string &type, const std::string &number,
                                              double line) const
{
    // The three identity columns; with no match the caller builds the line from its own arguments.
    const Rows rows = KeptStatements::rows(m_db, selectLines("Tipo=? AND Numero=? AND NLinea=?"), {type, number, line});
    if (rows.empty())
        return std::nullopt;
    return stockLineFromRow(rows.front());
}

std::vector<StockLine> StockLineStore::walk(const WalkScope &scope, const StockLine *at, const char *relation,
                                            bool descending, bool firstOnly) const
{
    std::string keyCondition;
    Params keyParams;
    // With a line given, the row-value comparison of key against six placeholders keeps only the
    // lines before or after it in key order, so keyParams must give six values in the order of
    // key's columns; with no line the walk covers the whole scope.
    if (at) {
        keyCondition = std::string(" AND ") + key + relation + "(?,?,?,?,?,?)";
        keyParams = at->keyParams();
    }
    const std::string movements = StockTypes::movementList;
    std::string sql;
    Params params;
    switch (scope.kind) {
    case WalkScope::Kind::Article:
        sql = selectLines("Articulo=? AND Tipo IN " + movements + keyCondition);
        params = {scope.article};
        append(params, keyParams);
        break;
    case WalkScope::Kind::Variation:
        sql = selectLines("Articulo=? AND Variacion=? AND Tipo IN " + movements + keyCondition);
        params = {scope.article, scope.variation};
        append(params, keyParams);
        break;
    case WalkScope::Kind::Shop:
        // The shop's own lines, then the transfers into it; a line without a shop is never a
        // transfer's target.
        sql = selectLines("Articulo=? AND Variacion=? AND Tienda=? AND (Tipo IN " + movements +
                          " OR (Tipo='TR' AND ATienda<>'' AND ATienda<>Tienda))" + keyCondition);
        // Each branch's own values come first and its key values after, matching the order of its
        // placeholders.
        params = {scope.article, scope.variation, scope.shop};
        append(params, keyParams);
        // Only a named shop can be a transfer's target, so with shop "" the second branch and its
        // values are both left out; the key values are bound again because the branch repeats
        // keyCondition.
        if (!scope.shop.empty()) {
            sql += " UNION ALL " +
                   selectLines("Articulo=? AND Variacion=? AND ATienda=? AND Tipo='TR' AND ATienda<>Tienda" +
                               keyCondition);
            append(params, {scope.article, scope.variation, scope.shop});
            append(params, keyParams);
        }
        break;
    }
    // The ORDER BY and LIMIT follow the UNION ALL, so they sort and cut the combined rows: the
    // earliest or latest line over both branches, not per branch.
    sql += std::string(" ORDER BY ") + (descending ? keyOrderDescending : keyOrder);
    if (firstOnly)
        sql += " LIMIT 1";
    std::vector<StockLine> lines;
    for (const Row &row : KeptStatements::rows(m_db, sql, params))
        lines.push_back(stockLineFromRow(row));
    return lines;
}

std::optional<StockLine> StockLineStore::lastBefore(const WalkScope &scope, const StockLine &at) const
{
    // Descending with "<" and LIMIT 1 gives the nearest earlier line; for lines keyed 1, 2 and 3
    // with at keyed 3 it returns the line keyed 2.
    std::vector<StockLine> lines = walk(scope, &at, "<", true, true);
    if (lines.empty())
        return std::nullopt;
    return lines.front();
}

std::vector<StockLine> StockLineStore::from(const WalkScope &scope, const StockLine &at, bool inclusive) const
{
    // Ascending; inclusive puts the line itself first, so an applied line takes part in its own
    // walk.
    return walk(scope, &at, inclusive ? ">=" : ">", false, false);
}

std::vector<StockLine> StockLineStore::allLines(const std::string &article) const
{
    const std::string sql = selectLines("Articulo=? ORDER BY ") + keyOrder;
    std::vector<StockLine> lines = readAll(sql, {article});
    // Compares each stored CV with the one its type calls for; when all agree, the first read is
    // returned as is.
    const bool misplaced = std::any_of(lines.begin(), lines.end(), [](const StockLine &line) {
        return line.cv != StockTypes::purchaseOrSale(line.tipo);
    });
    if (!misplaced)
        return lines;
    // The same query runs again after the update, so the lines come back with the corrected CV and
    // are sorted by the database on the stored values.
    settlePurchaseOrSale(article);
    return readAll(sql, {article});
}

std::vector<StockLine> StockLineStore::readAll(const std::string &sql, const Params &params) const
{
    std::vector<StockLine> lines;
    // Any source other than TSQLiteDataSource goes through QueryArray; the SQLite one is stepped
    // row by row with a StockLineReader.
    auto *local = dynamic_cast<TSQLiteDataSource *>(&m_db);
    if (!local) {
        for (const Row &row : m_db.QueryArray(sql, params))
            lines.push_back(stockLineFromRow(row));
        return lines;
    }
    // The transaction already reads the file, so no other connection can lock it out now.
    sqlite3_stmt *statement = local->Prepare(sql, params);
    // A failed prepare gives no lines.
    if (!statement)
        return lines;
    // The guard finalizes the statement on every exit, including an exception thrown while a row
    // is read or appended.
    const auto finalize = qScopeGuard([&] { local->Finalize(statement); });
    const StockLineReader reader(statement, local->lUtfToAnsi);
    int rc = SQLITE_ROW;
    // Stepping stops at the first result other than SQLITE_ROW; anything but SQLITE_DONE goes to
    // NewError with the primary result code (rc & 0xFF drops the extended bits), and the lines
    // read before it are still returned.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        lines.push_back(reader.line());
    if (rc != SQLITE_DONE)
        local->NewError(sqlite3_errmsg(local->Handle()), rc & 0xFF, sql);
    return lines;
}

void StockLineStore::settlePurchaseOrSale(const std::string &article) const
{
    // The CASE repeats purchaseOrSale's "C" types (PC, EN, AC, FC, IN), so the table agrees with
    // the check in allLines; IS NOT also counts a NULL CV as a mismatch, where <> would pass over
    // it.
    KeptStatements::run(m_db,
                        "UPDATE Lineas SET CV=CASE WHEN Tipo IN ('PC','EN','AC','FC','IN') THEN 'C' ELSE 'V' END "
                        "WHERE Articulo=? AND "
                        "CV IS NOT (CASE WHEN Tipo IN ('PC','EN','AC','FC','IN') THEN 'C' ELSE 'V' END)",
                        {article});
}

void StockLineStore::writeCv(const StockLine &line) const
{
    // Rows are addressed by rowid, so line.rowId must be that of a stored line.
    KeptStatements::run(m_db, "UPDATE Lineas SET CV=? WHERE rowid=?", {line.cv, line.rowId});
}

void StockLineStore::writeFigures(const StockLine &line) const
{
    KeptStatements::run(m_db, "UPDATE Lineas SET Cantidad=?,Importe=?,Neto=?,Stock=?,Existencias=?,PMC=?,StockVar=?,"
                 "StockTienda=?,StockTienda2=? WHERE rowid=?",
                 {line.cantidad, line.importe, line.neto, line.stock, line.existencias, line.pmc, line.stockVar,
                  line.stockTienda, line.stockTienda2, line.rowId});
}

LastDeal StockLineStore::lastDeal(const std::string &article, const char *types, int64_t leaveOut) const
{
    // rowid<>? leaves out the given row; the engine passes 0 when it leaves out no line.
    const std::string where = std::string("Articulo=? AND Tipo IN ") + types + " AND rowid<>?";
    const std::string order = std::string(" ORDER BY ") + keyOrderDescending + " LIMIT 1";
    LastDeal deal;
    // The date comes from the latest line of the types, whatever its amounts.
    deal.date =
        KeptStatements::value(m_db, "SELECT Fecha FROM Lineas WHERE " + where + order, {}, {article, leaveOut}).date();
    // The price comes from the latest line with nonzero Neto and Cantidad, so a later line with a
    // zero net or quantity keeps the earlier price.
    const Row priced = KeptStatements::row(
        m_db, "SELECT Neto,Cantidad FROM Lineas WHERE " + where + " AND Neto<>0 AND Cantidad<>0" + order,
        {article, leaveOut});
    // With no such line the row does not hold two values and the price stays 0; Neto 25 over
    // Cantidad 3 gives round4(8.33333…) = 8.3333.
    if (priced.size() == 2)
        deal.price = StockNumbers::round4(StockNumbers::quotient(priced[0].number(), priced[1].number()));
    return deal;
}

LastDeal StockLineStore::lastPurchase(const std::string &article, int64_t leaveOut) const
{
    return lastDeal(article, StockTypes::purchaseList, leaveOut);
}

LastDeal StockLineStore::lastSale(const std::string &article, int64_t leaveOut) const
{
    return lastDeal(article, StockTypes::outgoingList, leaveOut);
}

bool StockLineStore::shopHasLines(const std::string &article, const std::string &variation,
                                  const std::string &shop, int64_t leaveOut) const
{
    // First the shop's own lines: movements, the pending and exhibition types PC, PE and EX, and
    // transfers or pending transfers out of it to another named shop.
    const std::string own = std::string("SELECT 1 FROM Lineas WHERE Articulo=? AND Variacion=? AND Tienda=? AND "
                                        "rowid<>? AND (Tipo IN ") +
                            StockTypes::movementList +
                            " OR Tipo IN ('PC','PE','EX') OR (Tipo IN ('TR','PT') AND ATienda<>'' AND "
                            "ATienda<>Tienda)) LIMIT 1";
    if (!KeptStatements::value(m_db, own, {}, {article, variation, shop, leaveOut}).isNil())
        return true;
    // Then the lines that name the shop as the target of a TR or PT coming from another shop.
    return !KeptStatements::value(m_db,
                                  "SELECT 1 FROM Lineas WHERE Articulo=? AND Variacion=? AND ATienda=? AND rowid<>? "
                                  "AND Tipo IN ('TR','PT') AND ATienda<>Tienda LIMIT 1",
                                  {}, {article, variation, shop, leaveOut})
                .isNil();
}
