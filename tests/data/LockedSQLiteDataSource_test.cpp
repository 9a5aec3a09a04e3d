// The company database's source holds its file locked while connected: a rebuild meanwhile
// refuses and leaves the file alone, and connecting while a rebuild holds the file fails.
#include "DataTestSupport.h"
#include "TempDir.h"
#include "common/ErrorObject.h"
#include "common/UserErrorText.h"
#include "data/DatabaseBuilder.h"
#include "data/FileLock.h"
#include "data/LockedSQLiteDataSource.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// An id of no account on the machine, never root.
constexpr uid_t otherUser = 61001;
constexpr const char *unreadableVariable = "MURVEX_TEST_UNREADABLE_DATABASE";

}  // namespace

// Run by the next test as a user who may not read the database given in the variable: the
// error says so and names the file, its owner and the user, and is no "busy" one. Run
// directly, there is nothing to do.
TEST(UnreadableDatabaseHelper, TheErrorNamesTheFileAndTheUser)
{
    if (qEnvironmentVariableIsEmpty(unreadableVariable))
        return;
    const std::string db = qEnvironmentVariable(unreadableVariable).toStdString();
    TLockedSQLiteDataSource company(db, password);
    try {
        company.Connect();
        ADD_FAILURE() << "connected to a file this user may not read";
    } catch (const ErrorObject &error) {
        EXPECT_EQ(error.subcode, SQLITE_PERM);
        const std::string shown = userErrorText(error);
        EXPECT_EQ(shown, error.description);
        EXPECT_NE(shown.find("el usuario " + std::to_string(otherUser) + " no tiene permiso para leer el archivo " + db +
                             " (es de root)"),
                  std::string::npos)
            << shown;
        EXPECT_EQ(shown.find("ocupada"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("reconstruida"), std::string::npos) << shown;
    }
    EXPECT_FALSE(company.holdsLock());
}

// A database restored by root with a mode for its owner alone, in the data folder of the user
// who runs the program.
TEST(UnreadableDatabase, AFileThisUserMayNotReadIsSaidSoWithItsName)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root, to act as an unprivileged user with setpriv";
    TempDir root;
    ::chmod(root.path().c_str(), 0755);
    const std::string folder = root.file("Murvex");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chown(folder.c_str(), otherUser, otherUser), 0);
    const std::string db = folder + "/Murvex.db";
    {
        TSQLiteDataSource made(db);
        ASSERT_TRUE(made.Connect());
        made.Execute("CREATE TABLE Config (Nombre TEXT)");
    }
    ::chmod(db.c_str(), 0600);

    // A copy of the tests that the user may run (the build tree may be closed to it).
    const std::string tests = root.file("data_tests");
    std::filesystem::copy_file(QCoreApplication::applicationFilePath().toStdString(), tests);
    ::chmod(tests.c_str(), 0755);
    QProcessEnvironment environment;
    environment.insert("PATH", "/usr/bin:/bin");
    environment.insert("HOME", QString::fromStdString(folder));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert(unreadableVariable, QString::fromStdString(db));
    QProcess helper;
    helper.setProcessEnvironment(environment);
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.setWorkingDirectory(QString::fromStdString(folder));
    const QString id = QString::number(otherUser);
    helper.start("setpriv", {"--reuid=" + id, "--regid=" + id, "--clear-groups", "--", QString::fromStdString(tests),
                             "--gtest_filter=UnreadableDatabaseHelper.*"});
    ASSERT_TRUE(helper.waitForFinished(120000));
    const std::string output = helper.readAll().toStdString();
    EXPECT_EQ(helper.exitCode(), 0) << output;
    EXPECT_NE(output.find("[       OK ] UnreadableDatabaseHelper.TheErrorNamesTheFileAndTheUser"), std::string::npos)
        << output;
}
