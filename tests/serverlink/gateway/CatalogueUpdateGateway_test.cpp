// The catalogue download against the test gateway and MariaDB.
#include "CatalogueFixture.h"
#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/Dates.h"
#include "serverlink/CatalogueUpdate.h"
#include "serverlink/DocumentUpload.h"
#include "tests/support/HangGuard.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// The wait window's headless stand-in: "closed by the user" after a number of looks.
class StandInWindow : public CatalogueWaitWindow
{
public:
    // A negative count means the window stays open until Close is called; otherwise it answers
    // open that many times.
    explicit StandInWindow(int looksBeforeCancel) : m_looksLeft(looksBeforeCancel), m_never(looksBeforeCancel < 0) {}
    // IsOpen is const but counts down through the mutable m_looksLeft. With 2 looks it answers
    // true, true, then false, because the post-decrement compares 2, 1, then 0 against zero.
    bool IsOpen() const override { return !m_closed && (m_never || m_looksLeft-- > 0); }
    void Close() override { m_closed = true; }
    // True only after the download itself called Close, which tells a program close apart from the
    // countdown running out.
    bool closedByProgram() const { return m_closed; }

private:
    mutable int m_looksLeft;
    bool m_never;
    bool m_closed = false;
};

// Installs the stand-in for the scope: every download gets a new window, cancelled after
// that many looks (looks < 0: never).
class WindowGuard
{
public:
    explicit WindowGuard(int looks = -1)
    {
        // The download calls CatalogueUpdate::WaitWindowFunction by name and lands here. The guard
        // keeps the first argument as the window text and the newest window for checks. The lambda
        // captures this, so the guard must outlive every download it watches.
        registerFunction(CatalogueUpdate::WaitWindowFunction, [this, looks](const Arguments &arguments) {
            text = arguments.empty() ? std::string() : arguments[0].text();
            window = std::make_shared<StandInWindow>(looks);
            return Value(std::static_pointer_cast<Object>(window));
        });
    }
    // Unregistering on destruction keeps later downloads in the same process from reaching a
    // destroyed guard.
    ~WindowGuard() { unregisterFunction(CatalogueUpdate::WaitWindowFunction); }
    std::shared_ptr<StandInWindow> window;
    std::string text;
};

// Inserts an article for user 42 with family FA, price 12.5 and stock 3. LastUpdate is written
// only when a stamp is given. An empty code and name make the full-reload marker row.
std::string article(const std::string &code, const std::string &name, const std::string &stamp = "",
                    const std::string &deleted = "")
{
    return "INSERT INTO MvxArticulos (IdUser, Codigo, Nombre, Familia, Precio1, Stock, DeleteReg" +
           std::string(stamp.empty() ? "" : ", LastUpdate") + ") VALUES (42, '" + code + "', '" + name +
           "', 'FA', 12.5, 3, '" + deleted + "'" + (stamp.empty() ? "" : ", '" + stamp + "'") + ")";
}

Rows localRows(CatalogueFixture &f, const std::string &sql)
{
    return f.local->QueryArray(sql);
}

double count(CatalogueFixture &f, const std::string &table)
{
    // COUNT comes back as a Value, and number() makes it comparable with the integer counts the
    // tests expect.
    return f.local->QueryValue("SELECT COUNT(*) FROM " + table).number();
}

std::string storedBound(CatalogueFixture &f)
{
    // MurvexUpdate is the download's stored bound. toString lets tests check for empty and compare
    // bounds as text.
    return f.local->QueryValue("SELECT MurvexUpdate FROM Config").toString();
}

}  // namespace

// The description is long text locally; the server's column must take it whole, or the
// statement (and under strict mode the whole batch with it) fails.
TEST(CatalogueUpdateGateway, ADescriptionOfTwoThousandCharactersTravelsWhole)
{
    CatalogueFixture f;
    WindowGuard guard;
    // The loop appends converted accented text plus its running length until it reaches 2000
    // characters, and resize then cuts it to exactly 2000.
    std::string description;
    while (description.size() < 2000)
        description += "Descripción larga con eñes y acentos, línea "_ansi + std::to_string(description.size()) + ". ";
    description.resize(2000);
    ASSERT_TRUE(ExecuteBatch(*f.client, "INSERT INTO MvxArticulos (IdUser, Codigo, Nombre, Descripcion) VALUES (42, 'L1', "
                                        "'Largo', '" + STRWEB(description) + "')"));
    // The second ExecuteBatch call passes no statement and reports cLastError if it fails.
    ASSERT_TRUE(ExecuteBatch(*f.client)) << f.client->cLastError;

    GetUpdate(*f.client, *f.local);
    EXPECT_EQ(f.local->QueryValue("SELECT Descripcion FROM Articulos WHERE Codigo='L1'"), Value(description));
}

TEST(CatalogueUpdateGateway, SeededCatalogueLandsLocallyAndTheBoundAdvances)
{
    CatalogueFixture f;
    WindowGuard guard;
    f.server(article("A1", "Camisa") );
    f.server(article("PI\xC3\x91" "A", "Pi\xC3\xB1" "a colada"));
    f.server("INSERT INTO MvxArticulos (IdUser, Codigo, Nombre) VALUES (7, 'OTRO', 'other user')");
    // The store's own stock replaces the article's quantities.
    f.server("INSERT INTO MvxStocks (IdUser, Articulo, Variacion, Tienda, Stock, Existencias) "
             "VALUES (42, 'A1', '', '1', 8, 9)");
    f.server("INSERT INTO MvxCodBarras (IdUser, Articulo, NLinea, CBarras) VALUES (42, 'A1', 1, '8400000000011'), "
             "(42, 'A1', 2, '8400000000028'), (42, 'PI\xC3\x91" "A', 1, '8400000000035')");
    f.server("INSERT INTO MvxVariaciones (IdUser, Articulo, NLinea, Variacion, Nombre, CBarras, Precio, Stock, "
             "StockRes) VALUES (42, 'A1', 1, 'XL', 'Grande', '8400000000042', 1.23456, 2, 0)");
    f.server("INSERT INTO MvxTarjetas (IdUser, Codigo, Nombre, Tarjeta) VALUES (42, 'T1', 'Jos\xC3\xA9', '9000')");

    GetUpdate(*f.client, *f.local);

    // The download gave the wait window a 40-character text and closed the window itself.
    EXPECT_EQ(guard.text.size(), 40u);
    EXPECT_TRUE(guard.window->closedByProgram());
    // A1's Stock and Existencias come from its store-1 MvxStocks row (8 and 9). PIÑA has no stock
    // row, so it keeps 3 and 0. User 7's article is absent, and the UTF-8 codes and names arrive
    // in their ANSI form.
    EXPECT_EQ(localRows(f, "SELECT Codigo, Nombre, Familia, Precio1, Stock, Existencias FROM Articulos ORDER BY Codigo"),
              (Rows{{Value("A1"), Value("Camisa"), Value("FA"), Value(12.5), Value(8.0), Value(9.0)},
                    {Value("PIÑA"_ansi), Value("Piña colada"_ansi), Value("FA"), Value(12.5), Value(3.0), Value(0.0)}}));
    EXPECT_EQ(localRows(f, "SELECT Articulo, NLinea, CBarras FROM CodBarras ORDER BY Articulo, NLinea"),
              (Rows{{Value("A1"), Value(1.0), Value("8400000000011")},
                    {Value("A1"), Value(2.0), Value("8400000000028")},
                    {Value("PIÑA"_ansi), Value(1.0), Value("8400000000035")}}));
    // The variation price 1.23456 is stored as 1.2346, four decimals.
    EXPECT_EQ(localRows(f, "SELECT Articulo, Variacion, Nombre, Precio FROM Variaciones"),
              (Rows{{Value("A1"), Value("XL"), Value("Grande"), Value(1.2346)}}));
    EXPECT_EQ(localRows(f, "SELECT Codigo, Nombre, Tarjeta FROM Tarjetas"),
              (Rows{{Value("T1"), Value("José"_ansi), Value("9000")}}));
    const std::string bound = storedBound(f);
    EXPECT_FALSE(bound.empty());

    // A change stamped in the very second of the bound is not missed; older ones are not
    // fetched again.
    f.local->Execute("DELETE FROM Articulos");
    // The stamp is read from the server's clock, so the bound and A1's LastUpdate fall in the same
    // second.
    const std::string serverNow = timestampToSql(f.client->QueryValue("SELECT NOW()").timestamp());
    f.local->Execute("UPDATE Config SET MurvexUpdate = ?", {Value(serverNow)});
    f.server("UPDATE MvxArticulos SET Nombre = 'Camisa azul', LastUpdate = '" + serverNow + "' WHERE Codigo = 'A1'");
    // Every other article and the stock rows are stamped long before the bound, so only A1
    // qualifies. It is fetched only if rows stamped in the bound's own second still count.
    f.server("UPDATE MvxArticulos SET LastUpdate = '2001-01-01 00:00:00' WHERE Codigo <> 'A1'");
    f.server("UPDATE MvxStocks SET LastUpdate = '2001-01-01 00:00:00'");
    GetUpdate(*f.client, *f.local);
    EXPECT_EQ(localRows(f, "SELECT Codigo, Nombre FROM Articulos"), (Rows{{Value("A1"), Value("Camisa azul")}}));
}

TEST(CatalogueUpdateGateway, PageOfExactlyTenThousandAsksForOneMorePage)
{
    // The test runs once with exactly PageRows articles and once with one fewer. A full page
    // cannot show whether more rows remain, so it costs one more, empty, page.
    for (const int articles : {CatalogueUpdate::PageRows, CatalogueUpdate::PageRows - 1}) {
        CatalogueFixture f;
        // seq_1_to_N yields 1..N, and LPAD gives six-digit codes such as C000001.
        f.server("INSERT INTO MvxArticulos (IdUser, Codigo, Nombre) SELECT 42, CONCAT('C', LPAD(seq, 6, '0')), "
                 "'x' FROM seq_1_to_" + std::to_string(articles));
        // Counting from here leaves out any request made while the fixture was built.
        const int before = f.requests("QUERYDATASET");
        GetUpdate(*f.client, *f.local);
        // Article pages, then one request each for barcodes, variations and cards.
        const int articlePages = f.requests("QUERYDATASET") - before - 3;
        EXPECT_EQ(articlePages, articles == CatalogueUpdate::PageRows ? 2 : 1) << articles;
        EXPECT_EQ(count(f, "Articulos"), articles);
    }
}

TEST(CatalogueUpdateGateway, FullReloadMarkerAloneEmptiesTheThreeTables)
{
    CatalogueFixture f;
    f.local->Execute("INSERT INTO Articulos (Codigo, Nombre) VALUES ('OLD', 'old')");
    f.local->Execute("INSERT INTO CodBarras (Articulo, NLinea, CBarras) VALUES ('OLD', 1, '1')");
    f.local->Execute("INSERT INTO Variaciones (Articulo, NLinea, Variacion) VALUES ('OLD', 1, 'S')");
    f.local->Execute("INSERT INTO Tarjetas (Codigo, Nombre, Tarjeta) VALUES ('T9', 'kept', '1')");
    f.server(article("", ""));

    GetUpdate(*f.client, *f.local);

    // The marker empties the three catalogue tables and is not stored as an article. Tarjetas
    // keeps its row, and the bound still advances.
    EXPECT_EQ(count(f, "Articulos"), 0);
    EXPECT_EQ(count(f, "CodBarras"), 0);
    EXPECT_EQ(count(f, "Variaciones"), 0);
    EXPECT_EQ(count(f, "Tarjetas"), 1);
    EXPECT_FALSE(storedBound(f).empty());
}

TEST(CatalogueUpdateGateway, CancelledDownloadKeepsWhatItStoredAndTheOldBound)
{
    CatalogueFixture f;
    // An explicit old bound lets the check after cancelling prove that it was kept.
    f.local->Execute("UPDATE Config SET MurvexUpdate = '2000-01-01 00:00:00'");
    for (const char *code : {"A1", "A2", "A3", "A4", "A5"})
        f.server(article(code, code));
    f.server("INSERT INTO MvxCodBarras (IdUser, Articulo, NLinea, CBarras) VALUES (42, 'A1', 1, '1')");
    const std::string before = storedBound(f);
    {
        WindowGuard guard(2);  // the user closes the window while the third article waits
        GetUpdate(*f.client, *f.local);
    }
    // A1 and A2, stored before the window closed, stay stored. Barcodes were never fetched, and
    // the bound is unchanged, so the next run loses nothing.
    EXPECT_EQ(localRows(f, "SELECT Codigo FROM Articulos ORDER BY Codigo"), (Rows{{Value("A1")}, {Value("A2")}}));
    EXPECT_EQ(count(f, "CodBarras"), 0);
    EXPECT_EQ(storedBound(f), before);

    // The next download starts again from the old bound and brings everything.
    GetUpdate(*f.client, *f.local);
    // The old bound brings all five articles again, and A1 and A2 end up once each, not twice.
    EXPECT_EQ(count(f, "Articulos"), 5);
    EXPECT_EQ(count(f, "CodBarras"), 1);
    EXPECT_NE(storedBound(f), before);
}

TEST(CatalogueUpdateGateway, DeleteMarkRemovesArticleBarcodesAndVariationsUnderTheConvertedCode)
{
    CatalogueFixture f;
    // A code with non-ASCII bytes is stored locally in converted form, so a deletion must match on
    // the converted code.
    for (const std::string code : {"PI\xC3\x91" "A", "KEEP"}) {
        f.server(article(code, "n"));
        f.server("INSERT INTO MvxCodBarras (IdUser, Articulo, NLinea, CBarras) VALUES (42, '" + code + "', 1, '1'), "
                 "(42, '" + code + "', 2, '2')");
        f.server("INSERT INTO MvxVariaciones (IdUser, Articulo, NLinea, Variacion) VALUES (42, '" + code + "', 1, 'S')");
    }
    GetUpdate(*f.client, *f.local);
    ASSERT_EQ(count(f, "CodBarras"), 4);
    ASSERT_EQ(count(f, "Variaciones"), 2);

    // DeleteReg 'S' with a fresh LastUpdate marks the article deleted. Its server barcodes and
    // variations go as well.
    f.server("UPDATE MvxArticulos SET DeleteReg = 'S', LastUpdate = NOW() WHERE Codigo = 'PI\xC3\x91" "A'");
    f.server("DELETE FROM MvxCodBarras WHERE Articulo = 'PI\xC3\x91" "A'");
    f.server("DELETE FROM MvxVariaciones WHERE Articulo = 'PI\xC3\x91" "A'");
    // Resetting the bound makes the next download fetch the marked row.
    f.local->Execute("UPDATE Config SET MurvexUpdate = '2000-01-01 00:00:00'");
    GetUpdate(*f.client, *f.local);

    EXPECT_EQ(localRows(f, "SELECT Codigo FROM Articulos"), (Rows{{Value("KEEP")}}));
    EXPECT_EQ(localRows(f, "SELECT DISTINCT Articulo FROM CodBarras"), (Rows{{Value("KEEP")}}));
    EXPECT_EQ(localRows(f, "SELECT DISTINCT Articulo FROM Variaciones"), (Rows{{Value("KEEP")}}));
}

TEST(CatalogueUpdateGateway, BarcodesOfOneArticleReplaceTheLocalOnesOnce)
{
    CatalogueFixture f;
    f.local->Execute("INSERT INTO CodBarras (Articulo, NLinea, CBarras) VALUES ('A1', 9, 'stale'), ('B2', 1, 'kept')");
    f.server("INSERT INTO MvxCodBarras (IdUser, Articulo, NLinea, CBarras) VALUES (42, 'A1', 1, '11'), (42, 'A1', 2, '12')");
    GetUpdate(*f.client, *f.local);
    EXPECT_EQ(localRows(f, "SELECT Articulo, CBarras FROM CodBarras ORDER BY Articulo, NLinea"),
              (Rows{{Value("A1"), Value("11")}, {Value("A1"), Value("12")}, {Value("B2"), Value("kept")}}));
}

TEST(CatalogueUpdateGateway, ServerErrorRollsBothTransactionsBack)
{
    CatalogueFixture f;
    f.server(article("A1", "n"));
    f.server("INSERT INTO MvxCodBarras (IdUser, Articulo, NLinea, CBarras) VALUES (42, 'A1', 1, '1')");
    const Value before = f.local->QueryValue("SELECT MurvexUpdate FROM Config");
    // Server time, article page, then the barcode page fails.
    TestGateway::instance().setFault(f.database.name(), "error_on", 3);
    EXPECT_THROW(GetUpdate(*f.client, *f.local), ErrorObject);
    // The article already stored from the page before the failure is rolled back with the local
    // transaction.
    EXPECT_EQ(count(f, "Articulos"), 0);
    EXPECT_EQ(f.local->QueryValue("SELECT MurvexUpdate FROM Config"), before);
    // No client transaction is left open after the throw.
    EXPECT_TRUE(f.client->aTransactions.empty());
    // The local database is usable again: no transaction left open.
    EXPECT_TRUE(f.local->BeginTrans());
    EXPECT_TRUE(f.local->CommitTrans());
}

TEST(CatalogueUpdateGateway, ArticleWhoseBarcodesSpanTwoPagesKeepsThemAll)
{
    CatalogueFixture f;
    f.local->Execute("INSERT INTO CodBarras (Articulo, NLinea, CBarras) VALUES ('B', 99999, 'stale')");
    // B's PageRows + 1 barcodes span two pages. Replacing B's barcodes again when the second page
    // starts would leave only its last barcode.
    f.server("INSERT INTO MvxCodBarras (IdUser, Articulo, NLinea, CBarras) SELECT 42, 'B', seq, CONCAT('C', seq) "
             "FROM seq_1_to_" + std::to_string(CatalogueUpdate::PageRows + 1));
    f.server("INSERT INTO MvxCodBarras (IdUser, Articulo, NLinea, CBarras) VALUES (42, 'C', 1, 'last')");
    GetUpdate(*f.client, *f.local);
    // All PageRows + 1 of B's barcodes and C's one are there, and the stale line is gone.
    EXPECT_EQ(count(f, "CodBarras"), CatalogueUpdate::PageRows + 2);
    EXPECT_EQ(f.local->QueryValue("SELECT COUNT(*) FROM CodBarras WHERE CBarras = 'stale'").number(), 0);
}

namespace {

// A local catalogue of two articles with a barcode and a variation each, and its bound.
void seedLocalCatalogue(CatalogueFixture &f)
{
    f.local->Execute("INSERT INTO Articulos (Codigo, Nombre) VALUES ('OLD1', 'uno'), ('OLD2', 'dos')");
    f.local->Execute("INSERT INTO CodBarras (Articulo, NLinea, CBarras) VALUES ('OLD1', 1, '1'), ('OLD2', 1, '2')");
    f.local->Execute("INSERT INTO Variaciones (Articulo, NLinea, Variacion) VALUES ('OLD1', 1, 'S'), ('OLD2', 1, 'M')");
    f.local->Execute("UPDATE Config SET MurvexUpdate = '2000-01-01 00:00:00'");
}

void expectLocalCatalogueUnchanged(CatalogueFixture &f, const std::string &bound)
{
    EXPECT_EQ(localRows(f, "SELECT Codigo FROM Articulos ORDER BY Codigo"), (Rows{{Value("OLD1")}, {Value("OLD2")}}));
    EXPECT_EQ(count(f, "CodBarras"), 2);
    EXPECT_EQ(count(f, "Variaciones"), 2);
    EXPECT_EQ(storedBound(f), bound);
}

// An article row of the page query: the code piece, the price piece, every other value empty.
std::string articleRow(const std::string &codePiece, const std::string &pricePiece = "C''")
{
    // A row of 35 columns: the code piece at column 0, the price piece at column 6, and C''
    // everywhere else.
    std::string row = "A[" + codePiece;
    for (int column = 1; column < 35; ++column)
        row += "," + (column == 6 ? pricePiece : std::string("C''"));
    return row + "]";
}

}  // namespace

TEST(CatalogueUpdateGateway, HostileArticlePageLeavesCatalogueAndBoundUnchanged)
{
    const struct
    {
        const char *what;
        std::string rows;
    } cases[] = {
        {"code that is not hexadecimal", articleRow("C'4G41'") + articleRow("C'4131'")},
        {"code of odd length", articleRow("C'414'") + articleRow("C'4131'")},
        {"code of one blank", articleRow("C'20'") + articleRow("C'4131'")},
        {"code that is a number", articleRow("N'7'") + articleRow("C'4131'")},
        {"row of one column", "A[C'']" + articleRow("C'4131'")},
        {"price with a bad digit after the reload marker", articleRow("C''") + articleRow("C'4131'", "N'1x'")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CatalogueFixture f;
        seedLocalCatalogue(f);
        f.server(article("NEW", "nuevo"));
        const std::string bound = storedBound(f);
        // Request 1 asks the server time, request 2 the first article page.
        TestGateway::instance().replaceRows(f.database.name(), 2, c.rows);
        // Every case is refused with ErrorObject, including the bad price that comes after the
        // marker, once the full reload has begun.
        EXPECT_THROW(GetUpdate(*f.client, *f.local), ErrorObject);
        expectLocalCatalogueUnchanged(f, bound);
    }
}

// A server that answers a page with more rows than the page asks for (here one more, its own
// rows repeated) is refused as it is read: the catalogue and its bound stay as they were.
TEST(CatalogueUpdateGateway, APageWithMoreRowsThanAskedIsRefusedAndNothingChanges)
{
    const struct
    {
        const char *what;
        const char *serverRow;
    } cases[] = {
        {"article page", "INSERT INTO MvxArticulos (IdUser, Codigo, Nombre, DeleteReg) VALUES (42, 'NEW', 'n', '')"},
        {"barcode page", "INSERT INTO MvxCodBarras (IdUser, Articulo, NLinea, CBarras) VALUES (42, 'OLD1', 1, '9')"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CatalogueFixture f;
        seedLocalCatalogue(f);
        f.server(c.serverRow);
        const std::string bound = storedBound(f);
        // overfill_rows makes the gateway answer with more rows than the page asked for.
        TestGateway::instance().setFault(f.database.name(), "overfill_rows", 1);
        std::string refusal;
        try {
            GetUpdate(*f.client, *f.local);
        } catch (const ErrorObject &error) {
            refusal = error.description;
        }
        // The refusal names the page limit, PageRows, in its message.
        EXPECT_NE(refusal.find("más filas de las pedidas (más de "_ansi + std::to_string(CatalogueUpdate::PageRows)),
                  std::string::npos)
            << refusal;
        expectLocalCatalogueUnchanged(f, bound);
    }
}

TEST(CatalogueUpdateGateway, FullReloadKeepsTheOldCatalogueUntilItIsComplete)
{
    CatalogueFixture f;
    seedLocalCatalogue(f);
    f.server(article("", ""));
    f.server("INSERT INTO MvxArticulos (IdUser, Codigo, Nombre, Familia, Precio1, Stock, DeleteReg) SELECT 42, "
             "CONCAT('N', seq), 'n', 'FA', 1, 1, '' FROM seq_1_to_" + std::to_string(CatalogueUpdate::PageRows));
    const std::string bound = storedBound(f);

    // Server time, first page (marker and 9999 articles), then the second page fails.
    TestGateway::instance().setFault(f.database.name(), "error_on", 3);
    EXPECT_THROW(GetUpdate(*f.client, *f.local), ErrorObject);
    expectLocalCatalogueUnchanged(f, bound);

    // The user closes the wait window half-way through the reload: nothing changes either.
    {
        // Fifty looks lets the reload get partway before the window counts as closed.
        WindowGuard guard(50);
        GetUpdate(*f.client, *f.local);
    }
    expectLocalCatalogueUnchanged(f, bound);

    // Left alone, the reload replaces the old catalogue: PageRows articles, no barcodes, and a new
    // bound.
    GetUpdate(*f.client, *f.local);
    EXPECT_EQ(count(f, "Articulos"), CatalogueUpdate::PageRows);
    EXPECT_EQ(count(f, "CodBarras"), 0);
    EXPECT_NE(storedBound(f), bound);
}

namespace {

// The tables a full reload empties; Tarjetas is not among them.
const char *const catalogueTables[] = {"Articulos", "CodBarras", "Variaciones"};
// A few slices' worth of rows in each catalogue table, for a full reload to empty.
constexpr int oldRows = 3 * CatalogueUpdate::ClearSliceRows + 7;

void seedOldCatalogue(CatalogueFixture &f)
{
    // The recursive CTE yields i = 1..oldRows, so each insert below writes oldRows rows in one
    // statement.
    const std::string numbers =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(oldRows) + ") ";
    // ASSERT_TRUE in a void helper returns from the helper only; the calling test carries on.
    ASSERT_TRUE(f.local->Execute(numbers + "INSERT INTO Articulos (Codigo, CBarras, Nombre, Precio1, Stock) "
                                           "SELECT 'OLD' || i, '84' || i, 'viejo ' || i, i / 4.0, i % 7 FROM n"));
    ASSERT_TRUE(f.local->Execute(numbers + "INSERT INTO CodBarras (Articulo, NLinea, CBarras) "
                                           "SELECT 'OLD' || i, 1, '99' || i FROM n"));
    ASSERT_TRUE(f.local->Execute(numbers + "INSERT INTO Variaciones (Articulo, NLinea, Variacion, Nombre, Precio) "
                                           "SELECT 'OLD' || i, 1, 'XL', 'grande', i FROM n"));
    ASSERT_TRUE(f.local->Execute("UPDATE Config SET MurvexUpdate = '2000-01-01 00:00:00'"));
}

// Every row of the local catalogue, and its bound.
Rows catalogueSnapshot(CatalogueFixture &f)
{
    // Rows are taken in rowid order so that identical contents compare equal. The bound is
    // appended last as a one-value row, which before.back()[0] reads.
    Rows all;
    for (const char *table : catalogueTables)
        for (Row &row : localRows(f, std::string("SELECT * FROM ") + table + " ORDER BY rowid"))
            all.push_back(std::move(row));
    all.push_back({Value(storedBound(f))});
    return all;
}

std::vector<double> catalogueCounts(CatalogueFixture &f)
{
    std::vector<double> counts;
    for (const char *table : catalogueTables)
        counts.push_back(count(f, table));
    return counts;
}

// Runs its work at every turn of the event loop while it lives.
class EveryTurn
{
public:
    explicit EveryTurn(std::function<void()> work)
    {
        // An interval of 0 fires each time the event loop gets control, so the work runs only when
        // the download lets the loop turn.
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(work));
        m_timer.start();
    }

private:
    // The timer dies with the object, so the work stops when its scope closes.
    QTimer m_timer;
};

}  // namespace

// The window's thread comes back to its event loop while a full reload empties the old
// catalogue, not only once each table is empty: a turn of the loop sees each table half gone.
TEST(CatalogueUpdateGateway, AFullReloadTurnsTheEventLoopWhileItEmptiesTheOldCatalogue)
{
    CatalogueFixture f;
    seedOldCatalogue(f);
    f.server(article("", ""));
    std::vector<std::vector<double>> seen;
    {
        // At each turn of the loop, the counts of the three tables are recorded.
        const EveryTurn look([&] { seen.push_back(catalogueCounts(f)); });
        GetUpdate(*f.client, *f.local);
    }
    for (size_t t = 0; t < std::size(catalogueTables); ++t) {
        SCOPED_TRACE(catalogueTables[t]);
        // Counts the turns that saw the table partly emptied. oldRows is three slices plus 7, so
        // emptying in ClearSliceRows slices allows several such turns.
        const auto partly = std::count_if(seen.begin(), seen.end(),
                                          [&](const std::vector<double> &counts) {
                                              return counts[t] > 0 && counts[t] < oldRows;
                                          });
        EXPECT_GE(partly, 2) << "turns of the event loop that saw the table partly emptied";
        EXPECT_EQ(count(f, catalogueTables[t]), 0);
    }
}

// A full reload stopped while it empties the old catalogue (the user closes the wait
// window, or the local database fails) leaves every old row as it was, and the next
// download reloads the catalogue.
TEST(CatalogueUpdateGateway, AFullReloadBrokenHalfwayLeavesEveryOldRow)
{
    enum class Break { cancel, localError };
    const struct
    {
        const char *what;
        // 0, 1 and 2 index catalogueTables: articles, barcodes and variations.
        size_t table;  // the table being emptied when it breaks
        Break how;
    } cases[] = {
        {"cancelled while the articles are deleted", 0, Break::cancel},
        {"a local error while the articles are deleted", 0, Break::localError},
        {"a local error while the barcodes are deleted", 1, Break::localError},
        {"cancelled while the variations are deleted", 2, Break::cancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CatalogueFixture f;
        WindowGuard guard;
        seedOldCatalogue(f);
        f.server(article("", ""));
        const Rows before = catalogueSnapshot(f);
        bool broken = false;
        {
            const EveryTurn look([&] {
                const double left = count(f, catalogueTables[c.table]);
                // Breaks once, on the first turn that sees this table partly emptied, and never
                // before deleting has started on it.
                if (broken || left == 0 || left == oldRows)
                    return;
                broken = true;
                if (c.how == Break::cancel)
                    guard.window->Close();
                else
                    ASSERT_TRUE(f.local->Execute(std::string("CREATE TEMP TRIGGER broken BEFORE DELETE ON main.") +
                                                 catalogueTables[c.table] +
                                                 " BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
            });
            // Cancelling ends the download normally; a local error surfaces as ErrorObject.
            if (c.how == Break::cancel)
                EXPECT_NO_THROW(GetUpdate(*f.client, *f.local));
            else
                EXPECT_THROW(GetUpdate(*f.client, *f.local), ErrorObject);
        }
        // Without a break, the check on the next line would prove nothing.
        ASSERT_TRUE(broken);
        // Every row of the three tables and the bound must equal the snapshot taken before the
        // download.
        EXPECT_TRUE(catalogueSnapshot(f) == before) << "the old catalogue changed";

        GetUpdate(*f.client, *f.local);
        EXPECT_EQ(catalogueCounts(f), (std::vector<double>{0, 0, 0}));
        // The bound moved past the one saved as the snapshot's last row.
        EXPECT_NE(storedBound(f), before.back()[0].text());
    }
}

// The local commit that ends a download leaves the window's events going: the window's timer
// fires while SQLite commits (the commit waits for it, up to the hang guard), and afterwards
// the new catalogue is all there.
TEST(CatalogueUpdateGateway, TheWindowsTimersFireWhileTheDownloadCommitsLocally)
{
    CatalogueFixture f;
    f.local->lWriteAheadLog = true;
    ASSERT_TRUE(f.local->Connect());
    ASSERT_EQ(f.local->QueryValue("PRAGMA journal_mode").text(), "wal");
    f.server(article("A1", "Camisa"));
    f.server(article("A2", "Pantalon"));
    struct Commit
    {
        std::atomic<bool> fired{false};
        int commits = 0;
        bool sawTheTimer = false;
    } commit;
    QTimer tick;
    // The 1 ms timer only sets fired, and it can fire only while the event loop turns.
    QObject::connect(&tick, &QTimer::timeout, [&] { commit.fired = true; });
    tick.start(1);
    sqlite3_commit_hook(
        f.local->Handle(),
        [](void *state) {
            auto &c = *static_cast<Commit *>(state);
            ++c.commits;
            c.fired = false;
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(hangGuardMs);
            while (!c.fired && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            c.sawTheTimer = c.fired;
            return 0;
        },
        &commit);
    GetUpdate(*f.client, *f.local);
    // The hook is removed before the checks below run queries of their own.
    sqlite3_commit_hook(f.local->Handle(), nullptr, nullptr);
    // The download commits locally exactly once.
    EXPECT_EQ(commit.commits, 1);
    EXPECT_TRUE(commit.sawTheTimer) << "the window's timer did not fire during the local commit";
    f.local->WaitForCopyAside();
    EXPECT_EQ(count(f, "Articulos"), 2);
    EXPECT_FALSE(storedBound(f).empty());
}
