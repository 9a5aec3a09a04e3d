/*
 * Tests the SQL functions and collations that registerLocalSqlFunctions adds to an in-memory
 * connection, the sort weights behind them, and the rewrite of quoted date literals into day
 * numbers. The fixture forces the dd/mm/yyyy format and epoch 1976, then restores the earlier
 * settings in TearDown, so dtoc output and two-digit years are fixed. eval() runs "SELECT expr,
 * typeof(expr)", so each case checks both the value and SQLite's storage type.
 */
#include "common/Dates.h"
#include "data/SortWeights.h"
#include "data/SqlFunctions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {
class SqlFunctions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the change and restored in TearDown, so other tests see the original
        // settings.
        saved = dateSettings();
        dateSettings().format = "dd/mm/yyyy";
        dateSettings().epoch = 1976;
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        ASSERT_EQ(registerLocalSqlFunctions(db), SQLITE_OK);
    }
    void TearDown() override
    {
        sqlite3_close(db);
        dateSettings() = saved;
    }

    // The value (or "NULL") and the SQLite type of an expression.
    std::pair<std::string, std::string> eval(const std::string &expression)
    {
        sqlite3_stmt *statement = nullptr;
        const std::string sql = "SELECT " + expression + ", typeof(" + expression + ")";
        // A prepare error becomes the returned value, so the failing case shows its message.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return {"error: " + std::string(sqlite3_errmsg(db)), ""};
        std::pair<std::string, std::string> result{"no row", ""};
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char *text = sqlite3_column_text(statement, 0);
            // NULL is reported as a word so it differs from empty text; the byte count keeps any
            // zero bytes.
            result.first = sqlite3_column_type(statement, 0) == SQLITE_NULL
                               ? "NULL"
                               : std::string(reinterpret_cast<const char *>(text), size_t(sqlite3_column_bytes(statement, 0)));
            result.second = reinterpret_cast<const char *>(sqlite3_column_text(statement, 1));
        }
        sqlite3_finalize(statement);
        return result;
    }

    sqlite3 *db = nullptr;
    DateSettings saved;
};

std::string dayOf(int y, int m, int d)
{
    // The day count as text, the form ctod returns.
    return std::to_string(makeDate(y, m, d).day);
}

struct Case
{
    std::string expression, value, type;
};
}

TEST_F(SqlFunctions, DateFunctions)
{
    const std::string d20240315 = dayOf(2024, 3, 15);
    const Case cases[] = {
        {"ctod('15/03/2024')", d20240315, "integer"},
        {"ctod('2024-03-15')", d20240315, "integer"},
        {"ctod('2024/03/15')", d20240315, "integer"},
        {"ctod('31/02/2024')", "-2415019", "integer"},
        {"ctod('29/02/2023')", "-2415019", "integer"},
        {"ctod('29/02/2000')", dayOf(2000, 2, 29), "integer"},
        {"ctod('15/03/24')", dayOf(1924, 3, 15), "integer"},
        {"ctod('15-03/2024')", "-2415019", "integer"},
        {"ctod('15/3')", "-2415019", "integer"},
        {"ctod(45000)", "-2415019", "integer"},
        {"ctod(NULL)", "-2415019", "integer"},
        {"dtoc(" + d20240315 + ")", "15/03/2024", "text"},
        {"dtoc(" + d20240315 + ".7)", "15/03/2024", "text"},
        {"dtoc('2024-03-15')", "15/03/2024", "text"},
        {"dtoc('2024/03/15')", "  /  /    ", "text"},
        {"dtoc('2024-02-30')", "  /  /    ", "text"},
        {"dtoc(-2415019)", "  /  /    ", "text"},
        {"dtoc('2024-03')", "  /  /    ", "text"},
        {"dtoc(NULL)", "  /  /    ", "text"},
        {"year('2024-03-15')", "2024", "integer"},
        {"month(" + d20240315 + ")", "3", "integer"},
        {"day('2024-03- 5')", "5", "integer"},
        {"year('2024-3-15')", "0", "integer"},
        {"year(NULL)", "0", "integer"},
        {"quarter('2024-12-01')", "4", "integer"},
        {"quarter('2024-03-15')", "1", "integer"},
        {"quarter(x'00')", "0", "integer"},
        {"datediff('2024-03-15', '2024-03-01')", "14", "integer"},
        {"datediff(" + d20240315 + ", '2024-03-01')", "14", "integer"},
        {"datediff('2024-03-01', '2024-03-15')", "-14", "integer"},
        {"datediff('2024-03-15', -2415019)", "0", "integer"},
        {"datediff('2024-02-30', '2024-03-01')", "0", "integer"},
        {"datediff('2024-03-15', NULL)", "0", "integer"},
        {"datediff('15/03/2024', '2024-03-01')", "0", "integer"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(eval(c.expression), std::make_pair(c.value, c.type)) << c.expression;
}

TEST_F(SqlFunctions, TextAndNumberFunctions)
{
    const Case cases[] = {
        {"concat('a', NULL, 1, '', 2.5)", "a12.5", "text"},
        {"concat()", "", "text"},
        {"lpad('7', 3, '0')", "007", "text"},
        {"lpad('12345', 3)", "123", "text"},
        {"lpad('ab', 5)", "   ab", "text"},
        {"lpad(NULL, 3, '*')", "***", "text"},
        {"lpad('ab', -1, 'x')", "", "text"},
        {"lpad('ab')", "NULL", "null"},
        {"rpad('ab', 5, 'xy')", "abxyx", "text"},
        {"rpad('abc', 2)", "ab", "text"},
        {"rpad('ab', -4)", "", "text"},
        {"rpad()", "NULL", "null"},
        {"greatest(1, '2', 3)", "3", "integer"},
        {"greatest(1, '2')", "2", "text"},
        {"greatest(2.5, 10)", "10", "integer"},
        {"greatest('10', '9')", "9", "text"},
        {"least(2, 2.0)", "2", "integer"},
        {"least('b', 'a', 'c')", "a", "text"},
        {"greatest(1, NULL, 3)", "NULL", "null"},
        {"least(NULL, 1)", "NULL", "null"},
        {"greatest()", "NULL", "null"},
        {"floor(-0.5)", "-1", "integer"},
        {"floor(7.9)", "7", "integer"},
        {"floor('7.9')", "7", "integer"},
        {"floor(3000000000)", "-2147483648", "integer"},
        {"floor('abc')", "0", "integer"},
        {"floor(NULL)", "0", "integer"},
        {"floor(7.9, 1)", "7", "integer"},
        {"floor()", "NULL", "null"},
        {"hex(ansitoutf8(x'F1'))", "C3B1", "text"},
        {"hex(utf8toansi('\xC3\xB1'))", "F1", "text"},
        {"ansitoutf8(NULL)", "NULL", "null"},
        {"utf8toansi('')", "", "text"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(eval(c.expression), std::make_pair(c.value, c.type)) << c.expression;
    // local_timestamp has 23 characters, and its first ten are today's date in SQL form.
    EXPECT_EQ(eval("length(local_timestamp())").first, "23");
    EXPECT_EQ(eval("substr(local_timestamp(), 1, 10)").first, dateToSql(today()));
}

TEST_F(SqlFunctions, Collations)
{
    const Case cases[] = {
        // Non-exact: equal once the second text ends.
        {"'ABC' = 'AB' COLLATE UTF8Case", "1", "integer"},
        {"'AB' < 'ABC' COLLATE UTF8Case", "1", "integer"},
        {"'abc' = 'ABC' COLLATE UTF8Case", "0", "integer"},
        {"'abc' = 'ABC' COLLATE UTF8NoCase", "1", "integer"},
        {"'\xC3\xB1u' > 'nz' COLLATE UTF8Case", "1", "integer"},
        {"'\xC3\xB1' < 'o' COLLATE UTF8Case", "1", "integer"},
        {"'\xC3\xA1lamo' < 'b' COLLATE UTF8NoCase", "1", "integer"},
        {"'a' < 'A' COLLATE UTF8Case", "1", "integer"},
        // Whole-text comparisons of Windows-1252 bytes: accents count after base letters.
        {"CAST(x'E16261636F' AS TEXT) < 'abad' COLLATE WinLocaleAnsiCase", "1", "integer"},
        {"CAST(x'E1' AS TEXT) > 'a' COLLATE WinLocaleAnsiCase", "1", "integer"},
        {"CAST(x'F1' AS TEXT) > 'nz' COLLATE WinLocaleAnsiCase", "1", "integer"},
        {"'abc' = 'ABC' COLLATE WinLocaleAnsiNoCase", "1", "integer"},
        {"'abc' < 'ABC' COLLATE WinLocaleAnsiCase", "1", "integer"},
        {"'ab' < 'abc' COLLATE WinLocaleAnsiCase", "1", "integer"},
        {"'10' < '9' COLLATE WinLocaleAnsiCase", "1", "integer"},
        {"'-' < '0' COLLATE WinLocaleAnsiCase", "1", "integer"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(eval(c.expression), std::make_pair(c.value, c.type)) << c.expression;
}

TEST_F(SqlFunctions, OrderByWithTheUtf8Collation)
{
    sqlite3_exec(db,
                 "CREATE TABLE t(n TEXT); INSERT INTO t VALUES('Zorro'),('\xC3\xA1rbol'),('Oso'),('nube'),"
                 "('\xC3\x91" "and\xC3\xBA'),('\xC3\xA1" "baco'),('Nube');",
                 nullptr, nullptr, nullptr);
    // UTF8NoCase ties Nube and nube, and the binary second key puts the uppercase first; accented
    // á words sort among the a words and Ñ after n.
    EXPECT_EQ(eval("(SELECT group_concat(n, ',') FROM (SELECT n FROM t ORDER BY n COLLATE UTF8NoCase, n))").first,
              "\xC3\xA1" "baco,\xC3\xA1rbol,Nube,nube,\xC3\x91" "and\xC3\xBA,Oso,Zorro");
}

TEST(SortWeights, LatinLettersSortByBaseLetterThenAccentThenCase)
{
    // Each entry must weigh strictly less than the next: space, punctuation and digits first, then
    // each letter in lowercase, uppercase and accented forms, with a Greek letter last.
    const char32_t ordered[] = {U' ', U'-', U'0', U'9', U'a', U'A', U'\u00E1', U'\u00C1', U'\u00E4', U'b', U'c',
                                U'\u00E7', U'n', U'N', U'\u00F1', U'\u00D1', U'o', U'\u00F3', U's', U'\u00DF', U'z',
                                U'\u00FE', U'\u03B1'};
    for (size_t i = 1; i < std::size(ordered); ++i)
        EXPECT_LT(sortWeight(ordered[i - 1]), sortWeight(ordered[i])) << int(ordered[i - 1]) << " " << int(ordered[i]);
    EXPECT_EQ(sortUpper(U'\u00F1'), U'\u00D1');
    // ß has no single-character uppercase, so it maps to itself.
    EXPECT_EQ(sortUpper(U'\u00DF'), U'\u00DF');
}

TEST(SqlDateLiterals, QuotedDatesBecomeDayNumbers)
{
    const std::string d = std::to_string(makeDate(2024, 3, 15).day);
    // Only a quoted literal that is exactly a valid date, optionally followed by a T time, becomes
    // its day number; the other literals here are left as they are.
    const std::pair<std::string, std::string> cases[] = {
        {"SELECT * FROM t WHERE f='2024-03-15'", "SELECT * FROM t WHERE f=" + d},
        {"f='2024/03/15T10:30:00'", "f=" + d},
        {"f='2024/03/15 10:30:00'", "f='2024/03/15 10:30:00'"},
        {"f='2024-03-15 '", "f='2024-03-15 '"},
        {"f='2024-02-30'", "f='2024-02-30'"},
        {"f='it''s 2024-03-15' AND g='x'", "f='it''s 2024-03-15' AND g='x'"},
        {"f='2024-03-15T10:30:00.000+01:00:00:00'", "f='2024-03-15T10:30:00.000+01:00:00:00'"},
        {"f='2024-03-1'", "f='2024-03-1'"},
        {"f='unterminated", "f='unterminated"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(SqlDateLiteralRewrite(in), out) << in;
}
