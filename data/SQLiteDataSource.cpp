/*
 * Runs SQL on one SQLite connection opened through the encrypting VFS, reports failures through
 * NewError and turns rows into Value rows. Every statement path follows the same order: mark the
 * source busy, count the statement depth so the progress handler is installed once, prepare with
 * waits while the database is busy, bind the Params in order, then step, starting over on a busy
 * step. QueryArrayKept caches prepared statements by SQL text until Disconnect.
 * CommitTransCopyingAside may leave a helper thread copying the log into the database; Disconnect,
 * Encrypt and the next such commit join it first.
 */
#include "data/SQLiteDataSource.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "data/DataSourceUi.h"
#include "data/EncVfs.h"
#include "data/SQLDataset.h"
#include "data/SqlFunctions.h"
#include "data/SqliteRows.h"

#include <QScopeGuard>

#include <chrono>
#include <cmath>
#include <thread>

namespace {
constexpr const char *notConnected = "La base de datos no está abierta"_ansi;
const char interrupted[] = "Proceso interrumpido";

// Finalizes a statement when the scope ends, also when an error is raised.
struct StatementGuard
{
    sqlite3_stmt *statement = nullptr;
    ~StatementGuard() { sqlite3_finalize(statement); }
};

// Each busy retry sleeps busyWaitMs; the waits counter is shared by the prepare and the steps of
// one call, so one call waits at most busyRetries times.
void waitForLock()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(TSQLiteDataSource::busyWaitMs));
}

// Accepts "SELECT" in any case after leading blanks and followed by a blank, and sets rest just
// after that blank; e.g. "  select a FROM t" gives rest 9, so FetchDataset builds "SELECT rowid,a
// FROM t". A DISTINCT query is refused because the row id would land in front of DISTINCT.
bool startsWithSelect(const std::string &sql, size_t &rest)
{
    size_t i = sql.find_first_not_of(" \t\r\n");
    if (i == std::string::npos || sql.size() < i + 7)
        return false;
    for (size_t k = 0; k < 6; ++k)
        if (std::toupper(static_cast<unsigned char>(sql[i + k])) != "SELECT"[k])
            return false;
    if (!std::isspace(static_cast<unsigned char>(sql[i + 6])))
        return false;
    rest = i + 7;
    const size_t word = sql.find_first_not_of(" \t\r\n", rest);
    if (word != std::string::npos && sql.size() >= word + 8) {
        std::string next = sql.substr(word, 8);
        for (char &c : next)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (next == "DISTINCT")
            return false;
    }
    return true;
}
}

TSQLiteDataSource::TSQLiteDataSource(std::string file, std::string password) : cPassword(std::move(password))
{
    cConnect = std::move(file);
}

// With aborting and display off, errors met while disconnecting are neither raised out of the
// destructor nor shown.
TSQLiteDataSource::~TSQLiteDataSource()
{
    lAbortOnErrors = false;
    lDisplayErrors = false;
    Disconnect();
}

bool TSQLiteDataSource::fail(int code, const std::string &operation)
{
    // The connection's own message is preferred while it holds an error; the code is cut to its
    // primary code, e.g. the extended 517 (SQLITE_BUSY_SNAPSHOT) becomes 5 (SQLITE_BUSY).
    const std::string message = m_db && sqlite3_errcode(m_db) != SQLITE_OK ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
    return NewError(message, code & 0xFF, operation);
}

// Any open connection is closed first, and m_db is set only after the key, functions and settings
// are in place, so a failed Connect leaves no connection.
bool TSQLiteDataSource::Connect()
{
    if (m_db)
        Disconnect();
    sqlite3 *db = nullptr;
    int rc = EncVfsRegister(cConnect, &db);
    if (rc != SQLITE_OK)
        return NewError(sqlite3_errstr(rc), rc & 0xFF, "Connect( '" + cConnect + "' )");
    if (!cPassword.empty())
        EncSetKey(db, cPassword.data(), int(cPassword.size()));
    rc = registerLocalSqlFunctions(db);
    if (rc != SQLITE_OK) {
        EncVfsClose(db);
        return NewError(sqlite3_errstr(rc), rc & 0xFF, "Connect( '" + cConnect + "' )");
    }
    // Double-quoted strings are taken as literals only when lDoubleQuotes is set; otherwise they
    // must name columns or tables.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, lDoubleQuotes ? 1 : 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, lDoubleQuotes ? 1 : 0, nullptr);
    // Through the connection's own file: a second descriptor closed here would drop the
    // locks that other connections of this process hold on the file.
    if (lReadToCache)
        EncReadAhead(db);
    m_db = db;
    lConnected = true;
    // The log mode works through m_db, so it is applied only after the connection is stored.
    if (lWriteAheadLog)
        applyWriteAheadLog();
    return true;
}

// Failures are left alone: a file that does not read yet (no key) or is busy keeps its
// journal until the next attempt, and works with it meanwhile.
void TSQLiteDataSource::applyWriteAheadLog()
{
    sqlite3_exec(m_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
}

namespace {

// COMMIT on the bare connection, tried again while the database is locked; answers the
// result code and SQLite's message. Touches nothing but the connection, so that it may run
// on a helper thread.
int commitConnection(sqlite3 *db, std::string &message)
{
    // Answers after the first result that is not busy, or after busyRetries waits, so there are at
    // most busyRetries + 1 attempts.
    for (int waits = 0;; ++waits) {
        char *error = nullptr;
        const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, &error);
        message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        if ((rc & 0xFF) != SQLITE_BUSY || waits >= TSQLiteDataSource::busyRetries)
            return rc;
        waitForLock();
    }
}

}  // namespace

bool TSQLiteDataSource::CommitTransCopyingAside(const RunAside &runCommit)
{
    if (!m_db || !lWriteAheadLog)
        return CommitTrans();
    // 1000 is used when the current automatic checkpoint size cannot be read.
    int pages = 1000;
    sqlite3_stmt *setting = nullptr;
    if (sqlite3_prepare_v2(m_db, "PRAGMA wal_autocheckpoint", -1, &setting, nullptr) == SQLITE_OK &&
        sqlite3_step(setting) == SQLITE_ROW)
        pages = sqlite3_column_int(setting, 0);
    sqlite3_finalize(setting);
    // Automatic checkpoints are off during the commit, so the commit only appends to the log and
    // the copy into the database is left to the helper thread below.
    sqlite3_wal_autocheckpoint(m_db, 0);
    bool committed = false;
    {
        // The automatic copy comes back even when a failed commit raises its error
        // (lAbortOnErrors). The connection is asked again then: an event run while the commit
        // ran aside may have closed it (the commit ends first, SQLite's close waits for it).
        const auto restore = qScopeGuard([this, pages] {
            if (m_db)
                sqlite3_wal_autocheckpoint(m_db, pages);
        });
        // sqlite3_db_mutex is null unless the connection is serialized, and only then may the
        // commit run on another thread while this one goes on.
        if (runCommit && sqlite3_db_mutex(m_db)) {
            int rc = SQLITE_OK;
            std::string message;
            // The job captures the bare connection pointer and locals, not this, as
            // commitConnection requires.
            runCommit([db = m_db, &rc, &message] { rc = commitConnection(db, message); });
            committed = rc == SQLITE_OK || NewError(message, rc & 0xFF, "COMMIT");
        } else {
            committed = CommitTrans();
        }
    }
    // While still inside a transaction (autocommit off), or when the connection was closed
    // meanwhile, no copy is started.
    if (!committed || !m_db || !sqlite3_get_autocommit(m_db))
        return committed;
    // Only one copy thread runs at a time; the previous one is joined before a new one starts.
    WaitForCopyAside();
    // Passive: it copies what no reader still needs, waits for nobody, and gives up quietly
    // when the database is busy; the next automatic checkpoint copies the rest.
    m_copyAside = std::thread([file = cConnect, password = cPassword] {
        sqlite3 *db = nullptr;
        if (EncVfsRegister(file, &db) != SQLITE_OK)
            return;
        // A connection finds the file's log at its first read.
        if ((password.empty() || EncSetKey(db, password.data(), int(password.size()))) &&
            sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        EncVfsClose(db);
    });
    return true;
}

void TSQLiteDataSource::WaitForCopyAside()
{
    if (m_copyAside.joinable())
        m_copyAside.join();
}

// The copy thread is joined first, so no second connection on the file outlives this one. The busy
// count is reset because statements from Prepare end with the connection.
bool TSQLiteDataSource::Disconnect()
{
    WaitForCopyAside();
    if (!m_db)
        return false;
    // Statements left open would keep the file open; they end with the connection.
    m_kept.clear();
    // Finalizes every statement still prepared on the connection, whoever prepared it.
    while (sqlite3_stmt *statement = sqlite3_next_stmt(m_db, nullptr))
        sqlite3_finalize(statement);
    EncVfsClose(m_db);
    m_db = nullptr;
    lConnected = false;
    SetBusy(0);
    return true;
}

bool TSQLiteDataSource::SetPassword(const std::string &password)
{
    // Without a connection, the password only waits for the next Connect. With one, it takes
    // effect now and the log mode is tried again, since that may have failed while the file had no
    // key.
    cPassword = password;
    if (!m_db)
        return true;
    const bool accepted = EncSetKey(m_db, cPassword.data(), int(cPassword.size()));
    if (accepted && lWriteAheadLog)
        applyWriteAheadLog();
    return accepted;
}

bool TSQLiteDataSource::Encrypt(const std::string &newPassword)
{
    // The copy thread opens the file under the old password, so it must end before the key
    // changes; the new password is kept only when the rekey succeeds.
    WaitForCopyAside();
    if (!m_db)
        return false;
    if (!EncRekey(m_db, newPassword.data(), int(newPassword.size())))
        return false;
    cPassword = newPassword;
    return true;
}

std::optional<EncKeyTable> TSQLiteDataSource::KeyTable() const
{
    EncKeyTable table;
    // None when no key table can be built from the current password.
    if (!EncBuildKeyTable(cPassword.data(), int(cPassword.size()), table))
        return std::nullopt;
    return table;
}

std::string TSQLiteDataSource::prepareText(const std::string &sql) const
{
    return lDateAsString ? sql : SqlDateLiteralRewrite(sql);
}

void TSQLiteDataSource::statementStarts()
{
    // Only the outermost statement resets the abort request and installs the handler, so a
    // statement run from inside another's callback keeps the outer setup. The handler is called
    // about every 250 virtual machine instructions.
    if (m_statementDepth++ == 0) {
        requestSqlAbort(false);
        if (lAllowProcessMessages)
            sqlite3_progress_handler(m_db, 250, SqliteProgressHandler, nullptr);
    }
}

void TSQLiteDataSource::statementEnds()
{
    if (--m_statementDepth == 0)
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

bool TSQLiteDataSource::prepareWithRetry(const char *sql, sqlite3_stmt **statement, const char **tail, int &waits)
{
    for (;;) {
        const int rc = sqlite3_prepare_v2(m_db, sql, -1, statement, tail);
        if (rc == SQLITE_OK)
            return true;
        // Only the primary busy code is retried; every other failure is reported with the SQL as
        // the operation.
        if ((rc & 0xFF) == SQLITE_BUSY && waits < busyRetries) {
            ++waits;
            waitForLock();
            continue;
        }
        return fail(rc, sql);
    }
}

bool TSQLiteDataSource::bindValue(sqlite3_stmt *statement, int index, const Value &value)
{
    switch (value.type()) {
    case Value::Type::None:
        return sqlite3_bind_null(statement, index) == SQLITE_OK;
    case Value::Type::Text: {
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because text is a local
        // that ends with this case.
        const std::string text = lUtfToAnsi ? ansiToUtf8(value.text()) : value.text();
        return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
               SQLITE_OK;
    }
    case Value::Type::Number: {
        const double n = value.number();
        // Whole numbers within the int64 range are bound as integers, e.g. 12.0 as 12, while 12.5
        // stays a double; 9.2e18 is below 2^63 (about 9.22e18), so the cast cannot overflow.
        if (n == std::trunc(n) && std::fabs(n) < 9.2e18)
            return sqlite3_bind_int64(statement, index, sqlite3_int64(n)) == SQLITE_OK;
        return sqlite3_bind_double(statement, index, n) == SQLITE_OK;
    }
    case Value::Type::Date:
        // An empty date binds NULL; otherwise the date goes in as its day number, or as text from
        // dateToSql when lDateAsString is set.
        if (value.date().isEmpty())
            return sqlite3_bind_null(statement, index) == SQLITE_OK;
        if (!lDateAsString)
            return sqlite3_bind_int64(statement, index, value.date().day) == SQLITE_OK;
        return sqlite3_bind_text(statement, index, dateToSql(value.date()).c_str(), -1, SQLITE_TRANSIENT) ==
               SQLITE_OK;
    case Value::Type::Timestamp:
        return sqlite3_bind_text(statement, index, timestampToSql(value.timestamp()).c_str(), -1,
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    case Value::Type::Logical:
        return sqlite3_bind_int(statement, index, value.logical() ? 1 : 0) == SQLITE_OK;
    default:
        return NewError("Tipo de valor no admitido en una sentencia SQL", SQLITE_MISMATCH, "Bind");
    }
}

bool TSQLiteDataSource::bindAll(sqlite3_stmt *statement, const Params &params, size_t &next)
{
    // next carries on across the statements of one text, so values are used in order: "INSERT ...
    // (?,?); UPDATE ... ?" with three values takes the first two, then the third.
    const int count = sqlite3_bind_parameter_count(statement);
    for (int i = 1; i <= count; ++i) {
        if (next >= params.size())
            return NewError("Faltan valores para la sentencia SQL", SQLITE_RANGE, sqlite3_sql(statement));
        if (!bindValue(statement, i, params[next++]))
            return fail(sqlite3_errcode(m_db), sqlite3_sql(statement));
    }
    return true;
}

bool TSQLiteDataSource::stepAll(sqlite3_stmt *statement, int &waits, Rows *rows, std::vector<int64_t> *rowIds,
                                size_t limit)
{
    // Without rows the statement is only stepped; with them, collection stops once limit rows are
    // held, e.g. QueryRow stops after the first row.
    const auto keep = [&] {
        if (!rows)
            return true;
        if (rows->size() < limit) {
            if (rowIds) {
                Value id;
                rows->push_back(SqliteRowToItems(statement, lUtfToAnsi, nullptr, &id));
                // The row id comes back through id and is stored beside the row at the same index.
                rowIds->push_back(int64_t(id.number()));
            } else {
                rows->push_back(SqliteRowToItems(statement, lUtfToAnsi));
            }
            if (rows->size() >= limit)
                return false;
        }
        return true;
    };
    // A busy retry runs the statement again from its first row, so rows already collected are
    // dropped to avoid duplicates.
    const auto restart = [&] {
        if (rows)
            rows->clear();
        if (rowIds)
            rowIds->clear();
    };
    return stepEach(statement, waits, keep, restart);
}

bool TSQLiteDataSource::stepEach(sqlite3_stmt *statement, int &waits, const std::function<bool()> &row,
                                 const std::function<void()> &restart)
{
    size_t sinceEvents = 0;
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            // A row callback that answers false ends stepping early with success.
            if (!row())
                return true;
            // Every 1024 rows the UI may process events, when lAllowProcessMessages allows it.
            if (++sinceEvents == 1024) {
                sinceEvents = 0;
                if (lAllowProcessMessages && dataSourceUi().processEvents)
                    dataSourceUi().processEvents();
            }
            continue;
        }
        if (rc == SQLITE_DONE)
            return true;
        if ((rc & 0xFF) == SQLITE_BUSY && waits < busyRetries) {
            // The statement did nothing; it alone starts over.
            ++waits;
            sqlite3_reset(statement);
            restart();
            waitForLock();
            continue;
        }
        sqlite3_reset(statement);
        // nLastError keeps the primary code for CheckError.
        nLastError = rc & 0xFF;
        return fail(rc, sqlite3_sql(statement));
    }
}

// Runs every statement of a text that may hold several, advancing tail past each prepared one.
// When rows is given, it ends up with the rows of the last statement that has columns. Values left
// over are reported only after all statements have run, so their changes remain.
bool TSQLiteDataSource::Execute(const std::string &sql, const Params &params, Rows *rows)
{
    if (!m_db)
        return NewError(notConnected, SQLITE_MISUSE, sql);
    BusyGuard busy(*this);
    statementStarts();
    const auto ends = qScopeGuard([this] { statementEnds(); });

    const std::string text = prepareText(sql);
    const char *tail = text.c_str();
    size_t next = 0;
    int waits = 0;
    while (tail && *tail) {
        StatementGuard guard;
        const char *rest = nullptr;
        if (!prepareWithRetry(tail, &guard.statement, &rest, waits))
            return false;
        tail = rest;
        if (!guard.statement)
            continue;  // blanks or a comment
        if (!bindAll(guard.statement, params, next))
            return false;
        Rows statementRows;
        const bool wantRows = rows && sqlite3_column_count(guard.statement) > 0;
        if (!stepAll(guard.statement, waits, wantRows ? &statementRows : nullptr, nullptr, SIZE_MAX))
            return false;
        if (wantRows)
            *rows = std::move(statementRows);
    }
    if (next != params.size())
        return NewError("Sobran valores para la sentencia SQL", SQLITE_RANGE, sql);
    // A success clears nLastError, so CheckError shows nothing.
    nLastError = 0;
    return true;
}

// One statement prepared (waiting out a busy database) with every value bound; false, with
// the error reported, when it cannot be or when values are left over.
bool TSQLiteDataSource::prepareBound(const std::string &sql, const Params &params, sqlite3_stmt **statement,
                                     int &waits)
{
    const std::string text = prepareText(sql);
    size_t next = 0;
    if (!prepareWithRetry(text.c_str(), statement, nullptr, waits) || !*statement)
        return false;
    if (!bindAll(*statement, params, next))
        return false;
    if (next != params.size())
        return NewError("Sobran valores para la sentencia SQL", SQLITE_RANGE, sql);
    return true;
}

Rows TSQLiteDataSource::runQuery(const std::string &sql, const Params &params, ColumnNames *columnNames,
                                 std::vector<int64_t> *rowIds, size_t limit)
{
    Rows rows;
    if (!m_db) {
        NewError(notConnected, SQLITE_MISUSE, sql);
        return rows;
    }
    BusyGuard busy(*this);
    statementStarts();
    const auto ends = qScopeGuard([this] { statementEnds(); });
    StatementGuard guard;
    int waits = 0;
    if (!prepareBound(sql, params, &guard.statement, waits))
        return rows;
    if (columnNames)
        *columnNames = UniqueColumnNames(guard.statement, rowIds ? 1 : 0, lWarnDuplicateColumns);
    // When a step fails, no partial result is returned.
    if (!stepAll(guard.statement, waits, &rows, rowIds, limit))
        rows.clear();
    return rows;
}

Row TSQLiteDataSource::QueryRow(const std::string &sql, const Params &params, ColumnNames *columnNames)
{
    Rows rows = runQuery(sql, params, columnNames, nullptr, 1);
    return rows.empty() ? Row() : std::move(rows.front());
}

Row TSQLiteDataSource::QueryRowKept(const std::string &sql, const Params &params)
{
    Rows rows = QueryArrayKept(sql, params, 1);
    return rows.empty() ? Row() : std::move(rows.front());
}

// Prepared statements are cached per exact SQL text and reused on later calls. End runs on every
// return: it resets the statement, clears its bindings and then closes the statement depth.
Rows TSQLiteDataSource::QueryArrayKept(const std::string &sql, const Params &params, size_t limit)
{
    if (!m_db) {
        NewError(notConnected, SQLITE_MISUSE, sql);
        return {};
    }
    BusyGuard busy(*this);
    statementStarts();
    struct End
    {
        TSQLiteDataSource *source;
        sqlite3_stmt *statement = nullptr;
        ~End()
        {
            // Ready for the next run, its values let go.
            if (statement) {
                sqlite3_reset(statement);
                sqlite3_clear_bindings(statement);
            }
            source->statementEnds();
        }
    } end{this};
    int waits = 0;
    // operator[] adds a null entry on first use; kept is a reference into the map, so assigning it
    // caches the statement.
    sqlite3_stmt *&kept = m_kept[sql];
    if (!kept) {
        const std::string text = prepareText(sql);
        sqlite3_stmt *statement = nullptr;
        // After a failed prepare the entry stays null, and the next call prepares again.
        if (!prepareWithRetry(text.c_str(), &statement, nullptr, waits) || !statement) {
            sqlite3_finalize(statement);
            return {};
        }
        kept = statement;
    }
    end.statement = kept;
    size_t next = 0;
    if (!bindAll(kept, params, next))
        return {};
    if (next != params.size()) {
        NewError("Sobran valores para la sentencia SQL", SQLITE_RANGE, sql);
        return {};
    }
    Rows rows;
    if (!stepAll(kept, waits, &rows, nullptr, limit))
        rows.clear();
    return rows;
}

bool TSQLiteDataSource::QueryEach(const std::string &sql, const Params &params,
                                  const std::function<void(const SqliteCells &)> &read,
                                  const std::function<void()> &restart)
{
    if (!m_db)
        return NewError(notConnected, SQLITE_MISUSE, sql);
    BusyGuard busy(*this);
    statementStarts();
    const auto ends = qScopeGuard([this] { statementEnds(); });
    StatementGuard guard;
    int waits = 0;
    if (!prepareBound(sql, params, &guard.statement, waits))
        return false;
    // cells is made once over the statement and handed to read for each row. restart is called
    // when a busy retry reruns the query, so the caller can drop what it has read.
    const SqliteCells cells(guard.statement, lUtfToAnsi);
    return stepEach(
        guard.statement, waits,
        [&] {
            read(cells);
            return true;
        },
        restart);
}

Rows TSQLiteDataSource::QueryArray(const std::string &sql, const Params &params, ColumnNames *columnNames)
{
    return runQuery(sql, params, columnNames, nullptr, SIZE_MAX);
}

Rows TSQLiteDataSource::FetchDataset(const std::string &sql, const Params &params, const std::string &table,
                                     ColumnNames &columnNames, std::vector<int64_t> &rowIds)
{
    rowIds.clear();
    size_t rest = 0;
    bool withRowIds = false;
    // Row ids are added only for a plain SELECT over a known table; e.g. table "t" and "SELECT a,b
    // FROM t WHERE x=?" run as "SELECT rowid,a,b FROM t WHERE x=?".
    if (m_db && !table.empty() && startsWithSelect(sql, rest)) {
        // Views and tables without row ids cannot be edited row by row.
        sqlite3_stmt *probe = nullptr;
        // The probe bypasses fail, so a table or view without row ids raises no error; the code
        // just falls back to the plain query and leaves rowIds empty.
        withRowIds = sqlite3_prepare_v2(m_db, ("SELECT rowid FROM " + table + " LIMIT 0").c_str(), -1, &probe,
                                        nullptr) == SQLITE_OK;
        sqlite3_finalize(probe);
    }
    if (!withRowIds)
        return runQuery(sql, params, &columnNames, nullptr, SIZE_MAX);
    return runQuery("SELECT rowid," + sql.substr(rest), params, &columnNames, &rowIds, SIZE_MAX);
}

bool TSQLiteDataSource::File(const std::string &table)
{
    if (table.empty())
        return false;
    // Matches tables and views, ignoring case in the name.
    return QueryValue("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') AND name=? COLLATE NOCASE",
                      0, {table})
               .number() > 0;
}

List TSQLiteDataSource::GetTables(const std::string &mask)
{
    std::string pattern;
    // The mask's * and ? become LIKE's % and _, and a literal %, _ or backslash is escaped, e.g.
    // "CLI*" becomes "CLI%" and "A_B" becomes "A\_B"; an empty mask lists all tables.
    for (char c : mask.empty() ? std::string("*") : mask) {
        if (c == '*')
            pattern += '%';
        else if (c == '?')
            pattern += '_';
        else if (c == '%' || c == '_' || c == '\\')
            pattern += '\\', pattern += c;
        else
            pattern += c;
    }
    List names;
    // SQLite's internal sqlite_ tables are left out.
    for (const Row &row : QueryArray("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE ? ESCAPE '\\'"
                                     " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
                                     {pattern}))
        names.push_back(row.front());
    return names;
}

int64_t TSQLiteDataSource::LastInsertRowId()
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

// The statement belongs to the caller until Finalize, which undoes the busy count raised here.
// With empty params nothing is bound, so the caller can bind the statement itself. On failure or
// an exception, the statement is finalized and the count restored here.
sqlite3_stmt *TSQLiteDataSource::Prepare(const std::string &sql, const Params &params)
{
    if (!m_db) {
        NewError(notConnected, SQLITE_MISUSE, sql);
        return nullptr;
    }
    SetBusy(nBusy() + 1);
    sqlite3_stmt *statement = nullptr;
    int waits = 0;
    size_t next = 0;
    bool ok = false;
    try {
        const std::string text = prepareText(sql);
        ok = prepareWithRetry(text.c_str(), &statement, nullptr, waits) && statement &&
             (params.empty() || bindAll(statement, params, next));
    } catch (...) {
        sqlite3_finalize(statement);
        SetBusy(nBusy() - 1);
        throw;
    }
    if (!ok) {
        sqlite3_finalize(statement);
        SetBusy(nBusy() - 1);
        return nullptr;
    }
    return statement;
}

// A null statement leaves the busy count alone; the answer is always 0.
int TSQLiteDataSource::Finalize(sqlite3_stmt *statement)
{
    if (statement) {
        sqlite3_finalize(statement);
        SetBusy(nBusy() - 1);
    }
    return 0;
}

// Fields are joined with commas (all columns when there are none), and condition and order go into
// the SQL as given. The table name makes the rows editable when the table has row ids. Answers
// none when Open fails.
std::shared_ptr<TSQLQuery> TSQLiteDataSource::OpenTable(const std::string &table, const std::string &condition,
                                                        const std::string &order,
                                                        const std::vector<std::string> &fields)
{
    std::string list;
    for (const std::string &field : fields)
        list += (list.empty() ? "" : ",") + field;
    std::string sql = "SELECT " + (list.empty() ? std::string("*") : list) + " FROM " + table;
    if (!condition.empty())
        sql += " WHERE " + condition;
    if (!order.empty())
        sql += " ORDER BY " + order;
    auto query = std::make_shared<TSQLQuery>(*this, sql, Params{}, table);
    if (!query->Open())
        return {};
    return query;
}

std::shared_ptr<TSQLQuery> TSQLiteDataSource::ThinQuery(const std::string &table, const std::string &condition,
                                                        const std::string &order,
                                                        const std::vector<std::string> &fields)
{
    return OpenTable(table, condition, order, fields);
}

void TSQLiteDataSource::CheckError()
{
    // Only codes 1 to 99 are errors; 0 is success, and 100 and 101 are SQLite's row and done
    // codes.
    if (nLastError <= 0 || nLastError >= 100)
        return;
    auto &ui = dataSourceUi();
    // An interrupted statement gets a plain message instead of the error.
    if (nLastError == SQLITE_INTERRUPT) {
        if (ui.showMessage)
            ui.showMessage(interrupted);
        return;
    }
    if (ui.showError && !aErrors.empty())
        ui.showError(aErrors.back());
}

void TSQLiteDataSource::Abort()
{
    // Only sets the request; the next outermost statement clears it again in statementStarts.
    requestSqlAbort(true);
}
