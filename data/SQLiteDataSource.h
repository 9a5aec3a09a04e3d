#pragma once
// TSQLiteDataSource: a local SQLite database through the protected file layer
// (EncVfs.h) with the local SQL functions (SqlFunctions.h).
//
//   TSQLiteDataSource db("Murvex.db", password);   // password "" for a plain file
//   db.Connect();
//   db.Execute("INSERT INTO Lineas(Documento, Codigo) VALUES(?, ?)", {nDoc, cCodigo});
//   Rows rows = db.QueryArray("SELECT * FROM Lineas WHERE Documento = ?", {nDoc}, &names);
//
// A statement that meets a locked database (SQLITE_BUSY) is tried again every 100 ms,
// at most 30 times; in a text of several statements only the one that met the lock is
// tried again. Errors are raised as ErrorObject with the SQLite result code as subcode.
#include "data/DataSource.h"
#include "data/EncVfs.h"

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class SqliteCells;

class TSQLiteDataSource : public TDataSource
{
public:
    static constexpr int busyRetries = 30;
    static constexpr int busyWaitMs = 100;

    explicit TSQLiteDataSource(std::string file = {}, std::string password = {});
    ~TSQLiteDataSource() override;

    bool lDateAsString = true;          // dates as 'YYYY-MM-DD' text, not day numbers
    bool lDoubleQuotes = true;          // double-quoted string literals allowed
    bool lReadToCache = false;          // read the whole file once at connect
    bool lAllowProcessMessages = true;  // let window events run during long statements
    bool lUtfToAnsi = false;            // texts in the file are UTF-8 (converted both ways)
    bool lWarnDuplicateColumns = false;
    // Changes go to a write-ahead log beside the file (under the file's key, like the file)
    // instead of a rollback journal, and a commit returns once the log has the change
    // (synchronous NORMAL): a change that returned survives a crash of the program, and a
    // saved change costs one write instead of several flushes to the disk. Applied when
    // connecting and again when a password is set, since an encrypted file cannot switch
    // before it reads under its key. The company database uses it.
    bool lWriteAheadLog = false;

    bool Connect() override;
    // Waits for a copy of the log made aside (CommitTransCopyingAside) first.
    bool Disconnect() override;
    // As CommitTrans, but with a write-ahead log the commit does not copy the log back into
    // the file: that copy (SQLite's automatic checkpoint) takes as long as the log is large,
    // and after a large transaction (a catalogue download) would hold the caller's thread,
    // the window's, in one stretch. A connection of its own copies it on a helper thread;
    // readers and writers of this connection go on meanwhile.
    // With runCommit, the commit itself runs through it: it is given the commit to run to
    // its end on a helper thread while the caller's thread does other work (turns the
    // window's event loop). A commit rewrites the log's frames that the transaction wrote
    // twice and reads back every frame after them to sum them again, which after a
    // catalogue download takes the longer the busier the machine. Only the SQLite
    // connection is used aside, and only where SQLite serializes its use: this object's
    // calls from the caller's thread meanwhile wait for the commit, as they would on one
    // thread. A connection without that mutex commits on the caller's thread.
    using RunAside = std::function<void(const std::function<void()> &work)>;
    bool CommitTransCopyingAside(const RunAside &runCommit = {});
    // Waits until a copy of the log started aside is done.
    void WaitForCopyAside();
    // Remembers the file password and applies it when connected; false when the open
    // file does not read under it.
    bool SetPassword(const std::string &password);
    // Rewrites the open file under a new password ("" for none) and remembers it.
    bool Encrypt(const std::string &newPassword);
    // The key table of the file password, for a reader of the file's pages (PageSalvage.h);
    // none without a password.
    std::optional<EncKeyTable> KeyTable() const;

    bool Execute(const std::string &sql, const Params &params = {}, Rows *rows = nullptr) override;
    Row QueryRow(const std::string &sql, const Params &params = {}, ColumnNames *columnNames = nullptr) override;
    Rows QueryArray(const std::string &sql, const Params &params = {}, ColumnNames *columnNames = nullptr) override;
    // As QueryRow, with the statement prepared once and kept until the connection ends: for
    // a statement run again and again with other values (the lookup of every scan).
    Row QueryRowKept(const std::string &sql, const Params &params = {});
    Rows QueryArrayKept(const std::string &sql, const Params &params = {}, size_t limit = SIZE_MAX);
    // As QueryArray, with each row handed to read as it is stepped instead of being kept: for
    // a reader that keeps a few texts and numbers of every row of a long answer. When a
    // locked database made the statement start over, restart is called before the rows
    // come again. False after an error.
    bool QueryEach(const std::string &sql, const Params &params, const std::function<void(const SqliteCells &)> &read,
                   const std::function<void()> &restart);
    bool File(const std::string &table) override;
    List GetTables(const std::string &mask = "*") override;
    int64_t LastInsertRowId() override;
    bool Stepping() const override { return m_statementDepth > 0; }

    // A prepared statement with its values bound, or left for the caller to bind when
    // none are given (nullptr on failure when errors are not raised); the source counts
    // as busy until Finalize.
    sqlite3_stmt *Prepare(const std::string &sql, const Params &params = {});
    int Finalize(sqlite3_stmt *statement);

    // "SELECT fields FROM table [WHERE condition] [ORDER BY order]" as an open query.
    std::shared_ptr<TSQLQuery> OpenTable(const std::string &table, const std::string &condition = {},
                                         const std::string &order = {}, const std::vector<std::string> &fields = {});
    std::shared_ptr<TSQLQuery> ThinQuery(const std::string &table, const std::string &condition = {},
                                         const std::string &order = {}, const std::vector<std::string> &fields = {});

    // Shows "Proceso interrumpido" for an interrupted statement and the recorded error for
    // other SQL errors (codes 1 to 99).
    void CheckError();
    // Stops the statement under way at its next progress check (SQLITE_INTERRUPT).
    void Abort();

    Rows FetchDataset(const std::string &sql, const Params &params, const std::string &table,
                      ColumnNames &columnNames, std::vector<int64_t> &rowIds) override;

    sqlite3 *Handle() const { return m_db; }

protected:
    std::string errorSubsystem() const override { return "SQLITE"; }

private:
    bool fail(int code, const std::string &operation);
    bool prepareWithRetry(const char *sql, sqlite3_stmt **statement, const char **tail, int &waits);
    bool bindAll(sqlite3_stmt *statement, const Params &params, size_t &next);
    bool prepareBound(const std::string &sql, const Params &params, sqlite3_stmt **statement, int &waits);
    bool bindValue(sqlite3_stmt *statement, int index, const Value &value);
    // Steps a statement to its end, trying again on a locked database. Rows are kept
    // when rows is given; rowIds takes the first column apart.
    bool stepAll(sqlite3_stmt *statement, int &waits, Rows *rows, std::vector<int64_t> *rowIds, size_t limit);
    // Steps a statement, handing each row to row until it answers false; restart is called
    // when a locked database made the statement start over.
    bool stepEach(sqlite3_stmt *statement, int &waits, const std::function<bool()> &row,
                  const std::function<void()> &restart);
    Rows runQuery(const std::string &sql, const Params &params, ColumnNames *columnNames,
                  std::vector<int64_t> *rowIds, size_t limit);
    std::string prepareText(const std::string &sql) const;
    void applyWriteAheadLog();
    void statementStarts();
    void statementEnds();

    std::string cPassword;
    sqlite3 *m_db = nullptr;
    std::thread m_copyAside;
    int m_statementDepth = 0;
    std::unordered_map<std::string, sqlite3_stmt *> m_kept;  // by their SQL text
};
