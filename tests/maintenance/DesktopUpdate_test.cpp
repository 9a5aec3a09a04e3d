/*
 * Tests the desktop update check. First come the rules that compare version strings and decide
 * when the version file is due, then whole checks against a local test server that serves a
 * version file, an installer and its published checksum. The fixture replaces the update
 * singleton's outward hooks (notices, program version, install dialog, main-form closing,
 * installer run, stop boxes) with recorders, so each test reads what was shown, asked and started.
 * Checks run in the background, so tests poll with waitUntil until a notice appears or
 * downloading() turns false. TearDown waits the same way before resetting the singleton.
 */
#include "MaintenanceFixture.h"
#include "TestServer.h"
#include "common/CallByName.h"
#include "common/Dates.h"
#include "common/IniFile.h"
#include "common/UserMessages.h"
#include "maintenance/DesktopUpdate.h"
#include "maintenance/ProgramUpdate.h"
#include "maintenance/TActualizar.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace W = DesktopUpdateWords;

TEST(DesktopUpdateRules, VersionsComparedAsNumbers)
{
    // Versions are compared part by part as numbers, so 10.00 is newer than 9.05 although it sorts
    // lower as text.
    const struct { const char *offered, *own; bool newer; } cases[] = {
        {"10.00", "9.05", true}, {"9.05", "10.00", false}, {"1.10", "1.09", true},
        {"1.09", "1.10", false}, {"1.05", "1.05", false},  {"2.00", "1.99", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isNewerVersion(c.offered, c.own), c.newer) << c.offered << " " << c.own;
    // ownUpdateVersion keeps the first two parts and pads the second to two digits: 9.5.2 becomes
    // 9.05 and 1.0.0 becomes 1.00.
    EXPECT_EQ(ownUpdateVersion("1.0.0"), "1.00");
    EXPECT_EQ(ownUpdateVersion("9.5.2"), "9.05");
    EXPECT_EQ(ownUpdateVersion("3.12"), "3.12");
    // The whole major number: a program at version 10 is not offered 9.05.
    EXPECT_EQ(ownUpdateVersion("10.2.0.1"), "10.02");
    EXPECT_FALSE(isNewerVersion("9.05", ownUpdateVersion("10.2.0.1")));
    EXPECT_TRUE(isNewerVersion("10.03", ownUpdateVersion("10.2.0.1")));
    // The version is read only after the [VERSION] marker; without the marker the result is empty.
    EXPECT_EQ(offeredVersion("[VERSION] Version 10.00 (14/12/2026)\r\nMejoras"), "10.00");
    EXPECT_EQ(offeredVersion("Version 10.00"), "");
    DesktopUpdate::instance().reset();
    // Given a bare program name, SETUPDATEURL builds three addresses from the word bases: the
    // lower-cased name plus .txt for the version file, the installer name unchanged, and a fixed
    // .htm page.
    const List built = DesktopUpdate::instance().SETUPDATEURL(Value("MurvexW"), "MurvexSetup.run");
    EXPECT_EQ(built.at(0).text(), std::string(W::versionBase) + "murvexw.txt");
    EXPECT_EQ(built.at(1).text(), std::string(W::installerBase) + "MurvexSetup.run");
    EXPECT_EQ(built.at(2).text(), std::string(W::versionBase) + "murvex.htm");
}

TEST(DesktopUpdateRules, FrequencyDecidesWhenTheVersionFileIsFetched)
{
    const Date day = makeDate(2026, 12, 14);
    // A file is due once it is strictly older than the period. On a weekly check a 7-day-old file
    // is not due but an 8-day-old one is; monthly needs 31 days.
    const struct { int frequency; int daysOld; bool manual; bool due; } cases[] = {
        {1, 0, false, false}, {1, 1, false, true},   // daily
        {2, 3, false, false}, {2, 7, false, false}, {2, 8, false, true},  // weekly
        {3, 29, false, false}, {3, 30, false, false}, {3, 31, false, true},  // monthly
        {2, 3, true, true},                           // a manual check always fetches
    };
    // Each file date is the reference day number minus the file's age in days.
    for (const auto &c : cases)
        EXPECT_EQ(versionFileDue(c.manual, Date{day.day - c.daysOld}, c.frequency, day), c.due)
            << c.frequency << " " << c.daysOld << " " << c.manual;
    EXPECT_TRUE(versionFileDue(false, Date{}, 3, day));  // no file yet
}

namespace {

// A notice surface that only logs the kind of each show() and remove() (remove logged as None),
// and keeps the last click callback so a test can press the notice.
class RecordedNotices : public UpdateNotices
{
public:
    explicit RecordedNotices(std::vector<Kind> &shown) : m_shown(shown) {}
    void show(Kind kind, const std::string &, const std::string &, const std::function<void()> &onClick) override
    {
        m_shown.push_back(kind);
        click = onClick;
    }
    void remove() override { m_shown.push_back(None); }
    std::function<void()> click;

private:
    std::vector<Kind> &m_shown;
};

class DesktopUpdateCheck : public MaintenanceTest
{
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        // The folder the test server serves from, inside the test's own folder.
        served = file("served");
        QDir().mkpath(QString::fromStdString(served));
        update().reset();
        auto recorder = std::make_unique<RecordedNotices>(shown);
        notices = recorder.get();
        update().notices = std::move(recorder);
        // 9.5.0 gives the own update version 9.05, so a served 10.00 is newer and a served 9.05 is
        // not.
        update().programVersion = [] { return std::string("9.5.0"); };
        // The install dialog records the notes it was given and returns dialogAnswer, which is 1
        // unless a test changes it.
        update().installDialog = [this](const std::string &notes) {
            dialogNotes = notes;
            return dialogAnswer;
        };
        update().closeMainForm = [] { return true; };
        // Installer runs are only recorded, never executed.
        update().runInstaller = [this](const std::string &installer, std::string *) {
            started.push_back(installer);
            return true;
        };
        // Stop boxes are collected instead of shown; TearDown puts the earlier handler back.
        previousStop = setStopBoxHandler([this](const std::string &text, const std::string &) { stops.push_back(text); });
    }
    void TearDown() override
    {
        // The reset must not happen while a background download is still running.
        waitUntil([] { return !DesktopUpdate::instance().downloading(); });
        setStopBoxHandler(previousStop);
        update().reset();
        MaintenanceTest::TearDown();
    }
    static DesktopUpdate &update() { return DesktopUpdate::instance(); }

    void serve(const std::string &version)
    {
        // Writes a version file in the CRLF layout that offeredVersion parses, plus an installer
        // and its checksum file so a checked download can pass.
        writeFile(served + "/murvex.txt", "[VERSION] Version " + version + " (14/12/2026)\r\n- Mejoras\r\n");
        writeFile(served + "/MurvexSetup.run", "#!/bin/sh\necho instalado\n");
        publishChecksum(served + "/MurvexSetup.run");
    }
    void pointAt(const TestServer &server)
    {
        update().SETUPDATEURL(
            Value(List{server.url("murvex.txt"), server.url("MurvexSetup.run"), server.url("murvex.htm")}));
    }
    bool readyShown() { return waitUntil([&] { return !shown.empty() && shown.back() == UpdateNotices::Ready; }); }
    // Back-dates the local version file's modification time so the frequency rule sees it as that
    // many days old.
    void setVersionFileDate(int daysOld)
    {
        QFile f(QString::fromStdString(file(W::versionFile)));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-daysOld), QFileDevice::FileModificationTime));
    }

    std::string served;
    std::vector<UpdateNotices::Kind> shown;
    RecordedNotices *notices = nullptr;
    std::vector<std::string> stops, started;
    std::string dialogNotes;
    int dialogAnswer = 1;
    StopBoxHandler previousStop;
};

}  // namespace

TEST_F(DesktopUpdateCheck, ManualCheckFetchesVerifiesAndOffersTheInstall)
{
    serve("10.00");
    TestServer server(served);
    // As the module's update operation calls it: the addresses, then the check, by name.
    registerMaintenanceFunctions();
    const Value addresses = FUNCEXECUTE("SETUPDATEURL", {server.url("murvex.txt"), server.url("MurvexSetup.run"),
                                                         server.url("murvex.htm")});
    EXPECT_EQ(addresses.at(1).text(), server.url("MurvexSetup.run"));
    // The first argument true makes this a manual check; the other two are the program name and
    // the installer name.
    FUNCEXECUTE("ACTUALIZAR", {true, "Murvex", "MurvexSetup.run"});
    ASSERT_FALSE(shown.empty());
    // The Searching notice is recorded before the background fetch ends.
    EXPECT_EQ(shown.front(), UpdateNotices::Searching);
    ASSERT_TRUE(readyShown()) << (stops.empty() ? "" : stops.front());
    EXPECT_TRUE(stops.empty());
    EXPECT_EQ(update().offered(), "10.00");
    // The state file marks 10.00 as ready, and the verified installer has replaced its .tmp
    // download.
    EXPECT_EQ(update().stateEntry("10.00"), W::readyValue);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file("MurvexSetup.run"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file("MurvexSetup.tmp"))));

    // A click on the notice shows the notes; installing records the date and runs it.
    notices->click();
    EXPECT_NE(dialogNotes.find("- Mejoras\n"), std::string::npos);
    // The notes reach the dialog with the carriage returns removed from the line ends.
    EXPECT_EQ(dialogNotes.find('\r'), std::string::npos);
    // Installing replaces the ready mark with today's date.
    EXPECT_EQ(update().stateEntry("10.00"), DTOC(today()));
    EXPECT_EQ(started, std::vector<std::string>{file("MurvexSetup.run")});
}

TEST_F(DesktopUpdateCheck, AnInstallerChangedSinceItsDownloadDoesNotRun)
{
    serve("10.00");
    TestServer server(served);
    pointAt(server);
    update().ACTUALIZAR(true, "Murvex", "MurvexSetup.run");
    ASSERT_TRUE(readyShown());
    // Rewriting the installer after its checksum was verified means the click finds different
    // content. The click then refuses to start it and raises exactly one stop box.
    writeFile(file("MurvexSetup.run"), "#!/bin/sh\necho otro\n");
    notices->click();
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(stops.size(), 1u);
}

TEST_F(DesktopUpdateCheck, UnsignedInstallerIsRefused)
{
    serve("10.00");
    // Without the .sha256 file the checksum request gets a 404, which counts as a missing file: no
    // box, no installer and no ready state.
    QFile::remove(QString::fromStdString(served + "/MurvexSetup.run.sha256"));
    TestServer server(served);
    pointAt(server);
    update().ACTUALIZAR(true, "Murvex", "MurvexSetup.run");
    // The version file, then the installer whose checksum is missing (a 404: silent).
    ASSERT_TRUE(waitUntil([&] { return !update().offered().empty() && !update().downloading(); }));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file("MurvexSetup.run"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file("MurvexSetup.tmp"))));
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), UpdateNotices::Ready) == shown.end());
    EXPECT_EQ(update().stateEntry("10.00"), "");
}

TEST_F(DesktopUpdateCheck, UpToDateOnlySaidWhenAskedFor)
{
    serve("9.05");
    TestServer server(served);
    pointAt(server);
    update().ACTUALIZAR(true, "Murvex", "MurvexSetup.run");
    ASSERT_TRUE(waitUntil([&] { return shown.size() >= 2; }));
    EXPECT_EQ(shown.back(), UpdateNotices::UpToDate);
    shown.clear();
    setVersionFileDate(2);
    // On an automatic check the same version must not produce the UpToDate notice.
    update().ACTUALIZAR(false, "Murvex", "MurvexSetup.run");
    ASSERT_TRUE(waitUntil([&] { return !update().downloading(); }));
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), UpdateNotices::UpToDate) == shown.end());
}

TEST_F(DesktopUpdateCheck, MissingFilesAreSilentOtherErrorsAreShown)
{
    TestServer server(served);  // serves nothing: 404
    pointAt(server);
    update().ACTUALIZAR(true, "Murvex", "MurvexSetup.run");
    ASSERT_TRUE(waitUntil([&] { return !update().downloading(); }));
    EXPECT_TRUE(stops.empty());

    // A refused connection is an error other than a missing file, so it raises a stop box.
    update().SETUPDATEURL(Value(List{TestServer::refusedUrl("murvex.txt"), TestServer::refusedUrl("x"), ""}));
    update().ACTUALIZAR(true, "Murvex", "MurvexSetup.run");
    ASSERT_TRUE(waitUntil([&] { return !stops.empty(); }));
}

TEST_F(DesktopUpdateCheck, WeeklyCheckOfARecentFileShowsTheReadyInstallerAtOnce)
{
    serve("10.00");
    // A three-day-old version file on a weekly check (frequency 2, set below) is not due. The
    // refused addresses are therefore never contacted, and the stored state decides what is shown.
    writeFile(file(W::versionFile), "[VERSION] Version 10.00 (14/12/2026)\r\n");
    setVersionFileDate(3);
    writeFile(file("MurvexSetup.run"), "ya descargado");
    update().SETUPDATEURL(Value(List{TestServer::refusedUrl("murvex.txt"), TestServer::refusedUrl("x"), ""}));
    IniFile state(file("_Murvex.upd"));
    state.SetEntry("UPDATE", W::frequencyKey, 2);
    state.SetEntry("UPDATE", "10.0", W::readyValue);
    update().ACTUALIZAR(false, "Murvex", "MurvexSetup.run");
    EXPECT_FALSE(update().downloading());  // nothing fetched: the refused server is never asked
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), UpdateNotices::Ready);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file("MurvexSetup.run"))));

    // Switched off, an automatic check does nothing at all.
    IniFile(update().stateFile()).SetEntry("UPDATE", W::enabledKey, false);
    shown.clear();
    update().ACTUALIZAR(false, "Murvex", "MurvexSetup.run");
    EXPECT_TRUE(shown.empty());
}

TEST_F(DesktopUpdateCheck, InstallDialogLaterAndCancel)
{
    update().ACTUALIZAR(false, "Murvex", "MurvexSetup.run");  // names only; nothing served
    waitUntil([] { return !DesktopUpdate::instance().downloading(); });
    stops.clear();
    writeFile(file(W::versionFile), "[VERSION] Version 10.00 (14/12/2026)\r\nNotas\r\n");
    // Reads the version file just written, so 10.00 becomes the offered version the dialog's
    // buttons record state for.
    update().PROCESARTXT(true);

    auto *dialog = new TActualizar;
    dialog->oMejoras->setPlainText("Notas");
    int asked = 0;
    // ask answers No on the first call and Yes on every later one, counting the calls in asked.
    dialog->ask = [&](const std::string &) { return ++asked > 1; };
    dialog->Show();
    dialog->grab().save(QString(TEST_BINARY_DIR) + "/install_dialog.png");
    dialog->BtnCancelClick();  // answered No: nothing changes
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(dialog->isVisible());
    // Later keeps the installer marked as ready.
    dialog->BtnLaterClick();
    EXPECT_EQ(update().stateEntry("10.00"), W::readyValue);

    auto *second = new TActualizar;
    second->ask = [&](const std::string &) { return ++asked > 1; };
    second->Show();
    second->BtnCancelClick();  // answered Yes
    EXPECT_EQ(asked, 2);
    // A confirmed cancel marks the version as cancelled and removes the notice, which is logged as
    // None.
    EXPECT_EQ(update().stateEntry("10.00"), W::cancelledValue);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), UpdateNotices::None);
}
