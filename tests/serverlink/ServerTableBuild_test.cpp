// Server SQL from column definitions.
#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "serverlink/MurvexDataSource.h"
#include "serverlink/ServerTableBuild.h"
#include "serverlink/ServerWords.h"

#include <gtest/gtest.h>

using namespace ServerLink;

TEST(ServerTableBuild, Literals)
{
    // A single quote is doubled and each backslash is doubled, so "it's" becomes 'it''s'.
    EXPECT_EQ(VALTOSTR(Value("it's a \\ path")), "'it''s a \\\\ path'");
    EXPECT_EQ(VALTOSTR(Value(0)), "0");
    EXPECT_EQ(VALTOSTR(Value(-12.25)), "-12.25");
    // An empty Date, an empty Value and an empty List are all written as NULL.
    EXPECT_EQ(VALTOSTR(Value(Date{})), "NULL");
    EXPECT_EQ(VALTOSTR(Value(makeDate(2024, 2, 29))), "'2024-02-29'");
    EXPECT_EQ(VALTOSTR(Value(true)), "1");
    EXPECT_EQ(VALTOSTR(Value(false)), "0");
    EXPECT_EQ(VALTOSTR(Value()), "NULL");
    EXPECT_EQ(VALTOSTR(Value(List{})), "NULL");
    // "N*" loses its trailing "*", while a two-letter type such as "LB" is kept whole.
    EXPECT_EQ(BASICTYPE("N*"), "N");
    EXPECT_EQ(BASICTYPE("LB"), "LB");
}

TEST(ServerTableBuild, ColumnTypes)
{
    struct Case
    {
        ColumnDef column;
        std::string definition;
    };
    // N switches from INT at length 9 to BIGINT at length 10, and N with decimals gives
    // DECIMAL(length,decimals). T with a CURRENT_TIMESTAMP default gives TIMESTAMP, otherwise
    // DATETIME. L gives TINYINT(1).
    const std::vector<Case> cases = {
        {column("a", "C*", 20), "VARCHAR(20)"},
        {column("a", "N", 9), "INT"},
        {column("a", "N", 10), "BIGINT"},
        {column("a", "I", 4, 0, Value(0)), "INT DEFAULT 0"},
        {column("a", "N", 16, 4, Value(0)), "DECIMAL(16,4) DEFAULT 0"},
        {column("a", "C", 4, 0, Value("")), "VARCHAR(4) DEFAULT ''"},
        {column("a", "D", 10), "DATE"},
        {column("a", "T", 30, 0, Value("CURRENT_TIMESTAMP")), "TIMESTAMP DEFAULT CURRENT_TIMESTAMP"},
        {column("a", "T", 8), "DATETIME"},
        {column("a", "L", 1, 0, Value(false)), "TINYINT(1) DEFAULT 0"},
        {column("a", "M", 10), "LONGTEXT"},
        {column("a", "B", 10), "BLOB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(serverColumnSpec(c.column), c.definition) << c.column.type << " " << c.column.length;

    // The "*" columns Id and Cod form the primary key in their order, and the note entry adds
    // nothing to the statement.
    EXPECT_EQ(createTableSql("T1", {column("Id", "N*", 4), column("Cod", "C*", 6), ColumnDef::note("comment"),
                                    column("Nom", "C", 40, 0, Value("x'y"))},
                             "InnoDB"),
              "CREATE TABLE `T1` (`Id` INT, `Cod` VARCHAR(6), `Nom` VARCHAR(40) DEFAULT 'x''y', "
              "PRIMARY KEY (`Id`,`Cod`)) ENGINE=InnoDB");
}

TEST(ServerTableBuild, TextsForTheServer)
{
    // Cut in Windows-1252 characters, then UTF-8, quotes and backslashes doubled.
    EXPECT_EQ(STRWEB("Peña's \\"_ansi), "Pe\xC3\xB1" "a''s \\\\");
    // The second argument cuts the text to 2 characters before conversion, so the result is 4
    // bytes: two ñ of 2 bytes each.
    EXPECT_EQ(STRWEB("ñññ"_ansi, 2), "\xC3\xB1\xC3\xB1");
    // The batch separator never gets into a value.
    EXPECT_EQ(STRWEB(std::string("a") + ServerWords::BatchSeparator + "b"), "ab");
}
