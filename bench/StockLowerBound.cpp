/*
 * Recomputes an article's running stock figures directly on SQLite, with every statement prepared
 * once in Statements and reused by binding, stepping and resetting it. recalculate reads all of
 * the article's lines in key order and clears them. It re-walks them in memory for shops,
 * variations and the article, then writes back only the lines whose figures changed, plus the
 * article, Stocks and Variaciones totals. applyAppended re-walks only from one line on: for its
 * shop, its variation and the article, it seeds the running value from the last line before it and
 * steps every line from it. Both run between one BEGIN and one COMMIT, and the step rules come
 * from RunningValues.
 */
#include "bench/StockLowerBound.h"

#include "stock/RunningValues.h"
#include "stock/StockNumbers.h"
#include "stock/StockTypes.h"

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// One statement prepared once; each run binds, steps and resets it.
class Statement
{
public:
    // Throws with SQLite's message and the SQL text when preparing fails;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times.
    Statement(sqlite3 *db, const char *sql) : m_db(db)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db)) + ": " + sql);
    }
    // Owns the prepared statement, and copying is deleted so that one object finalizes it.
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int at, const std::string &text)
    {
        // SQLITE_STATIC makes SQLite read the caller's bytes in place, so the string must stay
        // alive and unchanged until the statement has been stepped; the article, the Appended
        // members, cv and the map keys bound below all outlive their step.
        sqlite3_bind_text(m_statement, at, text.data(), int(text.size()), SQLITE_STATIC);
        return *this;
    }
    Statement &bind(int at, double number)
    {
        sqlite3_bind_double(m_statement, at, number);
        return *this;
    }
    Statement &bindId(int at, int64_t id)
    {
        sqlite3_bind_int64(m_statement, at, id);
        return *this;
    }
    // Steps once: true when a row is ready, false when the statement is done; any other result
    // throws with the connection's message.
    bool row()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return false;
    }
    // For statements that return no row (BEGIN, COMMIT, UPDATE, INSERT): one step, then a reset so
    // the next use can rebind. sqlite3_reset keeps the bindings until they are rebound.
    void run()
    {
        row();
        reset();
    }
    void reset() { sqlite3_reset(m_statement); }
    double number(int column) const { return sqlite3_column_double(m_statement, column); }
    std::string text(int column) const
    {
        // A NULL column gives an empty string; the byte count is asked for after
        // sqlite3_column_text, so it measures that text form.
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return bytes ? std::string(bytes, size_t(sqlite3_column_bytes(m_statement, column))) : std::string();
    }

    // A line of the engine's columns (StockLineSql::columns, Fecha left out).
    StockLine line() const
    {
        StockLine l;
        l.rowId = sqlite3_column_int64(m_statement, 0);
        l.tipo = text(1);
        l.numero = text(2);
        l.nLinea = number(3);
        l.hora = text(5);
        l.cv = text(6);
        l.articulo = text(7);
        l.variacion = text(8);
        l.tienda = text(9);
        l.aTienda = text(10);
        // Columns 11 to 21 of LINE_COLUMNS, Cantidad through StockTienda2, in exactly this order;
        // reordering either list shifts every figure.
        double *numbers[] = {&l.cantidad, &l.precio, &l.importe,   &l.neto,       &l.inv,
                             &l.stock,    &l.existencias, &l.pmc, &l.stockVar, &l.stockTienda,
                             &l.stockTienda2};
        for (int i = 0; i < int(std::size(numbers)); ++i)
            *numbers[i] = number(11 + i);
        return l;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

// 22 columns in the order line() reads them: rowid at 0, Fecha at 4, the figures from 11 on.
#define LINE_COLUMNS                                                                                            \
    "rowid,Tipo,Numero,NLinea,Fecha,Hora,CV,Articulo,Variacion,Tienda,ATienda,Cantidad,Precio,Importe,Neto,Inv," \
    "Stock,Existencias,PMC,StockVar,StockTienda,StockTienda2"
// A row value compared as a whole, so KEY<(?,?,?,?,?,?) orders lines just as the ORDER BY clauses
// sort them, with the first differing field deciding.
#define KEY "(Fecha,Hora,CV,Tipo,Numero,NLinea)"
// The line types the walks count as movements; transfers ('TR') join only the shop queries.
#define MOVEMENTS "('EN','AC','FC','IN','AL','OR','OM')"

}  // namespace

// Every query and update, prepared with the connection at construction; a failure in any of them
// throws from the constructor.
struct StockLowerBound::Statements
{
    // Each Before query takes the single last line ordered before the key (descending, LIMIT 1),
    // and each From query takes every line from the key on, the key's own line included. The shop
    // pair joins, by UNION ALL, lines at the shop as Tienda with transfers arriving at it as
    // ATienda. They sort by column position, where 5,6,7,2,3,4 are Fecha, Hora, CV, Tipo, Numero
    // and NLinea.
    explicit Statements(sqlite3 *db)
        : begin(db, "BEGIN"), commit(db, "COMMIT"),
          lines(db, "SELECT " LINE_COLUMNS " FROM Lineas WHERE Articulo=? ORDER BY Fecha,Hora,CV,Tipo,Numero,NLinea"),
          writeLine(db, "UPDATE Lineas SET Cantidad=?,Importe=?,Neto=?,Stock=?,Existencias=?,PMC=?,StockVar=?,"
                        "StockTienda=?,StockTienda2=? WHERE rowid=?"),
          readArticle(db, "SELECT Costo,CanVen,ImpVen,CanCom,ImpCom FROM Articulos WHERE Codigo=?"),
          writeRunning(db, "UPDATE Articulos SET Stock=?,Existencias=?,PMC=? WHERE Codigo=?"),
          writeSales(db, "UPDATE Articulos SET Stock=?,Existencias=?,PMC=?,CanVen=?,ImpVen=?,FUlVen=?,PUlVen=?,"
                         "Beneficio=?,Margen=? WHERE Codigo=?"),
          writeShop(db, "UPDATE Stocks SET Stock=? WHERE Articulo=? AND Variacion=? AND Tienda=?"),
          writeVariation(db, "UPDATE Variaciones SET Stock=? WHERE Articulo=? AND Variacion=?"),
          mark(db, "INSERT OR REPLACE INTO Sincronizar(Tabla,Clave,Borrado,LastUpdate) "
                   "VALUES('Articulos',?,'',datetime('now'))"),
          findLine(db, "SELECT " LINE_COLUMNS " FROM Lineas WHERE Tipo=? AND Numero=? AND NLinea=?"),
          articleBefore(db, "SELECT " LINE_COLUMNS " FROM Lineas WHERE Articulo=? AND Tipo IN " MOVEMENTS
                            " AND " KEY "<(?,?,?,?,?,?) ORDER BY Fecha DESC,Hora DESC,CV DESC,Tipo DESC,Numero DESC,"
                            "NLinea DESC LIMIT 1"),
          articleFrom(db, "SELECT " LINE_COLUMNS " FROM Lineas WHERE Articulo=? AND Tipo IN " MOVEMENTS
                          " AND " KEY ">=(?,?,?,?,?,?) ORDER BY Fecha,Hora,CV,Tipo,Numero,NLinea"),
          variationBefore(db, "SELECT " LINE_COLUMNS " FROM Lineas WHERE Articulo=? AND Variacion=? AND Tipo IN " MOVEMENTS
                              " AND " KEY "<(?,?,?,?,?,?) ORDER BY Fecha DESC,Hora DESC,CV DESC,Tipo DESC,"
                              "Numero DESC,NLinea DESC LIMIT 1"),
          variationFrom(db, "SELECT " LINE_COLUMNS " FROM Lineas WHERE Articulo=? AND Variacion=? AND Tipo IN " MOVEMENTS
                            " AND " KEY ">=(?,?,?,?,?,?) ORDER BY Fecha,Hora,CV,Tipo,Numero,NLinea"),
          shopBefore(db, "SELECT " LINE_COLUMNS " FROM Lineas WHERE Articulo=? AND Variacion=? AND Tienda=? AND "
                         "(Tipo IN " MOVEMENTS " OR Tipo='TR') AND " KEY "<(?,?,?,?,?,?) UNION ALL SELECT " LINE_COLUMNS
                         " FROM Lineas WHERE Articulo=? AND Variacion=? AND ATienda=? AND Tipo='TR' AND " KEY
                         "<(?,?,?,?,?,?) ORDER BY 5 DESC,6 DESC,7 DESC,2 DESC,3 DESC,4 DESC LIMIT 1"),
          shopFrom(db, "SELECT " LINE_COLUMNS " FROM Lineas WHERE Articulo=? AND Variacion=? AND Tienda=? AND "
                       "(Tipo IN " MOVEMENTS " OR Tipo='TR') AND " KEY ">=(?,?,?,?,?,?) UNION ALL SELECT " LINE_COLUMNS
                       " FROM Lineas WHERE Articulo=? AND Variacion=? AND ATienda=? AND Tipo='TR' AND " KEY
                       ">=(?,?,?,?,?,?) ORDER BY 5,6,7,2,3,4")
    {
    }

    Statement begin, commit, lines, writeLine, readArticle, writeRunning, writeSales, writeShop, writeVariation, mark;
    Statement findLine, articleBefore, articleFrom, variationBefore, variationFrom, shopBefore, shopFrom;
};

StockLowerBound::StockLowerBound(sqlite3 *db) : m_db(db), m_statements(std::make_unique<Statements>(db)) {}

// Defined here, where Statements is complete, so the unique_ptr can destroy it; the connection
// itself is left open.
StockLowerBound::~StockLowerBound() = default;

namespace {

// Binds the nine figures in the UPDATE's column order, then the line's rowid as parameter 10.
void writeLine(Statement &update, const StockLine &l)
{
    update.bind(1, l.cantidad).bind(2, l.importe).bind(3, l.neto).bind(4, l.stock).bind(5, l.existencias);
    update.bind(6, l.pmc).bind(7, l.stockVar).bind(8, l.stockTienda).bind(9, l.stockTienda2).bindId(10, l.rowId);
    update.run();
}

}  // namespace

void StockLowerBound::recalculate(const std::string &article)
{
    Statements &s = *m_statements;
    s.begin.run();
    s.readArticle.bind(1, article);
    // An article with no Articulos row starts its running cost at 0.
    const double cost = s.readArticle.row() ? s.readArticle.number(0) : 0;
    s.readArticle.reset();

    std::vector<StockLine> read;
    s.lines.bind(1, article);
    while (s.lines.row())
        read.push_back(s.lines.line());
    s.lines.reset();

    // read keeps the stored figures; lines is the copy that gets walked, so the two can be
    // compared index by index at the end.
    std::vector<StockLine> lines = read;
    std::map<std::pair<std::string, std::string>, double> shops;
    std::map<std::string, double> variations;
    // First pass, shop stocks keyed by (variation, shop), an empty variation included. A transfer
    // between shops steps its source and then its destination on the same line. Other non-movement
    // lines are only cleared.
    for (StockLine &line : lines) {
        line.clearRunning();
        if (line.tipo == "TR") {
            if (line.movesBetweenShops()) {
                RunningValues::shopStep(shops[{line.variacion, line.tienda}], line.tienda, line);
                RunningValues::shopStep(shops[{line.variacion, line.aTienda}], line.aTienda, line);
            }
        } else if (StockTypes::isMovement(line.tipo)) {
            RunningValues::shopStep(shops[{line.variacion, line.tienda}], line.tienda, line);
        }
    }
    // Second pass: the article's stock, value and cost start from 0, 0 and the record's cost;
    // variation stocks are stepped only for lines that have a variation.
    ArticleRunning running{0, 0, cost};
    for (StockLine &line : lines) {
        if (!StockTypes::isMovement(line.tipo))
            continue;
        if (!line.variacion.empty())
            RunningValues::variationStep(variations[line.variacion], line);
        RunningValues::articleStep(running, line);
    }
    // Only lines whose figures differ from the stored ones are updated, so a cleared but unstepped
    // line is written back only if it held figures.
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].sameFigures(read[i]))
            writeLine(s.writeLine, lines[i]);

    // The article takes the last running values; each shop and variation met in the walks gets its
    // final stock.
    s.writeRunning.bind(1, running.stock).bind(2, running.value).bind(3, running.pmc).bind(4, article).run();
    for (const auto &[key, stock] : shops)
        s.writeShop.bind(1, stock).bind(2, article).bind(3, key.first).bind(4, key.second).run();
    for (const auto &[variation, stock] : variations)
        s.writeVariation.bind(1, stock).bind(2, article).bind(3, variation).run();
    s.commit.run();
}

void StockLowerBound::applyAppended(const Appended &a)
{
    using namespace StockNumbers;
    Statements &s = *m_statements;
    s.begin.run();
    s.readArticle.bind(1, a.article);
    // Costo, the sales totals CanVen and ImpVen, and the purchase totals CanCom and ImpCom; the
    // purchase totals only feed the profit below.
    s.readArticle.row();
    const double cost = s.readArticle.number(0);
    double canVen = s.readArticle.number(1), impVen = s.readArticle.number(2);
    const double canCom = s.readArticle.number(3), impCom = s.readArticle.number(4);
    s.readArticle.reset();

    // The appended line itself, found by type, number and line number; its running figures are
    // cleared so that the walks fill them again.
    s.findLine.bind(1, a.type).bind(2, a.number).bind(3, a.line);
    s.findLine.row();
    StockLine moved = s.findLine.line();
    s.findLine.reset();
    moved.clearRunning();
    // The key's CV comes from the type, so the six key values bound through bindKey place the line
    // where the SELECTs sort it.
    const std::string cv = StockTypes::purchaseOrSale(a.type);
    auto bindKey = [&](Statement &statement, int from) {
        statement.bind(from, a.date).bind(from + 1, a.time).bind(from + 2, cv).bind(from + 3, a.type);
        statement.bind(from + 4, a.number).bind(from + 5, a.line);
    };

    // Every line met by any walk, by rowid: the first copy as read, the second as walked. A line
    // reached by the shop, article and variation walks collects all three steps on the one walked
    // copy.
    std::map<int64_t, std::pair<StockLine, StockLine>> changed;  // read, walked
    // Seeds the running value from the last line before the key, when there is one; otherwise the
    // caller's initial value stands. It then steps each line from the key on. The moved line's
    // walked copy becomes its cleared version only when first added; on later walks it already
    // carries earlier figures that replacing would lose.
    auto walk = [&](Statement &before, Statement &from, auto &&start, auto &&step) {
        if (before.row())
            start(before.line());
        before.reset();
        while (from.row()) {
            StockLine line = from.line();
            auto [at, added] = changed.try_emplace(line.rowId, line, line);
            if (line.rowId == moved.rowId && added)
                at->second.second = moved;
            step(at->second.second);
        }
        from.reset();
    };

    double shopStock = 0;
    // Parameters 1–3 and 10–12 are article, variation and shop for the leaving and arriving
    // halves; 4–9 and 13–18 are the key.
    s.shopBefore.bind(1, a.article).bind(2, a.variation).bind(3, a.shop);
    bindKey(s.shopBefore, 4);
    s.shopBefore.bind(10, a.article).bind(11, a.variation).bind(12, a.shop);
    bindKey(s.shopBefore, 13);
    s.shopFrom.bind(1, a.article).bind(2, a.variation).bind(3, a.shop);
    bindKey(s.shopFrom, 4);
    s.shopFrom.bind(10, a.article).bind(11, a.variation).bind(12, a.shop);
    bindKey(s.shopFrom, 13);
    // With no earlier line the shop starts at 0; otherwise shopStockAfter reads that line's stock
    // for this shop, since the earlier line may be a transfer touching it from either side.
    walk(
        s.shopBefore, s.shopFrom,
        [&](const StockLine &earlier) { shopStock = RunningValues::shopStockAfter(earlier, a.shop); },
        [&](StockLine &line) { RunningValues::shopStep(shopStock, a.shop, line); });

    // Without an earlier movement the article starts from stock 0, value 0 and the record's cost;
    // otherwise from the earlier line's stock, existencias and pmc.
    ArticleRunning running{0, 0, cost};
    s.articleBefore.bind(1, a.article);
    bindKey(s.articleBefore, 2);
    s.articleFrom.bind(1, a.article);
    bindKey(s.articleFrom, 2);
    walk(
        s.articleBefore, s.articleFrom,
        [&](const StockLine &earlier) { running = {earlier.stock, earlier.existencias, earlier.pmc}; },
        [&](StockLine &line) { RunningValues::articleStep(running, line); });

    // The variation starts at 0 or at the earlier line's stockVar.
    double variationStock = 0;
    s.variationBefore.bind(1, a.article).bind(2, a.variation);
    bindKey(s.variationBefore, 3);
    s.variationFrom.bind(1, a.article).bind(2, a.variation);
    bindKey(s.variationFrom, 3);
    walk(
        s.variationBefore, s.variationFrom, [&](const StockLine &earlier) { variationStock = earlier.stockVar; },
        [&](StockLine &line) { RunningValues::variationStep(variationStock, line); });

    // Written in rowid order, only where the walked figures differ from the read ones.
    for (const auto &[rowId, versions] : changed)
        if (!versions.second.sameFigures(versions.first))
            writeLine(s.writeLine, versions.second);

    // The sales totals grow by the line's quantity and net amount, each rounded to four decimals
    // before and after adding.
    canVen = round4(canVen + round4(moved.cantidad));
    impVen = round4(impVen + round4(moved.neto));
    const double price = round4(quotient(moved.neto, moved.cantidad));
    // Profit is sales less the sold quantity at the average purchase price. With canVen 10, impCom
    // 300, canCom 20 and impVen 200, the cost is 10 × 15 = 150 and the profit 50; the margin,
    // profit × 100 / impVen, is 25.
    const double profit = round4(impVen - quotient(canVen * impCom, canCom));
    s.writeSales.bind(1, running.stock).bind(2, running.value).bind(3, running.pmc).bind(4, canVen).bind(5, impVen);
    // FUlVen gets the line's date and PUlVen its unit price, neto / cantidad.
    s.writeSales.bind(6, a.date).bind(7, price).bind(8, profit).bind(9, round4(quotient(profit * 100, impVen)));
    s.writeSales.bind(10, a.article).run();
    s.writeShop.bind(1, shopStock).bind(2, a.article).bind(3, a.variation).bind(4, a.shop).run();
    s.writeVariation.bind(1, variationStock).bind(2, a.article).bind(3, a.variation).run();
    // Marks the article in Sincronizar with the current time, replacing any row the insert
    // conflicts with.
    s.mark.bind(1, a.article).run();
    s.commit.run();
}
