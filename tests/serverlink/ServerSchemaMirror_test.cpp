// The server's tables mirror local ones: every server column must hold whatever its local
// column holds, or an upload or a download of a long value fails under MariaDB's strict mode.
#include "data/MurvexModule.h"
#include "serverlink/ServerSchema.h"
#include "serverlink/ServerTableBuild.h"

#include <gtest/gtest.h>

#include <map>

using namespace ServerLink;

namespace {

// A linear search by name that returns nullptr when no table matches, which the test asserts
// against.
const TableDef *find(const TableList &tables, const std::string &name)
{
    for (const TableDef &table : tables)
        if (table.name == name)
            return &table;
    return nullptr;
}

bool isNumber(const std::string &basic) { return basic == "N" || basic == "I"; }

// Why the server column cannot hold every value of the local one; empty when it can.
std::string shortfall(const ColumnDef &local, const ColumnDef &server)
{
    // BASICTYPE reduces a type such as "N*" to its basic letter "N".
    const std::string l = BASICTYPE(local.type), s = BASICTYPE(server.type);
    // Long local text fits only in a long server type, M or H.
    if (l == "M" || l == "H")
        return s == "M" || s == "H" ? "" : "long text in a " + serverColumnType(server);
    // Local C text fits in an M column, or in a C column at least as long. For example, a local C
    // of 40 in a server C of 30 gives "text of 40 in a …".
    if (l == "C")
        return s == "M" || (s == "C" && server.length >= local.length) ? "" : "text of " + std::to_string(local.length) + " in a " + serverColumnType(server);
    if (isNumber(l)) {
        if (!isNumber(s))
            return "number in a " + serverColumnType(server);
        // Whole digits and decimals are compared separately. A local 16,4 has 12 whole digits; a
        // server 14,2 also has 12, but its 2 decimals are fewer than 4, so it is reported as too
        // wide.
        const int localWhole = local.length - local.decimals, serverWhole = server.length - server.decimals;
        return serverWhole >= localWhole && server.decimals >= local.decimals ? "" : "number too wide for " + serverColumnType(server);
    }
    // Any other basic type must be the same on both sides.
    return l == s ? "" : local.type + " in a " + serverColumnType(server);
}

}  // namespace

TEST(ServerSchemaMirror, EveryServerColumnHoldsItsLocalColumn)
{
    TMurvexModule module;
    const TableList local = module.Tablas();
    // Headers and Lines each mirror two local tables, so both locals are checked against the one
    // server table.
    const std::map<std::string, std::vector<std::string>> mirrors = {
        {ServerSchema::Articles, {"Articulos"}},          {ServerSchema::Barcodes, {"CodBarras"}},
        {ServerSchema::Variations, {"Variaciones"}},      {ServerSchema::Cards, {"Tarjetas"}},
        {ServerSchema::Headers, {"Documentos", "Enviados"}}, {ServerSchema::Lines, {"Lineas", "EnviadosLineas"}},
    };
    int compared = 0;
    for (const TableDef &server : ServerSchema::tables()) {
        auto mirror = mirrors.find(server.name);
        // Server tables with no local mirror are skipped.
        if (mirror == mirrors.end())
            continue;
        for (const std::string &localName : mirror->second) {
            const TableDef *localTable = find(local, localName);
            ASSERT_NE(localTable, nullptr) << localName;
            for (const ColumnDef &localColumn : localTable->columns)
                for (const ColumnDef &serverColumn : server.columns)
                    if (serverColumn.name == localColumn.name) {
                        // Only columns whose name appears in both tables are compared; a local
                        // column without a server counterpart is not checked.
                        ++compared;
                        EXPECT_EQ(shortfall(localColumn, serverColumn), "") << server.name << "." << serverColumn.name;
                    }
        }
    }
    // Requiring more than 60 comparisons keeps the test from passing when renamed tables or
    // columns leave nothing to match.
    EXPECT_GT(compared, 60);
}
