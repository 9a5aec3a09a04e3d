// The server's tables against their reviewed golden file: the first connection brings a server
// up to date only when its stored version is below ServerSchema::Version, so a changed table
// needs that version raised.
#include "GoldenSchema.h"
#include "serverlink/ServerSchema.h"
#include "serverlink/ServerTableBuild.h"

#include <gtest/gtest.h>

namespace {

// The CREATE TABLE a new server gets, one column a line, and its indexes.
std::string serverTableText(const TableDef &table)
{
    std::string statement = ServerLink::createTableSql(table.name, table.columns, "InnoDB");
    const size_t open = statement.find(" (");
    const size_t close = statement.rfind(") ENGINE");
    std::string body = statement.substr(open + 2, close - open - 2);
    for (size_t at = 0; (at = body.find(", ", at)) != std::string::npos; at += 6)
        body.replace(at, 2, ",\n    ");
    std::string text = statement.substr(0, open) + " (\n    " + body + "\n)" + statement.substr(close + 1) + ";\n";
    for (const IndexDef &index : table.indexes) {
        std::string columns;
        for (const std::string &column : index.columns)
            columns += (columns.empty() ? "`" : ",`") + column + "`";
        text += "CREATE INDEX `" + index.name + "` ON `" + table.name + "` (" + columns + ");\n";
    }
    return text;
}

}  // namespace

TEST(ServerSchemaGolden, TablesMatchTheReviewedGoldenFile)
{
    std::string schema;
    for (const TableDef &table : ServerSchema::tables())
        schema += serverTableText(table);
    expectReviewedSchema(std::string(TEST_SOURCE_DIR) + "/golden/server_schema.sql",
                         {{{ServerSchema::VersionTable, ServerSchema::Version}}, schema},
                         "ServerSchema::Version (serverlink/ServerSchema.h).");
}
