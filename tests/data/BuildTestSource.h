#pragma once
// A plain SQLite data source over our protected-file layer for the build tests: what
// the build asks of a data source and no more.
#include "data/DataSource.h"

#include <string>

struct sqlite3;

class BuildTestSource : public TDataSource
{
public:
    BuildTestSource(std::string file, std::string password);
    ~BuildTestSource() override;

    bool Connect() override;
    bool Disconnect() override;
    bool Execute(const std::string &sql, const Params &params = {}, Rows *rows = nullptr) override;
    Rows QueryArray(const std::string &sql, const Params &params = {}, ColumnNames *columnNames = nullptr) override;
    bool File(const std::string &table) override;
    List GetTables(const std::string &mask = "*") override;
    int64_t LastInsertRowId() override;

private:
    std::string m_password;
    sqlite3 *m_db = nullptr;
};

// Makes the build open its files with BuildTestSource and the given password.
void useBuildTestSources(const std::string &password);
