// A process killed while it writes to a protected database must lose nothing it had
// committed and must leave a file that passes the integrity check, also when the next
// opener first tries without the password (as the company database does).
#include "DataTestSupport.h"
#include "TempDir.h"
#include "data/EncVfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// The same password is used by the writing child and by the parent when it reopens the file. The
// length passed to EncSetKey leaves out the terminating NUL.
const char password[] = "Clave de prueba";

// Child: commits numbered batches until killed; tells the parent each committed number.
[[noreturn]] void writeUntilKilled(const std::string &path, const std::string &journalMode, int firstBatch,
                                   int reportFd)
{
    sqlite3 *db = nullptr;
    // Exit codes 2, 3 and 4 tell setup, commit and report failures apart. The parent asserts
    // WIFSIGNALED, so any normal exit fails the round.
    if (EncVfsRegister(path, &db) != SQLITE_OK)
        _exit(2);
    EncSetKey(db, password, int(sizeof password - 1));
    sqlite3_exec(db, ("PRAGMA journal_mode=" + journalMode).c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS Lotes(n INTEGER, relleno BLOB)", nullptr, nullptr, nullptr);
    // Numbering continues from the parent's last known commit, so batch numbers keep rising across
    // rounds and max(n) always names the newest commit.
    for (int batch = firstBatch;; ++batch) {
        // Each transaction adds 300 rows tagged n=batch and trims the even-rowid rows of batch-3.
        // The parent can find at most one batch beyond its count, so batch `committed` is never
        // the trimmed one: with committed=7 the newest possible commit is 8, and n=7 is trimmed
        // only by batch 10.
        std::string sql = "BEGIN; WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM k WHERE i<300)"
                          " INSERT INTO Lotes SELECT " + std::to_string(batch) + ", randomblob(1500) FROM k;"
                          " DELETE FROM Lotes WHERE n=" + std::to_string(batch - 3) + " AND rowid % 2 = 0; COMMIT;";
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(3);
        // The number is reported only after COMMIT returned. A kill can land between the two,
        // which is why the parent accepts one batch more than it was told about.
        if (::write(reportFd, &batch, sizeof batch) != sizeof batch)
            _exit(4);
    }
}

// Drains what the dead child wrote and returns the last number, or previous if nothing came. read
// returns 0 at the end only because the parent closed its write end and the child is gone;
// otherwise it would block.
int lastReported(int fd, int previous)
{
    int value = previous, n = 0;
    while (::read(fd, &n, sizeof n) == sizeof n)
        value = n;
    return value;
}
}

class CrashSafety : public ::testing::TestWithParam<const char *>
{
};

TEST_P(CrashSafety, KilledWriterLosesNothingCommitted)
{
    TempDir dir;
    const std::string path = dir.file("empresa.db");
    // The fixed seed makes the kill delays repeat from run to run.
    std::mt19937 random(12345);
    int committed = 0;
    for (int round = 0; round < 6; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            writeUntilKilled(path, GetParam(), committed + 1, fds[1]);
        }
        ::close(fds[1]);
        // Let it commit a few batches, then kill it at an arbitrary moment.
        int seen = 0, n = 0;
        // Waits for three commits so each round writes something before the kill. If the child
        // dies early, read returns 0 and the loop stops.
        while (seen < 3 && ::read(fds[0], &n, sizeof n) == sizeof n)
            ++seen, committed = n;
        // A delay of 0 to 19999 microseconds puts the kill at a varying point inside a later
        // batch.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself, status " << status;
        committed = lastReported(fds[0], committed);
        ::close(fds[0]);

        // First without the password: not a database, and the journal is left alone.
        sqlite3 *db = nullptr;
        ASSERT_EQ(EncVfsRegister(path, &db), SQLITE_OK);
        int rc = 0;
        // rc is taken by pointer so execText records the failure instead of failing the test
        // itself.
        execText(db, "SELECT count(*) FROM Lotes", &rc);
        EXPECT_EQ(rc, SQLITE_NOTADB) << "round " << round;
        ASSERT_TRUE(EncSetKey(db, password, int(sizeof password - 1)));
        EXPECT_EQ(execText(db, "PRAGMA integrity_check"), "ok") << "round " << round;
        // max(n) is NULL on an empty table and comes back as "", which the leading "0" turns into
        // 0; "12" becomes "012", still 12.
        const int highest = std::stoi("0" + execText(db, "SELECT max(n) FROM Lotes"));
        EXPECT_GE(highest, committed) << "round " << round;
        EXPECT_LE(highest, committed + 1) << "round " << round;
        // Every committed batch is whole.
        EXPECT_EQ(execText(db, "SELECT count(*) FROM Lotes WHERE n=" + std::to_string(committed)), "300");
        // The next child continues numbering after what is really on disk, including a commit that
        // was never reported.
        committed = highest;
        EncVfsClose(db);
    }
}

INSTANTIATE_TEST_SUITE_P(JournalModes, CrashSafety, ::testing::Values("DELETE", "WAL", "TRUNCATE"));

namespace {
std::string readAll(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    std::string data;
    if (!f)
        return data;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.append(buffer, n);
    std::fclose(f);
    return data;
}

void writeAll(const std::string &path, const std::string &data)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

void makeFilledDatabase(const std::string &path, const std::string &key, int rows)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(EncVfsRegister(path, &db), SQLITE_OK);
    EncSetKey(db, key.data(), int(key.size()));
    execText(db, "CREATE TABLE Datos(n INTEGER PRIMARY KEY, b BLOB);"
                 "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM k WHERE i<" +
                     std::to_string(rows) + ") INSERT INTO Datos SELECT i, randomblob(2000) FROM k;");
    EncVfsClose(db);
}

// Opens with whichever of the keys works; "" when none does.
std::string openWithEither(const std::string &path, const std::string &a, const std::string &b, sqlite3 **out)
{
    for (const std::string &key : {a, b}) {
        sqlite3 *db = nullptr;
        EXPECT_EQ(EncVfsRegister(path, &db), SQLITE_OK);
        if (EncSetKey(db, key.data(), int(key.size()))) {
            *out = db;
            return key;
        }
        EncVfsClose(db);
    }
    *out = nullptr;
    return {};
}
}

// Builds by hand the leftovers of a killed re-key. Opening with the old key must then restore the
// file from the copy aside and delete that copy.
TEST(RekeySafety, CopyAsideIsPutBackWhenTheRewriteDidNotFinish)
{
    TempDir dir;
    const std::string path = dir.file("r.db");
    makeFilledDatabase(path, "vieja", 500);
    const std::string original = readAll(path);
    // The state a killed re-key leaves: the copy aside is complete, the file half rewritten.
    writeAll(path + "-rekey", original);
    EncKeyTable oldTable, newTable;
    ASSERT_TRUE(EncBuildKeyTable("vieja", 5, oldTable));
    ASSERT_TRUE(EncBuildKeyTable("nueva", 5, newTable));
    std::string half = original;
    auto *bytes = reinterpret_cast<unsigned char *>(half.data());
    // Only the first half of the bytes goes through the old table's stream and then the new
    // table's, both from offset 0. The second half stays as written under vieja.
    EncApplyKeyStream(oldTable, bytes, half.size() / 2, 0);
    EncApplyKeyStream(newTable, bytes, half.size() / 2, 0);
    writeAll(path, half);

    sqlite3 *db = nullptr;
    ASSERT_EQ(EncVfsRegister(path, &db), SQLITE_OK);
    EXPECT_TRUE(EncSetKey(db, "vieja", 5));
    EXPECT_EQ(execText(db, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(execText(db, "SELECT count(*) FROM Datos"), "500");
    EncVfsClose(db);
    // access returns -1 once the -rekey file no longer exists.
    EXPECT_EQ(::access((path + "-rekey").c_str(), F_OK), -1);
}

TEST(RekeySafety, KilledRekeyLeavesTheFileWholeUnderOneKey)
{
    TempDir dir;
    const std::string path = dir.file("r.db");
    makeFilledDatabase(path, "clave-a", 3000);
    std::mt19937 random(777);
    // In each round a child flips the key between clave-a and clave-b until it is killed.
    // Afterwards the file must open under one of them with all 3000 rows intact.
    for (int round = 0; round < 6; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            sqlite3 *db = nullptr;
            // The child tries both keys because the previous round may have stopped after an odd
            // or even number of re-keys.
            std::string current = openWithEither(path, "clave-a", "clave-b", &db);
            if (!db)
                _exit(2);
            for (int i = 0;; ++i) {
                const std::string next = current == "clave-a" ? "clave-b" : "clave-a";
                if (!EncRekey(db, next.data(), int(next.size())))
                    _exit(3);
                current = next;
                // Signals only once, after the first re-key finished, so the kill always follows
                // at least one complete re-key.
                if (i == 0 && ::write(fds[1], "x", 1) != 1)
                    _exit(4);
            }
        }
        ::close(fds[1]);
        char c;
        // If the child exits before signalling, read returns 0 and the round fails here instead of
        // waiting.
        ASSERT_EQ(::read(fds[0], &c, 1), 1);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "re-keying child ended by itself, status " << status;

        sqlite3 *db = nullptr;
        const std::string key = openWithEither(path, "clave-a", "clave-b", &db);
        ASSERT_FALSE(key.empty()) << "round " << round << ": the file opens under neither key";
        EXPECT_EQ(execText(db, "PRAGMA integrity_check"), "ok") << "round " << round;
        EXPECT_EQ(execText(db, "SELECT count(*) FROM Datos"), "3000") << "round " << round;
        EncVfsClose(db);
    }
}
