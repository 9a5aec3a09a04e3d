/*
 * Exercises TSQLiteDataSource against real database files in a temporary directory. It covers
 * parameter binding and typed reads, table listing and transactions, thrown or recorded errors,
 * password-protected files, lock retries timed against a second process, dataset editing, the busy
 * counter and interruption. The SqliteRows tests call the sqlite3 C API directly on an in-memory
 * database to check how cells become values. Most tests end by checking that nBusy() is back at
 * zero, so every path, a thrown error included, must give back the busy count it took. RecordingUi
 * swaps the global dataSourceUi hooks for one test and restores them when destroyed.
 */
#include "DataTestSupport.h"
#include "TempDir.h"
#include "common/Dates.h"
#include "data/DataSourceUi.h"
#include "data/SQLDataset.h"
#include "data/SQLiteDataSource.h"
#include "data/SqliteRows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

// Milliseconds on the monotonic clock, so timing checks are not thrown off by wall-clock changes;
// duration_cast truncates, so 2999.9 ms reads as 2999.
long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// True only when the first 16 bytes equal the standard SQLite header text with its NUL; the tests
// use it to tell a file written without a password from one written with one.
bool looksPlain(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // Zero-filled, so a missing or short file still compares a fully defined buffer and yields
    // false.
    char header[16] = {};
    in.read(header, 16);
    // The length 16 keeps the literal's embedded NUL, which a constructor taking only a char
    // pointer would stop at.
    return std::string(header, 16) == std::string("SQLite format 3\0", 16);
}

// Two rows, A1 and B2, which later counts rely on; B2 stores an empty Date and a nil Value so
// blank DATE and DATETIME reads can be checked.
void createArticulos(TSQLiteDataSource &db)
{
    db.Execute("CREATE TABLE Articulos(Codigo TEXT PRIMARY KEY, Nombre TEXT, Precio REAL, Alta DATE,"
               " Activo BOOLEAN, Cambio DATETIME)");
    db.Execute("INSERT INTO Articulos VALUES(?,?,?,?,?,?)",
               {"A1", "Tornillo", 0.25, makeDate(2024, 3, 15), true, makeTimestamp(makeDate(2024, 3, 15), 10, 30)});
    db.Execute("INSERT INTO Articulos VALUES(?,?,?,?,?,?)", {"B2", "Tuerca", 0.1, Date{}, false, Value()});
}

// Another process that holds an exclusive lock on the file for a while.
class LockHolder
{
public:
    // The child opens its own connection after fork, takes BEGIN EXCLUSIVE, then writes one byte
    // to the pipe. The parent blocks reading that byte, so on return either the lock is held
    // (locked() true) or the child has exited and closed its end (false). The child sleeps holdMs,
    // commits and leaves through _exit, so none of the test process's exit handlers run in it.
    LockHolder(const std::string &path, int holdMs)
    {
        int fds[2];
        // If the pipe fails, m_child stays -1, so the destructor kills nothing and locked() stays
        // false.
        if (::pipe(fds) != 0)
            return;
        // If fork fails it returns -1; the parent then reads end-of-file, because the only write
        // end is closed just below, and locked() stays false.
        m_child = ::fork();
        if (m_child == 0) {
            ::close(fds[0]);
            sqlite3 *db = nullptr;
            // On any child failure it exits with its own status without writing, so the parent's
            // read sees end-of-file.
            if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
                sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
                _exit(2);
            if (::write(fds[1], "x", 1) != 1)
                _exit(3);
            // The lock is already held when the parent stops waiting, so the parent's timing
            // starts inside the holdMs window.
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(0);
        }
        ::close(fds[1]);
        char c;
        // Only a full one-byte read counts as the lock being held.
        m_locked = ::read(fds[0], &c, 1) == 1;
        ::close(fds[0]);
    }
    ~LockHolder()
    {
        // SIGKILL ends a child that is still sleeping, so a failing test does not leave the lock
        // held; waitpid then reaps the child, even one that already exited.
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    bool locked() const { return m_locked; }

private:
    pid_t m_child = -1;
    bool m_locked = false;
};

// Records what the data layer asks of the user interface.
class RecordingUi
{
public:
    // Copies the current hooks first so the destructor can put them back. Each lambda captures
    // this, so the object must outlive every call made through them. processEvents is not
    // replaced; the abort test sets it itself, and the restore undoes that too.
    RecordingUi()
    {
        saved = dataSourceUi();
        auto &ui = dataSourceUi();
        ui.setBusy = [this](bool on) { busy = on; };
        ui.isBusy = [this] { return busy; };
        ui.beep = [this] { ++beeps; };
        ui.showMessage = [this](const std::string &text) { messages.push_back(text); };
        ui.showError = [this](const ErrorObject &e) { messages.push_back(e.description); };
    }
    ~RecordingUi() { dataSourceUi() = saved; }

    // Returned by isBusy and set by setBusy; tests also set it directly to see whether the data
    // layer turns it off.
    bool busy = false;
    int beeps = 0;
    std::vector<std::string> messages;
    DataSourceUi saved;
};
}

TEST(SQLiteDataSource, ValuesTravelAsParametersAndComeBackTyped)
{
    TempDir dir;
    TSQLiteDataSource db(dir.file("d.db"));
    ASSERT_TRUE(db.Connect());
    createArticulos(db);
    // Text that looks like the end of a statement plus a DROP; bound as a parameter, it must be
    // stored and read back exactly.
    const std::string hostile = "x'); DROP TABLE Articulos; --";
    db.Execute("INSERT INTO Articulos(Codigo, Nombre) VALUES(?, ?)", {"C3", hostile});
    // QueryValue takes the default second and the parameters third, hence the empty {}.
    EXPECT_EQ(db.QueryValue("SELECT Nombre FROM Articulos WHERE Codigo=?", {}, {"C3"}).text(), hostile);
    // Third insert into Articulos, so its rowid is 3.
    EXPECT_EQ(db.LastInsertRowId(), 3);

    ColumnNames names;
    Row row = db.QueryRow("SELECT * FROM Articulos WHERE Codigo=?", {"A1"}, &names);
    EXPECT_EQ(names, (ColumnNames{"Codigo", "Nombre", "Precio", "Alta", "Activo", "Cambio"}));
    ASSERT_EQ(row.size(), 6u);
    EXPECT_EQ(row[1], Value("Tornillo"));
    EXPECT_EQ(row[2], Value(0.25));
    EXPECT_EQ(row[3], Value(makeDate(2024, 3, 15)));
    EXPECT_EQ(row[4], Value(true));
    EXPECT_EQ(row[5], Value(makeTimestamp(makeDate(2024, 3, 15), 10, 30)));

    // B2 stored an empty Date in Alta and a nil in Cambio; both come back as an empty Date,
    // steered by the declared types.
    row = db.QueryRow("SELECT Alta, Cambio, Activo FROM Articulos WHERE Codigo='B2'");
    EXPECT_EQ(row[0], Value(Date{}));
    EXPECT_EQ(row[1], Value(Date{}));  // NULL in a DATE... column
    EXPECT_EQ(row[2], Value(false));

    EXPECT_EQ(db.QueryArray("SELECT Codigo FROM Articulos ORDER BY Codigo").size(), 3u);
    EXPECT_EQ(db.QueryValue("SELECT Nombre FROM Articulos WHERE Codigo='ZZ'", "ninguno").text(), "ninguno");
    EXPECT_TRUE(db.QueryRow("SELECT * FROM Articulos WHERE 0").empty());
    // A literal has no declared column type, yet date-shaped text still reads as a date.
    EXPECT_EQ(db.QueryValue("SELECT '2024-03-15'"), Value(makeDate(2024, 3, 15)));
    // ctod and dtoc are SQL functions on this connection; converting the text to a date and back
    // returns it unchanged.
    EXPECT_EQ(db.QueryValue("SELECT dtoc(ctod('15/03/2024'))").text(), "15/03/2024");

    names.clear();
    // Repeated names in a join: the first keeps its name, the second is qualified with the table
    // name rather than the alias b, and a third repeat gets a positional name.
    db.QueryRow("SELECT a.Codigo, b.Codigo, a.Codigo FROM Articulos a, Articulos b", {}, &names);
    EXPECT_EQ(names, (ColumnNames{"Codigo", "Articulos.Codigo", ":Column:3"}));
    EXPECT_EQ(db.nBusy(), 0);
}

TEST(SQLiteDataSource, TablesAndTransactions)
{
    TempDir dir;
    TSQLiteDataSource db(dir.file("d.db"));
    ASSERT_TRUE(db.Connect());
    createArticulos(db);
    db.Execute("CREATE TABLE Lineas(n INTEGER); CREATE TABLE Lineas_2(n INTEGER)");
    // File matches table names without regard to case.
    EXPECT_TRUE(db.File("articulos"));
    EXPECT_FALSE(db.File("Nada"));
    // GetTables takes a wildcard: * matches any run and ? one character, so 'Lineas_?' leaves out
    // Lineas, and neither pattern takes Articulos.
    EXPECT_EQ(db.GetTables("Lin*"), (List{"Lineas", "Lineas_2"}));
    EXPECT_EQ(db.GetTables("Lineas_?"), (List{"Lineas_2"}));

    // The rollback restores both rows; the commit that follows keeps its single delete, leaving 1.
    db.BeginTrans();
    db.Execute("DELETE FROM Articulos");
    db.RollBackTrans();
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM Articulos").number(), 2);
    db.BeginTrans();
    db.Execute("DELETE FROM Articulos WHERE Codigo='B2'");
    db.CommitTrans();
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM Articulos").number(), 1);
}

TEST(SQLiteDataSource, ErrorsAreRaisedWithTheSqliteCodeOrRecorded)
{
    TempDir dir;
    TSQLiteDataSource db(dir.file("d.db"));
    ASSERT_TRUE(db.Connect());
    const auto start = Clock::now();
    try {
        db.Execute("SELEC 1");
        ADD_FAILURE() << "no error";
    } catch (const ErrorObject &e) {
        // A syntax error comes out as SQLITE_ERROR in subcode, with subsystem "SQLITE".
        EXPECT_EQ(e.subcode, SQLITE_ERROR);
        EXPECT_EQ(e.subsystem, "SQLITE");
    }
    // Raised at once, not retried as a lock is (its retries take three seconds): a guard far
    // above the normal time, well under a millisecond, and far below the retries.
    EXPECT_LT(msSince(start), 1000);
    EXPECT_EQ(db.nBusy(), 0);

    // With lAbortOnErrors false, a failure returns false or an empty result and is appended to
    // aErrors instead of being thrown.
    db.lAbortOnErrors = false;
    EXPECT_FALSE(db.Execute("INSERT INTO Nada VALUES(1)"));
    EXPECT_TRUE(db.QueryArray("SELECT * FROM Nada").empty());
    // Three entries: the syntax error thrown earlier, the failed insert and the failed select.
    EXPECT_EQ(db.aErrors.size(), 3u);  // the raised one is recorded too
    EXPECT_EQ(db.nLastError, SQLITE_ERROR);
    // A value count that differs from the placeholders, in either direction, makes Execute fail.
    EXPECT_FALSE(db.Execute("SELECT ?, ?", {1}));
    EXPECT_FALSE(db.Execute("SELECT ?", {1, 2}));
    EXPECT_EQ(db.nBusy(), 0);
}

TEST(SQLiteDataSource, PasswordsOnFiles)
{
    TempDir dir;
    const std::string path = dir.file("e.db");
    {
        TSQLiteDataSource db(path, "clave buena");
        ASSERT_TRUE(db.Connect());
        createArticulos(db);
    }
    // Written with a password, the file no longer starts with the plain header.
    EXPECT_FALSE(looksPlain(path));
    {
        TSQLiteDataSource wrong(path, "clave mala");
        // Connect succeeds even with the wrong key; the failure only shows on the first read, as
        // SQLITE_NOTADB.
        ASSERT_TRUE(wrong.Connect());
        try {
            wrong.QueryValue("SELECT count(*) FROM Articulos");
            ADD_FAILURE() << "no error";
        } catch (const ErrorObject &e) {
            EXPECT_EQ(e.subcode, SQLITE_NOTADB);
        }
        // The right one on the same connection.
        EXPECT_TRUE(wrong.SetPassword("clave buena"));
        EXPECT_EQ(wrong.QueryValue("SELECT count(*) FROM Articulos").number(), 2);
        // Re-key to none: the sqlite3 command line opens it as it is.
        EXPECT_TRUE(wrong.Encrypt(""));
    }
    EXPECT_TRUE(looksPlain(path));
    // The command-line shell reading the file shows it is a standard file again.
    EXPECT_EQ(runSqliteCli(path, "SELECT count(*) FROM Articulos"), "2");

    // A plain file opened with a password stays plain until encrypted in place.
    {
        TSQLiteDataSource db(path, "nueva");
        ASSERT_TRUE(db.Connect());
        EXPECT_EQ(db.QueryValue("SELECT count(*) FROM Articulos").number(), 2);
        // SetPassword is refused on a plain file; only Encrypt turns it into a protected one, and
        // reads go on working on the same connection.
        EXPECT_FALSE(db.SetPassword("nueva"));
        EXPECT_TRUE(db.Encrypt("nueva"));
        EXPECT_EQ(db.QueryValue("SELECT count(*) FROM Articulos").number(), 2);
    }
    EXPECT_FALSE(looksPlain(path));
    TSQLiteDataSource again(path, "nueva");
    ASSERT_TRUE(again.Connect());
    // integrity_check must read "ok" after the in-place re-key.
    EXPECT_EQ(again.QueryValue("PRAGMA integrity_check").text(), "ok");
    EXPECT_EQ(again.QueryValue("SELECT count(*) FROM Articulos").number(), 2);
}

TEST(SQLiteDataSource, LockedDatabaseIsRetriedForAboutThreeSeconds)
{
    TempDir dir;
    const std::string path = dir.file("b.db");
    TSQLiteDataSource db(path);
    ASSERT_TRUE(db.Connect());
    db.Execute("CREATE TABLE t(n INTEGER)");
    // A lock held for 6 s outlasts the retries: they stop after about three seconds (at
    // least 2.9 s of waits, and short of the 6 s after which the insert would succeed). The
    // upper limits are hang guards, ten times the normal time.
    struct Case
    {
        int holdMs;
        bool succeeds;
        long long minMs, maxMs;
    } const cases[] = {
        {250, true, 150, 3000},
        {6000, false, 2900, 30000},
    };
    for (const Case &c : cases) {
        // A new holder for each case; its destructor at the end of the iteration kills and reaps
        // the child, so the 6 s child does not outlive its case.
        LockHolder holder(path, c.holdMs);
        ASSERT_TRUE(holder.locked());
        const auto start = Clock::now();
        int subcode = 0;
        try {
            db.Execute("INSERT INTO t VALUES(1)");
        } catch (const ErrorObject &e) {
            subcode = e.subcode;
        }
        const long long elapsed = msSince(start);
        EXPECT_EQ(subcode, c.succeeds ? 0 : SQLITE_BUSY) << c.holdMs;
        EXPECT_GE(elapsed, c.minMs) << c.holdMs;
        EXPECT_LE(elapsed, c.maxMs) << c.holdMs;
        EXPECT_EQ(db.nBusy(), 0);
    }
    // Only the first case's insert landed.
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM t").number(), 1);
}

TEST(SQLiteDataSource, RetryRunsOnlyTheStatementThatMetTheLock)
{
    TempDir dir;
    TSQLiteDataSource db(dir.file("main.db"));
    ASSERT_TRUE(db.Connect());
    {
        TSQLiteDataSource other(dir.file("other.db"));
        ASSERT_TRUE(other.Connect());
        other.Execute("CREATE TABLE x(n INTEGER)");
    }
    // ATTACH takes the file name as a bound parameter.
    db.Execute("CREATE TABLE log(n INTEGER); ATTACH DATABASE ? AS other", {dir.file("other.db")});
    // Only other.db is locked, so the log insert goes through and the second statement meets the
    // lock.
    LockHolder holder(dir.file("other.db"), 300);
    ASSERT_TRUE(holder.locked());
    // If the retry reran the whole script, log would get a second row; the count of 1 shows only
    // the blocked statement was repeated after the 300 ms hold.
    db.Execute("INSERT INTO log VALUES(1); INSERT INTO other.x VALUES(2)");
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM log").number(), 1);
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM other.x").number(), 1);
}

TEST(SQLiteDataSource, OpenTableStatements)
{
    TempDir dir;
    TSQLiteDataSource db(dir.file("d.db"));
    ASSERT_TRUE(db.Connect());
    createArticulos(db);
    struct Case
    {
        std::string condition, order;
        std::vector<std::string> fields;
        std::string sql;
        size_t rows;
    } const cases[] = {
        {"", "Codigo", {"Codigo", "Nombre"}, "SELECT Codigo,Nombre FROM Articulos ORDER BY Codigo", 2},
        {"", "", {}, "SELECT * FROM Articulos", 2},
        {"Precio > 0.2", "", {"Nombre"}, "SELECT Nombre FROM Articulos WHERE Precio > 0.2", 1},
    };
    for (const Case &c : cases) {
        auto query = db.OpenTable("Articulos", c.condition, c.order, c.fields);
        ASSERT_TRUE(query) << c.sql;
        EXPECT_EQ(query->cSql, c.sql);
        EXPECT_EQ(query->RecCount(), c.rows) << c.sql;
        // No field list gives all six columns.
        EXPECT_EQ(query->AFields().size(), c.fields.empty() ? 6u : c.fields.size());
    }
}

TEST(SQLiteDataSource, DatasetRowsAreEditedAndWrittenBack)
{
    TempDir dir;
    TSQLiteDataSource db(dir.file("d.db"));
    ASSERT_TRUE(db.Connect());
    createArticulos(db);
    auto table = db.Table("Articulos");
    ASSERT_TRUE(table);
    // FieldPos ignores case and counts from 1: Nombre is the second column.
    EXPECT_EQ(table->FieldPos("nombre"), 2);
    EXPECT_EQ(table->FieldGet("Nombre"), Value("Tornillo"));
    const int64_t first = table->RowId();
    table->Skip();
    EXPECT_EQ(table->FieldGet("Codigo"), Value("B2"));
    // FastEdit, FieldPut and FastUpdate write one row back; the apostrophes in the new value must
    // reach the table intact.
    ASSERT_TRUE(table->FastEdit());
    EXPECT_TRUE(table->FieldPut("Nombre", "Tuerca M6 'larga'"));
    // An unknown field is refused with false rather than thrown.
    EXPECT_FALSE(table->FieldPut("NoExiste", 1));
    ASSERT_TRUE(table->FastUpdate());
    EXPECT_EQ(db.QueryValue("SELECT Nombre FROM Articulos WHERE Codigo='B2'").text(), "Tuerca M6 'larga'");

    // FastAddNew followed by FastUpdate inserts; the dataset's RowId afterwards equals the
    // connection's last insert rowid.
    ASSERT_TRUE(table->FastAddNew());
    table->FieldPut("Codigo", "D4");
    table->FieldPut("Alta", makeDate(2025, 1, 2));
    ASSERT_TRUE(table->FastUpdate());
    EXPECT_EQ(db.QueryValue("SELECT Alta FROM Articulos WHERE Codigo='D4'"), Value(makeDate(2025, 1, 2)));
    EXPECT_EQ(table->RowId(), db.LastInsertRowId());

    EXPECT_TRUE(table->GotoRowId(first));
    EXPECT_EQ(table->FieldGet("Codigo"), Value("A1"));
    // Skipping past the last row sets Eof.
    table->GoBottom();
    table->Skip();
    EXPECT_TRUE(table->Eof());
    EXPECT_TRUE(table->Refresh());
    // Refresh runs the query again, so the added D4 makes three rows.
    EXPECT_EQ(table->RecCount(), 3u);

    // A query without a known table is read-only.
    auto query = db.Query("SELECT Codigo FROM Articulos");
    ASSERT_TRUE(query);
    // Free SQL has no table to write back to, so editing is refused.
    EXPECT_FALSE(query->FastEdit());
}

TEST(SQLiteDataSource, BusyCounterReadyAndPreparedStatements)
{
    RecordingUi ui;
    TempDir dir;
    TSQLiteDataSource db(dir.file("d.db"));
    ASSERT_TRUE(db.Connect());
    ui.busy = true;
    // A negative count comes back as 0 and clears the UI busy flag.
    EXPECT_EQ(db.SetBusy(-3), 0);
    EXPECT_FALSE(ui.busy);

    db.SetBusy(1);
    // While busy, Ready() is false, turns the UI busy flag on and beeps once; once the count is
    // back at 0, Ready() clears the flag that the test set again.
    EXPECT_FALSE(db.Ready());
    EXPECT_TRUE(ui.busy);
    EXPECT_EQ(ui.beeps, 1);
    db.SetBusy(0);
    ui.busy = true;
    EXPECT_TRUE(db.Ready());
    EXPECT_FALSE(ui.busy);

    // Prepare binds the values and counts as busy until Finalize, which returns 0 on success.
    sqlite3_stmt *statement = db.Prepare("SELECT ?", {5});
    ASSERT_TRUE(statement);
    EXPECT_EQ(db.nBusy(), 1);
    EXPECT_EQ(db.Finalize(statement), 0);
    EXPECT_EQ(db.nBusy(), 0);
    // A failed prepare, and Table on a missing table, both throw but leave the counter at zero.
    EXPECT_THROW(db.Prepare("SELEC"), ErrorObject);
    EXPECT_EQ(db.nBusy(), 0);
    EXPECT_THROW(db.Table("NoExiste"), ErrorObject);
    EXPECT_EQ(db.nBusy(), 0);
}

TEST(SQLiteDataSource, AbortInterruptsALongStatement)
{
    RecordingUi ui;
    TempDir dir;
    TSQLiteDataSource db(dir.file("d.db"));
    ASSERT_TRUE(db.Connect());
    int calls = 0;
    // The test relies on processEvents being called repeatedly while a statement runs; the third
    // call requests Abort, long before the ten-million-row recursion could finish.
    dataSourceUi().processEvents = [&] {
        if (++calls == 3)
            db.Abort();
    };
    db.lAbortOnErrors = false;
    EXPECT_FALSE(db.Execute("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM k WHERE i<10000000)"
                            " SELECT count(*) FROM k"));
    // The interruption is recorded as SQLITE_INTERRUPT, and CheckError reports it once through
    // showMessage.
    EXPECT_EQ(db.nLastError, SQLITE_INTERRUPT);
    db.CheckError();
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Proceso interrumpido"}));
    // The next statement starts with the flag cleared.
    EXPECT_EQ(db.QueryValue("SELECT 1").number(), 1);
}

TEST(SqliteRows, StoredAndDeclaredTypesGiveValues)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    execText(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, d DATE, r REAL, j JSON, b BLOB, n TEXT, s DATETIME, l LOGICAL);"
                 "INSERT INTO t VALUES(7, 45366, 1.5, '{\"a\":[1,\"x\"],\"b\":true}', x'0001', NULL,"
                 " '2024-03-15 10:30:05.250', 1)");
    sqlite3_stmt *statement = nullptr;
    // Eleven columns: table columns with declared types, two bare literals and an expression.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT id, d, r, j, b, n, s, l, '2024-03-15', 'x', d + 0.7 FROM t", -1,
                                 &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    std::string types;
    Value first;
    // With a pointer for it, the first column comes back separately, so row holds the other ten;
    // types is compared as a whole string.
    Row row = SqliteRowToItems(statement, false, &types, &first);
    EXPECT_EQ(first, Value(7));
    EXPECT_EQ(types, "1234531332");
    ASSERT_EQ(row.size(), 10u);
    // Column d is declared DATE and stores an integer, which is read as that day number.
    EXPECT_EQ(row[0], Value(Date{45366}));
    EXPECT_EQ(row[1], Value(1.5));
    // JSON text is parsed into a hash, with a nested list and a logical.
    ASSERT_TRUE(row[2].isHash());
    EXPECT_EQ(row[2].hash()->at("a"), Value(List{1, "x"}));
    EXPECT_EQ(row[2].hash()->at("b"), Value(true));
    // BLOB bytes come back as a string that keeps its zero byte.
    EXPECT_EQ(row[3], Value(std::string("\0\1", 2)));
    EXPECT_TRUE(row[4].isNil());
    EXPECT_EQ(row[5], Value(makeTimestamp(makeDate(2024, 3, 15), 10, 30, 5, 250)));
    EXPECT_EQ(row[6], Value(true));
    EXPECT_EQ(row[7], Value(makeDate(2024, 3, 15)));  // no declared type, date shape
    EXPECT_EQ(row[8], Value("x"));
    // The date reading of column d does not carry over to d + 0.7.
    EXPECT_EQ(row[9], Value(45366.7));  // an expression has no declared type
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// A cell read on its own gives the text and number its value would give, whatever the
// column declares and the cell stores: plain texts and numbers, texts in number columns and
// numbers in text ones, NULLs, dates, logicals, JSON, and date-shaped texts without a type.
TEST(SqliteRows, CellsReadAsTheirValuesWouldGiveThem)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // The rows mix stored values on purpose: texts in number columns, a comma decimal '2,5', 'S'
    // in a logical, all NULLs, an ANY column and a BLOB holding text.
    execText(db, "CREATE TABLE t(c VARCHAR(20), i INTEGER, r DOUBLE(14,4), d DATE, l LOGICAL, j JSON, a ANY, b BLOB);"
                 "INSERT INTO t VALUES('caf\xC3\xA9', 7, 1.25, 45366, 1, '{\"a\":1}', '2024-03-15', x'41');"
                 "INSERT INTO t VALUES(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
                 "INSERT INTO t VALUES('2024-03-15', 'abc', '2,5', '2024-03-15', 0, '[1]', 12, 3.5);"
                 "INSERT INTO t VALUES(42, 4.75, 3, 45366.5, 'S', 'x', 'texto', 'y');");
    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT c, i, r, d, l, j, a, b, c || '', i + 0.5, '2024-03-15 10:00' FROM t",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    // Both text modes run over the same prepared statement, which is reset between passes.
    for (const bool convertUtf8 : {false, true}) {
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const SqliteCells cells(statement, convertUtf8);
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const Value value = sqliteColumnValue(statement, c, convertUtf8);
                // SqliteCells must agree with a fully built Value, for text and number alike, on
                // every cell.
                EXPECT_EQ(cells.text(c), value.text()) << "row " << rows << ", column " << c;
                EXPECT_EQ(cells.number(c), value.number()) << "row " << rows << ", column " << c;
            }
            ++rows;
        }
        EXPECT_EQ(rows, 4);
        sqlite3_reset(statement);
    }
    // A plain text is read as it is stored, or from UTF-8.
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(SqliteCells(statement, false).text(0), "caf\xC3\xA9");
    // With conversion on, the two-byte UTF-8 sequence becomes one byte; numbers read the same
    // either way.
    EXPECT_EQ(SqliteCells(statement, true).text(0), "caf\xE9");
    EXPECT_EQ(SqliteCells(statement, true).number(2), 1.25);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// Rows handed one at a time come in the order and with the values of the whole answer; a
// failed statement hands none, records its error and leaves the source idle.
TEST(SQLiteDataSource, QueryEachHandsEveryRowOnce)
{
    TempDir dir;
    TSQLiteDataSource db(dir.file("e.db"));
    ASSERT_TRUE(db.Connect());
    db.Execute("CREATE TABLE l(n INTEGER, t VARCHAR(10), q DOUBLE(14,4))");
    // 3000 rows, so the answer spans many steps; n > 10 leaves 2990.
    db.Execute("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 3000) "
               "INSERT INTO l SELECT i, 'c' || i, i * 0.5 FROM s");
    const Rows whole = db.QueryArray("SELECT n, t, q FROM l WHERE n > ? ORDER BY n DESC", {10});
    Rows handed;
    int restarts = 0;
    EXPECT_TRUE(db.QueryEach(
        "SELECT n, t, q FROM l WHERE n > ? ORDER BY n DESC", {10},
        [&](const SqliteCells &row) { handed.push_back({row.number(0), row.text(1), row.number(2)}); },
        [&] { ++restarts; }));
    EXPECT_EQ(handed, whole);
    EXPECT_EQ(whole.size(), 2990u);
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(db.nBusy(), 0);

    db.lAbortOnErrors = false;
    int read = 0;
    EXPECT_FALSE(db.QueryEach("SELECT * FROM Nada", {}, [&](const SqliteCells &) { ++read; }, [] {}));
    EXPECT_FALSE(db.QueryEach("SELECT ?", {1, 2}, [&](const SqliteCells &) { ++read; }, [] {}));
    EXPECT_EQ(read, 0);
    // Two entries, so the earlier successful run recorded nothing.
    EXPECT_EQ(db.aErrors.size(), 2u);
    EXPECT_EQ(db.nBusy(), 0);
}
