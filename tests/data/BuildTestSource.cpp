/*
 * A SQLite data source for the build tests. Connect opens the file through the encrypting VFS,
 * applies the password when there is one and registers local_timestamp. Execute prepares a
 * statement, binds parameters by position, steps it to the end and collects rows on request.
 * QueryArray, File and GetTables are all built on Execute. useBuildTestSources installs an opener
 * so that the build opens each file with this class.
 */
#include "BuildTestSource.h"

#include "common/Dates.h"
#include "data/DatabaseBuilder.h"
#include "data/EncVfs.h"

#include <sqlite3.h>

namespace {

// The SQL function local_timestamp() takes no arguments. It returns the current time as SQL text
// with ".000" appended, so the value carries zero milliseconds. SQLITE_TRANSIENT makes SQLite copy
// the text before the local string is destroyed.
void localTimestamp(sqlite3_context *context, int, sqlite3_value **)
{
    const std::string text = timestampToSql(now()) + ".000";
    sqlite3_result_text(context, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
}

// NULL becomes nil, and both integer and float become a double. Anything else (text or blob)
// becomes text of exactly sqlite3_column_bytes bytes, so embedded NUL bytes survive.
Value columnValue(sqlite3_stmt *statement, int column)
{
    const int type = sqlite3_column_type(statement, column);
    if (type == SQLITE_NULL)
        return Value();
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return Value(sqlite3_column_double(statement, column));
    const char *bytes = static_cast<const char *>(sqlite3_column_blob(statement, column));
    // A zero-length value can come back as a null pointer; it is read as "" with length 0.
    return Value(std::string(bytes ? bytes : "", size_t(sqlite3_column_bytes(statement, column))));
}

}  // namespace

BuildTestSource::BuildTestSource(std::string file, std::string password) : m_password(std::move(password))
{
    // cConnect is the inherited connection string; here it is the file path that Connect hands to
    // the VFS.
    cConnect = std::move(file);
}

BuildTestSource::~BuildTestSource()
{
    // Closing here means a source destroyed while still connected does not keep the file open.
    Disconnect();
}

bool BuildTestSource::Connect()
{
    if (EncVfsRegister(cConnect, &m_db) != SQLITE_OK)
        return false;
    // An empty password sets no key, and the file is read as plain SQLite.
    if (!m_password.empty())
        EncSetKey(m_db, m_password.c_str(), int(m_password.size()));
    sqlite3_create_function(m_db, "local_timestamp", 0, SQLITE_UTF8, nullptr, localTimestamp, nullptr, nullptr);
    lConnected = true;
    return true;
}

bool BuildTestSource::Disconnect()
{
    // The null check makes Disconnect before Connect, or a second time, only clear the state.
    if (m_db)
        EncVfsClose(m_db);
    m_db = nullptr;
    lConnected = false;
    return true;
}

bool BuildTestSource::Execute(const std::string &sql, const Params &params, Rows *rows)
{
    sqlite3_stmt *statement = nullptr;
    // Only the first statement in sql is prepared.
    int rc = sqlite3_prepare_v2(m_db, sql.c_str(), int(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK)
        throw ErrorObject("SQLITE", rc, sqlite3_errmsg(m_db), "Execute", {sql});
    for (size_t i = 0; i < params.size(); ++i) {
        const Value &p = params[i];
        // SQLite parameters are numbered from 1, so params[0] binds ?1.
        const int n = int(i + 1);
        // Text is copied because of SQLITE_TRANSIENT. Numbers bind as double and logicals as 0 or
        // 1. Every other kind, dates included, binds as NULL.
        if (p.isText())
            sqlite3_bind_text(statement, n, p.text().c_str(), int(p.text().size()), SQLITE_TRANSIENT);
        else if (p.isNumber())
            sqlite3_bind_double(statement, n, p.number());
        else if (p.isLogical())
            sqlite3_bind_int(statement, n, p.logical());
        else
            sqlite3_bind_null(statement, n);
    }
    // The statement is stepped to the end even when no rows are wanted, so that INSERT and UPDATE
    // run fully.
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (!rows)
            continue;
        Row row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            row.push_back(columnValue(statement, c));
        rows->push_back(std::move(row));
    }
    // Finalizing before the result check releases the statement on the error path too.
    sqlite3_finalize(statement);
    // Any end other than SQLITE_DONE, such as busy (5) or "not a database" (26), throws with
    // SQLite's message and the SQL.
    if (rc != SQLITE_DONE)
        throw ErrorObject("SQLITE", rc, sqlite3_errmsg(m_db), "Execute", {sql});
    return true;
}

// Column names are never filled in.
Rows BuildTestSource::QueryArray(const std::string &sql, const Params &params, ColumnNames *)
{
    Rows rows;
    Execute(sql, params, &rows);
    return rows;
}

bool BuildTestSource::File(const std::string &table)
{
    // COLLATE NOCASE lets "lineas" find a table named "Lineas".
    return !QueryArray("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE", {table}).empty();
}

List BuildTestSource::GetTables(const std::string &)
{
    List names;
    // The mask is ignored and every table is listed.
    for (const Row &row : QueryArray("SELECT name FROM sqlite_master WHERE type='table'"))
        names.push_back(row[0]);
    return names;
}

int64_t BuildTestSource::LastInsertRowId()
{
    return sqlite3_last_insert_rowid(m_db);
}

void useBuildTestSources(const std::string &password)
{
    // The password is captured by value, so the opener does not depend on the caller's string. A
    // failed Connect yields nullptr.
    setDataSourceOpener([password](const std::string &file) -> std::unique_ptr<TDataSource> {
        auto source = std::make_unique<BuildTestSource>(file, password);
        if (!source->Connect())
            return nullptr;
        return source;
    });
}
