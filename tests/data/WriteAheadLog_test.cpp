// The company database keeps a write-ahead log. The log holds the newest rows until they
// are folded into the file, so it must be under the file's key as well; it must never be
// separated from its database by a rebuild; and reading the file ahead must not drop the
// locks that tell other processes the log is in use.
#include "CompanyFixture.h"
#include "DataTestSupport.h"
#include "QuietConsole.h"
#include "data/DatabaseBuilder.h"
#include "data/EncVfs.h"
#include "data/SQLiteDataSource.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <functional>
#include <thread>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool exists(const std::string &path)
{
    return std::filesystem::exists(path);
}

// Whether another process holds a read lock on the database file's shared range, as a
// connection does for as long as it uses the log. Asked from a child: a process never
// sees its own locks.
bool sharedLockSeenFromOutside(const std::string &path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 0x40000000 + 2;  // the range of SQLite's shared locks
        probe.l_len = 510;
        const bool held = fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        ::_exit(held ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const char marker[] = "Linea-solo-en-el-registro";

}  // namespace

TEST(WriteAheadLog, TheLogIsUnderTheKeyAndTheIndependentReaderReadsIt)
{
    TempDir dir;
    const std::string path = dir.file("empresa.db");
    {
        TSQLiteDataSource db(path, "Clave-Del-Registro");
        db.lWriteAheadLog = true;
        ASSERT_TRUE(db.Connect());
        db.Execute("CREATE TABLE Lineas(n INTEGER PRIMARY KEY, Texto TEXT)");
        db.Execute("INSERT INTO Lineas(Texto) VALUES('en el fichero')");
    }
    ASSERT_FALSE(exists(path + "-wal")) << "the last close folds the log in";

    TSQLiteDataSource db(path, "Clave-Del-Registro");
    db.lWriteAheadLog = true;
    ASSERT_TRUE(db.Connect());
    EXPECT_EQ(db.QueryValue("PRAGMA journal_mode").text(), "wal");
    EXPECT_EQ(db.QueryValue("PRAGMA synchronous").number(), 1);  // NORMAL
    for (int i = 0; i < 20; ++i)
        db.Execute("INSERT INTO Lineas(Texto) VALUES(?)", {std::string(marker)});

    // What a crash would leave: the file and its log, the new rows only in the log.
    ASSERT_TRUE(exists(path + "-wal"));
    const std::string log = fileBytes(path + "-wal");
    ASSERT_GT(log.size(), 4096u);
    for (const std::string &file : {path, path + "-wal", path + "-shm"})
        EXPECT_EQ(fileBytes(file).find(marker), std::string::npos) << file << " holds the row in the clear";
    EXPECT_NE(log.substr(0, 3), std::string("\x37\x7f\x06", 3)) << "the log's header is in the clear";

    const std::string copy = dir.file("copia");
    std::filesystem::create_directory(copy);
    bool ok = false;
    runEncStream("Clave-Del-Registro", "decrypt " + shellQuote(path) + " " + shellQuote(copy + "/plain.db"), &ok);
    ASSERT_TRUE(ok);
    // The file alone does not have the rows yet.
    EXPECT_EQ(runEncStream("", "query " + shellQuote(copy + "/plain.db") +
                                   " \"SELECT count(*) FROM Lineas WHERE Texto='" + marker + "'\""),
              "0");
    runEncStream("Clave-Del-Registro", "decrypt " + shellQuote(path + "-wal") + " " + shellQuote(copy + "/plain.db-wal"),
                 &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(runEncStream("", "query " + shellQuote(copy + "/plain.db") +
                                   " \"SELECT count(*) FROM Lineas WHERE Texto='" + marker + "'\""),
              "20");
    EXPECT_EQ(runEncStream("", "check " + shellQuote(copy + "/plain.db")), "ok");
}

TEST(WriteAheadLog, ReadingTheFileAheadKeepsTheConnectionsLocks)
{
    TempDir dir;
    const std::string path = dir.file("empresa.db");
    TSQLiteDataSource db(path, "clave");
    db.lWriteAheadLog = true;
    ASSERT_TRUE(db.Connect());
    db.Execute("CREATE TABLE t(x)");
    db.Execute("INSERT INTO t VALUES(1)");
    // While the connection holds it, no other process can fold the log in and remove it.
    ASSERT_TRUE(sharedLockSeenFromOutside(path));

    EXPECT_TRUE(EncReadAhead(db.Handle()));
    EXPECT_TRUE(sharedLockSeenFromOutside(path));

    // Why it reads through the connection's own file: a second descriptor, once closed,
    // takes the process's locks on the file with it.
    ::close(::open(path.c_str(), O_RDONLY));
    EXPECT_FALSE(sharedLockSeenFromOutside(path));
}

TEST_F(CompanyTest, TheCompanyDatabaseKeepsItsLogAcrossARebuild)
{
    // Opened as always: first without the password, then with it after "not a database".
    ASSERT_TRUE(company->Crear("", "Tienda"));
    EXPECT_EQ(company->oDb->QueryValue("PRAGMA journal_mode").text(), "wal");
    EXPECT_EQ(company->oDb->QueryValue("PRAGMA synchronous").number(), 1);
    company->oDb->Execute("INSERT INTO Articulos(Codigo,Nombre) VALUES('A1','Camisa')");
    ASSERT_TRUE(company->Cerrar());
    EXPECT_FALSE(exists("Murvex.db-wal"));
    EXPECT_FALSE(exists("Murvex.db-shm"));

    // A lower stored version rebuilds the file by copy at the next open.
    connect()->Execute("UPDATE VersionDB SET VersionDB=7 WHERE Modulo='Murvex'");
    ASSERT_TRUE(company->Abrir());
    EXPECT_EQ(rebuildsLogged(*company->oDb), 1);
    EXPECT_EQ(company->oDb->QueryValue("PRAGMA journal_mode").text(), "wal");
    EXPECT_EQ(company->oDb->QueryValue("PRAGMA synchronous").number(), 1);
    EXPECT_EQ(company->oDb->QueryValue("SELECT Nombre FROM Articulos WHERE Codigo='A1'").text(), "Camisa");
    EXPECT_TRUE(exists("Murvex.bak"));
    EXPECT_FALSE(exists("Murvex.bak-wal"));
    EXPECT_FALSE(exists("Murvex.bak-shm"));
}

TEST_F(CompanyTest, ARebuildLeavesADatabaseWhoseLogIsInUseWhereItIs)
{
    ASSERT_TRUE(company->Crear("", "Tienda"));
    ASSERT_TRUE(company->Cerrar());
    // Another connection writes; its rows are in the log while it stays open.
    auto other = connect();
    other->Execute("INSERT INTO Articulos(Codigo,Nombre) VALUES('B2','Pantalon')");
    ASSERT_TRUE(exists("Murvex.db-wal"));

    QuietConsole console;
    bool success = true;
    CREARSQLITE(success, console, {path("Murvex.db"), {}}, true, false, false);
    EXPECT_FALSE(success);
    EXPECT_FALSE(exists("Murvex.bak"));
    EXPECT_FALSE(exists("Murvex.db$"));
    EXPECT_EQ(other->QueryValue("SELECT Nombre FROM Articulos WHERE Codigo='B2'").text(), "Pantalon");
    other->Execute("INSERT INTO Articulos(Codigo,Nombre) VALUES('C3','Falda')");
    other.reset();

    ASSERT_TRUE(company->Abrir());
    EXPECT_EQ(company->oDb->QueryValue("SELECT Count(*) FROM Articulos WHERE Codigo IN ('B2','C3')").number(), 2);
    EXPECT_EQ(company->oDb->QueryValue("PRAGMA integrity_check").text(), "ok");
}

// A large commit leaves the copy of its log into the file to a connection of its own on a
// helper thread: the copy puts every page in the file under its key, the connection's own
// automatic copy is as it was afterwards, and a close right after the commit waits for the
// copy and leaves a whole database.
TEST(WriteAheadLog, ACommitCopiedAsideLeavesEveryPageInTheFile)
{
    TempDir dir;
    const std::string path = dir.file("aside.db");
    TSQLiteDataSource db(path, "Clave-Aparte");
    db.lWriteAheadLog = true;
    ASSERT_TRUE(db.Connect());
    ASSERT_TRUE(db.Execute("PRAGMA wal_autocheckpoint=20000"));
    ASSERT_TRUE(db.Execute("CREATE TABLE Filas(n INTEGER, texto TEXT)"));
    db.QueryArray("PRAGMA wal_checkpoint(TRUNCATE)");
    const auto before = std::filesystem::file_size(path);
    const auto rewrite = [&](const std::string &sql) {
        ASSERT_TRUE(db.BeginTrans());
        ASSERT_TRUE(db.Execute(sql));
        ASSERT_TRUE(db.CommitTransCopyingAside());
    };
    rewrite("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
            "INSERT INTO Filas SELECT i, 'fila ' || i || ' de la prueba' FROM n");
    EXPECT_EQ(db.QueryValue("PRAGMA wal_autocheckpoint").number(), 20000);
    db.WaitForCopyAside();
    EXPECT_GT(std::filesystem::file_size(path), before + 20000 * 20) << "the log's pages are not in the file";
    EXPECT_EQ(db.QueryValue("SELECT COUNT(*) FROM Filas").number(), 20000);

    rewrite("UPDATE Filas SET texto = 'cambiada' WHERE n % 2 = 0");
    ASSERT_TRUE(db.Disconnect());
    TSQLiteDataSource again(path, "Clave-Aparte");
    again.lWriteAheadLog = true;
    ASSERT_TRUE(again.Connect());
    EXPECT_EQ(again.QueryValue("SELECT COUNT(*) FROM Filas WHERE texto = 'cambiada'").number(), 10000);
    EXPECT_EQ(again.QueryValue("PRAGMA integrity_check").text(), "ok");
}

// A commit handed to a runner of the caller's (the window's, which runs it on a helper
// thread) commits as the caller's own would: what it wrote is there for another connection,
// and a commit that SQLite refuses (a deferred foreign key broken) is a failure that leaves
// the transaction open to be rolled back, with SQLite's message as the last error.
TEST(WriteAheadLog, ACommitRunAsideCommitsOrFailsAsOnTheCallersThread)
{
    TempDir dir;
    const std::string path = dir.file("runner.db");
    TSQLiteDataSource db(path, "Clave-Aparte");
    db.lWriteAheadLog = true;
    ASSERT_TRUE(db.Connect());
    ASSERT_TRUE(db.Execute("PRAGMA foreign_keys=ON"));
    ASSERT_TRUE(db.Execute("CREATE TABLE Familias(codigo TEXT PRIMARY KEY)"));
    ASSERT_TRUE(db.Execute("CREATE TABLE Articulos(codigo TEXT, familia TEXT REFERENCES Familias(codigo) "
                           "DEFERRABLE INITIALLY DEFERRED)"));
    int runs = 0;
    std::thread::id ranOn;
    const auto aside = [&](const std::function<void()> &work) {
        ++runs;
        std::thread helper([&] {
            ranOn = std::this_thread::get_id();
            work();
        });
        helper.join();
    };

    ASSERT_TRUE(db.BeginTrans());
    ASSERT_TRUE(db.Execute("INSERT INTO Familias VALUES('F1')"));
    ASSERT_TRUE(db.Execute("INSERT INTO Articulos VALUES('A1', 'F1')"));
    ASSERT_TRUE(db.CommitTransCopyingAside(aside));
    EXPECT_EQ(runs, 1);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    db.WaitForCopyAside();
    {
        TSQLiteDataSource other(path, "Clave-Aparte");
        other.lWriteAheadLog = true;
        ASSERT_TRUE(other.Connect());
        EXPECT_EQ(other.QueryValue("SELECT COUNT(*) FROM Articulos").number(), 1);
    }

    ASSERT_TRUE(db.BeginTrans());
    ASSERT_TRUE(db.Execute("INSERT INTO Articulos VALUES('A2', 'NO-EXISTE')"));
    db.lAbortOnErrors = false;
    EXPECT_FALSE(db.CommitTransCopyingAside(aside));
    db.lAbortOnErrors = true;
    EXPECT_EQ(runs, 2);
    EXPECT_NE(db.cLastError.find("FOREIGN KEY"), std::string::npos) << db.cLastError;
    EXPECT_TRUE(db.RollBackTrans()) << "the refused transaction was not left open";
    EXPECT_EQ(db.QueryValue("SELECT COUNT(*) FROM Articulos").number(), 1);
    EXPECT_EQ(db.QueryValue("PRAGMA wal_autocheckpoint").number(), 1000);

    // Raised instead, the failure leaves the automatic copy as it was all the same.
    ASSERT_TRUE(db.BeginTrans());
    ASSERT_TRUE(db.Execute("INSERT INTO Articulos VALUES('A3', 'NO-EXISTE')"));
    EXPECT_THROW(db.CommitTransCopyingAside(aside), ErrorObject);
    EXPECT_TRUE(db.RollBackTrans());
    EXPECT_EQ(db.QueryValue("PRAGMA wal_autocheckpoint").number(), 1000);
}
