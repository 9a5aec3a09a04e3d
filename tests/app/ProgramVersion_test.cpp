// The program's version comes from the build: the running program, the side menu, the
// database's version rows and the self-update's comparison all see it.
#include "app/ProgramVersion.h"

#include "common/AnsiLiteral.h"
#include "common/ApplicationInfo.h"
#include "common/CallByName.h"
#include "common/Dates.h"
#include "common/ProgramName.h"
#include "data/DataSource.h"
#include "data/Empresas.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"
#include "data/SQLiteDataSource.h"
#include "kit/TLabel.h"
#include "maintenance/FileDownload.h"
#include "maintenance/MaintenanceHooks.h"
#include "maintenance/MaintenanceSettings.h"
#include "maintenance/PriceListCheck.h"
#include "scanner/Principal.h"
#include "scanner/ScannerGlobals.h"
#include "scanner/Start.h"
#include "serverlink/MurvexConnection.h"
#include "tests/support/OwnProgramFolder.h"
#include "tests/support/TempDir.h"
#include "touch/TMenuLateral.h"
#include "tests/app/ScannerStart.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <fstream>
#include <sys/stat.h>

namespace {

bool noConnectionTest(bool, bool) { return false; }

Rows versionRows(TDataSource &db) { return db.QueryArray("SELECT Modulo, Version FROM VersionDB"); }

class ProgramVersionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareScannerStart(m_dir);
        setStartConnectionTest(noConnectionTest);
        resetMurvexTest();
        setProgramVersion();
    }

    void TearDown() override
    {
        if (OPRINCIPAL)
            OPRINCIPAL->Close(true, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OEMPRESA.reset();
        setStartConnectionTest(nullptr);
        resetModuleRegistry();
    }

    OwnProgramFolder m_dir;
};

}  // namespace

TEST_F(ProgramVersionTest, TheRunningProgramCarriesTheBuildsVersion)
{
    EXPECT_EQ(applicationVersion(), MURVEX_VERSION);
    EXPECT_GT(MURVEX_BUILD, 0);
    EXPECT_EQ(programBuildNumber(), MURVEX_BUILD);
    ASSERT_FALSE(APPVERSION().empty());

    ASSERT_TRUE(START(QStringList{}));
    const Rows rows = versionRows(*ODB);
    ASSERT_FALSE(rows.empty());
    for (const Row &row : rows)
        EXPECT_EQ(row[1].toString(), APPVERSION()) << row[0].toString();

    ASSERT_TRUE(OPRINCIPAL);
    OPRINCIPAL->BtnMenuClick();
    ASSERT_TRUE(OPRINCIPAL->oSideMenu);
    EXPECT_EQ(OPRINCIPAL->oSideMenu->oLabel2->cCaption(), "Versión "_ansi + std::string(MURVEX_VERSION));
}

TEST_F(ProgramVersionTest, OnlyANewerServerBuildOffersTheProgramAnEqualOneChecksThePriceList)
{
    ASSERT_TRUE(START(QStringList{}));
    int offers = 0;
    maintenanceHooks().offerProgramUpdate = [&] { ++offers; };
    // Nothing listens there: the check starts its download, which then fails quietly.
    maintenanceSettings().priceListInfoUrl = "http://127.0.0.1:1/Tarifas.txt";

    FUNCEXECUTE("MURVEXUPDATE", {Value("1.00"), Value(double(MURVEX_BUILD)), Value(today())});
    EXPECT_EQ(offers, 0);
    EXPECT_NE(priceListInfoDownload(), nullptr) << "the price-list check did not run";
    for (QDeadlineTimer deadline(20000); priceListInfoDownload() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    FUNCEXECUTE("MURVEXUPDATE", {Value("1.00"), Value(double(MURVEX_BUILD + 1)), Value(today())});
    EXPECT_EQ(offers, 1);
    maintenanceHooks().offerProgramUpdate = nullptr;
}

// The executable itself, started as a user starts it on a display of its own: its first
// start builds the company database (the build window waits for "Continuar") with the
// build's version in the version rows.
TEST(ProgramExecutable, ItsFirstStartRecordsTheBuildsVersion)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";

    TempDir dir;
    const std::string folder = dir.file("data/Murvex");
    ::mkdir(dir.file("config").c_str(), 0700);
    ::mkdir(dir.file("data").c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    std::ofstream(folder + "/Murvex.key")
        << "CompanyPassword=Clave-Programa-Real\nHashKey=0123456789ABCDEF\nServerKey=clave-compartida\n";
    ::chmod((folder + "/Murvex.key").c_str(), 0600);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("DISPLAY", display.name());
    environment.insert("HOME", QString::fromStdString(dir.path()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.file("config")));
    environment.insert("XDG_DATA_HOME", QString::fromStdString(dir.file("data")));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setStandardErrorFile(QString::fromStdString(dir.file("murvex.err")));
    program.start(QStringLiteral(MURVEX_EXECUTABLE), {});
    ASSERT_TRUE(program.waitForStarted());

    // The build window shows its log and waits: "Continuar" has the focus.
    QString buildWindow;
    for (QDeadlineTimer deadline(60000); buildWindow.isEmpty() && !deadline.hasExpired();) {
        QThread::msleep(200);
        buildWindow = display.xdotool({"search", "--name", "Creando tablas"}).section('\n', 0, 0);
    }
    ASSERT_FALSE(buildWindow.isEmpty()) << "no build window; see " << dir.file("murvex.err");

    // "Continuar" takes the key only once the build is done: until then the button is
    // greyed and the key is ignored, so the key is pressed again, as a person would, while
    // the window is still there and the version rows are not.
    Rows rows;
    QDeadlineTimer nextPress(0);
    for (QDeadlineTimer deadline(60000); rows.empty() && !deadline.hasExpired();) {
        if (nextPress.hasExpired()) {
            display.xdotool({"windowfocus", "--sync", buildWindow, "key", "Return"});
            nextPress.setRemainingTime(2000);
        }
        QThread::msleep(200);
        if (!QFile::exists(QString::fromStdString(folder + "/Murvex.db")))
            continue;
        TSQLiteDataSource db(folder + "/Murvex.db", "Clave-Programa-Real");
        db.lAbortOnErrors = false;
        if (db.Connect() && db.File("VersionDB"))
            rows = versionRows(db);
    }
    ::kill(pid_t(program.processId()), SIGKILL);
    program.waitForFinished(10000);

    ASSERT_FALSE(rows.empty()) << "no version rows; see " << dir.file("murvex.err");
    setProgramVersion();
    for (const Row &row : rows) {
        EXPECT_FALSE(row[1].toString().empty()) << row[0].toString();
        EXPECT_EQ(row[1].toString(), APPVERSION()) << row[0].toString();
    }
}
