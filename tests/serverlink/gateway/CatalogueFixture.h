#pragma once
// A scanner client on a test database of the gateway with the server schema, and a local
// company database with the scanner's catalogue tables and configuration record.
#include "TestGateway.h"
#include "data/SQLiteDataSource.h"
#include "TempDir.h"

#include <memory>
#include <string>

class CatalogueFixture
{
public:
    static constexpr int64_t User = 42;

    CatalogueFixture();

    // Runs statements on the server database without encryption; fails the test on an error.
    void server(const std::string &sql);
    // Counts of the requests of each command since the last clearLog.
    int requests(const std::string &command);
    std::vector<int> bodySizes(const std::string &command);

    DatabaseGuard database;
    TempDir folder;
    std::unique_ptr<TMurvexDataSource> client;
    std::unique_ptr<XWebDataSource> plain;
    std::shared_ptr<TSQLiteDataSource> local;
};
