/*
 * Builds the two ends of each catalogue test. The server end is a scanner client on a fresh
 * gateway database, with the server tables created and the user set, plus a second source on the
 * same database for seeding without encryption. The local end is a SQLite file in a temporary
 * folder holding the catalogue tables and a Config row. server() seeds through the plain source,
 * while requests() and bodySizes() read this database's entries in the gateway's request log.
 */
#include "CatalogueFixture.h"

#include "data/MurvexModule.h"
#include "data/TableSql.h"
#include "serverlink/ServerSchema.h"
#include "serverlink/ServerTableBuild.h"

#include <gtest/gtest.h>

CatalogueFixture::CatalogueFixture()
{
    TestGateway &gateway = TestGateway::instance();
    // murvexSource and plainSource both open database.name(), so rows that server() writes through
    // the plain source are the ones the client downloads.
    client = gateway.murvexSource(database.name());
    if (!client->Connect())
        ADD_FAILURE() << "client did not connect: " << client->cLastError;
    // Every ServerSchema table is created through the client before the tests seed anything.
    for (const TableDef &table : ServerSchema::tables())
        ServerLink::CREATETABLEMYSQL(*client, table.name, table.columns, table.indexes);
    // User is 42, the IdUser the tests seed; rows of any other user stay out of the download.
    client->nIdUser = User;
    plain = gateway.plainSource(database.name());

    local = std::make_shared<TSQLiteDataSource>(folder.file("Murvex.db"));
    local->Connect();
    TMurvexModule module;
    for (const TableDef &table : module.Tablas()) {
        // Only these four module tables are created locally. Config is built separately with an
        // extra one-character Tienda column.
        if (table.name == "Articulos" || table.name == "CodBarras" || table.name == "Variaciones" ||
            table.name == "Tarjetas")
            local->Execute(createTableSql(table.name, table.columns));
        if (table.name == "Config") {
            std::vector<ColumnDef> columns = table.columns;
            columns.push_back(column("Tienda", "C", 1));
            local->Execute(createTableSql("Config", columns));
        }
    }
    // The one Config row names store '1', whose MvxStocks rows the download uses. MurvexUpdate,
    // the bound, is not given here.
    local->Execute("INSERT INTO Config (Tienda, IdScanner) VALUES ('1', 7)");
}

void CatalogueFixture::server(const std::string &sql)
{
    if (!plain->Execute(sql))
        ADD_FAILURE() << sql << ": " << plain->cLastError;
}

int CatalogueFixture::requests(const std::string &command)
{
    int count = 0;
    for (const QJsonValue &entry : TestGateway::instance().requestLog(database.name()))
        count += entry.toObject().value("command").toString().toStdString() == command;
    return count;
}

std::vector<int> CatalogueFixture::bodySizes(const std::string &command)
{
    std::vector<int> sizes;
    for (const QJsonValue &entry : TestGateway::instance().requestLog(database.name()))
        if (entry.toObject().value("command").toString().toStdString() == command)
            sizes.push_back(entry.toObject().value("body").toInt());
    return sizes;
}
