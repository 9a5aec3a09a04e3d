/*
 * Checks the SQL filter builders against a real SQLite table. FILTROSQLEXPR turns typed input into
 * a WHERE condition for a text, number or date field. FILTROSQL, FILTROSQLATRIB, FILTROSQLPERIODO
 * and STRTOSQL build ranges, lists, document-number ranges across periods, and literals. The
 * fixture's names hold quotes, %, _ and statement-like text, so each case shows that typed
 * characters only match as text. Final row counts confirm the table was never changed.
 */
#include "TempDir.h"
#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "data/SQLiteDataSource.h"
#include "data/SqlFilters.h"

#include <gtest/gtest.h>

namespace {
// A table of names chosen to hold what typed filters must not let through.
class SqlFilters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.Connect());
        db.Execute("CREATE TABLE Clientes(Nombre TEXT, Saldo REAL, Alta DATE)");
        // The empty name with balance 1234.5 and the axb row with an empty date give targets for
        // the empty and number-format cases.
        const struct { const char *name; double balance; Date since; } rows[] = {
            {"O'Brien", 10, makeDate(2024, 1, 10)},
            {"100% algodón"_ansi, 20, makeDate(2024, 2, 1)},
            {"a_b", 30, makeDate(2024, 3, 5)},
            {"axb", 40, {}},
            {"x'; DROP TABLE Clientes; --", 50, makeDate(2024, 4, 1)},
            {"", 1234.5, makeDate(2023, 12, 31)},
        };
        for (const auto &r : rows)
            db.Execute("INSERT INTO Clientes VALUES(?,?,?)", {r.name, r.balance, r.since});
    }

    // The names that the condition selects, in insertion order; "error" when it does not run.
    std::string names(const std::string &condition)
    {
        Rows rows;
        try {
            // The condition is pasted into the statement, so any failure to run becomes "error"
            // instead of failing the test.
            rows = db.QueryArray("SELECT Nombre FROM Clientes WHERE " + condition + " ORDER BY rowid");
        } catch (...) {
            return "error";
        }
        std::string out;
        for (const Row &row : rows)
            out.append(1, '[').append(row[0].text()).append(1, ']');
        return out;
    }

    TempDir dir;
    // Declared after dir, so the directory exists before the data source is built from it.
    TSQLiteDataSource db{dir.file("f.db")};
};
}

TEST_F(SqlFilters, TypedTextOnlyEverMatchesAsText)
{
    // Plain text matches anywhere in the name: '_' finds only a_b. '!' negates, '=' alone or a
    // pair of double quotes finds the empty name, '..' gives a range, and '>=x' compares by text.
    const struct { const char *typed; std::string expected; } cases[] = {
        {"'", "[O'Brien][x'; DROP TABLE Clientes; --]"},
        {"%", "[100% algodón]"_ansi},                    // a literal percent sign, not "anything"
        {"_", "[a_b]"},                                 // a literal underscore, not "one character"
        {"=a_", "[a_b]"},
        {"--", "[x'; DROP TABLE Clientes; --]"},
        {";", "[x'; DROP TABLE Clientes; --]"},
        {"x'; DROP TABLE Clientes; --", "[x'; DROP TABLE Clientes; --]"},
        {"' OR 1=1 --", ""},
        {"!'", "[100% algodón][a_b][axb][]"_ansi},
        {">=x", "[x'; DROP TABLE Clientes; --]"},
        {"a..b", "[a_b][axb]"},
        {"\"\"", "[]"},
        {"=", "[]"},
        {"\\", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(names(FILTROSQLEXPR("Nombre", c.typed, 'C', db)), c.expected) << c.typed;
    EXPECT_TRUE(db.File("Clientes"));
    EXPECT_EQ(db.QueryValue("SELECT COUNT(*) FROM Clientes").number(), 6);
}

TEST_F(SqlFilters, ABackslashIsMatchedAsItself)
{
    db.Execute("INSERT INTO Clientes(Nombre) VALUES('C:\\tmp'), ('C:tmp'), ('C:%')");
    const struct { const char *typed, *expected; } cases[] = {
        {"\\", "[C:\\tmp]"},
        {":\\t", "[C:\\tmp]"},
        {"=C:\\", "[C:\\tmp]"},
        {"=C:%", "[C:%]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(names(FILTROSQLEXPR("Nombre", c.typed, 'C', db)), c.expected) << c.typed;
}

TEST_F(SqlFilters, TypedNumbersAndDatesReadOrRefused)
{
    const struct { const char *typed; char type; std::string expected; } cases[] = {
        {">35", 'N', "[axb][x'; DROP TABLE Clientes; --][]"},
        {"1.234,5", 'N', "[]"},
        {"1,234.5", 'N', "[]"},
        {"20..40", 'N', "[100% algodón][a_b][axb]"_ansi},
        {"!<=20", 'N', "[a_b][axb][x'; DROP TABLE Clientes; --][]"},
        {"<01/02/2024", 'D', "[O'Brien][]"},
        {"=20240305", 'D', "[a_b]"},
        {"10; DELETE FROM Clientes", 'N', "no condition"},
        {">1 OR 1=1", 'N', "no condition"},
        {"1e5", 'N', "no condition"},
    };
    for (const auto &c : cases) {
        const std::string condition = FILTROSQLEXPR("Saldo", c.typed, c.type, db);
        const std::string field = c.type == 'D' ? "Alta" : "Saldo";
        // Dates filter Alta; an empty result from FILTROSQLEXPR means the input was refused, shown
        // as "no condition". Both 1.234,5 and 1,234.5 read as 1234.5, while 1e5 and trailing SQL
        // are refused.
        const std::string onField = FILTROSQLEXPR(field, c.typed, c.type, db);
        EXPECT_EQ(onField.empty() ? "no condition" : names(onField), c.expected) << c.typed;
    }
    EXPECT_EQ(db.QueryValue("SELECT COUNT(*) FROM Clientes").number(), 6);
}

TEST_F(SqlFilters, ValuesRangesAndLists)
{
    EXPECT_EQ(names(FILTROSQLEXPR("Saldo", 30, 'N', db)), "[a_b]");
    // An empty Date matches only the row stored with an empty date.
    EXPECT_EQ(names(FILTROSQLEXPR("Alta", Date{}, 'D', db)), "[axb]");
    EXPECT_EQ(names(FILTROSQL("Nombre", "a", "az", db)), "[a_b][axb]");
    EXPECT_EQ(names(FILTROSQL("Saldo", 30, 30, db)), "[a_b]");
    // A range starting at the empty date includes the empty-date row as well as the dates up to
    // its end.
    EXPECT_EQ(names(FILTROSQL("Alta", Date{}, makeDate(2024, 1, 31), db)), "[O'Brien][axb][]");
    EXPECT_EQ(names(FILTROSQLATRIB("Nombre", {"O'Brien", "a_b"}, db)), "[O'Brien][a_b]");
    // An empty list gives no condition at all.
    EXPECT_EQ(FILTROSQLATRIB("Nombre", {}, db), "");
    // A logical text reads as 1, an unknown one gives nullopt, and an unknown type 'X' gives NULL.
    EXPECT_EQ(STRTOSQL('L', "SÍ"_ansi, db), "1");
    EXPECT_EQ(STRTOSQL('L', "quizás"_ansi, db), std::nullopt);
    EXPECT_EQ(STRTOSQL('X', "x", db), "NULL");
}

TEST_F(SqlFilters, DocumentNumbersAcrossPeriods)
{
    db.Execute("CREATE TABLE Facturas(Periodo TEXT, Numero TEXT)");
    // The period is the first two characters of each number.
    for (const char *number : {"23/000009", "24/000001", "24/000002", "24/000010", "25/000001"})
        db.Execute("INSERT INTO Facturas VALUES(?,?)", {std::string(number, 2), number});
    const auto numbers = [&](const std::string &condition) {
        std::string out;
        for (const Row &row : db.QueryArray("SELECT Numero FROM Facturas WHERE " + condition + " ORDER BY rowid"))
            out.append(1, '[').append(row[0].text()).append(1, ']');
        return out;
    };
    EXPECT_EQ(numbers(FILTROSQLPERIODO("Numero", "Periodo", "24/000002", "25/000001", "YY/######", db)),
              "[24/000002][24/000010][25/000001]");
    // An empty lower end leaves the range open below, so it reaches into the 23 period.
    EXPECT_EQ(numbers(FILTROSQLPERIODO("Numero", "Periodo", "", "24/000001", "YY/######", db)),
              "[23/000009][24/000001]");
    EXPECT_EQ(numbers(FILTROSQLPERIODO("Numero", "Periodo", "24/000010", "24/000010", "YY/######", db)),
              "[24/000010]");
}

TEST(FilterLegend, EmptyForTheWholeRange)
{
    // Empty when the lower end is empty and the upper end is the top value; any other pair gives
    // the Desde/Hasta text, with dates formatted.
    EXPECT_EQ(TEXTOLEGEND("Cliente", "ZZZ", "", "ZZZ"), "");
    EXPECT_EQ(TEXTOLEGEND("Cliente", "ZZZ", "A", "ZZZ"), "Desde Cliente: A  Hasta Cliente: ZZZ");
    EXPECT_EQ(TEXTOLEGEND("Fecha", Date{}, makeDate(2024, 1, 2), makeDate(2024, 3, 4)),
              "Desde Fecha: 02/01/2024  Hasta Fecha: 04/03/2024");
}
