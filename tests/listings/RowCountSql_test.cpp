// The statement that counts a query's rows: a final ORDER BY dropped, nothing else touched.
#include "listings/RowCountSql.h"

#include <gtest/gtest.h>

namespace {

// Checks rowCountSql against a table of queries and the exact counting statement expected for
// each. Every query is wrapped in SELECT count(*) FROM (...). An ORDER BY that ends the outer
// statement with no LIMIT after it is cut, along with the rest of the text, so a trailing
// semicolon and blank lines go too, while the text before it stays byte for byte. Where ORDER BY
// sits inside literals, quoted or bracketed names, comments, identifiers, subqueries or OVER
// clauses, the query is kept whole.
TEST(RowCountSql, DropsOnlyAFinalOrderWithoutLimit)
{
    // Each row pairs a query with the exact text rowCountSql must return for it.
    const struct
    {
        const char *query, *counting;
    } cases[] = {
        {"SELECT a FROM t ORDER BY a", "SELECT count(*) FROM (SELECT a FROM t )"},
        {"select a from t order\n by a desc, b;  \n", "SELECT count(*) FROM (select a from t )"},
        {"SELECT a FROM t ORDER BY a LIMIT 5", "SELECT count(*) FROM (SELECT a FROM t ORDER BY a LIMIT 5)"},
        {"SELECT a FROM t ORDER BY a LIMIT 5 OFFSET 2",
         "SELECT count(*) FROM (SELECT a FROM t ORDER BY a LIMIT 5 OFFSET 2)"},
        {"SELECT a FROM (SELECT a FROM t ORDER BY a) x", "SELECT count(*) FROM (SELECT a FROM (SELECT a FROM t ORDER BY a) x)"},
        {"SELECT 'ORDER BY' AS o FROM t", "SELECT count(*) FROM (SELECT 'ORDER BY' AS o FROM t)"},
        {"SELECT \"order by\" FROM t -- ORDER BY x", "SELECT count(*) FROM (SELECT \"order by\" FROM t -- ORDER BY x)"},
        {"SELECT a FROM t /* ORDER BY a */", "SELECT count(*) FROM (SELECT a FROM t /* ORDER BY a */)"},
        {"SELECT Border BY_x FROM t", "SELECT count(*) FROM (SELECT Border BY_x FROM t)"},
        {"SELECT row_number() OVER (ORDER BY a) FROM t", "SELECT count(*) FROM (SELECT row_number() OVER (ORDER BY a) FROM t)"},
        {"SELECT a FROM t UNION SELECT b FROM u ORDER BY 1", "SELECT count(*) FROM (SELECT a FROM t UNION SELECT b FROM u )"},
        {"SELECT a FROM [order by] ORDER BY a", "SELECT count(*) FROM (SELECT a FROM [order by] )"},
    };
    // All rows share one test, so the query is streamed into the failure message to show which row
    // failed.
    for (const auto &c : cases)
        EXPECT_EQ(rowCountSql(c.query), c.counting) << c.query;
}

}  // namespace
