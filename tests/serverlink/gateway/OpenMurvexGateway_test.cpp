// Opening, testing and closing the scanner's connection, with the server schema.
#include "DrippingServer.h"
#include "SilentServer.h"
#include "TestGateway.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/Dates.h"
#include "common/KeyFile.h"
#include "common/RotatingLog.h"
#include "serverlink/MurvexAlerts.h"
#include "serverlink/NetworkWait.h"
#include "serverlink/ServerSchema.h"
#include "serverlink/ServerTableBuild.h"
#include "tests/support/OwnProgramFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const std::string digest = "00FF00FF" + std::string(40, 'A');

MurvexSettings settingsFor(const std::string &user = "tienda7", const std::string &password = digest)
{
    return {TestGateway::instance().host(), "N", user, password};
}

void seedUser(XWebDataSource &plain)
{
    ASSERT_TRUE(plain.Execute("INSERT INTO MvxUsuarios (IdUser, Usuario, Clave, Version, Build) "
                              "VALUES (7, 'tienda7', ?, '3.01', 412)",
                              {Value(digest)}));
}

// Records the alerts and the calls by name of one test.
struct Recorder
{
    Recorder()
    {
        registerFunction("METROMSGALERT", [this](const Arguments &args) {
            alerts.push_back(args.empty() ? std::string() : args[0].text());
            return Value();
        });
    }
    ~Recorder()
    {
        unregisterFunction("METROMSGALERT");
        unregisterFunction("RECONECTAR");
        unregisterFunction("MURVEXUPDATE");
        murvexEnvironment() = MurvexEnvironment{};
        resetMurvexTest();
    }
    std::vector<std::string> alerts;
};

// A server with its schema and the user tienda7, reached through the program's connection
// settings; plain is a connection of the test's own to the same database.
struct SeededServer
{
    SeededServer()
    {
        gateway.useForOpenMurvex(db.name(), settingsFor());
        OPENMURVEX(false);
        plain = gateway.plainSource(db.name());
        seedUser(*plain);
    }
    // The program's connection settings from now on.
    void use(const MurvexSettings &settings) { gateway.useForOpenMurvex(db.name(), settings); }
    int requests() { return gateway.requestCount(db.name()); }

    Recorder recorder;
    DatabaseGuard db;
    TestGateway &gateway = TestGateway::instance();
    std::unique_ptr<XWebDataSource> plain;
};

std::vector<std::string> columnsOf(XWebDataSource &plain, const std::string &table)
{
    std::vector<std::string> names;
    for (const Row &row : plain.QueryArray("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE "
                                           "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION",
                                           {Value(table)}))
        names.push_back(row.at(0).text());
    return names;
}

bool hasColumn(XWebDataSource &plain, const std::string &table, const std::string &name)
{
    const auto names = columnsOf(plain, table);
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

TEST(OpenMurvexGateway, EmptyServerGetsTheSchemaAndTheUserLogsIn)
{
    Recorder recorder;
    DatabaseGuard db;
    TestGateway &gateway = TestGateway::instance();
    gateway.useForOpenMurvex(db.name(), settingsFor());

    // No user yet: the schema is built, the login fails.
    EXPECT_FALSE(OPENMURVEX(false));
    auto plain = gateway.plainSource(db.name());
    List expected = {Value(ServerSchema::VersionTable)};
    for (const TableDef &table : ServerSchema::tables())
        expected.push_back(Value(table.name));
    List present = plain->GetTables("Mvx*");
    auto byText = [](const Value &a, const Value &b) { return a.text() < b.text(); };
    std::sort(expected.begin(), expected.end(), byText);
    std::sort(present.begin(), present.end(), byText);
    EXPECT_EQ(present, expected);
    EXPECT_EQ(plain->QueryArray("SELECT Version FROM MvxVersion"), (Rows{{Value(double(ServerSchema::Version))}}));
    EXPECT_EQ(columnsOf(*plain, ServerSchema::Articles).size(), 36u);
    EXPECT_TRUE(recorder.alerts.empty());

    seedUser(*plain);
    std::vector<Value> updateCheck;
    registerFunction("MURVEXUPDATE", [&](const Arguments &args) {
        updateCheck = args;
        return Value();
    });
    auto client = OPENMURVEX(false, true);
    ASSERT_TRUE(client);
    EXPECT_TRUE(client->Connected());
    EXPECT_EQ(client->nIdUser, 7);
    EXPECT_EQ(client->cUserVersion, "3.01");
    EXPECT_EQ(client->nUserBuild, 412);
    EXPECT_EQ(client->cDatabase, db.name());
    EXPECT_EQ(updateCheck, (std::vector<Value>{Value("3.01"), Value(412.0), Value(today())}));
    CLOSEMURVEX(client);
    EXPECT_FALSE(client->Connected());
    CLOSEMURVEX(nullptr);
}

TEST(OpenMurvexGateway, OlderSchemaIsReconciledCurrentOneIsLeftAlone)
{
    SeededServer server;

    struct Case
    {
        int version;
        bool columnBack;
    };
    for (const Case c : {Case{ServerSchema::Version, false}, Case{ServerSchema::Version - 1, true}}) {
        ASSERT_TRUE(server.plain->Execute("ALTER TABLE MvxArticulos DROP COLUMN RefProveedor"));
        ASSERT_TRUE(server.plain->Execute("UPDATE MvxVersion SET Version = ?", {Value(c.version)}));
        auto client = OPENMURVEX(false);
        ASSERT_TRUE(client) << c.version;
        CLOSEMURVEX(client);
        EXPECT_EQ(hasColumn(*server.plain, ServerSchema::Articles, "RefProveedor"), c.columnBack) << c.version;
        EXPECT_EQ(server.plain->QueryValue("SELECT Version FROM MvxVersion"), Value(double(ServerSchema::Version)));
        if (!c.columnBack) {
            ASSERT_TRUE(
                server.plain->Execute("ALTER TABLE MvxArticulos ADD COLUMN RefProveedor VARCHAR(30) DEFAULT ''"));
        }
    }
    // The column came back in its place, after Proveedor.
    const auto names = columnsOf(*server.plain, ServerSchema::Articles);
    ASSERT_EQ(names.size(), 36u);
    EXPECT_EQ(names[33], "RefProveedor");
    // The user's row survived the reconciliation of its table.
    EXPECT_EQ(server.plain->QueryValue("SELECT IdUser FROM MvxUsuarios WHERE Usuario = 'tienda7'"), Value(7.0));
}

// A server of the version before the document send id: the first connection adds the
// column to the headers it holds (empty for those), and they stay.
TEST(OpenMurvexGateway, HeadersOfTheVersionBeforeGainTheSendId)
{
    SeededServer server;
    ASSERT_TRUE(server.plain->Execute(std::string("ALTER TABLE MvxDocumentos DROP COLUMN ") + ServerSchema::SendId));
    ASSERT_TRUE(server.plain->Execute("UPDATE MvxVersion SET Version = 9"));
    ASSERT_TRUE(server.plain->Execute("INSERT INTO MvxDocumentos (IdUser, IdScanner, Tienda, Numero, Tipo) "
                                      "VALUES (7, 3, '1', 12, 'IN')"));

    auto client = OPENMURVEX(false);
    ASSERT_TRUE(client);
    CLOSEMURVEX(client);
    EXPECT_EQ(columnsOf(*server.plain, ServerSchema::Headers).back(), ServerSchema::SendId);
    EXPECT_EQ(server.plain->QueryArray("SELECT Numero, Tipo, IdEnvio FROM MvxDocumentos"),
              (Rows{{Value(12.0), Value("IN"), Value("")}}));
}

TEST(OpenMurvexGateway, TablesAreReconciledColumnByColumn)
{
    DatabaseGuard db;
    TestGateway &gateway = TestGateway::instance();
    auto client = gateway.murvexSource(db.name());
    ASSERT_TRUE(client->Connect());
    auto plain = gateway.plainSource(db.name());

    ServerLink::CREATETABLEMYSQL(*client, "Prueba",
                                 {column("IdUser", "N*", 4), column("Codigo", "C*", 10), column("Viejo", "C", 5),
                                  column("Sobra", "N", 4)},
                                 {{"IdxViejo", {"Viejo"}}});
    ASSERT_TRUE(plain->Execute("INSERT INTO Prueba (IdUser, Codigo, Viejo, Sobra) VALUES (1, 'A', 'vvv', 3)"));
    const int requests = gateway.requestCount(db.name());
    ServerLink::CREATETABLEMYSQL(*client, "Prueba",
                                 {column("IdUser", "N*", 4), column("Codigo", "C*", 10), column("Viejo", "C", 5),
                                  column("Sobra", "N", 4)},
                                 {{"IdxViejo", {"Viejo"}}});
    // Unchanged: the look-ups only, no ALTER.
    EXPECT_EQ(gateway.requestCount(db.name()), requests + 2);

    ServerLink::CREATETABLEMYSQL(*client, "Prueba",
                                 {column("IdUser", "N*", 4), column("Nuevo", "N", 12, 2), column("Codigo", "C*", 20),
                                  column("Nombre", "C", 8, 0, Value(""), {}, "Viejo")},
                                 {{"IdxNombre", {"Nombre"}}});
    EXPECT_EQ(columnsOf(*plain, "Prueba"), (std::vector<std::string>{"IdUser", "Nuevo", "Codigo", "Nombre"}));
    EXPECT_EQ(plain->QueryArray("SELECT IdUser, Nuevo, Codigo, Nombre FROM Prueba"),
              (Rows{{Value(1.0), Value(0.0), Value("A"), Value("vvv")}}));
    EXPECT_EQ(plain->QueryValue("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE "
                                "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'Prueba' AND COLUMN_NAME = 'Codigo'"),
              Value(20.0));
    EXPECT_EQ(plain->QueryArray("SELECT DISTINCT INDEX_NAME FROM information_schema.STATISTICS WHERE "
                                "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'Prueba' ORDER BY INDEX_NAME"),
              (Rows{{Value("IdxNombre")}, {Value("PRIMARY")}}));
}

TEST(OpenMurvexGateway, WrongPasswordAndMissingSettings)
{
    SeededServer server;

    server.use(settingsFor("tienda7", "00FF00FF" + std::string(40, 'B')));
    EXPECT_FALSE(OPENMURVEX(true));
    EXPECT_EQ(server.recorder.alerts, (std::vector<std::string>{MurvexAlerts::LoginRefused}));

    server.recorder.alerts.clear();
    const int requests = server.requests();
    server.use(settingsFor(""));
    EXPECT_FALSE(OPENMURVEX(true));
    EXPECT_EQ(server.recorder.alerts, (std::vector<std::string>{MurvexAlerts::NotConfigured}));
    EXPECT_FALSE(OPENMURVEX(false));
    EXPECT_EQ(server.recorder.alerts.size(), 1u);
    EXPECT_EQ(server.requests(), requests);
}

TEST(OpenMurvexGateway, TestRemembersItsSettings)
{
    SeededServer server;

    EXPECT_TRUE(TESTMURVEX());
    const int requests = server.requests();
    EXPECT_TRUE(TESTMURVEX());  // same settings, not forced: no request
    EXPECT_EQ(server.requests(), requests);
    EXPECT_TRUE(TESTMURVEX(false, true));  // forced
    EXPECT_GT(server.requests(), requests);

    // New settings are tested; an empty user name gives the remembered result untested.
    server.use(settingsFor("tienda7", "00FF00FF" + std::string(40, 'C')));
    EXPECT_FALSE(TESTMURVEX());
    server.use(settingsFor(""));
    const int untested = server.requests();
    EXPECT_FALSE(TESTMURVEX(false, true));
    EXPECT_EQ(server.requests(), untested);
}

TEST(OpenMurvexGateway, ClosedPortRenewsTheConnectionOnceThenAlerts)
{
    Recorder recorder;
    DatabaseGuard db;
    TestGateway &gateway = TestGateway::instance();
    gateway.useForOpenMurvex(db.name(), settingsFor());
    murvexEnvironment().port = closedLoopbackPort();
    int renewals = 0;
    registerFunction("RECONECTAR", [&](const Arguments &) {
        ++renewals;
        return Value();
    });

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(OPENMURVEX(true));
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(renewals, 1);
    // The alert keeps its first line and says why under it.
    ASSERT_EQ(recorder.alerts.size(), 1u);
    EXPECT_EQ(recorder.alerts[0].rfind(std::string(MurvexAlerts::ConnectionError) + "\n", 0), 0u) << recorder.alerts[0];
    EXPECT_NE(recorder.alerts[0].find("rechazado"), std::string::npos) << recorder.alerts[0];

    // Without messages: no renewal, no alert.
    recorder.alerts.clear();
    EXPECT_FALSE(OPENMURVEX(false));
    EXPECT_EQ(renewals, 1);
    EXPECT_TRUE(recorder.alerts.empty());

    // A failure that the renewal cures: the second attempt connects and logs in.
    gateway.useForOpenMurvex(db.name(), settingsFor());
    OPENMURVEX(false);  // builds the schema
    seedUser(*gateway.plainSource(db.name()));
    gateway.setFault(db.name(), "error_on", 3);  // the look-up of the version table, after two pings
    auto client = OPENMURVEX(true);
    EXPECT_TRUE(client);
    EXPECT_EQ(renewals, 2);
    EXPECT_TRUE(recorder.alerts.empty());
}

namespace {

// The wait window of a test: counts the windows opened and gives up after a few looks.
struct GivingUpWait : NetworkWait
{
    explicit GivingUpWait(int &opened) { ++opened; }
    bool cancelled() const override { return ++looks > 3; }
    mutable int looks = 0;
};

} // namespace

TEST(OpenMurvexGateway, AWaitOnAServerThatNeverAnswersShowsAWindowAndCanBeGivenUp)
{
    Recorder recorder;
    DatabaseGuard db;
    TestGateway &gateway = TestGateway::instance();
    gateway.useForOpenMurvex(db.name(), settingsFor());
    SilentServer silent;
    murvexEnvironment().port = silent.port();
    int renewals = 0;
    registerFunction("RECONECTAR", [&](const Arguments &) {
        ++renewals;
        return Value();
    });
    int windows = 0;
    std::vector<std::string> texts;
    const NetworkWaitFactory previous = setNetworkWaitFactory([&](const std::string &text) {
        texts.push_back(text);
        return std::make_unique<GivingUpWait>(windows);
    });
    // Timers keep running while the request waits: the program's windows keep painting.
    int ticks = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
    heartbeat.start(20);

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(OPENMURVEX(true));
    // The same action's next request goes on offline without asking again.
    EXPECT_FALSE(OPENMURVEX(false));
    EXPECT_EQ(windows, 1);
    setNetworkWaitFactory(previous);
    // Given up by the window long before the 30 s time-out, without a renewal of the network
    // or an alert: the program goes on without the server.
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_EQ(windows, 1);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(gateway.host()), std::string::npos) << texts[0];
    EXPECT_EQ(renewals, 0);
    EXPECT_TRUE(recorder.alerts.empty()) << recorder.alerts.front();
    // The timer fired again and again during the wait (about 35 times on a quiet machine;
    // fewer when the machine keeps the loop waiting, never none).
    EXPECT_GT(ticks, 5);

    // Back in the event loop, a new action waits and asks again.
    QTest::qWait(10);
    setNetworkWaitFactory([&](const std::string &text) {
        texts.push_back(text);
        return std::make_unique<GivingUpWait>(windows);
    });
    EXPECT_FALSE(OPENMURVEX(false));
    setNetworkWaitFactory(previous);
    EXPECT_EQ(windows, 2);
}

namespace {

// Whether the alerts are one, headed as an answer with an error, that names the installation's
// key as the cause (alone, or beside the server's database, as a gateway whose words do not tell
// the two apart leaves it), and not the user or the password: what the refused ping tells,
// whatever words the gateway used.
::testing::AssertionResult refusedForTheKey(const std::vector<std::string> &alerts)
{
    if (alerts.size() != 1)
        return ::testing::AssertionFailure() << alerts.size() << " alerts";
    const std::string &alert = alerts[0];
    if (alert.rfind(std::string(MurvexAlerts::AnsweredWithError) + "\n", 0) != 0)
        return ::testing::AssertionFailure() << "not headed as an answer with an error: " << alert;
    for (const std::string &named : {std::string("clave de esta instalación"_ansi), std::string("ServerKey")})
        if (alert.find(named) == std::string::npos)
            return ::testing::AssertionFailure() << "the key is not named: " << alert;
    if (alert.find("usuario o la contraseña"_ansi) != std::string::npos)
        return ::testing::AssertionFailure() << "the user or password is blamed: " << alert;
    return ::testing::AssertionSuccess();
}

}  // namespace

// Each failure of a first connection says what it was: the heading tells whether the server
// answered at all, the line under it why.
TEST(OpenMurvexGateway, AFailedConnectionIsHeadedByItsCause)
{
    Recorder recorder;
    DatabaseGuard db;
    TestGateway &gateway = TestGateway::instance();

    // A key that is not the gateway's: the server answers, refusing the request's signature,
    // in the test gateway's words or in an independent gateway's.
    for (const bool otherWords : {false, true}) {
        SCOPED_TRACE(otherWords ? "independent gateway" : "test gateway");
        recorder.alerts.clear();
        gateway.useForOpenMurvex(db.name(), settingsFor());
        gateway.setFault(db.name(), "other_words", otherWords ? 1 : 0);
        murvexEnvironment().sharedKey = [] { return std::string("Otra-clave-16car"); };
        EXPECT_FALSE(OPENMURVEX(true));
        ASSERT_TRUE(refusedForTheKey(recorder.alerts));
        EXPECT_EQ(recorder.alerts[0].find(MurvexAlerts::NoAnswer), std::string::npos) << recorder.alerts[0];
    }
    gateway.setFault(db.name(), "other_words", 0);
    murvexEnvironment().sharedKey = nullptr;

    // A server that sends its answer a byte at a time, never finishing: a time-out, after twice
    // the client's time-out at most, not an answer the program does not understand.
    recorder.alerts.clear();
    gateway.useForOpenMurvex(db.name(), settingsFor());
    DrippingServer dripping(200);
    murvexEnvironment().port = dripping.port();
    murvexEnvironment().timeOut = 1;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(OPENMURVEX(true));
    EXPECT_LT(clock.elapsed(), 20000);
    ASSERT_EQ(recorder.alerts.size(), 1u);
    EXPECT_EQ(recorder.alerts[0].rfind(std::string(MurvexAlerts::NoAnswer) + "\n", 0), 0u) << recorder.alerts[0];
    EXPECT_NE(recorder.alerts[0].find("no ha respondido a tiempo"), std::string::npos) << recorder.alerts[0];
    EXPECT_EQ(recorder.alerts[0].find("no entiende"), std::string::npos) << recorder.alerts[0];
}

// A wrong key or a wrong password is told by the exchange that was refused, on the test gateway
// and on an independent one whose refusals say nothing of their cause; a failure of another
// request stays a failure that passes.
TEST(OpenMurvexGateway, RefusalsAreToldByTheExchangeWhateverTheGatewaysWords)
{
    for (const bool otherWords : {false, true}) {
        SCOPED_TRACE(otherWords ? "independent gateway" : "test gateway");
        Recorder recorder;
        DatabaseGuard db;
        TestGateway &gateway = TestGateway::instance();
        gateway.useForOpenMurvex(db.name(), settingsFor());
        OPENMURVEX(false);
        seedUser(*gateway.plainSource(db.name()));
        gateway.setFault(db.name(), "other_words", otherWords ? 1 : 0);

        // The key: the ping is refused.
        murvexEnvironment().sharedKey = [] { return std::string("Otra-clave-16car"); };
        EXPECT_FALSE(OPENMURVEX(true));
        // The key is named, alone or beside the server's database, whichever words refused it.
        ASSERT_TRUE(refusedForTheKey(recorder.alerts));
        murvexEnvironment().sharedKey = nullptr;
        gateway.useForOpenMurvex(db.name(), settingsFor());

        // The user or the password: the login is refused after a good ping.
        for (const MurvexSettings &settings :
             {settingsFor("tienda7", "00FF00FF" + std::string(40, 'B')), settingsFor("tienda8")}) {
            SCOPED_TRACE(settings.userName);
            recorder.alerts.clear();
            gateway.useForOpenMurvex(db.name(), settings);
            EXPECT_FALSE(OPENMURVEX(true));
            EXPECT_EQ(recorder.alerts, (std::vector<std::string>{MurvexAlerts::LoginRefused}));
        }

        // A request of a logged-in client that fails on the server: try again later.
        gateway.useForOpenMurvex(db.name(), settingsFor());
        recorder.alerts.clear();
        auto client = OPENMURVEX(true);
        ASSERT_TRUE(client);
        gateway.setFault(db.name(), "error_on", 1);
        std::string shown;
        EXPECT_FALSE(protectedBlock([&] { client->QueryValue("SELECT COUNT(*) FROM MvxUsuarios"); },
                                    [&](const ErrorObject &error) { shown = error.description; }));
        EXPECT_EQ(shown.rfind("El servidor no ha podido completar la operación. Inténtelo de nuevo"_ansi, 0), 0u)
            << shown;
        CLOSEMURVEX(client);
        // And one between the ping and the login (the look-up of the schema's version).
        gateway.setFault(db.name(), "error_on", 2);
        CLOSEMURVEX(OPENMURVEX(true));
        ASSERT_EQ(recorder.alerts.size(), 1u);
        EXPECT_EQ(recorder.alerts[0].rfind(MurvexAlerts::ConnectionError, 0), 0u) << recorder.alerts[0];
        for (const std::string &blamed : {std::string("clave"), std::string("contraseña"_ansi)})
            EXPECT_EQ(recorder.alerts[0].find(blamed), std::string::npos) << recorder.alerts[0];
    }
}

// The right key and password, but the gateway cannot reach its database (it names one that
// does not exist): its Error to the ping names both causes, the installation's key and the
// server's database, on the test gateway and on an independent one alike.
TEST(OpenMurvexGateway, APingRefusedWithoutWordsOfTheKeyNamesTheKeyAndTheDatabase)
{
    for (const bool otherWords : {false, true}) {
        SCOPED_TRACE(otherWords ? "independent gateway" : "test gateway");
        Recorder recorder;
        DatabaseGuard db;
        TestGateway &gateway = TestGateway::instance();
        const std::string missing = db.name() + "_ninguna";
        gateway.useForOpenMurvex(missing, settingsFor());
        gateway.setFault(missing, "other_words", otherWords ? 1 : 0);
        EXPECT_FALSE(OPENMURVEX(true));
        ASSERT_EQ(recorder.alerts.size(), 1u);
        for (const std::string named : {"no reconozca la clave de esta instalación"_ansi,
                                         "su base de datos no esté disponible"_ansi})
            EXPECT_NE(recorder.alerts[0].find(named), std::string::npos) << recorder.alerts[0];
    }
}

// The server's name typed with "https://" in front, as a browser shows it: the connection
// takes the name alone.
TEST(OpenMurvexGateway, AServerTypedWithItsSchemeConnects)
{
    Recorder recorder;
    DatabaseGuard db;
    TestGateway &gateway = TestGateway::instance();
    gateway.useForOpenMurvex(db.name(), settingsFor());
    OPENMURVEX(false);
    seedUser(*gateway.plainSource(db.name()));

    MurvexSettings typed = settingsFor();
    typed.server = "https://" + typed.server + "/";
    gateway.useForOpenMurvex(db.name(), typed);
    auto client = OPENMURVEX(true);
    ASSERT_TRUE(client) << (recorder.alerts.empty() ? std::string() : recorder.alerts.front());
    EXPECT_EQ(client->cConnect, gateway.host());
    CLOSEMURVEX(client);
    EXPECT_TRUE(recorder.alerts.empty());
}

// An installation whose key file has no ServerKey: the alert names the key and the key file's
// whole path, and the log says the same; no request is made.
TEST(OpenMurvexGateway, AMissingServerKeyNamesTheKeyFile)
{
    Recorder recorder;
    DatabaseGuard db;
    OwnProgramFolder folder;
    TestGateway &gateway = TestGateway::instance();
    gateway.useForOpenMurvex(db.name(), settingsFor());
    murvexEnvironment().sharedKey = nullptr;
    const std::string log = folder.file("murvex.log");
    const std::string previousLog = SAVELOG(Value(), log);
    const int requests = gateway.requestCount(db.name());

    EXPECT_FALSE(OPENMURVEX(true));
    const std::string keyFile = folder.file(InstallationKeys::fileName);
    ASSERT_EQ(recorder.alerts.size(), 1u);
    EXPECT_NE(recorder.alerts[0].find("falta la clave ServerKey en el archivo " + keyFile), std::string::npos)
        << recorder.alerts[0];
    QFile logged(QString::fromStdString(log));
    ASSERT_TRUE(logged.open(QIODevice::ReadOnly));
    EXPECT_TRUE(logged.readAll().contains(QByteArray::fromStdString("ServerKey en el archivo de claves " + keyFile)));
    EXPECT_EQ(gateway.requestCount(db.name()), requests);
    SAVELOG(Value(), previousLog.empty() ? defaultLogFileName() : previousLog);
}
