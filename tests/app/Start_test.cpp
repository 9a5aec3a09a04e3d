#include "scanner/Start.h"

#include "common/CallByName.h"
#include "common/ProgramName.h"
#include "data/DataSource.h"
#include "data/Empresas.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"
#include "data/SQLDataset.h"
#include "scanner/Principal.h"
#include "scanner/ScannerGlobals.h"
#include "serverlink/MurvexConnection.h"
#include "tests/support/OwnProgramFolder.h"
#include "touch/TMetroMsg.h"
#include "tests/app/ScannerStart.h"

#include <typeinfo>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTcpServer>
#include <QTimer>

#include <fstream>

namespace {

struct TestCall
{
    bool show;
    bool force;
};
std::vector<TestCall> connectionTests;
bool recordConnectionTest(bool show, bool force)
{
    connectionTests.push_back({show, force});
    return false;
}

// A program folder of its own with a key file, the scanner module as the main module, and
// the start-up connection test recorded instead of run.
class StartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareScannerStart(m_dir);
        connectionTests.clear();
        setStartConnectionTest(recordConnectionTest);
        resetMurvexTest();
    }

    void TearDown() override
    {
        endProgram();
        setStartConnectionTest(nullptr);
        murvexEnvironment().port = 0;
        resetModuleRegistry();
    }

    // Closes the main window as the user would and lets it go.
    void endProgram()
    {
        if (OPRINCIPAL)
            OPRINCIPAL->Close(true, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        OEMPRESA.reset();
    }

    bool exists(const std::string &name) const { return QFile::exists(QString::fromStdString(m_dir.file(name))); }

    int logged(const char *info) const
    {
        return ODB ? int(ODB->QueryValue("SELECT Count(*) FROM Logging WHERE Info=?", 0, {info}).number()) : -1;
    }

    OwnProgramFolder m_dir;
};

}  // namespace

TEST(CommandWords, AnyCaseAndCreateWins)
{
    const struct
    {
        QStringList arguments;
        bool create, repair;
    } cases[] = {
        {{}, false, false},
        {{"crear"}, true, false},
        {{"Crear"}, true, false},
        {{"CREAR"}, true, false},
        {{"reparar"}, false, true},
        {{"REPARAR", "crear"}, true, false},
        {{"crear", "Reparar"}, true, false},
        {{"crearla", "-reparar"}, false, false},
    };
    for (const auto &c : cases) {
        const StartRequest request = readCommandWords(c.arguments);
        EXPECT_EQ(request.create, c.create) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(request.repair, c.repair) << c.arguments.join(' ').toStdString();
    }
}

TEST_F(StartTest, WithoutADatabaseItIsCreatedOpenedAndTestedSilently)
{
    ASSERT_TRUE(START(QStringList{}));
    EXPECT_TRUE(exists("Murvex.db"));
    ASSERT_TRUE(OEMPRESA && OEMPRESA->lOpen);
    EXPECT_EQ(ODB, OEMPRESA->oDb);
    EXPECT_EQ(logged("BD creada."), 1);
    ASSERT_TRUE(OPRINCIPAL);
    EXPECT_TRUE(OPRINCIPAL->isVisible());
    ASSERT_EQ(connectionTests.size(), 1u);
    EXPECT_FALSE(connectionTests[0].show);
    EXPECT_TRUE(connectionTests[0].force);

    // Closing the main window closes the company database.
    auto company = OEMPRESA;
    OPRINCIPAL->Close(true, false);
    EXPECT_FALSE(company->lOpen);
    EXPECT_FALSE(ODB);
}

TEST_F(StartTest, TheCreateWordInAnyCaseRebuildsAnExistingDatabase)
{
    ASSERT_TRUE(START(QStringList{}));
    endProgram();
    int rebuilds = 0;
    for (const char *word : {"crear", "Crear", "CREAR"}) {
        ASSERT_TRUE(START(QStringList{word})) << word;
        EXPECT_EQ(logged("BD reconstruida."), ++rebuilds) << word;
        endProgram();
    }
    // Without the word an existing, current database is only opened.
    ASSERT_TRUE(START(QStringList{"REPARAR-NO"}));
    EXPECT_EQ(logged("BD reconstruida."), rebuilds);
}

TEST_F(StartTest, RepairWithTheFileMissingCreatesIt)
{
    ASSERT_TRUE(START(QStringList{"REPARAR"}));
    EXPECT_TRUE(exists("Murvex.db"));
    EXPECT_EQ(logged("BD creada."), 1);
    EXPECT_EQ(connectionTests.size(), 1u);
}

TEST_F(StartTest, AFailedOpenRunsNoConnectionTestAndClosesTheMainWindow)
{
    // A folder where the database file should be: it exists, but no database opens.
    ASSERT_TRUE(QDir(QString::fromStdString(m_dir.path())).mkdir("Murvex.db"));
    // The error reaches the error handler, which shows it and may ask about a report:
    // answer every such window by closing it.
    std::vector<std::string> windowsShown;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *form = dynamic_cast<TForm *>(window);
            if (window->isVisible() && window != OPRINCIPAL.data() && (form || window->isModal())) {
                windowsShown.push_back(typeid(*window).name());
                if (form)
                    form->Close(true);
                else
                    window->close();
            }
        }
    });
    answer.start(50);
    EXPECT_FALSE(START(QStringList{}));
    answer.stop();
    EXPECT_FALSE(windowsShown.empty()) << "the error is shown";
    EXPECT_TRUE(connectionTests.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!OPRINCIPAL || !OPRINCIPAL->isVisible());
}

TEST_F(StartTest, TheStartUpTestAgainstAClosedPortShowsNoBox)
{
    // A port that was free a moment ago: nothing listens there.
    int closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    // A first run makes the database; the server's address goes into its configuration.
    ASSERT_TRUE(START(QStringList{}));
    ASSERT_TRUE(OEMPRESA->oConfig->FastEdit());
    OEMPRESA->oConfig->FieldPut("MurvexServer", std::string("127.0.0.1"));
    OEMPRESA->oConfig->FieldPut("MurvexUsername", std::string("lector"));
    ASSERT_TRUE(OEMPRESA->oConfig->FastUpdate());
    endProgram();

    murvexEnvironment().port = closedPort;
    static int boxes = 0, renewals = 0;
    static bool result = true;
    boxes = renewals = 0;
    // The real test, with spies on the alerts and the Wi-Fi renewal it could reach.
    setStartConnectionTest([](bool show, bool force) {
        registerFunction("METROMSGALERT", [](const Arguments &) { ++boxes; return Value(); });
        registerFunction("RECONECTAR", [](const Arguments &) { ++renewals; return Value(); });
        result = TESTMURVEX(show, force);
        return result;
    });
    int visibleBoxes = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && dynamic_cast<TMetroMsg *>(window)) {
                ++visibleBoxes;
                window->close();
            }
    });
    watch.start(20);
    EXPECT_TRUE(START(QStringList{}));
    watch.stop();
    EXPECT_FALSE(result);
    EXPECT_EQ(boxes, 0);
    EXPECT_EQ(renewals, 0);
    EXPECT_EQ(visibleBoxes, 0);
    EXPECT_TRUE(OPRINCIPAL && OPRINCIPAL->isVisible()) << "a failed test leaves the program running";
}

TEST_F(StartTest, EveryEmptyEntryPointIsFoundByName)
{
    ASSERT_TRUE(START(QStringList{}));
    for (const char *name : {"TMARIADBDATASOURCE", "XMARIADBDATASOURCE_GETTABLEPRIMARYKEY", "LOADFONDO", "REGISTRODATOS",
                             "SHOWLOG", "FAMILIAS", "PRESUPUESTOS", "TPERFIL", "SETINTERCAMBIO"}) {
        EXPECT_TRUE(FUNCEXISTS(name)) << name;
        EXPECT_TRUE(FUNCEXECUTE(name).isNil()) << name;
    }
    EXPECT_TRUE(FUNCEXISTS("RECONECTAR"));
}
