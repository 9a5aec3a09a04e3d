// Listing a query of a local database: fields described from the database's declarations,
// values in their declared types, and a built-in definition run over real rows.
#include "RecordingWriter.h"
#include "common/AnsiLiteral.h"
#include "data/SQLiteDataSource.h"
#include "listings/QueryDataset.h"
#include "listings/QZListado.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class QueryDatasetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        applyProgramDateSettings();
        ASSERT_TRUE(db.Connect());
        db.Execute("CREATE TABLE Familias(Codigo VARCHAR(4), Nombre VARCHAR(30))");
        db.Execute("CREATE TABLE Articulos(Codigo VARCHAR(13), Nombre VARCHAR(40), Familia VARCHAR(4), "
                   "Stock DECIMAL(10,2), PVP CURRENCY(12,2), Alta DATE, Activo BOOLEAN)");
        db.Execute("INSERT INTO Familias VALUES('F1', 'Bebidas'), ('F2', 'Limpieza')");
        db.Execute("INSERT INTO Articulos VALUES('A1', 'Agua', 'F1', 10, 0.5, '2026-03-01', 1), "
                   "('A2', 'Zumo', 'F1', 4, 1.25, NULL, 0), ('B1', 'Lejía', 'F2', NULL, 2, '2026-12-24', 1)"_ansi);
    }

    TempDir dir;
    TSQLiteDataSource db{dir.file("listados.db")};
};

TEST_F(QueryDatasetTest, FieldsAreDescribedFromTheDeclarations)
{
    QueryDataset data(db, "SELECT a.Codigo, a.Stock, a.Alta, a.Activo, f.Nombre, a.Stock * 2 AS Doble "
                          "FROM Articulos a JOIN Familias f ON f.Codigo = a.Familia ORDER BY a.Codigo");
    ASSERT_TRUE(data.Open());
    const auto &fields = data.Fields();
    ASSERT_EQ(fields.size(), 6u);
    const struct
    {
        const char *fullName;
        char type;
        int length, decimals;
    } expected[] = {{"Articulos.Codigo", 'C', 13, 0}, {"Articulos.Stock", 'N', 10, 2}, {"Articulos.Alta", 'D', 0, 0},
                    {"Articulos.Activo", 'L', 0, 0},  {"Familias.Nombre", 'C', 30, 0}, {"Doble", 'N', 0, 0}};
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].cFullName, expected[i].fullName);
        EXPECT_EQ(fields[i].cType, expected[i].type) << expected[i].fullName;
        EXPECT_EQ(fields[i].nSqlLen, expected[i].length) << expected[i].fullName;
        EXPECT_EQ(fields[i].nSqlDec, expected[i].decimals) << expected[i].fullName;
    }
    EXPECT_EQ(data.FieldPos("familias", "nombre"), 5);
    EXPECT_EQ(data.FieldPos("NOMBRE"), 5);
    EXPECT_EQ(data.FieldGet(3), Value(makeDate(2026, 3, 1)));
    EXPECT_EQ(data.FieldGet(4), Value(true));
    data.Skip();
    EXPECT_EQ(data.FieldGet(3), Value(Date{}));
    EXPECT_EQ(data.FieldGet(4), Value(false));
}

TEST_F(QueryDatasetTest, ABuiltInDefinitionListsTheQuery)
{
    std::vector<std::string> log;
    setListingWriterFactory([&](const std::string &, std::optional<bool> &, std::string &, bool) {
        return std::make_unique<RecordingWriter>(log);
    });
    QZListado listing("ARTICULOS");
    listing.Load("ARTICULOS_0001");
    listing.oDataset = std::make_shared<QueryDataset>(
        db, "SELECT Codigo, Nombre, Familia, Stock, PVP FROM Articulos ORDER BY Familia, Codigo");
    listing.Print();
    setListingWriterFactory(nullptr);
    const std::vector<std::string> expected = {
        "LEYENDA ", "COL Código|C|13|0||L"_ansi, "COL Nombre|C|40|0||L", "COL Existencias|N|-|-|@EZ 999,999.99|R",
        "COL PVP €|N|-|-|@E 999,999.99|R"_ansi, "COL Valor €|N|-|-|@EZ 99,999,999.99|R"_ansi,
        "GROUP Familia: F1", "ROW A1|Agua|10|0.5|5", "ROW A2|Zumo|4|1.25|5", "TOTAL Subtotal: ||14||10",
        "GROUP Familia: F2", "ROW B1|Lejía|0|2|0"_ansi, "TOTAL Totales: ||14||10", "END"};
    EXPECT_EQ(log, expected);
}

}  // namespace
