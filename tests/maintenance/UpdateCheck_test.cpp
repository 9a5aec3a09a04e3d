/*
 * Tests the maintenance update check: which step a server build and a login date lead to, the
 * price-list information download and the offer it makes, and the program and price-list download
 * flows. Each fixture test serves files from the served folder through a TestServer and points
 * maintenanceSettings() at its URLs, or at refusedUrl to force a failed connection. The fixture
 * pins the installed build at 100 and collects program and price-list offers in its own members,
 * so the tests assert on programOffers and offers. Flows are started with accept(), polled with
 * waitUntil until they leave Downloading, and only then install() is called.
 */
#include "MaintenanceFixture.h"
#include "TestServer.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/Dates.h"
#include "common/IniFile.h"
#include "maintenance/FileDownload.h"
#include "maintenance/PriceListCheck.h"
#include "maintenance/PriceListInstaller.h"
#include "maintenance/ProgramUpdate.h"
#include "maintenance/UpdateFlow.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

// Installed build is 100 and today is day. A server build above it (101) offers the program
// whatever the login date, even 2020. An equal or lower build (100, 99) checks the price list when
// the login is today or later, and does nothing for an earlier login (the 13th) or an empty Date.
TEST(UpdateStep, NewerBuildOffersTheProgramOtherwiseTheLoginDateDecides)
{
    const Date day = makeDate(2026, 12, 14);
    const struct
    {
        double serverBuild;
        Date login;
        UpdateStep step;
    } cases[] = {
        {101, day, UpdateStep::OfferProgram},
        {101, makeDate(2020, 1, 1), UpdateStep::OfferProgram},
        {100, day, UpdateStep::CheckPriceList},
        {100, makeDate(2026, 12, 15), UpdateStep::CheckPriceList},
        {99, day, UpdateStep::CheckPriceList},
        {100, makeDate(2026, 12, 13), UpdateStep::Nothing},
        {100, Date{}, UpdateStep::Nothing},
    };
    for (const auto &c : cases)
        EXPECT_EQ(updateStep(c.serverBuild, 100, c.login, day), c.step) << c.serverBuild << " " << DTOC(c.login);
}

namespace {

// Shared setup for the flow tests: hooks replace the program build and both offer dialogs with
// counters, so no window opens.
class UpdateCheck : public PriceListUpdateTest
{
protected:
    void SetUp() override
    {
        PriceListUpdateTest::SetUp();
        // Pinned at 100 so that a served build of 101 counts as newer and 100 does not.
        maintenanceHooks().programBuild = [] { return 100; };
        maintenanceHooks().offerProgramUpdate = [this] { ++programOffers; };
        maintenanceHooks().offerPriceList = [this](const PriceListInfo &info) { offers.push_back(info); };
    }

    // A test may leave an information download running; waiting until it ends keeps it from
    // finishing after the base fixture's TearDown.
    void TearDown() override
    {
        if (FileDownload *running = priceListInfoDownload()) {
            waitUntil([] { return priceListInfoDownload() == nullptr; });
            (void)running;
        }
        PriceListUpdateTest::TearDown();
    }

    // Content of the information file, e.g. versionLine(13, d) gives "[VERSION] Version 1.13 (" +
    // DTOC(d) + ")" and a notes line, with CRLF endings; offers read version 13 from it.
    static std::string versionLine(int version, Date date)
    {
        return "[VERSION] Version 1." + std::to_string(version) + " (" + DTOC(date) + ")\r\nNotas de la lista\r\n";
    }

    // Sets the file's modification time to noon of date, which is what makes a local information
    // file count as new or old.
    void setFileDate(const std::string &path, Date date)
    {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const YMD ymd = dateParts(date);
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(ymd.year, ymd.month, ymd.day), QTime(12, 0)),
                                  QFileDevice::FileModificationTime));
    }

    // Returns false when the page is never reached within waitUntil's limit, so callers can ASSERT
    // on it.
    bool waitForFlowPage(UpdateFlow &flow, int page) { return waitUntil([&] { return flow.page() == page; }); }

    int programOffers = 0;
    std::vector<PriceListInfo> offers;
};

}  // namespace

// The entry point is called by name with the version text, the build and the login date, in that
// order.
TEST_F(UpdateCheck, EntryPointOffersTheProgramOrChecksThePriceListByName)
{
    registerMaintenanceFunctions();
    writeFile(served + "/Tarifas.txt", versionLine(13, today()));
    TestServer server(served);
    maintenanceSettings().priceListInfoUrl = server.url("Tarifas.txt");

    // Build 101 offers the program at once and starts no information download.
    FUNCEXECUTE("MURVEXUPDATE", {Value("1.101"), Value(101), Value(today())});
    EXPECT_EQ(programOffers, 1);
    EXPECT_EQ(priceListInfoDownload(), nullptr);

    const Date yesterday{today().day - 1};
    FUNCEXECUTE("MURVEXUPDATE", {Value("1.100"), Value(100), Value(yesterday)});
    EXPECT_EQ(priceListInfoDownload(), nullptr) << "a login date before today checks nothing";

    // Build 100 with today's login starts the download; once it delivers the offer for version 13
    // the running download is gone again.
    FUNCEXECUTE("MURVEXUPDATE", {Value("1.100"), Value(100), Value(today())});
    EXPECT_EQ(programOffers, 1);
    ASSERT_NE(priceListInfoDownload(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !offers.empty(); }));
    EXPECT_EQ(offers.front().version, 13);
    EXPECT_EQ(priceListInfoDownload(), nullptr);
}

// A local information file modified after today is taken as current, so the refused URL is never
// contacted and the offer comes straight from it.
TEST_F(UpdateCheck, InformationFileDatedAfterTodayIsReadWithoutADownload)
{
    maintenanceSettings().priceListInfoUrl = TestServer::refusedUrl("Tarifas.txt");
    writeFile(file("Tarifas.txt"), versionLine(13, today()));
    setFileDate(file("Tarifas.txt"), Date{today().day + 1});

    ACTUALIZARTARIFAS();

    EXPECT_EQ(priceListInfoDownload(), nullptr);
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].version, 13);
}

// While one information download runs a second call returns the same one, and the UPDATE entry
// "13" = "no" in Murvex.cfg stops the offer of that version though the file is still replaced.
TEST_F(UpdateCheck, OneInformationDownloadAtATimeAndTheMarkSuppressesTheOffer)
{
    writeFile(served + "/Tarifas.txt", versionLine(13, today()));
    TestServer server(served);
    maintenanceSettings().priceListInfoUrl = server.url("Tarifas.txt");
    writeFile(file("Tarifas.txt"), versionLine(99, today()));  // an old copy dated today: fetched again
    IniFile(folder() + "/Murvex.cfg").SetEntry("UPDATE", "13", "no");

    ACTUALIZARTARIFAS();
    FileDownload *first = priceListInfoDownload();
    ASSERT_NE(first, nullptr);
    // Called while the first download is running; it must not start another.
    ACTUALIZARTARIFAS();
    EXPECT_EQ(priceListInfoDownload(), first);

    ASSERT_TRUE(waitUntil([] { return priceListInfoDownload() == nullptr; }));
    EXPECT_TRUE(offers.empty()) << "version 13 is marked as not wanted";
    EXPECT_EQ(readFile(file("Tarifas.txt")), versionLine(13, today()));

    // An empty entry clears the mark, so the next check offers version 13.
    IniFile(folder() + "/Murvex.cfg").SetEntry("UPDATE", "13", "");
    ACTUALIZARTARIFAS();
    ASSERT_TRUE(waitUntil([&] { return !offers.empty(); }));
}

// A refused connection ends the download with no offer.
TEST_F(UpdateCheck, FailedInformationDownloadEndsSilently)
{
    maintenanceSettings().priceListInfoUrl = TestServer::refusedUrl("Tarifas.txt");
    ACTUALIZARTARIFAS();
    ASSERT_TRUE(waitUntil([] { return priceListInfoDownload() == nullptr; }));
    EXPECT_TRUE(offers.empty());
}

// The served script writes "instalado" into its first argument; the command puts the downloaded
// installer in place of {instalador} and passes ran.txt.
TEST_F(UpdateCheck, SelfUpdateDownloadsChecksAndRunsTheConfiguredCommand)
{
    writeFile(served + "/MurvexInstalar.run", "#!/bin/sh\necho instalado > \"$1\"\n");
    publishChecksum(served + "/MurvexInstalar.run");
    TestServer server(served);
    maintenanceSettings().installerUrl = server.url("MurvexInstalar.run");
    maintenanceSettings().installCommand = "{instalador} " + file("ran.txt");

    ProgramUpdateFlow flow;
    // Filled from the totalLength signal; a positive value shows the download length was reported.
    qint64 total = 0;
    QObject::connect(&flow, &UpdateFlow::totalLength, [&](qint64 bytes) { total = bytes; });
    flow.accept();
    EXPECT_EQ(flow.page(), UpdateFlow::Downloading);
    ASSERT_TRUE(waitUntil([&] { return flow.page() != UpdateFlow::Downloading; }));
    ASSERT_EQ(flow.page(), UpdateFlow::Ready) << flow.errorText();
    EXPECT_GT(total, 0);

    // install() reaches the fixture's ended counter once; the script may still be running, hence
    // the wait on ran.txt.
    EXPECT_TRUE(flow.install());
    EXPECT_EQ(ended, 1);
    ASSERT_TRUE(waitUntil([&] { return readFile(file("ran.txt")) == "instalado\n"; }));
}

// Three failures: a published checksum of other bytes, a missing file (404) and a refused
// connection. Each must end on Failed with its text and leave nothing run or downloaded.
TEST_F(UpdateCheck, SelfUpdateStopsAtTheErrorPage)
{
    writeFile(served + "/MurvexInstalar.run", "#!/bin/sh\necho instalado > \"$1\"\n");
    // Checksum file in the "hex, two spaces, name" form, but computed over different bytes.
    writeFile(served + "/MurvexInstalar.run.sha256", sha256Hex("otro instalador") + "  MurvexInstalar.run\n");
    TestServer server(served);
    maintenanceSettings().installCommand = "{instalador} " + file("ran.txt");

    const struct
    {
        std::string url;
        std::string words;
    } cases[] = {
        {server.url("MurvexInstalar.run"), "suma de comprobación"_ansi},
        {server.url("NoExiste.run"), "HTTP 404"},
        {TestServer::refusedUrl("MurvexInstalar.run"), "rechazado la conexión"_ansi},
    };
    for (const auto &c : cases) {
        maintenanceSettings().installerUrl = c.url;
        ProgramUpdateFlow flow;
        flow.accept();
        ASSERT_TRUE(waitForFlowPage(flow, UpdateFlow::Failed)) << c.url;
        EXPECT_NE(flow.errorText().find(c.words), std::string::npos) << flow.errorText();
        EXPECT_FALSE(flow.install()) << "nothing unchecked is run";
    }
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file("ran.txt"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file("MurvexInstalar.run"))));
}

// The downloaded installer is replaced after Ready, so install() must check it again, fall to
// Failed and run nothing.
TEST_F(UpdateCheck, InstallerChangedAfterTheDownloadIsNotRun)
{
    writeFile(served + "/MurvexInstalar.run", "#!/bin/sh\necho instalado > \"$1\"\n");
    publishChecksum(served + "/MurvexInstalar.run");
    TestServer server(served);
    maintenanceSettings().installerUrl = server.url("MurvexInstalar.run");
    maintenanceSettings().installCommand = "{instalador} " + file("ran.txt");

    ProgramUpdateFlow flow;
    flow.accept();
    ASSERT_TRUE(waitForFlowPage(flow, UpdateFlow::Ready)) << flow.errorText();
    writeFile(file("MurvexInstalar.run"), "#!/bin/sh\necho otro > \"$1\"\n");
    EXPECT_FALSE(flow.install());
    EXPECT_EQ(flow.page(), UpdateFlow::Failed);
    EXPECT_EQ(ended, 0);
}

TEST_F(UpdateCheck, PriceListUpdateInstallsAndRecordsTheVersion)
{
    // One thousand bytes past unpackChunkSize, so the unpacking takes more than one chunk.
    const std::string database = priceListDatabase(unpackChunkSize + 1000, 7);
    writeZip(served + "/Tarifas.zip", {{"tarifas.db", database}});
    publishChecksum(served + "/Tarifas.zip");
    TestServer server(served);
    maintenanceSettings().priceListArchiveUrl = server.url("Tarifas.zip");
    writeFile(file("Tarifas.db"), "old database");

    PriceListUpdateFlow flow({13, today()});
    flow.accept();
    ASSERT_TRUE(waitForFlowPage(flow, UpdateFlow::Ready)) << flow.errorText();
    EXPECT_TRUE(flow.install()) << flow.errorText();

    EXPECT_EQ(readFile(file("Tarifas.db")), database);
    EXPECT_EQ(config.version, 13);
    EXPECT_EQ(closed, 1);
    // Once version 13 is recorded it is no longer offered.
    EXPECT_FALSE(priceListOffered({13, today()}, config.version, config.lastLogin, ""));
}

// Nothing named Tarifas.zip is served, so the download gets HTTP 404; the old database and the
// recorded version 12 must stay.
TEST_F(UpdateCheck, PriceListDownloadFailureShowsTheErrorPage)
{
    TestServer server(served);
    maintenanceSettings().priceListArchiveUrl = server.url("Tarifas.zip");
    writeFile(file("Tarifas.db"), "old database");

    PriceListUpdateFlow flow({13, today()});
    flow.accept();
    ASSERT_TRUE(waitForFlowPage(flow, UpdateFlow::Failed));
    EXPECT_NE(flow.errorText().find("HTTP 404"), std::string::npos) << flow.errorText();
    EXPECT_FALSE(flow.install());
    EXPECT_EQ(readFile(file("Tarifas.db")), "old database");
    EXPECT_EQ(config.version, 12);
}
