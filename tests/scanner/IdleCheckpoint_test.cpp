// The write-ahead log is copied into the database file once the keys pause, not inside a
// save; every saved row is there for another connection all along; the automatic copy
// returns to its usual size when the capture ends.
#include "TempDir.h"
#include "data/SQLiteDataSource.h"
#include "scanner/IdleCheckpoint.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>
#include <memory>

namespace {

int automaticPages(TSQLiteDataSource &db)
{
    return int(db.QueryValue("PRAGMA wal_autocheckpoint").number());
}

}  // namespace

TEST(IdleCheckpoint, CopiesTheLogWhenTheKeysPause)
{
    TempDir dir;
    const std::string file = dir.file("c.db");
    TSQLiteDataSource db(file);
    db.lWriteAheadLog = true;
    ASSERT_TRUE(db.Connect());
    db.Execute("CREATE TABLE Lineas(n INTEGER, texto TEXT)");
    ASSERT_EQ(automaticPages(db), IdleCheckpoint::usualPages);
    db.QueryArray("PRAGMA wal_checkpoint(TRUNCATE)");
    const auto fileSize = [&] { return std::filesystem::file_size(file); };
    const auto before = fileSize();

    auto checkpoint = std::make_unique<IdleCheckpoint>(db);
    EXPECT_EQ(automaticPages(db), IdleCheckpoint::backstopPages);
    // More saves than the usual automatic copy lets into the log, the keys never pausing.
    for (int n = 0; n < 1500; ++n) {
        checkpoint->Touch();
        ASSERT_TRUE(db.Execute("INSERT INTO Lineas VALUES(?, ?)", {n, std::string(3000, 'x')}));
    }
    EXPECT_EQ(fileSize(), before);
    TSQLiteDataSource reader(file);
    ASSERT_TRUE(reader.Connect());
    EXPECT_EQ(reader.QueryValue("SELECT count(*) FROM Lineas").number(), 1500);
    reader.Disconnect();

    // Copied once the keys have paused (the pause timed by the program, however busy the
    // machine).
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileSize() > before + 1500 * 3000; }, hangGuardMs));

    checkpoint->Finish();
    EXPECT_EQ(automaticPages(db), IdleCheckpoint::usualPages);
    // Once finished the database may go first.
    db.Disconnect();
    checkpoint->Touch();
    QTest::qWait(IdleCheckpoint::idleMs + 100);
    checkpoint.reset();
}
