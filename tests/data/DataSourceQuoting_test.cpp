/*
 * Tests the SQL text building that TDataSource does itself: putting parameters in place of ?
 * marks, and quoting strings and dates. QuotingOnlySource stubs every connection operation so the
 * base class can be instantiated, and BackslashDialectSource switches on backslash escapes inside
 * string literals.
 */
#include "common/Dates.h"
#include "data/DataSource.h"

#include <gtest/gtest.h>

namespace {
// Only the quoting of the base class is under test here.
class QuotingOnlySource : public TDataSource
{
public:
    bool Connect() override { return true; }
    bool Disconnect() override { return true; }
    bool Execute(const std::string &, const Params &, Rows *) override { return true; }
    Rows QueryArray(const std::string &, const Params &, ColumnNames *) override { return {}; }
    bool File(const std::string &) override { return false; }
    List GetTables(const std::string &) override { return {}; }
    int64_t LastInsertRowId() override { return 0; }
};

class BackslashDialectSource : public QuotingOnlySource
{
protected:
    bool backslashEscapes() const override { return true; }
};
}

TEST(DataSourceQuoting, ParametersBecomeQuotedLiteralsOutsideQuotesAndComments)
{
    QuotingOnlySource source;
    struct Case
    {
        std::string sql;
        Params params;
        std::string expected;
    } cases[] = {
        {"SELECT * FROM t WHERE a=? AND b=?", {"O'Brien", 3}, "SELECT * FROM t WHERE a='O''Brien' AND b=3"},
        {"SELECT '?', \"?\", [?] -- ?\n, ? /* ? */", {2.5}, "SELECT '?', \"?\", [?] -- ?\n, 2.5 /* ? */"},
        {"SELECT 'it''s ?', ?", {Value()}, "SELECT 'it''s ?', NULL"},
        {"VALUES(?,?,?)", {makeDate(2024, 3, 15), Date{}, true}, "VALUES('2024-03-15',NULL,1)"},
        {"x=?", {"'; DROP TABLE t; --"}, "x='''; DROP TABLE t; --'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(source.ExpandParams(c.sql, c.params), c.expected) << c.sql;
}

TEST(DataSourceQuoting, BackslashEscapedQuotesInDialectsThatHaveThem)
{
    BackslashDialectSource mysqlLike;
    // With backslash escapes on, \' does not end the literal, so the ? inside it is left alone.
    EXPECT_EQ(mysqlLike.ExpandParams("SELECT 'it\\'s ?', ?", {1}), "SELECT 'it\\'s ?', 1");
    QuotingOnlySource sqliteLike;
    // Without them, 'a\' is already a whole literal, so the following ? is a parameter.
    EXPECT_EQ(sqliteLike.ExpandParams("SELECT 'a\\', ?", {1}), "SELECT 'a\\', 1");
}

TEST(DataSourceQuoting, ParameterCountMismatchIsAnError)
{
    QuotingOnlySource source;
    // Both too few and too many parameters throw.
    EXPECT_THROW(source.ExpandParams("a=? AND b=?", {1}), ErrorObject);
    EXPECT_THROW(source.ExpandParams("a=?", {1, 2}), ErrorObject);
}

TEST(DataSourceQuoting, DatesForSql)
{
    QuotingOnlySource source;
    EXPECT_EQ(source.DToSql(makeDate(2024, 3, 15)), "2024-03-15");
    EXPECT_EQ(source.DToSql(Date{}), "NULL");
    EXPECT_EQ(source.DToSql(makeTimestamp(makeDate(2024, 3, 15), 8, 5, 9)), "2024-03-15 08:05:09");
    // StrSql doubles each quote but adds no surrounding quotes.
    EXPECT_EQ(source.StrSql("a'b''c"), "a''b''''c");
}
