// The next key of a numbering template over the keys a table holds.
#include "data/NextValue.h"
#include "data/SQLiteDataSource.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// One scenario: the keys stored in Codigo before the call, the numbering template with ? as marks,
// the caller's SQL filter, and the key expected back.
struct NextValueCase
{
    const char *name;
    std::vector<std::string> stored;
    std::string numberTemplate;
    std::string filter;
    std::string expected;
};

TEST(NextValue, FillsTheFirstRunOfMarksFromTheHighestNumberUnderTheTemplate)
{
    const NextValueCase cases[] = {
        {"a key that is not all digits is ignored", {"AB0007", "AB00A1"}, "AB????", "", "AB0008"},
        {"an empty table starts at one", {}, "AB????", "", "AB0001"},
        {"a template without marks is answered as it is", {"AB0007"}, "AB0001", "", "AB0001"},
        {"a full run leaves the marks", {"AB9999"}, "AB????", "", "AB????"},
        {"keys of another prefix or length do not count", {"AC5000", "AB00077", "AB0003"}, "AB????", "", "AB0004"},
        {"the suffix must match", {"X12.A", "X40.B"}, "X??.A", "", "X13.A"},
        {"only the first run is numbered", {"120?", "990A"}, "??0?", "", "130?"},
        {"the caller's filter limits the rows", {"AB0009", "AB0002"}, "AB????", "Grupo='1'", "AB0003"},
        {"a quote in the template stays a literal", {"O'0004"}, "O'????", "", "O'0005"},
    };
    TempDir dir;
    TSQLiteDataSource db(dir.file("keys.db"));
    ASSERT_TRUE(db.Connect());
    db.Execute("CREATE TABLE Claves(Codigo TEXT PRIMARY KEY, Grupo TEXT)");
    for (const NextValueCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The table is emptied before each case so no keys carry over.
        db.Execute("DELETE FROM Claves");
        for (const std::string &key : c.stored)
            db.Execute("INSERT INTO Claves(Codigo, Grupo) VALUES(?, ?)", {key, key == "AB0002" ? "1" : "2"});
        EXPECT_EQ(nextValueIn(db, "Claves", "Codigo", c.numberTemplate, c.filter), c.expected);
    }
}

TEST(NextValue, TellsATakenKeyFromOtherErrors)
{
    EXPECT_TRUE(isDuplicateKeyError("UNIQUE constraint failed: Clientes.Codigo"));
    EXPECT_TRUE(isDuplicateKeyError("column Codigo is not unique"));
    EXPECT_TRUE(isDuplicateKeyError("Duplicate entry 'CL0001' for key 'PRIMARY'"));
    EXPECT_FALSE(isDuplicateKeyError("NOT NULL constraint failed: Clientes.Nombre"));
}

}  // namespace
