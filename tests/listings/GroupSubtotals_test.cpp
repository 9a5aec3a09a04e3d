// Subtotals of a listing with two group levels, checked against SQLite's own GROUP BY of the
// same rows: every row under its own headings, every subtotal and count where the database
// puts it.
#include "RecordingWriter.h"
#include "data/SQLiteDataSource.h"
#include "listings/ListingProgress.h"
#include "listings/QZListado.h"
#include "listings/QueryDataset.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

QZListadoGrupo group(const std::string &expresion, const std::string &contenido, const std::string &totales)
{
    QZListadoGrupo g;
    g.Expresion = expresion;
    g.Contenido = contenido;
    g.Totales = totales;
    return g;
}

QZListadoColumna column(const std::string &contenido, const std::string &tipo, bool totalizar)
{
    QZListadoColumna c;
    c.Titulo = "T";
    c.Contenido = contenido;
    c.Tipo = tipo;
    c.Totalizar = totalizar;
    return c;
}

// What the log of a run says, sorted by the headings each line was written under.
struct ReadBack
{
    std::map<std::string, std::string> shopTotals;    // "F1/T1" -> "Tienda 2: |15"
    std::map<std::string, std::string> familyTotals;  // "F1" -> "Familia 2: |21"
    std::string grandTotal;
    std::vector<std::string> misplacedRows;
    std::vector<std::string> families;
};

ReadBack readBack(const std::vector<std::string> &log)
{
    ReadBack out;
    std::string family, shop;
    for (const std::string &line : log) {
        if (line.rfind("GROUP Fam ", 0) == 0) {
            family = line.substr(10);
            out.families.push_back(family);
        } else if (line.rfind("GROUP Tienda ", 0) == 0)
            shop = line.substr(13);
        else if (line.rfind("ROW ", 0) == 0 && line.substr(4, line.find('|') - 4) != family + "/" + shop)
            out.misplacedRows.push_back(line + " under " + family + "/" + shop);
        else if (line.rfind("TOTAL Tienda ", 0) == 0)
            out.shopTotals[family + "/" + shop] = line.substr(6);
        else if (line.rfind("TOTAL Familia ", 0) == 0)
            out.familyTotals[family] = line.substr(6);
        else if (line.rfind("TOTAL Totales", 0) == 0)
            out.grandTotal = line.substr(6);
    }
    return out;
}

std::string totalText(const std::string &label, const Value &count, const Value &sum)
{
    return label + " " + numberToText(count.number()) + ": |" + numberToText(sum.number());
}

class GroupSubtotalsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.Connect());
        db.Execute("CREATE TABLE Ventas(Familia VARCHAR(4), Tienda VARCHAR(4), Unidades DECIMAL(10,2))");
        setListingWriterFactory([this](const std::string &, std::optional<bool> &, std::string &, bool) {
            return std::make_unique<RecordingWriter>(log);
        });
    }
    void TearDown() override { setListingWriterFactory(nullptr); }

    void insert(const std::string &family, const std::string &shop, double units)
    {
        db.Execute("INSERT INTO Ventas VALUES(?, ?, ?)", {family, shop, units});
    }

    void runListing()
    {
        listing.aGrupos = {group(":Familia", "'Fam ' + :Familia", "Familia #"),
                           group(":Tienda", "'Tienda ' + :Tienda", "Tienda #")};
        listing.aColumnas = {column(":Familia + '/' + :Tienda", "C", false), column(":Unidades", "N", true)};
        listing.oDataset = std::make_shared<QueryDataset>(
            db, "SELECT Familia, Tienda, Unidades FROM Ventas ORDER BY Familia, Tienda, rowid");
        listing.Print();
    }

    // The totals the listing must print, from the database: a subtotal for every group of
    // more than one record or inner group, a grand total over more than one family.
    ReadBack expected()
    {
        ReadBack out;
        for (const Row &r : db.QueryArray("SELECT Familia, Tienda, COUNT(*), SUM(Unidades) FROM Ventas "
                                     "GROUP BY Familia, Tienda HAVING COUNT(*) > 1"))
            out.shopTotals[r[0].text() + "/" + r[1].text()] = totalText("Tienda", r[2], r[3]);
        for (const Row &r : db.QueryArray("SELECT Familia, COUNT(DISTINCT Tienda), SUM(Unidades) FROM Ventas "
                                     "GROUP BY Familia HAVING COUNT(DISTINCT Tienda) > 1"))
            out.familyTotals[r[0].text()] = totalText("Familia", r[1], r[2]);
        const Row grand = db.QueryRow("SELECT COUNT(DISTINCT Familia), SUM(Unidades), COUNT(*) FROM Ventas");
        if (grand[0].number() > 1)
            out.grandTotal = "Totales: |" + numberToText(grand[1].number());
        for (const Row &r : db.QueryArray("SELECT DISTINCT Familia FROM Ventas ORDER BY Familia"))
            out.families.push_back(r[0].text());
        return out;
    }

    void expectSameAsTheDatabase(const char *name)
    {
        runListing();
        const ReadBack printed = readBack(log);
        const ReadBack wanted = expected();
        EXPECT_EQ(printed.families, wanted.families) << name;
        EXPECT_EQ(printed.shopTotals, wanted.shopTotals) << name;
        EXPECT_EQ(printed.familyTotals, wanted.familyTotals) << name;
        EXPECT_EQ(printed.grandTotal, wanted.grandTotal) << name;
        EXPECT_EQ(printed.misplacedRows, std::vector<std::string>{}) << name;
    }

    TempDir dir;
    TSQLiteDataSource db{dir.file("ventas.db")};
    std::vector<std::string> log;
    QZListado listing{"VENTAS"};
};

TEST_F(GroupSubtotalsTest, AFamilyChangeInTheSameShopClosesBothGroups)
{
    // F2 sells only in T1, where F1 ended; F4 only in T2, where F3 ended.
    for (const auto &[family, shop, units] : std::vector<std::tuple<std::string, std::string, double>>{
             {"F1", "T1", 5}, {"F1", "T1", 10}, {"F2", "T1", 2}, {"F2", "T1", 4}, {"F3", "T1", 1},
             {"F3", "T2", 3}, {"F3", "T2", 3}, {"F4", "T2", 7}, {"F4", "T2", 1}})
        insert(family, shop, units);
    expectSameAsTheDatabase("fixed rows");
    ReadBack printed = readBack(log);
    EXPECT_EQ(printed.shopTotals["F1/T1"], "Tienda 2: |15");
    EXPECT_EQ(printed.shopTotals["F2/T1"], "Tienda 2: |6");
}

TEST_F(GroupSubtotalsTest, RandomSalesAddUpAsTheDatabaseGroupsThem)
{
    // Each family sells in a run of shops. Every other family starts in the shop where the
    // family before it ended, so that in the listing's order the family changes while the
    // shop stays the same; the others start anywhere.
    std::mt19937 random(36);
    std::uniform_int_distribution<int> anyShop(1, 3), units(1, 40), length(1, 4);
    db.BeginTrans();
    int lastShop = 1;
    for (int family = 1; family <= 12; ++family) {
        const int first = family % 2 == 0 ? lastShop : anyShop(random);
        const int last = std::uniform_int_distribution<int>(first, 3)(random);
        const std::string f = std::string(family < 10 ? "F0" : "F") + std::to_string(family);
        for (int shop = first; shop <= last; ++shop)
            for (int n = length(random); n > 0; --n)
                insert(f, "T" + std::to_string(shop), units(random) / 4.0);
        lastShop = last;
    }
    db.CommitTrans();
    // Both kinds of family change are in the rows, in the order the listing reads them.
    const Row changes = db.QueryRow(
        "SELECT SUM(Familia <> Antes AND Tienda = TiendaAntes), SUM(Familia <> Antes AND Tienda <> TiendaAntes) "
        "FROM (SELECT Familia, Tienda, LAG(Familia) OVER w AS Antes, LAG(Tienda) OVER w AS TiendaAntes FROM Ventas "
        "WINDOW w AS (ORDER BY Familia, Tienda, rowid))");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_GE(changes[0].number(), 3);
    EXPECT_GE(changes[1].number(), 1);
    expectSameAsTheDatabase("random rows");
}

}  // namespace
