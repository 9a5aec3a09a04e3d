// The company database's source holds its file locked while connected: a rebuild meanwhile
// refuses and leaves the file alone, and connecting while a rebuild holds the file fails.
#include "DataTestSupport.h"
#include "TempDir.h"
#include "common/ErrorObject.h"
#include "data/DatabaseBuilder.h"
#include "data/FileLock.h"
#include "data/LockedSQLiteDataSource.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

const std::string password = "fedcba9876543210";

class LogConsole : public BuildConsole
{
public:
    std::string log;
    void write(const std::string &text) override { log += text; }
    void setAlert(bool) override {}
    bool askYesNo(const std::string &) override { return false; }
    void message(const std::string &) override {}
};

class CompanyLock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        resetModuleRegistry();
        MURVEXINIT();
        TMurvexModule::setPasswordSource([] { return password; });
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_folder);
        TMurvexModule::setPasswordSource({});
        resetModuleRegistry();
    }

    bool build(std::string *log = nullptr)
    {
        LogConsole console;
        bool success = false;
        CREARSQLITE(success, console, {db, {}}, true, false, false);
        if (log)
            *log = console.log;
        return success;
    }

    TempDir dir;
    std::string db = dir.file("Murvex.db");
    std::filesystem::path m_folder;
};

}  // namespace

TEST_F(CompanyLock, ARebuildRefusesWhileTheCompanyDatabaseIsOpen)
{
    ASSERT_TRUE(build());
    TLockedSQLiteDataSource company(db, password);
    ASSERT_TRUE(company.Connect());
    EXPECT_TRUE(company.holdsLock());
    company.QueryValue("SELECT Count(*) FROM Config");
    const std::string before = fileBytes(db);

    std::string log;
    EXPECT_FALSE(build(&log));
    EXPECT_EQ(log, BuildWords::lockedText);
    EXPECT_EQ(fileBytes(db), before);
    EXPECT_FALSE(std::filesystem::exists(dir.file("Murvex.bak")));

    company.Disconnect();
    EXPECT_FALSE(company.holdsLock());
    EXPECT_TRUE(build(&log)) << log;
    // Reconnecting locks the file that now has the name, the rebuilt one.
    ASSERT_TRUE(company.Connect());
    EXPECT_FALSE(build(&log));
}

TEST_F(CompanyLock, ConnectingWhileARebuildHoldsTheFileFails)
{
    ASSERT_TRUE(build());
    FileLock rebuild;
    ASSERT_TRUE(rebuild.lockExclusive(db));

    TLockedSQLiteDataSource company(db, password);
    try {
        company.Connect();
        ADD_FAILURE() << "connected while the file was being rebuilt";
    } catch (const ErrorObject &error) {
        EXPECT_EQ(error.description, LockedSourceWords::beingRebuiltText);
    }
    EXPECT_FALSE(company.Connected());
    EXPECT_FALSE(company.holdsLock());

    rebuild.release();
    EXPECT_TRUE(company.Connect());
    EXPECT_EQ(company.QueryValue("SELECT Count(*) FROM Config").number(), 0);
}
