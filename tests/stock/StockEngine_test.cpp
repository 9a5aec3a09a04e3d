// The engine's calls around the figures: one transaction per call, the engine made by name,
// change marks, values that never become SQL, the lines it leaves alone, the target shop of a
// stored transfer, reserved stock and the recomputation of chosen shops.
#include "RetailDatabase.h"

#include "common/CallByName.h"
#include "common/Dates.h"
#include "common/ErrorObject.h"
#include "stock/StockEngine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

const std::string d1 = "2024-03-01", d2 = "2024-03-02", d3 = "2024-03-03";

// Each test gets a new database file with own shop A, article ART costing 2, and shops A and B.
class StockEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops any engine object made by name, so a replacement registered in one test does not
        // carry into the next.
        resetStocks();
        retail.setOwnShop("A");
        retail.addArticle("ART", 2);
        for (const char *shop : {"A", "B"})
            retail.addShop(shop);
    }
    void TearDown() override { resetStocks(); }

    double figure(const std::string &sql, const Params &params = {})
    {
        // -999 is returned when the query yields no value, so a missing row cannot pass as a
        // figure of 0.
        return retail.db().QueryValue(sql, -999, params).number();
    }
    // Counts the change marks written for Articulos.
    int marks() { return int(figure("SELECT count(*) FROM Sincronizar WHERE Tabla='Articulos'")); }

    TempDir dir;
    RetailDatabase retail{dir.file("retail.db")};
};

LineSpec en(const std::string &number, const std::string &date, double quantity, double net)
{
    return movement("EN", number, 8, date, quantity, net).inShop("A");
}

// The line dated d2 is stored but not applied, so the snapshot holds it unapplied. Each call must
// throw and leave every table equal to that snapshot at tolerance 0, undoing the writes made
// before the failing update.
TEST_F(StockEngine, AFailedCallLeavesEveryFigureAsItWas)
{
    retail.add(en("1", d1, 10, 50));
    retail.add(movement("AL", "2", 8, d3, 4, 40).inShop("A"));
    const LineSpec late = en("3", d2, 5, 35);
    retail.insert(late);
    const StockSnapshot before = retail.snapshot();
    // The article record is written last: lines, shop rows and counters are already changed
    // when the statement fails.
    retail.db().Execute("CREATE TRIGGER refuse BEFORE UPDATE ON Articulos BEGIN SELECT RAISE(ABORT, 'no'); END");

    struct Call
    {
        const char *name;
        std::function<void()> run;
    };
    const Call calls[] = {
        {"apply", [&] { retail.apply("+", late); }},
        {"take out", [&] { retail.apply("-", en("1", d1, 10, 50)); }},
        {"recalculate", [&] { STOCKARTICULO("ART"); }},
    };
    for (const Call &call : calls) {
        SCOPED_TRACE(call.name);
        EXPECT_THROW(call.run(), ErrorObject);
        EXPECT_EQ(differences(before, retail.snapshot(), 0), "");
    }

    // Inside a caller's transaction only the engine's part goes back.
    retail.db().Execute("BEGIN");
    retail.db().Execute("INSERT INTO Tiendas(Codigo) VALUES('C')");
    EXPECT_THROW(retail.apply("+", late), ErrorObject);
    retail.db().Execute("COMMIT");
    EXPECT_EQ(figure("SELECT count(*) FROM Tiendas WHERE Codigo='C'"), 1);
    EXPECT_EQ(differences(before, retail.snapshot(), 0), "");

    retail.db().Execute("DROP TRIGGER refuse");
    retail.apply("+", late);
    // With the trigger gone, the pending line applies: 10 bought − 4 sold + 5 = 11.
    EXPECT_EQ(figure("SELECT Stock FROM Articulos WHERE Codigo='ART'"), 11);
}

// With a rollback journal, the reader's open read transaction keeps the commit from getting the
// file, and SQLite reports SQLITE_BUSY (5). The engine must rethrow that code and leave the
// connection back in autocommit. A second connection must see nothing half-written, and a later
// apply must commit and free the file for writers.
TEST_F(StockEngine, ACommitRefusedAsBusyEndsTheTransaction)
{
    // A rollback journal, as a company database without its write-ahead log: a reader of
    // another connection keeps a commit from taking the file.
    retail.db().Execute("PRAGMA journal_mode=DELETE");
    const LineSpec line = en("1", d1, 10, 50);
    retail.insert(line);
    TSQLiteDataSource reader(retail.db().cConnect), other(retail.db().cConnect);
    ASSERT_TRUE(reader.Connect());
    ASSERT_TRUE(other.Connect());
    reader.Execute("BEGIN");
    reader.QueryValue("SELECT count(*) FROM Lineas");
    try {
        retail.apply("+", line);
        FAIL() << "the commit went through";
    } catch (const ErrorObject &error) {
        EXPECT_EQ(error.subcode, 5) << error.description;
    }
    EXPECT_NE(sqlite3_get_autocommit(retail.db().Handle()), 0) << "left inside a transaction";
    reader.Execute("COMMIT");
    EXPECT_EQ(other.QueryValue("SELECT Stock FROM Articulos WHERE Codigo='ART'").number(), 0);

    retail.apply("+", line);
    EXPECT_EQ(other.QueryValue("SELECT Stock FROM Articulos WHERE Codigo='ART'").number(), 10) << "not committed";
    other.lAbortOnErrors = false;
    EXPECT_TRUE(other.Execute("INSERT INTO Tiendas(Codigo) VALUES('C')")) << other.cLastError;
}

// Recomputing the reserved stock needs a Stocks row for A, which the trigger refuses. The
// article's StockRes must fall back to 0 along with it.
TEST_F(StockEngine, ReservedStockFailureGoesBackToo)
{
    retail.db().Execute("INSERT INTO Reservas(Articulo,cantidad,Activo,Tienda) VALUES('ART',3,1,'A')");
    retail.db().Execute("CREATE TRIGGER refuse BEFORE INSERT ON Stocks BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_THROW(ACTUSTOCKRES("ART"), ErrorObject);
    EXPECT_EQ(figure("SELECT StockRes FROM Articulos WHERE Codigo='ART'"), 0);
}

// A factory registered as "TStocks" supplies the engine. The subclass counts ActuStock calls and
// forwards them, so the figures are the usual ones. The made object outlives the unregistering
// until resetStocks.
TEST_F(StockEngine, TheProgramMayReplaceTheEngineByName)
{
    struct Counting : XStocks
    {
        int *calls;
        explicit Counting(int *counter) : calls(counter) {}
        void ActuStock(const std::string &sign, const std::string &shop, const std::string &article,
                       const std::string &variation, double quantity, double net, const Date &date,
                       const std::string &time, const std::string &type, const std::string &number, double line,
                       const std::string &targetShop) override
        {
            ++*calls;
            XStocks::ActuStock(sign, shop, article, variation, quantity, net, date, time, type, number, line,
                               targetShop);
        }
    };
    int calls = 0;
    registerFunction("TStocks", [&](const Arguments &) {
        return Value(std::static_pointer_cast<Object>(std::make_shared<Counting>(&calls)));
    });
    retail.add(en("1", d1, 10, 50));
    unregisterFunction("TStocks");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(figure("SELECT Stock FROM Articulos WHERE Codigo='ART'"), 10);
    EXPECT_TRUE(dynamic_cast<Counting *>(STOCKS().get())) << "made once per run";
    resetStocks();
    EXPECT_FALSE(dynamic_cast<Counting *>(STOCKS().get()));
}

// The first save marks the article once. After a recomputation and clearing the marks, another
// recomputation with nothing to change must add no mark.
TEST_F(StockEngine, AChangedArticleIsMarkedAndAnUnchangedOneIsNot)
{
    retail.add(en("1", d1, 10, 50));
    EXPECT_EQ(marks(), 1);
    STOCKARTICULO("ART");
    retail.db().Execute("DELETE FROM Sincronizar");
    STOCKARTICULO("ART");
    EXPECT_EQ(marks(), 0) << "a recomputation that changes nothing";
}

// Quotes in the article, shop and document codes must reach the database as data. 4 go into shop
// B' and 1 is transferred to A, leaving 3. A recomputation still finds A's 1.
TEST_F(StockEngine, CodesWithQuotesAreValuesNotSql)
{
    const std::string article = "O'Neil'); DROP TABLE Lineas; --";
    const std::string shop = "B'";
    retail.addArticle(article, 1);
    retail.add(movement("EN", "x'1", 8, d1, 4, 8).of(article).inShop(shop));
    retail.add(movement("TR", "x'2", 8, d2, 1, 0).of(article).inShop(shop).toShop("A"));
    EXPECT_EQ(figure("SELECT Stock FROM Articulos WHERE Codigo=?", {article}), 4);
    EXPECT_EQ(figure("SELECT Stock FROM Stocks WHERE Articulo=? AND Tienda=?", {article, shop}), 3);
    STOCKARTICULO(article);
    EXPECT_EQ(figure("SELECT Stock FROM Stocks WHERE Articulo=? AND Tienda='A'", {article}), 1);
}

// Each of these saves may write only its own line's figures. Those keys are removed from the
// snapshot from "Lineas/<id>/" up to "Lineas/<id>/~"; '~' sorts after letters, so every field of
// that line is dropped and nothing else changes. A sign other than "+" or "-" must throw.
TEST_F(StockEngine, LinesItLeavesAlone)
{
    retail.add(en("1", d1, 10, 50));
    struct Case
    {
        const char *why;
        LineSpec line;
    };
    retail.addArticle("*");
    const Case cases[] = {
        {"a line of the article \"*\"", en("2", d2, 3, 9).of("*")},
        {"a line of an article that is not in the catalogue", en("3", d2, 3, 9).of("NOSUCH")},
        {"a line of a skipped type", movement("PR", "4", 8, d2, 3, 9).inShop("A")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const StockSnapshot before = retail.snapshot();
        retail.add(c.line);
        StockSnapshot after = retail.snapshot();
        after.numbers.erase(after.numbers.lower_bound("Lineas/" + c.line.id() + "/"),
                            after.numbers.upper_bound("Lineas/" + c.line.id() + "/~"));
        EXPECT_EQ(differences(before, after, 0), "");
    }
    STOCKARTICULO("*");
    EXPECT_EQ(figure("SELECT Stock FROM Articulos WHERE Codigo='*'"), 0);
    EXPECT_THROW(retail.apply("x", en("1", d1, 10, 50)), ErrorObject);
}

// With CV blank, the recomputation must rewrite CV itself and still put the purchase first. The
// sale then leaves 5 at a cost of 4, worth 20. Applying a line whose stored CV is blank fills it
// in as 'V'.
TEST_F(StockEngine, TheOrderOfLinesIsTheEnginesOwn)
{
    // Lines stored without their purchase-or-sale mark: a sale and a purchase at the same
    // date and time, the sale's number first.
    retail.insert(movement("AL", "1", 8, d1, 5, 50).inShop("A"));
    retail.insert(en("2", d1, 10, 40));
    retail.db().Execute("UPDATE Lineas SET CV=''");
    STOCKARTICULO("ART");
    EXPECT_EQ(figure("SELECT count(*) FROM Lineas WHERE CV=CASE WHEN Tipo='EN' THEN 'C' ELSE 'V' END"), 2);
    EXPECT_EQ(figure("SELECT Stock FROM Lineas WHERE Tipo='EN'"), 10) << "the purchase first";
    EXPECT_EQ(figure("SELECT Existencias FROM Lineas WHERE Tipo='AL'"), 20);

    retail.db().Execute("UPDATE Lineas SET CV='' WHERE Tipo='AL'");
    retail.apply("+", movement("AL", "1", 8, d1, 5, 50).inShop("A"));
    EXPECT_EQ(retail.db().QueryValue("SELECT CV FROM Lineas WHERE Tipo='AL'").text(), "V");
}

// The call names no target shop, yet the stored line's ATienda B receives the 4. Taking it out
// removes B's row entirely and restores A to 10.
TEST_F(StockEngine, AStoredTransferReachesItsTargetThoughTheCallerNamesNone)
{
    retail.add(en("1", d1, 10, 50));
    const LineSpec transfer = movement("TR", "2", 8, d2, 4, 0).inShop("A").toShop("B");
    retail.insert(transfer);
    ACTUSTOCK("+", "A", "ART", "", 4, 0, sqlToDate(d2), "10:00", "TR", "2", 8, "");
    EXPECT_EQ(figure("SELECT Stock FROM Stocks WHERE Articulo='ART' AND Tienda='B'"), 4);
    EXPECT_EQ(figure("SELECT Stock FROM Stocks WHERE Articulo='ART' AND Tienda='A'"), 6);
    ACTUSTOCK("-", "A", "ART", "", 4, 0, sqlToDate(d2), "10:00", "TR", "2", 8, "");
    EXPECT_EQ(figure("SELECT count(*) FROM Stocks WHERE Articulo='ART' AND Tienda='B'"), 0);
    EXPECT_EQ(figure("SELECT Stock FROM Stocks WHERE Articulo='ART' AND Tienda='A'"), 10);
}

// A call naming shop B recomputes only B's row but totals the article's whole reserved stock: 2
// from the open list at A plus 3 reserved at B is 5. A later call for every shop fills A's 2.
TEST_F(StockEngine, ReservedStockFollowsListsAndReservations)
{
    retail.add(en("1", d1, 10, 50));
    TSQLiteDataSource &db = retail.db();
    db.Execute("INSERT INTO ListasRegalos(Numero,Cerrada) VALUES('L1',0)");
    db.Execute("INSERT INTO LineasLista(Numero,NLinea,Articulo,cantidad,Reservado,Tienda) VALUES('L1',1,'ART',2,'S','A')");
    db.Execute("INSERT INTO Reservas(Numero,Articulo,cantidad,Activo,Tienda) VALUES(1,'ART',3,1,'B')");

    ACTUSTOCKRES("ART", "", "B");
    EXPECT_EQ(figure("SELECT StockRes FROM Articulos WHERE Codigo='ART'"), 5) << "the whole article's";
    EXPECT_EQ(figure("SELECT StockRes FROM Stocks WHERE Articulo='ART' AND Tienda='B'"), 3);
    EXPECT_EQ(figure("SELECT StockRes FROM Stocks WHERE Articulo='ART' AND Tienda='A'"), 0) << "only the shop given";

    ACTUSTOCKRES("ART");
    EXPECT_EQ(figure("SELECT StockRes FROM Stocks WHERE Articulo='ART' AND Tienda='A'"), 2);

    // A reservation that ends leaves a shop without lines with no row at all.
    db.Execute("UPDATE Reservas SET Activo=0");
    db.Execute("UPDATE ListasRegalos SET Cerrada=1");
    ACTUSTOCKRES("ART");
    EXPECT_EQ(figure("SELECT StockRes FROM Articulos WHERE Codigo='ART'"), 0);
    EXPECT_EQ(figure("SELECT count(*) FROM Stocks WHERE Articulo='ART' AND Tienda='B'"), 0);
    EXPECT_EQ(figure("SELECT StockRes FROM Stocks WHERE Articulo='ART' AND Tienda='A'"), 0);
    EXPECT_EQ(figure("SELECT Stock FROM Stocks WHERE Articulo='ART' AND Tienda='A'"), 10);
}

// Only B's row and lines are recomputed from Lineas; A's planted 99s stay. The article total is 10
// + 6 = 16, taken from the lines and not from the 99s.
TEST_F(StockEngine, RecomputingChosenShopsLeavesTheOthers)
{
    retail.add(en("1", d1, 10, 50));
    retail.add(en("2", d1, 6, 30).inShop("B"));
    retail.db().Execute("UPDATE Stocks SET Stock=99");
    retail.db().Execute("UPDATE Lineas SET StockTienda=99");
    STOCKARTICULO("ART", std::vector<std::string>{"B"});
    EXPECT_EQ(figure("SELECT Stock FROM Stocks WHERE Tienda='B'"), 6);
    EXPECT_EQ(figure("SELECT StockTienda FROM Lineas WHERE Numero='2'"), 6);
    EXPECT_EQ(figure("SELECT Stock FROM Stocks WHERE Tienda='A'"), 99);
    EXPECT_EQ(figure("SELECT StockTienda FROM Lineas WHERE Numero='1'"), 99);
    EXPECT_EQ(figure("SELECT Stock FROM Articulos WHERE Codigo='ART'"), 16);
}

// With the engine dropped and no company database open, a recomputation must throw an ErrorObject
// whose description is the no-company message.
TEST(StockEngineWithoutCompany, SaysSo)
{
    resetStocks();
    ODB.reset();
    try {
        STOCKARTICULO("ART");
        FAIL() << "no error";
    } catch (const ErrorObject &error) {
        EXPECT_EQ(error.description, "No hay ninguna empresa abierta.");
    }
}

}  // namespace
