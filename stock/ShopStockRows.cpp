/*
 * Reads, writes and deletes rows of Stocks keyed by article, variation and shop, converting
 * between rows and ShopStock. Rows read from the table are marked stored. save uses that flag to
 * choose between UPDATE and INSERT, then sets it, so a later save of the same object updates.
 * sameFigures compares only the six quantities, not the key or the flag.
 */
#include "stock/ShopStockRows.h"

#include "data/DataSource.h"
#include "stock/KeptStatements.h"

namespace {

// The trailing space lets each caller append its WHERE clause directly; the column order fixes the
// indices fromRow uses.
constexpr const char *selectRows =
    "SELECT Articulo,Variacion,Tienda,Stock,StockPenC,StockPenV,StockPenT,StockRes,StockExpo FROM Stocks ";

ShopStock fromRow(const Row &row)
{
    ShopStock s;
    s.articulo = row[0].text();
    s.variacion = row[1].text();
    s.tienda = row[2].text();
    s.stock = row[3].number();
    s.stockPenC = row[4].number();
    s.stockPenV = row[5].number();
    s.stockPenT = row[6].number();
    s.stockRes = row[7].number();
    s.stockExpo = row[8].number();
    // Marked stored because it came from the table, so save updates it instead of inserting a
    // second row.
    s.stored = true;
    return s;
}

}  // namespace

bool ShopStock::sameFigures(const ShopStock &other) const
{
    return stock == other.stock && stockPenC == other.stockPenC && stockPenV == other.stockPenV &&
           stockPenT == other.stockPenT && stockRes == other.stockRes && stockExpo == other.stockExpo;
}

namespace ShopStockRows {

std::optional<ShopStock> read(TDataSource &db, const std::string &article, const std::string &variation,
                              const std::string &shop)
{
    const Rows rows = KeptStatements::rows(db, std::string(selectRows) + "WHERE Articulo=? AND Variacion=? AND Tienda=?",
                                    {article, variation, shop});
    // If more than one row matches the key, only the first is used.
    if (rows.empty())
        return std::nullopt;
    return fromRow(rows.front());
}

std::vector<ShopStock> ofArticle(TDataSource &db, const std::string &article)
{
    std::vector<ShopStock> rows;
    for (const Row &row : KeptStatements::rows(db, std::string(selectRows) + "WHERE Articulo=?", {article}))
        rows.push_back(fromRow(row));
    return rows;
}

void save(TDataSource &db, ShopStock &row)
{
    // One parameter list serves both statements, because both put the six figures first and the
    // three key columns last, in the same order.
    const Params figures = {row.stock,    row.stockPenC, row.stockPenV, row.stockPenT,
                            row.stockRes, row.stockExpo, row.articulo,  row.variacion, row.tienda};
    if (row.stored)
        KeptStatements::run(db, "UPDATE Stocks SET Stock=?,StockPenC=?,StockPenV=?,StockPenT=?,StockRes=?,StockExpo=? "
                   "WHERE Articulo=? AND Variacion=? AND Tienda=?",
                   figures);
    else
        KeptStatements::run(db, "INSERT INTO Stocks(Stock,StockPenC,StockPenV,StockPenT,StockRes,StockExpo,Articulo,Variacion,"
                   "Tienda) VALUES(?,?,?,?,?,?,?,?,?)",
                   figures);
    // Set after either statement, so later saves of this object update the row that was just
    // inserted.
    row.stored = true;
}

void remove(TDataSource &db, const ShopStock &row)
{
    // Deletes by key only; the object's stored flag is left as it was.
    KeptStatements::run(db, "DELETE FROM Stocks WHERE Articulo=? AND Variacion=? AND Tienda=?",
               {row.articulo, row.variacion, row.tienda});
}

}  // namespace ShopStockRows
