#pragma once
// TDataSource: the common interface of every data source, the local SQLite one
// (TSQLiteDataSource) and the one behind the server gateway. All rows come back as
// Row / Rows of Value; texts are Windows-1252.
//
// Values from outside (user input, downloaded data, file contents) never go into SQL
// text: pass them as parameters. A statement marks each with "?" (positional, in
// order); the SQLite source binds them natively, other sources expand them into
// literals with SqlLiteral(), which quotes texts with StrSql().
#include "common/ErrorObject.h"
#include "common/Value.h"

#include <memory>
#include <string>
#include <vector>

using Params = std::vector<Value>;
using ColumnNames = std::vector<std::string>;

class TSQLQuery;
class TSQLTable;

class TDataSource : public Object
{
public:
    TDataSource();
    ~TDataSource() override;
    TDataSource(const TDataSource &) = delete;
    TDataSource &operator=(const TDataSource &) = delete;

    // --- Settings -------------------------------------------------------------
    std::string cConnect;          // file name, or host for a remote source
    bool lAbortOnErrors = true;    // raise errors as ErrorObject (subcode = the engine's code)
    bool lDisplayErrors = false;   // show errors through the installed display (DataSourceUi)
    std::string DateEmpty = "NULL";  // the SQL written for an empty date

    // --- Connection -----------------------------------------------------------
    virtual bool Connect() = 0;
    virtual bool Disconnect() = 0;
    bool Connected() const { return lConnected; }

    // --- Statements -----------------------------------------------------------
    // Runs one statement. With rows given, a query's rows are returned through it.
    virtual bool Execute(const std::string &sql, const Params &params = {}, Rows *rows = nullptr) = 0;
    // First column of the first row, or defaultValue when there is no row or it is null.
    virtual Value QueryValue(const std::string &sql, const Value &defaultValue = {}, const Params &params = {});
    // The first row, or an empty row; columnNames receives the result's column names.
    virtual Row QueryRow(const std::string &sql, const Params &params = {}, ColumnNames *columnNames = nullptr);
    // All rows of a query.
    virtual Rows QueryArray(const std::string &sql, const Params &params = {},
                            ColumnNames *columnNames = nullptr) = 0;

    // Datasets over a query or a whole table (see SQLDataset.h); none when not ready.
    virtual std::shared_ptr<TSQLQuery> Query(const std::string &sql, const Params &params = {});
    virtual std::shared_ptr<TSQLTable> Table(const std::string &table);

    // Whether a table exists; the table names that match a mask ("*" and "?").
    virtual bool File(const std::string &table) = 0;
    virtual List GetTables(const std::string &mask = "*") = 0;

    // --- Transactions ("BEGIN", "COMMIT", "ROLLBACK" unless a source says otherwise)
    virtual bool BeginTrans();
    virtual bool CommitTrans();
    virtual bool RollBackTrans();

    // --- Quoting --------------------------------------------------------------
    // The text with each single quote doubled, for use between single quotes.
    virtual std::string StrSql(const std::string &text) const;
    // A date or timestamp as 'YYYY-MM-DD' / 'YYYY-MM-DD HH:MM:SS' without the quotes;
    // an empty date gives DateEmpty.
    virtual std::string DToSql(const Value &date) const;
    // A complete SQL literal of a value: quoted text, number, quoted date, 1/0, NULL.
    virtual std::string SqlLiteral(const Value &value) const;
    // The statement with every "?" outside quotes and comments replaced by the
    // SqlLiteral() of the next parameter. Raises an error when the counts differ.
    std::string ExpandParams(const std::string &sql, const Params &params) const;

    virtual int64_t LastInsertRowId() = 0;

    // --- What datasets (SQLDataset.h) ask of their source ---------------------------
    // The rows of a dataset; when table is known and the source has row ids, rowIds
    // receives one per row (otherwise it stays empty).
    virtual Rows FetchDataset(const std::string &sql, const Params &params, const std::string &table,
                              ColumnNames &columnNames, std::vector<int64_t> &rowIds);
    // Writes one dataset row back: an UPDATE of the changed columns of the row whose
    // id is rowId, or an INSERT when rowId is 0 (rowId then receives the new id).
    virtual bool WriteDatasetRow(const std::string &table, int64_t &rowId, const ColumnNames &columnNames,
                                 const Row &values, const std::vector<bool> &changed);
    // The column that names a row's id in statements of this source.
    virtual std::string RowIdColumn() const { return "rowid"; }

    // --- Busy bookkeeping -----------------------------------------------------
    int nBusy() const { return m_busy; }
    // Stores n, or 0 when n is not above 0; at 0 clears the application's busy flag.
    int SetBusy(int n);
    // A statement of this source is running its steps now, and lets the window's events through
    // from inside them: nothing may be asked of the source until it returns. A statement only
    // prepared (kept for the next run, as a download keeps its writes) does not count.
    virtual bool Stepping() const { return nBusy() > 0; }
    // False (busy cursor on, beep) while an operation of this source is under way.
    virtual bool Ready();
    virtual void Timer() {}
    // Named locks are not needed on a local file; remote sources may override.
    virtual bool GetLock(const std::string &name);
    virtual bool ReleaseLock(const std::string &name);

    // --- Errors ---------------------------------------------------------------
    std::vector<ErrorObject> aErrors;  // every error recorded since the last ClearErrors()
    std::string cLastError;
    int nLastError = 0;
    void ClearErrors();
    // Records an error; shows it when lDisplayErrors (unless noShow); raises it when
    // lAbortOnErrors. Returns false when it was not raised, so callers can
    // `return NewError(...)`.
    bool NewError(const std::string &description, int code, const std::string &operation = {},
                  bool noShow = false);
    // Shows the recorded errors through the installed display.
    void ShowErrors() const;

protected:
    bool lConnected = false;
    // Whether a backslash escapes the next character inside quoted literals of this
    // source's SQL dialect (MySQL's does); ExpandParams then skips escaped quotes.
    virtual bool backslashEscapes() const { return false; }
    // Error subsystem name of this source's errors ("SQLITE", "WEBDB", ...).
    virtual std::string errorSubsystem() const { return "DATA"; }

private:
    int m_busy = 0;
};

// Raises nBusy for the lifetime of the guard.
class BusyGuard
{
public:
    explicit BusyGuard(TDataSource &source) : m_source(source) { m_source.SetBusy(m_source.nBusy() + 1); }
    ~BusyGuard() { m_source.SetBusy(m_source.nBusy() - 1); }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    TDataSource &m_source;
};
