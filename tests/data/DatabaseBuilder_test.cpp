// Building company databases: creation, rebuild by copy, locks, damaged files and the
// final swap of files.
#include "DataTestSupport.h"
#include "GoldenSchema.h"
#include "TempDir.h"
#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/ErrorObject.h"
#include "data/DatabaseBuilder.h"
#include "data/FileLock.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"
#include "data/SQLiteDataSource.h"
#include "RowsText.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The default key for every test: SetUp hands it to useScanner, and open() reuses it through
// m_secret unless a test calls useScanner again.
const std::string password = "0123456789abcdef";

// Stands in for the build's console. It keeps everything written in one log, and records each
// question and message. It answers questions from a queue the test fills before calling build.
class RecordingConsole : public BuildConsole
{
public:
    std::string log;
    // Answers are used front first, one per askYesNo, so the order of the deque is the order of
    // the build's questions.
    std::deque<bool> answers;
    std::vector<std::string> questions, messages;
    bool alert = false;

    void write(const std::string &text) override { log += text; }
    void setAlert(bool on) override { alert = on; }
    bool askYesNo(const std::string &question) override
    {
        questions.push_back(question);
        // Once the queue is empty every question is answered no, so a test that sets no answers
        // declines everything the build asks.
        if (answers.empty())
            return false;
        bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void message(const std::string &text) override { messages.push_back(text); }
};

bool exists(const std::string &path)
{
    return std::filesystem::exists(path);
}

// A module whose only tables are the list it is given; useModule registers it alone so that a test
// can dictate the schema a build creates.
class ListModule : public TModule
{
public:
    explicit ListModule(TableList tables) : m_tables(std::move(tables)) { cName = "Test"; }
    TableList Tablas() override { return m_tables; }

private:
    TableList m_tables;
};

class DatabaseBuild : public ::testing::Test
{
protected:
    // The starting folder is saved so that TearDown can return to it before the temporary folder
    // goes away.
    void SetUp() override
    {
        // Reports of failed statements go to a log in the current folder.
        m_folder = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        useScanner(password);
    }
    // Resets every hook a test may install (rename function, swap step hook, password source) and
    // the module registry, so that no replacement carries over into the next test.
    void TearDown() override
    {
        std::filesystem::current_path(m_folder);
        setBuildRenameFunction({});
        setBuildSwapStepHook({});
        TMurvexModule::setPasswordSource({});
        resetModuleRegistry();
    }

    // Starts a fresh registry with the scanner's modules and a password source that returns
    // secret. The same secret is stored for open(). The damage tests pass "" to get a file whose
    // pages they can edit directly.
    void useScanner(const std::string &secret)
    {
        resetModuleRegistry();
        MURVEXINIT();
        TMurvexModule::setPasswordSource([secret] { return secret; });
        m_secret = secret;
    }

    // Replaces all registered modules with one ListModule; m_secret keeps the value SetUp gave it,
    // so these builds are still protected.
    void useModule(TableList tables)
    {
        resetModuleRegistry();
        REGISTERMODULE(std::make_shared<ListModule>(std::move(tables)));
    }

    // Builds db through CREARSQLITE and returns its success flag. Only forced varies between
    // tests; the damage tests and the swap in the accented folder set it.
    bool build(RecordingConsole &console, bool forced = false)
    {
        bool success = false;
        CREARSQLITE(success, console, {db, {}}, true, false, forced);
        return success;
    }

    // Connect failing is a non-fatal expectation, so the test goes on and reports its later checks
    // as well.
    std::unique_ptr<TDataSource> open()
    {
        auto source = std::make_unique<TSQLiteDataSource>(db, m_secret);
        EXPECT_TRUE(source->Connect());
        return source;
    }

    // A sibling of Murvex.db with another extension, e.g. file("bak") is Murvex.bak in the
    // temporary folder.
    std::string file(const std::string &extension) { return dir.file("Murvex." + extension); }

    TempDir dir;
    // Depends on dir being declared above it, since members are initialised in declaration order.
    std::string db = dir.file("Murvex.db");
    std::string m_secret;
    std::filesystem::path m_folder;
};

}  // namespace

TEST_F(DatabaseBuild, CreatesAnEncryptedScannerDatabaseFromNothing)
{
    RecordingConsole console;
    ASSERT_TRUE(build(console)) << console.log;
    EXPECT_TRUE(exists(db));
    // A finished build leaves none of its working files behind.
    for (const char *extension : {"db$", "bak", "$$$"})
        EXPECT_FALSE(exists(file(extension))) << extension;
    // 11 characters: the 9 of "Murvex.db" plus "\r\n".
    EXPECT_EQ(console.log.substr(0, 11), "Murvex.db\r\n");
    EXPECT_NE(console.log.find(" Articulos.          \r\n"), std::string::npos) << console.log;
    const std::string finished = BuildWords::finishedText;
    EXPECT_EQ(console.log.substr(console.log.size() - finished.size()), finished);
    // A build from nothing asks the user nothing.
    EXPECT_TRUE(console.questions.empty());
    // Protected from the first page.
    EXPECT_NE(fileBytes(db).substr(0, 15), "SQLite format 3");

    auto source = open();
    EXPECT_EQ(rowsText(*source, "SELECT Info FROM Logging"), "BD creada.");
    EXPECT_FALSE(source->File("Tareas"));
    EXPECT_TRUE(source->File("IVA"));
    // The database numbers new documents; a composite key keeps its columns.
    source->Execute("INSERT INTO Documentos(Tipo,Fecha,Hora) VALUES('IN','2024-05-01','10:00')");
    source->Execute("INSERT INTO Documentos(Tipo) VALUES('EN')");
    // Numero is given by the database as 1 and 2; the empty third field is Vendedor, never set.
    EXPECT_EQ(rowsText(*source, "SELECT Numero,Tipo,Vendedor FROM Documentos"), "1,IN,|2,EN,");
    source->Execute("INSERT INTO Lineas(Numero,NLinea) VALUES(1,1)");
    // Inserting the same (Numero,NLinea) pair again must throw, which proves the two-column key
    // exists.
    EXPECT_THROW(source->Execute("INSERT INTO Lineas(Numero,NLinea) VALUES(1,1)"), ErrorObject);
}

TEST_F(DatabaseBuild, SchemaMatchesTheReviewedGoldenFile)
{
    RecordingConsole console;
    ASSERT_TRUE(build(console)) << console.log;
    auto source = open();
    // One column a line, so that the file reads like the table definitions.
    std::string schema;
    // Ordered by rowid, so statements appear in the order they were created.
    for (const Row &row : source->QueryArray("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid")) {
        std::string statement = row[0].text();
        // Each pattern is replaced everywhere. The search restarts after the inserted text
        // (strlen(to), 6 characters for each pair) so that a replacement is not scanned again.
        for (auto [from, to] : {std::pair{"( ", "(\n    "}, std::pair{", ", ",\n    "}, std::pair{" )", "\n)"}}) {
            for (size_t at = 0; (at = statement.find(from, at)) != std::string::npos; at += std::strlen(to))
                statement.replace(at, std::strlen(from), to);
        }
        schema += statement + ";\n";
    }
    // Every module's version beside it: an open rebuilds a database only for a raised one.
    SchemaVersions versions;
    // Each module's name and database version go into the golden file beside the schema.
    for (const ModulePtr &module : ALLMODULES())
        versions.push_back({module->cName, module->nVersionDB});
    expectReviewedSchema(std::string(TEST_SOURCE_DIR) + "/golden/scanner_schema.sql", {versions, schema},
                         "TMurvexModule::schemaVersion (data/MurvexModule.h) for the scanner's tables, "
                         "nVersionDB in data/BaseModule.cpp for the library's.");
}

TEST_F(DatabaseBuild, RebuildKeepsRowsFillsDefaultsFollowsRenamesAndDropsTables)
{
    // The first schema: Stock with an index on Label, and a table Gone that holds one row.
    useModule({{"Stock",
                {column("Code", "C*", 10), column("Label", "C", 20), column("Qty", "N", 8, 2)},
                {{"Stock_Label", {"Label"}}}},
               {"Gone", {column("G", "C", 5)}, {}}});
    RecordingConsole first;
    ASSERT_TRUE(build(first)) << first.log;
    {
        auto source = open();
        source->Execute("INSERT INTO Stock VALUES('A','Apple',1.5),('B',NULL,2)");
        source->Execute("INSERT INTO Gone VALUES('x')");
    }
    // Kept to check that the rebuild's .bak is the previous file byte for byte.
    const std::string before = fileBytes(db);

    // The second schema widens Code, makes Name take Label's rows (the last argument), adds Active
    // with "S" and Price, and drops Gone through the leading "-". It lists no index, so
    // Stock_Label must disappear.
    useModule({{"Stock",
                {column("Code", "C*", 12), column("Name", "C", 30, 0, "", "", "Label"), column("Qty", "N", 8, 2),
                 column("Active", "C", 1, 0, "S"), column("Price", "N", 10, 2)},
                {}},
               {"-Gone", {}, {}}});
    RecordingConsole console;
    ASSERT_TRUE(build(console)) << console.log;
    EXPECT_EQ(fileBytes(file("bak")), before);
    // The progress line reports the 2 rows copied into Stock.
    EXPECT_NE(console.log.find(" Stock.              Añadiendo registros...          2\r\n"_ansi), std::string::npos)
        << console.log;

    auto source = open();
    // B's NULL Label comes through as an empty Name; both rows get the new defaults S and 0.
    EXPECT_EQ(rowsText(*source, "SELECT Code,Name,Qty,Active,Price FROM Stock ORDER BY Code"), "A,Apple,1.5,S,0|B,,2,S,0");
    EXPECT_FALSE(source->File("Gone"));
    EXPECT_EQ(rowsText(*source, "SELECT Info FROM Logging ORDER BY N"), "BD creada.|BD reconstruida.");
    EXPECT_EQ(rowsText(*source, "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='Stock' AND sql IS NOT NULL"), "");
}

TEST_F(DatabaseBuild, ScannerDocumentsSurviveAndNumbersContinueAboveSentOnes)
{
    RecordingConsole first;
    ASSERT_TRUE(build(first)) << first.log;
    {
        auto source = open();
        for (int i = 0; i < 5; ++i)
            source->Execute("INSERT INTO Documentos(Tipo,Fecha,Hora) VALUES('IN','2024-05-01','10:00')");
        source->Execute("INSERT INTO Lineas(Numero,NLinea,Articulo,Cantidad) VALUES(2,1,'ART',3)");
        // Documents 4 and 5 were sent: they moved to Enviados.
        source->Execute("INSERT INTO Enviados SELECT * FROM Documentos WHERE Numero>=4");
        source->Execute("DELETE FROM Documentos WHERE Numero>=4");
        // An old file whose sequence was lost.
        source->Execute("DELETE FROM sqlite_sequence");
        source->Execute("UPDATE VersionDB SET VersionDB=7");
    }
    RecordingConsole console;
    ASSERT_TRUE(build(console)) << console.log;
    auto source = open();
    BASEINITDB(*source);
    EXPECT_EQ(rowsText(*source, "SELECT Numero FROM Documentos"), "1|2|3");
    EXPECT_EQ(rowsText(*source, "SELECT Numero,Articulo,Cantidad,Variacion FROM Lineas"), "2,ART,3,");
    source->Execute("INSERT INTO Documentos(Tipo) VALUES('EN')");
    // The new document gets 6, above the sent 5, not 4 after the highest document still in
    // Documentos.
    EXPECT_EQ(source->LastInsertRowId(), 6);
}

TEST_F(DatabaseBuild, SequencesOfTheOldFileCarryOver)
{
    RecordingConsole first;
    ASSERT_TRUE(build(first)) << first.log;
    {
        auto source = open();
        // Numbers 1 to 3 are used and then deleted, so only the sequence remembers 3.
        for (int i = 0; i < 3; ++i)
            source->Execute("INSERT INTO Documentos(Tipo) VALUES('IN')");
        source->Execute("DELETE FROM Documentos");
    }
    RecordingConsole console;
    ASSERT_TRUE(build(console)) << console.log;
    auto source = open();
    source->Execute("INSERT INTO Documentos(Tipo) VALUES('EN')");
    // 4 shows the rebuild copied the sequence; without it the empty table would give 1 again.
    EXPECT_EQ(source->LastInsertRowId(), 4);
}

TEST_F(DatabaseBuild, ALockHeldElsewhereStopsTheBuildAndLeavesTheFilesAlone)
{
    RecordingConsole first;
    ASSERT_TRUE(build(first)) << first.log;
    const std::string before = fileBytes(db);
    struct Case
    {
        std::string lockedFile;
        int operation;
    };
    // Two holders: an exclusive lock on the $$$ lock file, and a shared lock on the database
    // itself.
    const Case cases[] = {{file("$$$"), LOCK_EX}, {db, LOCK_SH}};
    for (const Case &c : cases) {
        int ready[2], release[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(release), 0);
        // The child takes the lock, signals through ready, and holds it until the parent writes to
        // release, so the build below always runs while the lock is held.
        const pid_t child = ::fork();
        if (child == 0) {
            int fd = ::open(c.lockedFile.c_str(), O_CREAT | O_RDWR, 0600);
            ::flock(fd, c.operation);
            char byte = 1;
            (void)!::write(ready[1], &byte, 1);
            (void)!::read(release[0], &byte, 1);
            ::_exit(0);
        }
        char byte;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        RecordingConsole console;
        EXPECT_FALSE(build(console));
        // The whole log is the locked text: nothing was started before the lock was checked.
        EXPECT_EQ(console.log, BuildWords::lockedText) << c.lockedFile;
        EXPECT_EQ(fileBytes(db), before);
        EXPECT_FALSE(exists(file("db$")));
        EXPECT_FALSE(exists(file("bak")));
        // The other holder's lock file stays.
        EXPECT_EQ(exists(file("$$$")), c.lockedFile == file("$$$"));
        (void)!::write(release[1], &byte, 1);
        ::waitpid(child, nullptr, 0);
        for (int fd : {ready[0], ready[1], release[0], release[1]})
            ::close(fd);
        // Removed so the next case, and the final build, start without it.
        std::filesystem::remove(file("$$$"));
    }
    // A lock file left behind by a build that no longer runs does not block.
    std::ofstream(file("$$$")) << "";
    RecordingConsole console;
    EXPECT_TRUE(build(console)) << console.log;
    EXPECT_FALSE(exists(file("$$$")));
}

TEST_F(DatabaseBuild, AFailedSwapPutsTheOriginalDatabaseBack)
{
    RecordingConsole first;
    ASSERT_TRUE(build(first)) << first.log;
    {
        auto source = open();
        source->Execute("INSERT INTO Articulos(Codigo,Nombre) VALUES('A1','Uno')");
    }
    const std::string before = fileBytes(db);
    struct Case
    {
        std::string failingTarget;
    };
    // The rename into .bak fails in one case, the rename into the database in the other.
    for (const Case &c : {Case{file("bak")}, Case{db}}) {
        // c is captured by reference; each loop iteration installs a new function and TearDown
        // clears the last.
        setBuildRenameFunction([&](const char *from, const char *to) {
            if (to == c.failingTarget) {
                errno = EIO;
                return -1;
            }
            return std::rename(from, to);
        });
        RecordingConsole console;
        EXPECT_FALSE(build(console)) << c.failingTarget;
        // The problem text must be followed by the end line, so the build reports and finishes
        // rather than stopping part way.
        EXPECT_NE(console.log.find(std::string("\r\n") + BuildWords::problemText + "\r\nProceso finalizado."),
                  std::string::npos);
        EXPECT_EQ(fileBytes(db), before) << c.failingTarget;
        EXPECT_FALSE(exists(file("db$")));
        EXPECT_FALSE(exists(file("$$$")));
        auto source = open();
        EXPECT_EQ(rowsText(*source, "SELECT Nombre FROM Articulos"), "Uno");
    }
}

TEST_F(DatabaseBuild, ADamagedTableReportsLostRowsAndTheUserDecides)
{
    useScanner("");  // a plain file, so its pages can be damaged by hand
    RecordingConsole first;
    ASSERT_TRUE(build(first)) << first.log;
    {
        auto source = open();
        source->BeginTrans();
        // 400 rows of over 200 bytes each spread the table over many leaf pages.
        for (int i = 1; i <= 400; ++i)
            source->Execute("INSERT INTO Articulos(Codigo,Nombre,Descripcion) VALUES(?,?,?)",
                            {"A" + std::to_string(i), "Articulo " + std::to_string(i), std::string(200, 'x')});
        source->CommitTrans();
    }
    // Overwrite the header of two leaf pages in the middle of the table.
    std::vector<int> pages;
    {
        // Plain SQLite, not the data source, reads the dbstat table of page numbers.
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
        sqlite3_stmt *statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw,
                                     "SELECT pageno FROM dbstat WHERE name='Articulos' AND pagetype='leaf' ORDER BY pageno",
                                     -1, &statement, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(statement) == SQLITE_ROW)
            pages.push_back(sqlite3_column_int(statement, 0));
        sqlite3_finalize(statement);
        sqlite3_close(raw);
    }
    // More than 6 leaves, so pages[2] and pages[4] are inner leaves, with undamaged leaves around
    // each.
    ASSERT_GT(pages.size(), 6u);
    {
        std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
        for (int page : {pages[2], pages[4]}) {
            // Page n starts at (n - 1) * 4096; page 5, for example, at 16384.
            f.seekp(std::streamoff(page - 1) * 4096);
            f.write("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);
        }
    }
    const std::string damaged = fileBytes(db);

    // The normal copy fails on the damaged table and changes nothing.
    RecordingConsole normal;
    EXPECT_FALSE(build(normal));
    EXPECT_EQ(fileBytes(db), damaged);
    EXPECT_FALSE(exists(file("db$")));

    struct Case
    {
        std::deque<bool> answers;
        bool accepted;
        size_t questions;
    };
    // No to the first question: one question, not accepted. Yes then no: two questions, rejected.
    // Yes and yes: the repaired copy is accepted.
    for (const Case &c : {Case{{false}, false, 1}, Case{{true, false}, false, 2}, Case{{true, true}, true, 2}}) {
        RecordingConsole console;
        console.answers = c.answers;
        EXPECT_EQ(build(console, true), c.accepted) << console.log;
        EXPECT_TRUE(console.alert);
        EXPECT_EQ(console.questions.size(), c.questions);
        EXPECT_EQ(console.questions[0], BuildWords::firstQuestion);
        // The lost count starts 43 characters after the match (31 spaces plus the 12 of
        // "perdidos... ") and is read from an 11-character field.
        const size_t lostAt = console.log.find(std::string(31, ' ') + "perdidos... ");
        ASSERT_NE(lostAt, std::string::npos) << console.log;
        const long lost = std::stol(console.log.substr(lostAt + 43, 11));
        EXPECT_GT(lost, 0);
        EXPECT_FALSE(exists(file("db$")));
        if (!c.accepted) {
            // A rejected repair only says the original is kept, and the damaged file is left
            // untouched.
            EXPECT_EQ(console.messages, std::vector<std::string>{BuildWords::keepOriginalText});
            EXPECT_EQ(fileBytes(db), damaged);
            continue;
        }
        // An accepted repair keeps the damaged file as .bak, and the new file holds exactly 400 -
        // lost rows.
        EXPECT_EQ(fileBytes(file("bak")), damaged);
        auto source = open();
        EXPECT_EQ(source->QueryValue("SELECT count(*) FROM Articulos").number(), 400 - lost);
        EXPECT_EQ(source->QueryValue("PRAGMA integrity_check").text(), "ok");
    }
}

TEST_F(DatabaseBuild, RebuildOfAnEncryptedDatabaseKeepsItEncrypted)
{
    RecordingConsole first;
    ASSERT_TRUE(build(first)) << first.log;
    {
        auto source = open();
        source->Execute("INSERT INTO Articulos(Codigo,Nombre,Precio1) VALUES('X','Cosa',9.95)");
    }
    RecordingConsole console;
    ASSERT_TRUE(build(console)) << console.log;
    // The rebuilt file is still protected from its first page.
    EXPECT_NE(fileBytes(db).substr(0, 15), "SQLite format 3");
    auto source = open();
    // Precio2, never set, is filled with 0.
    EXPECT_EQ(rowsText(*source, "SELECT Codigo,Nombre,Precio1,Precio2 FROM Articulos"), "X,Cosa,9.95,0");
}

namespace {

// Stands for the process being killed at a step of the swap.
struct KilledAtStep
{
};

}  // namespace

TEST_F(DatabaseBuild, ARebuildCutAtAnyStepOfItsSwapLosesNoRowAtTheNextStart)
{
    // Each run starts from a fresh database with one document and 20 lines whose Cantidad is 1 to
    // 20, so their sum is 210.
    const auto seed = [&] {
        std::filesystem::remove(db);
        for (const char *extension : {"bak", "db$", "$$$", "original"})
            std::filesystem::remove(file(extension));
        RecordingConsole first;
        ASSERT_TRUE(build(first)) << first.log;
        auto source = open();
        source->Execute("INSERT INTO Documentos(Tipo) VALUES('IN')");
        for (int i = 1; i <= 20; ++i)
            source->Execute("INSERT INTO Lineas(Numero,NLinea,Articulo,Cantidad) VALUES(1,?,?,?)",
                            {i, "A" + std::to_string(i), double(i)});
    };
    // The steps of one rebuild's swap, counted on a run that is not cut.
    seed();
    std::vector<std::string> steps;
    // The uncut run records each step with its file name, for the trace below.
    setBuildSwapStepHook([&](const char *step, const std::string &path) {
        steps.push_back(std::string(step) + " " + std::filesystem::path(path).filename().string());
    });
    RecordingConsole whole;
    ASSERT_TRUE(build(whole)) << whole.log;
    setBuildSwapStepHook({});
    ASSERT_GE(steps.size(), 5u);

    for (size_t cut = 0; cut < steps.size(); ++cut) {
        SCOPED_TRACE("killed before " + steps[cut]);
        seed();
        size_t at = 0;
        // The hook throws at the cut-th step, so the build stops just before it as a killed
        // process would, and the exception reaches the test.
        setBuildSwapStepHook([&](const char *, const std::string &) {
            if (at++ == cut)
                throw KilledAtStep{};
        });
        RecordingConsole console;
        EXPECT_THROW(build(console), KilledAtStep);
        setBuildSwapStepHook({});

        // The next start.
        completeInterruptedRebuild(db);
        ASSERT_TRUE(exists(db));
        auto source = open();
        EXPECT_EQ(source->QueryValue("SELECT count(*) FROM Lineas").number(), 20);
        EXPECT_EQ(source->QueryValue("SELECT sum(Cantidad) FROM Lineas").number(), 210);
        EXPECT_EQ(source->QueryValue("PRAGMA integrity_check").text(), "ok");
        // The connection is closed before the next build runs on the same file.
        source->Disconnect();
        // And the next rebuild keeps them too.
        RecordingConsole again;
        EXPECT_TRUE(build(again)) << again.log;
        EXPECT_EQ(open()->QueryValue("SELECT count(*) FROM Lineas").number(), 20);
    }
}

TEST_F(DatabaseBuild, RowsADamagedTableReportsButDoesNotGiveBackAreLostAndTheOriginalIsKept)
{
    useScanner("");  // a plain file, so its pages can be damaged by hand
    RecordingConsole first;
    ASSERT_TRUE(build(first)) << first.log;
    {
        auto source = open();
        source->Execute("INSERT INTO Documentos(Tipo) VALUES('IN')");
        source->BeginTrans();
        for (int i = 1; i <= 50; ++i)
            source->Execute("INSERT INTO Lineas(Numero,NLinea,Articulo,Cantidad) VALUES(1,?,?,1)",
                            {i, "A" + std::to_string(i)});
        source->CommitTrans();
    }
    // The table's page says it holds no rows; its key index still counts fifty.
    int page = 0;
    {
        auto source = open();
        // The root page of Lineas, which is then damaged directly.
        page = int(source->QueryValue("SELECT rootpage FROM sqlite_master WHERE name='Lineas'").number());
    }
    ASSERT_GT(page, 1);
    {
        std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
        // In the SQLite file format, bytes 3 and 4 of a b-tree page header hold its cell count.
        f.seekp(std::streamoff(page - 1) * 4096 + 3);
        f.write("\0\0", 2);
    }
    const std::string damaged = fileBytes(db);

    // Two forced repairs in a row, each answering yes to both questions.
    for (int repair = 1; repair <= 2; ++repair) {
        SCOPED_TRACE("repair " + std::to_string(repair));
        RecordingConsole console;
        console.answers = {true, true};
        EXPECT_TRUE(build(console, true)) << console.log;
        if (repair == 1) {
            const size_t lostAt = console.log.find(std::string(31, ' ') + "perdidos... ");
            ASSERT_NE(lostAt, std::string::npos) << console.log;
            // All 50 lines the key index counts are reported lost.
            EXPECT_EQ(std::stol(console.log.substr(lostAt + 43, 11)), 50);
            EXPECT_EQ(console.questions.size(), 2u);
        }
        // Whatever later repairs do, the damaged original is still there.
        EXPECT_EQ(fileBytes(file("original")), damaged);
        EXPECT_FALSE(exists(file("original2")));
    }
}

// A program folder of a user "josé": its name is Windows-1252 inside the program and UTF-8
// on the disk. Building, rebuilding and opening all find the same files.
TEST_F(DatabaseBuild, BuildsInAFolderWithAccentedLetters)
{
    // The folder is created under its UTF-8 name.
    const std::string folderOnDisk = dir.path() + "/jos\xC3\xA9";  // as the system names it
    ASSERT_TRUE(std::filesystem::create_directory(folderOnDisk));
    // The database path uses the program's encoding, which the build must map to the folder on
    // disk.
    db = dir.path() + "/josé"_ansi + "/Murvex.db";

    RecordingConsole console;
    ASSERT_TRUE(build(console)) << console.log;
    EXPECT_TRUE(exists(folderOnDisk + "/Murvex.db"));
    // The same console is reused; the forced build copies and swaps inside the same folder.
    ASSERT_TRUE(build(console, true)) << console.log;  // a rebuild by copy and swap
    EXPECT_TRUE(exists(folderOnDisk + "/Murvex.db"));
    EXPECT_TRUE(exists(folderOnDisk + "/Murvex.bak"));
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // The temporary folder holds only the one folder, so no file was created under a name in the
    // other encoding.
    EXPECT_EQ(names, std::vector<std::string>{"jos\xC3\xA9"}) << "no file under a name in another encoding";
    auto source = open();
    EXPECT_EQ(rowsText(*source, "SELECT Info FROM Logging ORDER BY rowid"), "BD creada.|BD reconstruida.");
}

// The console's line on a disk too small for the repair: a little room is never said as none,
// what is free is rounded down and what is needed up, in KB below a megabyte.
TEST(DiskRoomText, SaysWhatIsFreeAndNeededInUnitsThatShowIt)
{
    // Free space rounds down and need rounds up. 700*1024+1000 bytes free show 700 KB; 900*1024+1
    // needed show 901 KB. 1048575 bytes free show 1023 KB, yet needed show 1 MB. 3 MB+500 free
    // show 3 MB, and 12 MB+1 needed show 13 MB.
    const struct
    {
        int64_t available, needed;
        const char *shown;
    } cases[] = {
        {700 * 1024, 5 * 1024 * 1024, "700 KB; necesario para la reparación: 5 MB."},
        {700 * 1024 + 1000, 900 * 1024 + 1, "700 KB; necesario para la reparación: 901 KB."},
        {0, 1, "0 KB; necesario para la reparación: 1 KB."},
        {1024 * 1024 - 1, 1024 * 1024 - 1, "1023 KB; necesario para la reparación: 1 MB."},
        {(3 << 20) + 500, (12 << 20) + 1, "3 MB; necesario para la reparación: 13 MB."},
    };
    // The expected text is converted with utf8ToAnsi, and the line ends with "\r\n".
    for (const auto &c : cases)
        EXPECT_EQ(BuildWords::diskRoomText(c.available, c.needed),
                  "Espacio libre en el disco: " + std::string(utf8ToAnsi(c.shown)) + "\r\n")
            << c.shown;
}
