// The build window's part of a build, module passwords on SQLite sources and the
// advisory locks between processes.
#include "TempDir.h"
#include "data/DatabaseBuilder.h"
#include "data/FileLock.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"
#include "data/SQLiteDataSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// A scripted build window. It appends each write to the test's log, answers No to every question,
// and reports the forced-copy flag it was given. It records through references whether the build
// closed itself.
class ScriptedWindow : public BuildWindow
{
public:
    ScriptedWindow(bool forced, std::string &log, bool &autoClosed) : m_forced(forced), m_log(log), m_autoClosed(autoClosed)
    {
    }
    void write(const std::string &text) override { m_log += text; }
    void setAlert(bool on) override
    {
        // alertOut is optional; only the repair case sets it.
        if (alertOut)
            *alertOut = on;
    }
    bool askYesNo(const std::string &) override { return false; }
    void message(const std::string &) override {}
    bool forcedCopyRequested() override { return m_forced; }
    bool run(const std::function<bool(bool)> &build, bool autoClose) override
    {
        // The window's forced-copy flag becomes the build's argument.
        const bool result = build(forcedCopyRequested());
        // Auto-close counts only when the build succeeded.
        m_autoClosed = autoClose && result;
        return result;
    }

    bool *alertOut = nullptr;

private:
    bool m_forced;
    // log and autoClosed refer to the test's locals, which must outlive every window the factory
    // makes.
    std::string &m_log;
    bool &m_autoClosed;
};

class BuildWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The build works in the current folder. Each test therefore moves into its own temporary
        // folder, and TearDown returns to the saved one.
        m_folder = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        // Resetting the registry and running the module initialisation gives each test a fresh
        // main module. The fixed password source gives SetPassword a key.
        resetModuleRegistry();
        MURVEXINIT();
        TMurvexModule::setPasswordSource([] { return std::string("window-password1"); });
    }
    void TearDown() override
    {
        // Clearing the factory and the password source leaves later tests headless and without
        // this key.
        setBuildWindowFactory({});
        TMurvexModule::setPasswordSource({});
        resetModuleRegistry();
        std::filesystem::current_path(m_folder);
    }

    TempDir dir;
    std::filesystem::path m_folder;
};

}  // namespace

TEST_F(BuildWindowTest, RunsTheBuildInTheInstalledWindow)
{
    struct Case
    {
        bool forced;
        bool autoClose;
    };
    // The first case is not forced and closes itself; the second is forced and does not. Since
    // both builds succeed, autoClosed must follow the autoClose argument.
    for (const Case &c : {Case{false, true}, Case{true, false}}) {
        std::string log;
        bool autoClosed = false;
        setBuildWindowFactory([&] { return std::make_unique<ScriptedWindow>(c.forced, log, autoClosed); });
        // On failure the build's written log is shown.
        EXPECT_TRUE(CREARTABLAS({dir.file("Murvex.db"), {}}, true, true, c.autoClose)) << log;
        EXPECT_EQ(autoClosed, c.autoClose);
        EXPECT_NE(log.find("Proceso finalizado."), std::string::npos);
        // The forced copy reads every table row by row, so nothing is lost on a sound file.
        EXPECT_EQ(log.find("perdidos"), std::string::npos);
    }
    // The repair asks for the forced copy itself.
    std::string log;
    bool autoClosed = false;
    bool alert = false;
    setBuildWindowFactory([&] {
        auto window = std::make_unique<ScriptedWindow>(false, log, autoClosed);
        window->alertOut = &alert;
        return window;
    });
    // The window is created without the forced flag, yet the alert must still be raised.
    EXPECT_TRUE(CREARTABLAS({dir.file("Murvex.db"), {}}, true, false, false, true));
    EXPECT_TRUE(alert);
    // Headless, without a window.
    setBuildWindowFactory({});
    EXPECT_TRUE(CREARTABLAS({dir.file("Murvex.db"), {}}));
    // With no factory the build runs without a window and still leaves a .bak copy.
    EXPECT_TRUE(std::filesystem::exists(dir.file("Murvex.bak")));
}

TEST_F(BuildWindowTest, ModulePasswordGoesToSqliteSourcesOnly)
{
    ASSERT_TRUE(CREARTABLAS({dir.file("Murvex.db"), {}}));
    ModulePtr main = MAINMODULE();
    // Without a source, SetPassword only reports whether the password source yields a key; with an
    // empty key it reports false.
    EXPECT_TRUE(main->SetPassword(nullptr));

    TSQLiteDataSource withKey(dir.file("Murvex.db"));
    EXPECT_TRUE(main->SetPassword(&withKey));
    ASSERT_TRUE(withKey.Connect());
    // Only a source given the module's password reads the built file, whose VersionDB table is
    // empty here.
    EXPECT_EQ(withKey.QueryValue("SELECT count(*) FROM VersionDB").number(), 0);

    TSQLiteDataSource withoutKey(dir.file("Murvex.db"));
    ASSERT_TRUE(withoutKey.Connect());
    try {
        withoutKey.QueryValue("SELECT count(*) FROM VersionDB");
        ADD_FAILURE() << "read without the password";
    } catch (const ErrorObject &error) {
        // Subcode 26 is SQLite's "not a database", which is what a keyed file looks like without
        // its key.
        EXPECT_EQ(error.subcode, 26);
    }

    // A plain file is encrypted in place with the module's password.
    TSQLiteDataSource plain(dir.file("plain.db"));
    ASSERT_TRUE(plain.Connect());
    plain.Execute("CREATE TABLE t(x)");
    plain.Execute("INSERT INTO t VALUES(7)");
    // Encrypt rewrites the open plain file in place. Reopening it with the module's password and
    // reading 7 shows the row survived.
    main->Encrypt(&plain);
    plain.Disconnect();
    TSQLiteDataSource reopened(dir.file("plain.db"));
    main->SetPassword(&reopened);
    ASSERT_TRUE(reopened.Connect());
    EXPECT_EQ(reopened.QueryValue("SELECT x FROM t").number(), 7);

    TMurvexModule::setPasswordSource([] { return std::string(); });
    EXPECT_FALSE(main->SetPassword(nullptr));
    EXPECT_FALSE(main->SetPassword(&reopened));
}

TEST(FileLock, SharedHoldersKeepAnExclusiveOneOut)
{
    TempDir dir;
    const std::string path = dir.file("Murvex.db");
    std::ofstream(path) << "x";
    FileLock first, second, writer;
    // Two shared holders keep an exclusive lock out until both release. An exclusive holder then
    // keeps a shared one out.
    EXPECT_TRUE(first.lockShared(path));
    EXPECT_TRUE(second.lockShared(path));
    EXPECT_FALSE(writer.lockExclusive(path));
    first.release();
    second.release();
    EXPECT_TRUE(writer.lockExclusive(path));
    EXPECT_FALSE(first.lockShared(path));
    // Erasing while locked: a newcomer gets a fresh file, never the old lock.
    writer.release(true);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(first.lockShared(path));
    // With its second argument true, lockExclusive succeeds on the erased path where lockShared
    // failed.
    EXPECT_TRUE(first.lockExclusive(path, true));
}
