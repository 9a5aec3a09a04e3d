/*
 * Sends each statement either to the SQLite source's kept-statement calls or to the general
 * TDataSource calls. The choice is made from the source's dynamic type on every call.
 */
#include "stock/KeptStatements.h"

#include "data/SQLiteDataSource.h"

namespace KeptStatements {
namespace {

TSQLiteDataSource *local(TDataSource &db)
{
    // Null for any source that is not a TSQLiteDataSource, which sends the caller down the general
    // path.
    return dynamic_cast<TSQLiteDataSource *>(&db);
}

}  // namespace

Rows rows(TDataSource &db, const std::string &sql, const Params &params)
{
    if (TSQLiteDataSource *sqlite = local(db))
        return sqlite->QueryArrayKept(sql, params);
    return db.QueryArray(sql, params);
}

Row row(TDataSource &db, const std::string &sql, const Params &params)
{
    if (TSQLiteDataSource *sqlite = local(db))
        return sqlite->QueryRowKept(sql, params);
    return db.QueryRow(sql, params);
}

Value value(TDataSource &db, const std::string &sql, const Value &defaultValue, const Params &params)
{
    const Row first = row(db, sql, params);
    // A missing row and a null first column both give the default.
    return first.empty() || first.front().isNil() ? defaultValue : first.front();
}

void run(TDataSource &db, const std::string &sql, const Params &params)
{
    if (TSQLiteDataSource *sqlite = local(db))
        sqlite->QueryArrayKept(sql, params, 0);
    else
        db.Execute(sql, params);
}

bool tableExists(TDataSource &db, const std::string &table)
{
    // Other sources answer through File. On SQLite the catalog lookup ignores case and also
    // accepts views.
    if (!local(db))
        return db.File(table);
    return !value(db, "SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name=? COLLATE NOCASE", {},
                  {table})
                .isNil();
}

}  // namespace KeptStatements
