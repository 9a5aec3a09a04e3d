#include "scanner/Start.h"

#include "common/CallByName.h"
#include "common/ProgramName.h"
#include "data/DataSource.h"
#include "data/Empresas.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"
#include "data/SQLDataset.h"
#include "data/SQLiteDataSource.h"
#include "common/AnsiLiteral.h"
#include "kit/TLabel.h"
#include "forms/MsgProgress.h"
#include "scanner/Principal.h"
#include "scanner/ScannerGlobals.h"
#include "serverlink/MurvexConnection.h"
#include "tests/support/OwnProgramFolder.h"
#include "kit/TButtonEx.h"
#include "touch/TMetroMsg.h"
#include "tests/app/ScannerStart.h"

#include <typeinfo>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTcpServer>
#include <QTimer>

#include <fstream>
#include <functional>
#include <memory>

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

namespace {

// Every window the start shows besides the main window, in order: a touch box by its text
// (answered with its first button, "Sí" or "Aceptar", unless `sayYes` says No for it), any
// other window by its class and text (closed). The build window and the please-wait window
// come and go by themselves.
struct WindowsSeen
{
    std::vector<std::string> boxes, others;
};

WindowsSeen startWatched(const QStringList &words, bool &started,
                         const std::function<bool(const std::string &text)> &sayYes = {})
{
    WindowsSeen seen;
    // The program's own alert (a test before may have put a spy in its place).
    registerFunction("METROMSGALERT", [](const Arguments &arguments) {
        METROMSGALERT(arguments.empty() ? std::string() : arguments[0].text());
        return Value();
    });
    // A window still closing when the next look comes is not a second one.
    const auto firstLook = [](QWidget *window) {
        if (window->property("seenByTest").toBool())
            return false;
        window->setProperty("seenByTest", true);
        return true;
    };
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || window == OPRINCIPAL.data())
                continue;
            if (auto *box = dynamic_cast<TMetroMsg *>(window)) {
                // The shared wait box has no button: a busy machine shows it, nobody answers it.
                if (!box->oBtnOk->isVisibleTo(box) && !box->oBtnCancel->isVisibleTo(box))
                    continue;
                if (!firstLook(window))
                    continue;
                seen.boxes.push_back(box->oTexto->cCaption());
                if (!sayYes || sayYes(seen.boxes.back()))
                    box->BtnOkClick();
                else
                    box->BtnCancelClick();
            } else if (auto *message = qobject_cast<QMessageBox *>(window)) {
                if (!firstLook(window))
                    continue;
                seen.others.push_back("QMessageBox: " + message->text().toStdString());
                message->close();
            } else if (auto *form = dynamic_cast<TForm *>(window);
                       form && form->cClassName != "TCrearTablas" && form->cClassName != "TMsgNoWait") {
                if (!firstLook(window))
                    continue;
                seen.others.push_back(form->cClassName);
                form->Close(true);
            }
        }
    });
    answer.start(50);
    started = START(words);
    answer.stop();
    return seen;
}

void zeroVersionPage(const std::string &file)
{
    int page = 0;
    {
        TSQLiteDataSource db(file, "Clave-Empresa-16");
        ASSERT_TRUE(db.Connect());
        page = int(db.QueryValue("SELECT rootpage FROM sqlite_master WHERE name='VersionDB'").number());
    }
    ASSERT_GT(page, 1);
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekp(std::streamoff(page - 1) * 4096);
    bytes.write(std::string(4096, '\0').data(), 4096);
}

std::string wholeFile(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// A damaged page outside the document tables (the modules' versions) is found at the start
// and the repair offered; started with REPARAR, the program asks once and says the outcome.
// Neither start shows an error box or the error-report dialog for the damage it names, and
// the backup named is the damaged file.
TEST_F(StartTest, ADamagedFileIsOfferedTheRepairOnceAndItsOutcomeSaid)
{
    for (const QStringList &words : {QStringList{}, QStringList{"REPARAR"}}) {
        SCOPED_TRACE(words.join(' ').toStdString());
        for (const char *name : {"Murvex.db", "Murvex.bak", "Murvex.original"})
            QFile::remove(QString::fromStdString(m_dir.file(name)));
        ASSERT_TRUE(START(QStringList{}));
        endProgram();
        zeroVersionPage(m_dir.file("Murvex.db"));
        const std::string damaged = wholeFile(m_dir.file("Murvex.db"));

        bool started = false;
        const WindowsSeen seen = startWatched(words, started);
        EXPECT_TRUE(started);
        EXPECT_TRUE(seen.others.empty()) << seen.others.front();
        ASSERT_EQ(seen.boxes.size(), 2u);
        EXPECT_NE(seen.boxes[0].find("¿Desea repararla ahora?"_ansi), std::string::npos) << seen.boxes[0];
        EXPECT_NE(seen.boxes[1].find("Se ha reparado la base de datos"), std::string::npos) << seen.boxes[1];
        EXPECT_NE(seen.boxes[1].find("Murvex.bak"), std::string::npos) << seen.boxes[1];
        EXPECT_TRUE(wholeFile(m_dir.file("Murvex.bak")) == damaged) << "the backup is not the damaged file";
        endProgram();
    }
}

// Under REPARAR a key file that does not open the database is said as at any start, as the
// key file's own message, with no repair offered and no error report.
TEST_F(StartTest, UnderTheRepairWordAWrongKeyFileSaysItsOwnMessage)
{
    ASSERT_TRUE(START(QStringList{}));
    endProgram();
    std::ofstream(m_dir.file("Murvex.key")) << "CompanyPassword=Otra-Clave-16ch\nHashKey=0123456789ABCDEF\n";
    bool started = true;
    const WindowsSeen seen = startWatched(QStringList{"REPARAR"}, started);
    EXPECT_FALSE(started);
    EXPECT_TRUE(seen.boxes.empty()) << seen.boxes.front();
    ASSERT_EQ(seen.others.size(), 1u) << seen.others.back();
    EXPECT_NE(seen.others[0].find("no corresponde a la base de datos"), std::string::npos) << seen.others[0];
    EXPECT_FALSE(exists("Murvex.bak"));
}

// The word REPARAR on a file without errors rebuilds it as asked, but says that there was
// nothing to repair rather than calling the file damaged.
TEST_F(StartTest, TheRepairWordOnASoundFileSaysThereWasNothingToRepair)
{
    ASSERT_TRUE(START(QStringList{}));
    endProgram();
    bool started = false;
    const WindowsSeen seen = startWatched(QStringList{"REPARAR"}, started);
    EXPECT_TRUE(started);
    EXPECT_TRUE(seen.others.empty()) << seen.others.front();
    ASSERT_EQ(seen.boxes.size(), 2u);
    EXPECT_NE(seen.boxes[0].find("¿Desea repararla ahora?"_ansi), std::string::npos) << seen.boxes[0];
    EXPECT_NE(seen.boxes[1].find("no había nada que reparar"_ansi), std::string::npos) << seen.boxes[1];
    EXPECT_EQ(seen.boxes[1].find("dañada"_ansi), std::string::npos) << seen.boxes[1];
    EXPECT_NE(seen.boxes[1].find("Murvex.bak"), std::string::npos) << seen.boxes[1];
}

// A sound database that another program holds is said to be busy, not damaged and unchanged:
// "Sí" tries again (and opens once the other program lets go), "No" ends the start; neither
// shows an error report nor touches the file.
TEST_F(StartTest, ADatabaseHeldByAnotherProgramIsSaidToBeBusyAndTriedAgain)
{
    for (const bool tryAgain : {true, false}) {
        SCOPED_TRACE(tryAgain ? "try again" : "give up");
        QFile::remove(QString::fromStdString(m_dir.file("Murvex.db")));
        ASSERT_TRUE(START(QStringList{}));
        endProgram();
        const std::string before = wholeFile(m_dir.file("Murvex.db"));
        auto holder = std::make_unique<TSQLiteDataSource>(m_dir.file("Murvex.db"), "Clave-Empresa-16");
        ASSERT_TRUE(holder->Connect());
        ASSERT_TRUE(holder->Execute("PRAGMA locking_mode=EXCLUSIVE"));
        ASSERT_TRUE(holder->Execute("BEGIN EXCLUSIVE"));
        bool started = !tryAgain;
        const WindowsSeen seen = startWatched(QStringList{}, started, [&](const std::string &text) {
            if (text.find("ocupada por otro programa") != std::string::npos && tryAgain)
                holder.reset();  // the other program ends
            return tryAgain;
        });
        holder.reset();
        EXPECT_EQ(started, tryAgain);
        EXPECT_TRUE(seen.others.empty()) << seen.others.front();
        ASSERT_EQ(seen.boxes.size(), 1u) << seen.boxes.back();
        EXPECT_NE(seen.boxes[0].find("ocupada por otro programa"), std::string::npos) << seen.boxes[0];
        EXPECT_NE(seen.boxes[0].find("No está dañada y no se ha cambiado nada"_ansi), std::string::npos)
            << seen.boxes[0];
        EXPECT_FALSE(exists("Murvex.bak"));
        if (!tryAgain) {
            EXPECT_TRUE(wholeFile(m_dir.file("Murvex.db")) == before) << "the file changed";
        }
        endProgram();
    }
}
