// The retail side's catalogue upload against the test gateway and MariaDB, read back by the
// scanner's catalogue download.
#include "CatalogueFixture.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/Dates.h"
#include "data/Empresas.h"
#include "data/MurvexModule.h"
#include "data/TableSql.h"
#include "serverlink/CatalogueUpdate.h"
#include "serverlink/CatalogueUpload.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The retail company's database: the catalogue tables, the change marks and the record.
class RetailCatalogue
{
public:
    // Opens the SQLite file and builds only four of the module's tables, from the module's own
    // definitions, plus the change marks and the one-row Config. Every other table of the module
    // is left out.
    explicit RetailCatalogue(const std::string &file) : db(std::make_shared<TSQLiteDataSource>(file))
    {
        db->Connect();
        TMurvexModule module;
        for (const TableDef &table : module.Tablas())
            if (table.name == "Articulos" || table.name == "CodBarras" || table.name == "Variaciones" ||
                table.name == "Tarjetas")
                db->Execute(createTableSql(table.name, table.columns));
        // The key on (Tabla, Clave) makes the INSERT OR REPLACE in changed() keep one mark per
        // row, so a second change only moves the stamp. Borrado holds 'S' for a deletion.
        db->Execute("CREATE TABLE Sincronizar(Tabla TEXT, Clave TEXT, Borrado TEXT, LastUpdate TEXT,"
                    " PRIMARY KEY(Tabla, Clave))");
        db->Execute("CREATE TABLE Config(Tienda TEXT, MurvexUpdate TEXT)");
        // MurvexUpdate starts NULL. The tests expect a successful upload to fill it, and a failed
        // one to leave it nil.
        db->Execute("INSERT INTO Config VALUES('1', NULL)");
    }
    // Family, price and stock are fixed. The barcode is "84" followed by the code, so A1 gets
    // 84A1. Baja stays empty unless given; the first test passes 'S' for the discontinued article.
    void article(const std::string &code, const std::string &name, const std::string &baja = "")
    {
        db->Execute("INSERT OR REPLACE INTO Articulos(Codigo, CBarras, Nombre, Familia, Precio1, Stock, Baja)"
                    " VALUES(?,?,?,'FA',12.5,3,?)",
                    {code, "84" + code, name, baja});
    }
    // What the company object does when a row changes: a change mark stamped now.
    void changed(const char *table, const std::string &code, bool deleted = false)
    {
        // The stamp is local time at one-second resolution. This is why the partial test pauses
        // more than a second before marking, so its marks compare later than the first upload.
        db->Execute("INSERT OR REPLACE INTO Sincronizar VALUES(?,?,?,datetime('now','localtime'))",
                    {table, code, deleted ? "S" : ""});
    }
    // Shared so the progress test can install it as ODB, then put the previous source back.
    std::shared_ptr<TSQLiteDataSource> db;
};

// For its lifetime it registers, under CatalogueUpdate::WaitWindowFunction, a function that
// returns an empty Value. It unregisters that name on destruction, so tests that call GetUpdate
// hold one.
class WindowGuard
{
public:
    WindowGuard()
    {
        registerFunction(CatalogueUpdate::WaitWindowFunction, [](const Arguments &) { return Value(); });
    }
    ~WindowGuard() { unregisterFunction(CatalogueUpdate::WaitWindowFunction); }
};

// Joins the first column of every row, each in brackets. Text is taken as is and other values go
// through toString. An empty result gives "", and a row with empty text gives "[]", as in
// "[][A1][B2]".
std::string names(TDataSource &db, const std::string &sql)
{
    std::string out;
    for (const Row &row : db.QueryArray(sql))
        out.append(1, '[').append(row[0].isText() ? row[0].text() : row[0].toString()).append(1, ']');
    return out;
}

}  // namespace

// One full upload of a small catalogue, checked on the server and then through the scanner's
// download.
TEST(CatalogueUploadGateway, FullUploadMakesTheScannerReloadItsCatalogue)
{
    CatalogueFixture f;
    WindowGuard noWindow;
    RetailCatalogue retail(f.folder.file("Tienda.db"));
    retail.article("A1", "Tornillo O'Neil");
    retail.article("B2", "Tuerca");
    retail.article("Z9", "Descatalogado", "S");  // never uploaded and discontinued: stays local
    retail.db->Execute("INSERT INTO CodBarras VALUES('A1', 1, '8400001'), ('A1', 2, '8400002')");
    retail.db->Execute("INSERT INTO Variaciones VALUES('B2', 1, 'R', 'Rojo', '8409001', 1.5, 2, 0)");
    retail.db->Execute("INSERT INTO Tarjetas VALUES('000001', 'Ana Gil', '1234')");

    // The scanner holds an article that the retail system no longer has.
    f.local->Execute("INSERT INTO Articulos(Codigo, Nombre) VALUES('OLD', 'Antiguo')");

    // Passing true asks for the full upload; the partial test omits it.
    DoSendUpdate(*f.client, *retail.db, true);

    // IdUser 42 is the fixture's user. Besides A1 and B2 the server holds a row with an empty
    // code, and Z9 is absent.
    EXPECT_EQ(names(*f.plain, "SELECT Codigo FROM MvxArticulos WHERE IdUser = 42 ORDER BY Codigo"), "[][A1][B2]");
    EXPECT_EQ(names(*f.plain, "SELECT Nombre FROM MvxArticulos WHERE Codigo = 'A1'"), "[Tornillo O'Neil]");
    // Only a successful upload leaves this filled; the server-error test checks the opposite.
    EXPECT_FALSE(retail.db->QueryValue("SELECT MurvexUpdate FROM Config").isEmpty());
    // Uploaded rows now carry a change mark; the discontinued one does not.
    EXPECT_EQ(names(*retail.db, "SELECT Clave FROM Sincronizar ORDER BY Tabla, Clave"), "[A1][B2][000001]");

    // The download leaves exactly A1 and B2, so the scanner's own OLD article is gone. The full
    // download replaces the table rather than merging into it.
    GetUpdate(*f.client, *f.local);
    EXPECT_EQ(names(*f.local, "SELECT Codigo FROM Articulos ORDER BY Codigo"), "[A1][B2]");
    EXPECT_EQ(names(*f.local, "SELECT CBarras FROM CodBarras WHERE Articulo = 'A1' ORDER BY NLinea"),
              "[8400001][8400002]");
    EXPECT_EQ(names(*f.local, "SELECT Nombre FROM Variaciones WHERE Articulo = 'B2'"), "[Rojo]");
    EXPECT_EQ(names(*f.local, "SELECT Nombre FROM Tarjetas"), "[Ana Gil]");
}

TEST(CatalogueUploadGateway, PartialUploadSendsOnlyWhatChanged)
{
    CatalogueFixture f;
    WindowGuard noWindow;
    RetailCatalogue retail(f.folder.file("Tienda.db"));
    for (const char *code : {"A1", "B2", "C3"})
        retail.article(code, std::string("Artículo "_ansi) + code);
    DoSendUpdate(*f.client, *retail.db, true);
    GetUpdate(*f.client, *f.local);
    // The newest server stamp after the full upload, as SQL text. It is the threshold that tells
    // the second upload's rows apart.
    const std::string firstUpload =
        timestampToSql(f.plain->QueryValue("SELECT MAX(LastUpdate) FROM MvxArticulos").timestamp());

    // A second later: B2 renamed, C3 deleted, D4 new, a barcode of B2 replaced.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // B2 is rewritten and marked. D4 and the new B2 barcode get no mark, yet the test expects D4
    // on the server and the barcode on the scanner after the partial upload.
    retail.article("B2", "Tuerca nueva");
    retail.changed("Articulos", "B2");
    // The local row is deleted and its mark carries 'S'. The server is expected to keep C3 flagged
    // in DeleteReg rather than drop it.
    retail.db->Execute("DELETE FROM Articulos WHERE Codigo = 'C3'");
    retail.changed("Articulos", "C3", true);
    retail.article("D4", "Arandela");
    retail.db->Execute("INSERT INTO CodBarras VALUES('B2', 1, '8477777')");
    // No third argument: a partial upload, sending only what changed since the first.
    DoSendUpdate(*f.client, *retail.db);

    // A1 was not touched: the server keeps its first upload's stamp.
    EXPECT_EQ(timestampToSql(f.plain->QueryValue("SELECT LastUpdate FROM MvxArticulos WHERE Codigo = 'A1'").timestamp()),
              firstUpload);
    // Exactly B2, C3 and D4 carry stamps newer than the first upload.
    EXPECT_EQ(names(*f.plain, "SELECT Codigo FROM MvxArticulos WHERE LastUpdate > '" + firstUpload +
                                  "' ORDER BY Codigo"),
              "[B2][C3][D4]");
    EXPECT_EQ(names(*f.plain, "SELECT DeleteReg FROM MvxArticulos WHERE Codigo = 'C3'"), "[S]");

    // The scanner applies the deletion flag: C3 disappears locally while A1 keeps its first name.
    GetUpdate(*f.client, *f.local);
    EXPECT_EQ(names(*f.local, "SELECT Codigo || ':' || Nombre FROM Articulos ORDER BY Codigo"),
              "[A1:Artículo A1][B2:Tuerca nueva][D4:Arandela]"_ansi);
    EXPECT_EQ(names(*f.local, "SELECT CBarras FROM CodBarras WHERE Articulo = 'B2'"), "[8477777]");
}

// Dropping the articles table on the server makes the upload throw ErrorObject. The stamp in
// Config must stay NULL.
TEST(CatalogueUploadGateway, ServerErrorKeepsTheLastUploadTime)
{
    CatalogueFixture f;
    RetailCatalogue retail(f.folder.file("Tienda.db"));
    retail.article("A1", "Tornillo");
    f.server("DROP TABLE MvxArticulos");
    EXPECT_THROW(DoSendUpdate(*f.client, *retail.db, true), ErrorObject);
    EXPECT_TRUE(retail.db->QueryValue("SELECT MurvexUpdate FROM Config").isNil());
}

// Stock rows for user 42 are filtered by article code, so the user 43 row and the other article
// are left out. Column 0 is the store, 1 the variation and 2 the stock. The code with an
// apostrophe must still match its one row, and an empty code matches none.
TEST(CatalogueUploadGateway, StocksPerStoreOfOneArticle)
{
    CatalogueFixture f;
    f.server("INSERT INTO MvxStocks (IdUser, Articulo, Variacion, Tienda, Stock, Existencias) VALUES"
             " (42, 'A1', '', '1', 5, 6), (42, 'A1', 'R', '2', 1, 1), (43, 'A1', '', '1', 9, 9),"
             " (42, 'O''B', '', '1', 7, 7)");
    const Rows rows = GetStocks(*f.client, "A1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].text(), "1");
    EXPECT_EQ(rows[0][2].number(), 5);
    EXPECT_EQ(rows[1][1].text(), "R");
    EXPECT_EQ(GetStocks(*f.client, "O'B").size(), 1u);
    EXPECT_TRUE(GetStocks(*f.client, "").empty());
}

// The retail system has no stock per shop to send: a full upload leaves the shop's stock
// rows on the server as they were, and GetStocks still finds them.
TEST(CatalogueUploadGateway, FullUploadKeepsTheShopsStockRows)
{
    CatalogueFixture f;
    RetailCatalogue retail(f.folder.file("Tienda.db"));
    retail.article("A1", "Tornillo");
    f.server("INSERT INTO MvxStocks (IdUser, Articulo, Variacion, Tienda, Stock, Existencias) VALUES"
             " (42, 'A1', '', '1', 5, 6), (42, 'A1', 'R', '1', 2, 2), (42, 'A1', '', '2', 1, 1),"
             " (43, 'A1', '', '1', 9, 9)");
    // LastUpdate is part of each string, so a stock row whose stamp moves during the upload would
    // fail the comparison.
    const std::string everyStockRow = "SELECT CONCAT_WS(':', IdUser, Articulo, Variacion, Tienda, Stock, Existencias,"
                                      " LastUpdate) FROM MvxStocks ORDER BY IdUser, Articulo, Variacion, Tienda";
    const std::string before = names(*f.plain, everyStockRow);

    DoSendUpdate(*f.client, *retail.db, true);
    EXPECT_EQ(names(*f.plain, "SELECT Codigo FROM MvxArticulos WHERE IdUser = 42 ORDER BY Codigo"), "[][A1]");
    EXPECT_EQ(names(*f.plain, everyStockRow), before);
    // Three rows: user 42 has two for A1 in store 1 and one in store 2.
    EXPECT_EQ(GetStocks(*f.client, "A1").size(), 3u);
}

// A batch that ran on the server but whose answer came back as an error stays in the
// client's buffer and goes again with the next upload: wherever the answer is lost, the
// next full upload on the same client goes through and the server holds exactly the local
// catalogue.
TEST(CatalogueUploadGateway, ABatchThatRanAndAnsweredAnErrorIsSentAgainSafely)
{
    CatalogueFixture f;
    RetailCatalogue retail(f.folder.file("Tienda.db"));
    // 100 articles with 8 barcodes each gives 800 barcode rows, and every tenth article gets one
    // variation, 10 in all. The assertion below requires at least four EXECUTEMANY batches.
    for (int article = 1; article <= 100; ++article) {
        const std::string code = "ART" + std::to_string(article);
        retail.article(code, "Art " + std::to_string(article));
        for (int line = 1; line <= 8; ++line)
            retail.db->Execute("INSERT INTO CodBarras VALUES(?, ?, ?)",
                               {code, line, "84" + std::to_string(article * 100 + line)});
        if (article % 10 == 0)
            retail.db->Execute("INSERT INTO Variaciones VALUES(?, 1, 'R', 'Rojo', ?, 1.5, 2, 0)",
                               {code, "89" + std::to_string(article)});
    }
    // The server holds rows of an older catalogue that must go.
    f.server("INSERT INTO MvxCodBarras (IdUser, Articulo, NLinea, CBarras) VALUES (42, 'ART1', 9, 'VIEJO')");

    // The request count before and after one clean full upload gives how many requests it makes.
    // The loop then fails each of them in turn.
    const int before = TestGateway::instance().requestCount(f.database.name());
    DoSendUpdate(*f.client, *retail.db, true);
    const int requests = TestGateway::instance().requestCount(f.database.name()) - before;
    ASSERT_GE(f.requests("EXECUTEMANY"), 4) << "the articles need several batches";

    const std::string serverBarcodes =
        "SELECT CONCAT_WS(':', Articulo, NLinea, CBarras) FROM MvxCodBarras WHERE IdUser = 42"
        " ORDER BY Articulo, NLinea, CBarras";
    const std::string localBarcodes =
        "SELECT Articulo || ':' || NLinea || ':' || CBarras FROM CodBarras ORDER BY Articulo, NLinea, CBarras";
    const std::string serverVariations = "SELECT CONCAT_WS(':', Articulo, NLinea, CBarras) FROM MvxVariaciones"
                                         " WHERE IdUser = 42 ORDER BY Articulo, NLinea";
    const std::string localVariations =
        "SELECT Articulo || ':' || NLinea || ':' || CBarras FROM Variaciones ORDER BY Articulo, NLinea";
    const std::string serverArticles = "SELECT Codigo FROM MvxArticulos WHERE IdUser = 42 ORDER BY Codigo";
    // The server list adds the same empty-code row seen in the other tests.
    const std::string articles = "[]" + names(*retail.db, "SELECT Codigo FROM Articulos ORDER BY Codigo");
    ASSERT_EQ(names(*f.plain, serverBarcodes), names(*retail.db, localBarcodes));

    for (int lost = 1; lost <= requests; ++lost) {
        SCOPED_TRACE("answer lost at request " + std::to_string(lost));
        // Sets the fault to fire at request number lost; setting it to 0 below turns it off again.
        TestGateway::instance().setFault(f.database.name(), "error_after", lost);
        EXPECT_THROW(DoSendUpdate(*f.client, *retail.db, true), ErrorObject);
        TestGateway::instance().setFault(f.database.name(), "error_after", 0);
        EXPECT_NO_THROW(DoSendUpdate(*f.client, *retail.db, true));
        // The batch kept from the failed upload has been sent and the buffer drained. Even so, the
        // server must hold no duplicate or stale barcode, variation or article.
        EXPECT_TRUE(f.client->cBatchData.empty());
        EXPECT_EQ(names(*f.plain, serverBarcodes), names(*retail.db, localBarcodes));
        EXPECT_EQ(names(*f.plain, serverVariations), names(*retail.db, localVariations));
        EXPECT_EQ(names(*f.plain, serverArticles), articles);
    }
}

TEST(CatalogueUploadGateway, SendUpdateRunsInTheProgressWindowAndReportsEveryHundredArticles)
{
    CatalogueFixture f;
    RetailCatalogue retail(f.folder.file("Tienda.db"));
    for (int i = 1; i <= 250; ++i)
        retail.article("A" + std::to_string(i), "Art " + std::to_string(i));
    std::vector<std::string> reports;
    std::string title;
    registerFunction(CatalogueUploadWords::progressWindow, [&](const Arguments &arguments) {
        title = arguments.at(0).text();
        const Callback reporter = [&](const Arguments &report) -> Value {
            if (report[0].text() == "open")
                return Value(true);
            reports.push_back(report[0].text() + " " + report[1].toString());
            return Value();
        };
        arguments.at(2).call({Value(reporter)});
        return Value();
    });
    // SendUpdate takes no database argument and reads the global ODB instead. It is swapped for
    // the retail database and restored before the checks.
    const std::shared_ptr<TDataSource> previous = ODB;
    ODB = retail.db;
    const bool sent = SendUpdate(*f.client, true);
    ODB = previous;
    unregisterFunction(CatalogueUploadWords::progressWindow);
    EXPECT_TRUE(sent);
    EXPECT_EQ(title, CatalogueUploadWords::progressTitle);
    EXPECT_EQ(reports, (std::vector<std::string>{"start 250", "step 100", "step 200"}));
    // 251 rows: the 250 articles plus the empty-code row.
    EXPECT_EQ(f.plain->QueryValue("SELECT COUNT(*) FROM MvxArticulos WHERE IdUser = 42").number(), 251);

    // Without an open company there is nothing to send.
    EXPECT_FALSE(SendUpdate(*f.client));
}
