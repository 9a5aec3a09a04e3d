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

// A column of an expression typed a date (or a timestamp) by its first value gives one on
// every row: a later text of another shape is read as one, or is the empty one.
TEST_F(QueryDatasetTest, AnExpressionColumnTypedADateGivesDatesOnEveryRow)
{
    QueryDataset data(db, "SELECT CASE Codigo WHEN 'A1' THEN '2026-03-01' WHEN 'A2' THEN '2026-3-5' ELSE 'sin fecha' "
                          "END AS Dia, CASE Codigo WHEN 'A1' THEN '2026-03-01 10:30:00' ELSE 'sin hora' END AS Momento "
                          "FROM Articulos ORDER BY Codigo");
    ASSERT_TRUE(data.Open());
    EXPECT_EQ(data.Fields()[0].cType, 'D');
    EXPECT_EQ(data.Fields()[1].cType, 'T');
    const Value expected[][2] = {{makeDate(2026, 3, 1), makeTimestamp(makeDate(2026, 3, 1), 10, 30, 0)},
                                 {makeDate(2026, 3, 5), Timestamp{}},
                                 {Date{}, Timestamp{}}};
    for (const auto &row : expected) {
        ASSERT_FALSE(data.Eof());
        EXPECT_EQ(data.FieldGet(1), row[0]);
        EXPECT_EQ(data.FieldGet(2), row[1]);
        data.Skip();
    }
    EXPECT_TRUE(data.Eof());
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

namespace {

// Counts the rows a dataset steps through, from its own start.
size_t stepped(QueryDataset &data)
{
    size_t rows = 0;
    for (; !data.Eof(); data.Skip())
        ++rows;
    return rows;
}

class QueryDatasetRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.Connect());
        db.Execute("CREATE TABLE Lineas(Codigo VARCHAR(13), Unidades DECIMAL(10,2), Nota VARCHAR(20))");
        for (int i = 0; i < 250; ++i)
            db.Execute("INSERT INTO Lineas VALUES(?, ?, ?)",
                       {"A" + std::to_string(i % 7), double(i), i < 40 ? Value() : Value("n" + std::to_string(i))});
    }

    TempDir dir;
    TSQLiteDataSource db{dir.file("lineas.db")};
};

// The count is asked of the database apart from the rows: it must be what the walk finds,
// whatever the query's shape.
TEST_F(QueryDatasetRowsTest, TheCountIsWhatTheWalkFinds)
{
    const struct
    {
        std::string sql;
        Params params;
        size_t rows;
    } cases[] = {
        {"SELECT * FROM Lineas ORDER BY Codigo, Unidades", {}, 250},
        {"SELECT * FROM Lineas ORDER BY Codigo LIMIT 10", {}, 10},
        {"SELECT * FROM Lineas WHERE Codigo = ? ORDER BY Unidades DESC;", {"A3"}, 36},
        {"SELECT Codigo, count(*) FROM Lineas GROUP BY Codigo ORDER BY 2", {}, 7},
        {"SELECT DISTINCT Codigo FROM Lineas ORDER BY Codigo", {}, 7},
        {"SELECT Codigo FROM Lineas WHERE Unidades < 5 UNION ALL SELECT Codigo FROM Lineas ORDER BY 1", {}, 255},
        {"SELECT * FROM Lineas WHERE Unidades > 1000 ORDER BY Codigo", {}, 0},
        {"PRAGMA table_info(Lineas)", {}, 3},
    };
    for (const auto &c : cases) {
        QueryDataset data(db, c.sql, c.params);
        ASSERT_TRUE(data.Open()) << c.sql;
        EXPECT_EQ(data.RecCount(), c.rows) << c.sql;
        EXPECT_EQ(data.RecNo(), 1u) << c.sql;
        EXPECT_EQ(stepped(data), c.rows) << c.sql;
        EXPECT_EQ(data.RecNo(), c.rows + 1) << c.sql;
        EXPECT_EQ(data.FieldGet(1), Value()) << c.sql;
    }
}

// A column of an expression takes the type of its first value, also when the first rows
// hold none; the walk still starts at the first row.
TEST_F(QueryDatasetRowsTest, AnExpressionColumnIsTypedByItsFirstValue)
{
    QueryDataset data(db, "SELECT Unidades, Nota || '' AS Texto, CASE WHEN Unidades > 100 THEN Unidades END AS Alto, "
                          "NULL AS Nada FROM Lineas ORDER BY Unidades");
    ASSERT_TRUE(data.Open());
    EXPECT_EQ(data.Fields()[1].cType, 'C');
    EXPECT_EQ(data.Fields()[2].cType, 'N');
    EXPECT_EQ(data.Fields()[3].cType, 'C');
    EXPECT_EQ(data.FieldGet(1), Value(0.0));
    EXPECT_EQ(data.FieldGet(3), Value());
    EXPECT_EQ(stepped(data), 250u);
}

// Reopening starts over; a connection closed under an open dataset leaves it harmless.
TEST_F(QueryDatasetRowsTest, ReopensAndOutlivesItsConnection)
{
    QueryDataset data(db, "SELECT Unidades FROM Lineas ORDER BY Unidades DESC");
    ASSERT_TRUE(data.Open());
    data.Skip();
    EXPECT_EQ(data.FieldGet(1), Value(248.0));
    ASSERT_TRUE(data.Open());
    EXPECT_EQ(data.FieldGet(1), Value(249.0));
    db.Disconnect();
    data.Close();
    EXPECT_TRUE(data.Eof());
    EXPECT_EQ(db.nBusy(), 0);
}

// A query the database refuses opens nothing and leaves the source free.
TEST_F(QueryDatasetRowsTest, ARefusedQueryOpensNothing)
{
    db.lAbortOnErrors = false;
    QueryDataset data(db, "SELECT Nada FROM Lineas");
    EXPECT_FALSE(data.Open());
    EXPECT_TRUE(data.Eof());
    EXPECT_EQ(data.RecCount(), 0u);
    EXPECT_EQ(db.nBusy(), 0);
}

}  // namespace
