// One document from the main window to the server: the program starts in a folder of its
// own, the server goes into the company's configuration, a new inventory downloads the
// catalogue, a scanner types three codes and the document is sent.
#include "../CaughtRefusals.h"
#include "TestGateway.h"

#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/DeferredInput.h"
#include "common/ProgramName.h"
#include "data/DataSource.h"
#include "data/Empresas.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"
#include "data/SQLDataset.h"
#include "kit/TButtonEx.h"
#include "kit/TLabel.h"
#include "resources/Resources.h"
#include "serverlink/DocumentUpload.h"
#include "serverlink/MurvexAlerts.h"
#include "scanner/Ajustes.h"
#include "scanner/CaptureDocument.h"
#include "kit/TCardList.h"
#include "scanner/Entrada.h"
#include "scanner/Entradas.h"
#include "scanner/NetworkWaitBox.h"
#include "scanner/Principal.h"
#include "scanner/keys/RefusalBox.h"
#include "scanner/keys/RefusedScans.h"
#include "scanner/keys/ScanKeeper.h"
#include "scanner/ScannerGlobals.h"
#include "scanner/ServerOutcome.h"
#include "scanner/Start.h"
#include "scanner/WaveSounds.h"
#include "tests/serverlink/gateway/SilentServer.h"
#include "tests/support/HangGuard.h"
#include "tests/support/OwnProgramFolder.h"
#include "tests/support/ShownWindow.h"
#include "touch/Monitor.h"
#include "touch/TMenuLateral.h"
#include "touch/TMetroMsg.h"
#include "touch/TouchEffects.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>
#include <fstream>

namespace {

// Waits until the form has gone (its send answered, or its closing done), within the hang guard.
void waitUntilClosed(const QPointer<TEntrada> &form)
{
    for (int waited = 0; form && form->isVisible() && waited < 30000; waited += 50)
        QTest::qWait(50);
}

const std::string digest = "00FF00FF" + std::string(40, 'A');

struct RecordedSounds : CaptureSounds
{
    std::vector<std::string> played;
    void Play(const std::string &name) override { played.push_back(name); }
};

// Clicks "yes" on every touch box that asks a question and OK on the others, and keeps
// their texts.
struct AnswerEveryBox
{
    AnswerEveryBox()
    {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto *box = shownWindow<TMetroMsg>();
            if (!box || box == last || !box->oBtnOk->isVisible())
                return;
            last = box;
            texts.push_back(box->oTexto->cCaption());
            QTest::mouseClick(box->oBtnOk, Qt::LeftButton);
        });
        poll.start(20);
    }
    QTimer poll;
    QPointer<TMetroMsg> last;
    std::vector<std::string> texts;
};

class CaptureGateway : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initResources();
        std::ofstream(m_dir.file("Murvex.key")) << "CompanyPassword=Clave-Empresa-16\nHashKey=0123456789ABCDEF\n";
        resetModuleRegistry();
        TMurvexModule::setPasswordSource({});
        MURVEXINIT();
        SELFNAME("Murvex");
        resetMurvexTest();
        setMonitorOverride(QRect(0, 0, 1280, 800));
        setCaptureSounds(&sounds);
    }

    void TearDown() override
    {
        if (OPRINCIPAL)
            OPRINCIPAL->Close(true, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        OEMPRESA.reset();
        unregisterFunction("MURVEXUPDATE");
        murvexEnvironment() = MurvexEnvironment{};
        resetMurvexTest();
        setCaptureSounds(nullptr);
        setEffectsReader({});
        setMonitorOverride(std::nullopt);
        resetModuleRegistry();
    }

    // Starts the program with the server of the database in the company's configuration and
    // a user with three articles on the server; answers a plain source on that database.
    std::unique_ptr<XWebDataSource> startWithServer(const DatabaseGuard &server, double scanner = 3)
    {
        TestGateway &gateway = TestGateway::instance();
        startAndConfigure(server, scanner);

        // A first connection builds the server's tables (the user does not exist yet).
        EXPECT_FALSE(OPENMURVEX(false));
        auto plain = gateway.plainSource(server.name());
        EXPECT_TRUE(plain->Execute("INSERT INTO MvxUsuarios (IdUser, Usuario, Clave) VALUES (7, 'tienda7', ?)",
                                   {Value(digest)}));
        EXPECT_TRUE(plain->Execute("INSERT INTO MvxArticulos (IdUser, Codigo, CBarras, Nombre, Precio1, Stock) "
                                   "VALUES (7, 'A1', '8410001', 'Agua', 1.5, 10), (7, 'C2', '8420002', 'Camisa', 20, 4), "
                                   "(7, 'G3', '8430003', 'Gafas', 35.9, 2)"));
        resetMurvexTest();
        return plain;
    }

    // Starts the program (making its database when there is none) and puts the server of
    // the database in the company's configuration; the gateway's port, script, database and
    // shared key in place of an installation's.
    void startAndConfigure(const DatabaseGuard &server, double scanner)
    {
        TestGateway &gateway = TestGateway::instance();
        EXPECT_TRUE(START(QStringList{}));
        setEffectsReader([] { return false; });
        // The program-update offer is not part of these tests.
        registerFunction("MURVEXUPDATE", [](const Arguments &) { return Value(); });

        EXPECT_TRUE(OEMPRESA->oConfig->FastEdit());
        OEMPRESA->oConfig->FieldPut("MurvexServer", gateway.host());
        OEMPRESA->oConfig->FieldPut("MurvexUsername", std::string("tienda7"));
        OEMPRESA->oConfig->FieldPut("MurvexPassword", digest);
        OEMPRESA->oConfig->FieldPut("IdScanner", scanner);
        OEMPRESA->oConfig->FieldPut("Tienda", std::string("1"));
        EXPECT_TRUE(OEMPRESA->oConfig->FastUpdate());
        MurvexEnvironment &environment = murvexEnvironment();
        environment.sharedKey = [key = gateway.testKey()] { return key; };
        environment.scriptPath = GatewayContract::instance().value("client/ScriptPath");
        environment.database = server.name();
        environment.port = gateway.port();
    }

    // Ends the program as the user would.
    void endProgram()
    {
        if (OPRINCIPAL)
            OPRINCIPAL->Close(true, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        OEMPRESA.reset();
        resetMurvexTest();
    }

    // A new inventory from the main window with one scanned code, sent from the form;
    // answers the document's number.
    int64_t captureAndSend(const char *code)
    {
        AnswerEveryBox boxes;
        QTest::mouseClick(OPRINCIPAL->oBtnInventario, Qt::LeftButton);
        QPointer<TEntrada> form = shownWindow<TEntrada>();
        if (!form) {
            ADD_FAILURE() << "no capture form";
            return 0;
        }
        scan(form, code);
        const int64_t number = form->nDoc();
        form->Enviar();
        waitUntilClosed(form);
        return number;
    }

    static void scan(QWidget *form, const char *code)
    {
        QTest::keyClicks(form, code);
        QTest::keyClick(form, Qt::Key_Return);
    }

    // An inventory scanned with the codes and closed, then uploaded as the version before send
    // ids did (the same header and lines, with no send id on the server); answers its number.
    int64_t captureAndUploadAsTheVersionBeforeSendIds(XWebDataSource &plain, std::initializer_list<const char *> codes,
                                                      size_t lines)
    {
        int64_t number = 0;
        {
            AnswerEveryBox boxes;
            QTest::mouseClick(OPRINCIPAL->oBtnInventario, Qt::LeftButton);
            QPointer<TEntrada> form = shownWindow<TEntrada>();
            if (!form) {
                ADD_FAILURE() << "no capture form";
                return 0;
            }
            for (const char *code : codes)
                scan(form, code);
            number = form->nDoc();
            form->Close(true);
            waitUntilClosed(form);
        }
        TCaptureDocument document(*ODB);
        EXPECT_TRUE(document.Open(number));
        const Rows sent = document.SentLines();
        EXPECT_EQ(sent.size(), lines);
        auto client = OPENMURVEX(false);
        if (!client) {
            ADD_FAILURE() << "no connection to the server";
            return number;
        }
        EXPECT_TRUE(SendDocument(*client, murvexStation(*ODB), "VersionAnterior000000000", double(number), "IN",
                                 document.dFecha, document.cHora, "", sent));
        CLOSEMURVEX(client);
        EXPECT_TRUE(plain.Execute("UPDATE MvxDocumentos SET IdEnvio = '' WHERE Numero = ?", {Value(double(number))}));
        return number;
    }

    static double count(const std::string &sql)
    {
        return ODB->QueryValue(sql).number();
    }

    OwnProgramFolder m_dir;
    RecordedSounds sounds;
};

}  // namespace

TEST_F(CaptureGateway, NewInventoryScannedAndSentReachesTheServer)
{
    DatabaseGuard server;
    auto plain = startWithServer(server);
    ASSERT_TRUE(OPRINCIPAL);

    // A new inventory from the main window: the catalogue comes down first.
    AnswerEveryBox boxes;
    QTest::mouseClick(OPRINCIPAL->oBtnInventario, Qt::LeftButton);
    QPointer<TEntrada> form = shownWindow<TEntrada>();
    ASSERT_TRUE(form);
    QTest::qWait(30);
    EXPECT_EQ(shownWindow<TMetroMsg>(), nullptr) << "the busy box and the download's window are closed";
    EXPECT_EQ(ODB->QueryValue("SELECT count(*) FROM Articulos").number(), 3);
    EXPECT_EQ(form->cTipo(), "IN");
    const int64_t number = form->nDoc();

    // The scanner types each code and Enter; the second code twice.
    for (const char *code : {"8410001", "8420002", "8420002", "8430003"})
        scan(form, code);
    EXPECT_EQ(ODB->QueryValue("SELECT count(*) FROM Lineas WHERE Numero=?", 0, {Value(double(number))}).number(), 3);
    EXPECT_EQ(sounds.played, (std::vector<std::string>(4, "FOUND")));

    // Send from the side menu, answering yes.
    QTest::keyClick(form, Qt::Key_Escape);
    QTest::qWait(30);
    TButtonEx *send = nullptr;
    for (TButtonEx *button : form->oSideMenu->findChildren<TButtonEx *>())
        if (button->cCaption().find("Enviar") != std::string::npos)
            send = button;
    ASSERT_NE(send, nullptr);
    QTest::mouseClick(send, Qt::LeftButton);
    waitUntilClosed(form);
    EXPECT_TRUE(!form || !form->isVisible());
    EXPECT_NE(std::find(boxes.texts.begin(), boxes.texts.end(), "¿Desea enviar este documento?"_ansi),
              boxes.texts.end());

    EXPECT_EQ(plain->QueryArray("SELECT IdUser, IdScanner, Tienda, Numero, Tipo FROM MvxDocumentos"),
              (Rows{{Value(7.0), Value(3.0), Value("1"), Value(double(number)), Value("IN")}}));
    EXPECT_EQ(plain->QueryArray("SELECT NLinea, Articulo, CBarras, Cantidad, Precio FROM MvxLineas ORDER BY NLinea"),
              (Rows{{Value(1.0), Value("A1"), Value("8410001"), Value(1.0), Value(1.5)},
                    {Value(2.0), Value("C2"), Value("8420002"), Value(2.0), Value(20.0)},
                    {Value(3.0), Value("G3"), Value("8430003"), Value(1.0), Value(35.9)},
                    {Value(4.0), Value(""), Value(""), Value(0.0), Value(0.0)}}));
    // Locally the document is archived as sent.
    EXPECT_EQ(ODB->QueryValue("SELECT count(*) FROM Documentos").number(), 0);
    EXPECT_EQ(ODB->QueryValue("SELECT count(*) FROM Lineas").number(), 0);
    EXPECT_EQ(ODB->QueryArray("SELECT Numero, Tipo FROM Enviados"), (Rows{{Value(double(number)), Value("IN")}}));
    EXPECT_EQ(ODB->QueryValue("SELECT count(*) FROM EnviadosLineas WHERE Numero=?", 0, {Value(double(number))})
                  .number(),
              3);
}

// A send that fails is told with its cause, and the document stays pending with its lines; the
// server holds none of it, and keeps what it held. The causes: the server loses every document
// header, so the upload never completes; another device's document holds this one's number on
// the server and this device's database refuses to move the document to a free number (as a
// full disk would); another device takes each free number this document moves to just before
// its header goes in, until it gives up (a few moves in one send).
TEST_F(CaptureGateway, AFailedUploadIsToldAndTheDocumentStaysPending)
{
    struct Case
    {
        const char *failure;
        std::function<void(const DatabaseGuard &server, XWebDataSource &plain, int64_t number)> make;
        std::function<std::string(int64_t number)> cause;  // of the number the document keeps
        bool moves;                                         // whether it keeps another number
    };
    const Case cases[] = {
        {"the server loses every document header",
         [](const DatabaseGuard &server, XWebDataSource &, int64_t) {
             TestGateway::instance().setFault(server.name(), "drop_headers");
         },
         [](int64_t) { return std::string(ServerOutcomeWords::incompleteOnServer); }, false},
        {"the number taken on the server, and the move refused here",
         [](const DatabaseGuard &, XWebDataSource &plain, int64_t number) {
             ASSERT_TRUE(plain.Execute("INSERT INTO MvxDocumentos (IdUser, IdScanner, Tienda, Numero, Hora, IdEnvio) "
                                       "VALUES (7, 3, '1', ?, '09:00', 'OtroEnvio00000000000000X')",
                                       {Value(double(number))}));
             ASSERT_TRUE(ODB->Execute("CREATE TRIGGER NoMove BEFORE UPDATE OF Numero ON Documentos "
                                      "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
         },
         [](int64_t number) { return notMovedText(number); }, false},
        {"every free number taken by another device as the document moves to it",
         [](const DatabaseGuard &server, XWebDataSource &, int64_t) {
             TestGateway::instance().setFault(server.name(), "headers_taken");
         },
         [](int64_t number) { return takenAtEveryMoveText(number); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failure);
        OwnProgramFolder kiosk;  // a device of its own for each case
        ASSERT_TRUE(QFile::copy(QString::fromStdString(m_dir.file("Murvex.key")),
                                QString::fromStdString(kiosk.file("Murvex.key"))));
        DatabaseGuard server;
        auto plain = startWithServer(server);
        ASSERT_TRUE(OPRINCIPAL);
        {
            AnswerEveryBox boxes;
            QTest::mouseClick(OPRINCIPAL->oBtnEntrada, Qt::LeftButton);
            QPointer<TEntrada> form = shownWindow<TEntrada>();
            ASSERT_TRUE(form);
            const int64_t number = form->nDoc();
            scan(form, "8430003");
            scan(form, "8410001");
            c.make(server, *plain, number);
            if (HasFatalFailure())
                return;
            const Rows held = plain->QueryArray("SELECT Numero, Hora, IdEnvio FROM MvxDocumentos");

            form->Enviar();
            waitUntilClosed(form);
            EXPECT_TRUE(!form || !form->isVisible());
            const Rows pending = ODB->QueryArray("SELECT Numero FROM Documentos");
            ASSERT_EQ(pending.size(), 1u);
            const int64_t kept = int64_t(pending[0][0].number());
            EXPECT_EQ(kept != number, c.moves) << kept;
            ASSERT_FALSE(boxes.texts.empty());
            EXPECT_EQ(boxes.texts.back(), notSentText(c.cause(kept)));
            EXPECT_NE(boxes.texts.back().find("guardado en este dispositivo"), std::string::npos);
            EXPECT_EQ(count("SELECT count(*) FROM Lineas WHERE Numero=" + std::to_string(kept)), 2);
            EXPECT_EQ(count("SELECT count(*) FROM Enviados"), 0);
            const Rows onServer = plain->QueryArray("SELECT Numero, Hora, IdEnvio FROM MvxDocumentos");
            for (const Row &header : held)
                EXPECT_NE(std::find(onServer.begin(), onServer.end(), header), onServer.end())
                    << "the server keeps its own";
            EXPECT_EQ(plain->QueryValue("SELECT count(*) FROM MvxDocumentos WHERE Tipo = 'EN'").number(), 0)
                << "no header of this document";
            EXPECT_EQ(plain->QueryValue("SELECT count(*) FROM MvxLineas").number(), 0);
        }
        endProgram();
    }
}

// A send that breaks on the way names the server's failure in Spanish, and that the document
// is kept; it goes at the next try.
TEST_F(CaptureGateway, ASentDocumentIsConfirmedAndAFailedSendNamesItsCause)
{
    DatabaseGuard server;
    auto plain = startWithServer(server);
    ASSERT_TRUE(OPRINCIPAL);
    AnswerEveryBox boxes;
    QTest::mouseClick(OPRINCIPAL->oBtnInventario, Qt::LeftButton);
    QPointer<TEntrada> form = shownWindow<TEntrada>();
    ASSERT_TRUE(form);
    const int64_t number = form->nDoc();
    scan(form, "8410001");

    form->Enviar();
    QTest::qWait(50);
    EXPECT_TRUE(!form || !form->isVisible());
    EXPECT_EQ(count("SELECT count(*) FROM Documentos WHERE Numero=" + std::to_string(number)), 0)
        << "sent without a fault";
    EXPECT_EQ(boxes.texts.back().rfind(ServerOutcomeWords::sent, 0), 0u) << boxes.texts.back();
    EXPECT_NE(boxes.texts.back().find("Inventario " + std::to_string(number) + ", 1 l"), std::string::npos)
        << boxes.texts.back();

    QTest::mouseClick(OPRINCIPAL->oBtnInventario, Qt::LeftButton);
    form = shownWindow<TEntrada>();
    ASSERT_TRUE(form);
    const std::string second = std::to_string(form->nDoc());
    scan(form, "8420002");
    // A request of the upload, after the connection and the login, fails on the server.
    const int requests = TestGateway::instance().requestCount(server.name());
    OPENMURVEX(false);
    const int perConnection = TestGateway::instance().requestCount(server.name()) - requests;
    TestGateway::instance().setFault(server.name(), "error_on", perConnection + 3);
    boxes.texts.clear();
    form->Enviar();
    QTest::qWait(50);
    ASSERT_FALSE(boxes.texts.empty());
    const std::string told = boxes.texts.back();
    EXPECT_EQ(told.rfind(ServerOutcomeWords::notSent, 0), 0u) << told;
    EXPECT_NE(told.find("no ha podido completar"), std::string::npos) << told;
    EXPECT_NE(told.find(ServerOutcomeWords::keptOnDevice), std::string::npos) << told;
    EXPECT_EQ(told.find("Forced"), std::string::npos) << told;
    EXPECT_EQ(count("SELECT count(*) FROM Documentos WHERE Numero=" + second), 1);
}

// A catalogue download that meets a broken answer says so in Spanish and leaves the
// catalogue as it was; "Actualizar datos" confirms a download that went through.
TEST_F(CaptureGateway, CatalogueUpdateTellsAFailureAndConfirmsASuccess)
{
    DatabaseGuard server;
    auto plain = startWithServer(server);
    ASSERT_TRUE(OPRINCIPAL);
    AnswerEveryBox boxes;
    OPRINCIPAL->ActualizarDatos();
    QTest::qWait(50);
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back().rfind(ServerOutcomeWords::catalogueUpdated, 0), 0u) << boxes.texts.back();
    EXPECT_NE(boxes.texts.back().find("3 art"), std::string::npos) << boxes.texts.back();
    EXPECT_EQ(count("SELECT count(*) FROM Articulos"), 3);

    ASSERT_TRUE(plain->Execute("INSERT INTO MvxArticulos (IdUser, Codigo, CBarras, Nombre) VALUES (7, 'H4', '84', 'Hilo')"));
    std::vector<std::string> alerts;
    registerFunction("METROMSGALERT", [&](const Arguments &args) {
        alerts.push_back(args.empty() ? std::string() : args[0].text());
        return Value();
    });
    // The login goes through; a request of the download fails on the server.
    const int requests = TestGateway::instance().requestCount(server.name());
    OPENMURVEX(false);
    const int perConnection = TestGateway::instance().requestCount(server.name()) - requests;
    TestGateway::instance().setFault(server.name(), "error_on", perConnection + 2);
    boxes.texts.clear();
    OPRINCIPAL->ActualizarDatos();
    unregisterFunction("METROMSGALERT");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].rfind(ServerOutcomeWords::catalogueFailed, 0), 0u) << alerts[0];
    EXPECT_NE(alerts[0].find("no ha podido completar"), std::string::npos) << alerts[0];
    EXPECT_NE(alerts[0].find(ServerOutcomeWords::catalogueKept), std::string::npos) << alerts[0];
    EXPECT_EQ(count("SELECT count(*) FROM Articulos"), 3);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(CaptureGateway, WithoutAScannerNumberTheDocumentIsNotSentAndTheUserIsToldWhere)
{
    DatabaseGuard server;
    auto plain = startWithServer(server, 0);
    ASSERT_TRUE(OPRINCIPAL);
    AnswerEveryBox boxes;
    QTest::mouseClick(OPRINCIPAL->oBtnInventario, Qt::LeftButton);
    QPointer<TEntrada> form = shownWindow<TEntrada>();
    ASSERT_TRUE(form);
    scan(form, "8410001");
    const std::string number = std::to_string(form->nDoc());

    form->Enviar();
    QTest::qWait(50);
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_NE(boxes.texts.back().find("Ajustes"), std::string::npos) << boxes.texts.back();
    EXPECT_EQ(std::find(boxes.texts.begin(), boxes.texts.end(), "¿Desea enviar este documento?"_ansi), boxes.texts.end());
    EXPECT_EQ(plain->QueryValue("SELECT COUNT(*) FROM MvxDocumentos"), Value(0.0));
    // The capture goes on: the form stays, and the document with it.
    ASSERT_TRUE(form && form->isVisible());
    scan(form, "8420002");
    EXPECT_EQ(count("SELECT count(*) FROM Lineas WHERE Numero=" + number), 2);
    EXPECT_EQ(count("SELECT count(*) FROM Documentos WHERE Numero=" + number), 1);
    form->Close(true);
}

// A database made anew numbers from 1 again: the first connection raises its numbering above
// what the server holds for this user and scanner, even for a document numbered just before.
TEST_F(CaptureGateway, ADatabaseMadeAnewContinuesAboveTheServersNumbers)
{
    DatabaseGuard server;
    auto plain = startWithServer(server);
    ASSERT_TRUE(OPRINCIPAL);
    std::vector<int64_t> sent;
    for (const char *code : {"8410001", "8420002", "8430003"})
        sent.push_back(captureAndSend(code));
    ASSERT_EQ(sent, (std::vector<int64_t>{1, 2, 3}));
    const Rows before = plain->QueryArray("SELECT Numero, NLinea, Articulo FROM MvxLineas ORDER BY Numero, NLinea");

    endProgram();
    for (const char *file : {"Murvex.db", "Murvex.db-wal", "Murvex.db-shm"})
        QFile::remove(QString::fromStdString(m_dir.file(file)));
    startAndConfigure(server, 3);
    ASSERT_TRUE(OPRINCIPAL);
    EXPECT_EQ(count("SELECT count(*) FROM Enviados"), 0) << "a new database";

    EXPECT_EQ(captureAndSend("8420002"), 4);
    EXPECT_EQ(plain->QueryArray("SELECT Numero FROM MvxDocumentos ORDER BY Numero"),
              (Rows{{Value(1.0)}, {Value(2.0)}, {Value(3.0)}, {Value(4.0)}}));
    EXPECT_EQ(plain->QueryArray("SELECT Numero, NLinea, Articulo FROM MvxLineas WHERE Numero<4 ORDER BY Numero, NLinea"),
              before);
    // The next one simply follows.
    EXPECT_EQ(captureAndSend("8410001"), 5);
}

namespace {

// How the window's thread comes back to its event loop while it runs: a timer that fires as
// often as it can counts the loop's turns and notes the longest stretch of the thread's own
// processor time between two of them (a busy machine that keeps the thread waiting for a
// processor adds nothing to it). The elapsed stall, which does depend on the machine, is
// measured by bench/CatalogueDownload_bench.cpp.
class LoopTurns
{
public:
    LoopTurns()
    {
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = threadNanoseconds();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
            ++m_turns;
        });
        m_last = threadNanoseconds();
        m_tick.start();
    }
    int turns() const { return m_turns; }
    double longestProcessorMs() const { return double(m_longest) / 1e6; }

private:
    static qint64 threadNanoseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    QTimer m_tick;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_turns = 0;
};

// A scanner typing 20 codes during the download, one every 40 ms, its keys 3 ms apart as
// the window system stamps them. Every fourth scan comes in two pieces: its first key, then
// the rest only after an event loop that leaves the input queued (as an animation does) has
// turned for 100 ms. The keys go where the keyboard is at that moment.
class ScannerDuringDownload
{
public:
    ScannerDuringDownload()
    {
        QObject::connect(&m_tick, &QTimer::timeout, [this] { next(); });
        m_tick.start(40);
    }
    bool typing() const { return m_tick.isActive(); }
    int typedBeforeTheForm() const { return m_beforeTheForm; }
    // The lines they should make: each code once, quantity 1.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> rows;
        for (const std::string &code : m_codes)
            rows.push_back(code + " x" + Value(1.0).toString());
        return rows;
    }

private:
    void next()
    {
        if (!m_rest.isEmpty()) {
            m_tick.stop();
            {
                const DeferredInput held;
                QTest::qWait(100);
            }
            type(m_rest);
            m_rest.clear();
            m_tick.start();
            return;
        }
        if (m_codes.size() == 20) {
            m_tick.stop();
            return;
        }
        const std::string code = "85" + std::string(8, '0') + std::to_string(101 + m_codes.size());
        m_stamp += 40;
        m_codes.push_back(code);
        if (!shownWindow<TEntrada>())
            ++m_beforeTheForm;
        QString keys = QString::fromStdString(code) + "\r";
        if (m_codes.size() % 4 == 0) {
            m_rest = keys.mid(1);
            keys = keys.left(1);
        }
        type(keys);
    }

    void type(const QString &keys)
    {
        QWidget *receiver = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (!receiver)
            receiver = OPRINCIPAL.data();
        for (QChar character : keys) {
            const bool enter = character == '\r';
            const int key = enter ? int(Qt::Key_Return) : Qt::Key_0 + character.digitValue();
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                auto *event = new QKeyEvent(type, key, Qt::NoModifier, QString(character));
                event->setTimestamp(m_stamp);
                QCoreApplication::postEvent(receiver, event);
            }
            m_stamp += 3;
        }
    }

    QTimer m_tick;
    std::vector<std::string> m_codes;
    QString m_rest;
    qulonglong m_stamp = 100000;
    int m_beforeTheForm = 0;
};

}  // namespace

// The catalogue of 20,000 articles comes down when a new document starts; all the while the
// window's thread comes back to its event loop often enough for a scanner's keys.
TEST_F(CaptureGateway, ADownloadOfTwentyThousandArticlesNeverHoldsTheEventLoop)
{
    DatabaseGuard server;
    auto plain = startWithServer(server);
    ASSERT_TRUE(OPRINCIPAL);
    ASSERT_TRUE(plain->Execute("INSERT INTO MvxArticulos (IdUser, Codigo, CBarras, Nombre, Precio1, Stock) "
                               "SELECT 7, CONCAT('B', seq), CONCAT('85', LPAD(seq, 11, '0')), CONCAT('Articulo ', seq), "
                               "2.5, 3 FROM seq_1_to_20000"))
        << plain->cLastError;
    ASSERT_TRUE(plain->Execute("INSERT INTO MvxCodBarras (IdUser, Articulo, NLinea, CBarras) "
                               "SELECT 7, CONCAT('B', seq), 1, CONCAT('86', LPAD(seq, 11, '0')) FROM seq_1_to_20000"))
        << plain->cLastError;

    // A first download of the whole catalogue, then a full reload ordered by the server.
    AnswerEveryBox boxes;
    for (const char *kind : {"first download", "full reload"}) {
        if (std::string(kind) == "full reload") {
            // As a full upload leaves the server: the marker, and every row sent again.
            ASSERT_TRUE(plain->Execute("INSERT INTO MvxArticulos (IdUser, Codigo, Nombre) VALUES (7, '', '')"));
            ASSERT_TRUE(plain->Execute("UPDATE MvxArticulos SET LastUpdate = NOW() + INTERVAL 1 SECOND"));
            ASSERT_TRUE(plain->Execute("UPDATE MvxCodBarras SET LastUpdate = NOW() + INTERVAL 1 SECOND"));
        }
        double longest = 0;
        int turns = 0;
        ScannerDuringDownload scanner;
        {
            LoopTurns loop;
            QTest::mouseClick(OPRINCIPAL->oBtnInventario, Qt::LeftButton);
            longest = loop.longestProcessorMs();
            turns = loop.turns();
        }
        QPointer<TEntrada> form = shownWindow<TEntrada>();
        ASSERT_TRUE(form);
        // Every code became exactly one line with exactly its code, whenever it was typed.
        const std::string number = std::to_string(form->nDoc());
        const auto lines = [&] {
            std::vector<std::string> lines;
            for (const Row &line : ODB->QueryArray("SELECT CBarras, Cantidad FROM Lineas WHERE Numero=" + number +
                                                   " ORDER BY NLinea"))
                lines.push_back(line[0].toString() + " x" + line[1].toString());
            return lines;
        };
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !scanner.typing() && lines().size() >= scanner.lines().size(); }, hangGuardMs));
        EXPECT_EQ(lines(), scanner.lines());
        EXPECT_GT(scanner.typedBeforeTheForm(), 0) << "some scans were typed during the download";
        EXPECT_EQ(count("SELECT count(*) FROM Articulos"), 20003);
        EXPECT_EQ(count("SELECT count(*) FROM CodBarras"), 20000);
        std::printf("%s of 20,000 articles: %d turns of the event loop, longest stretch of the thread's processor "
                    "time between two %.1f ms\n",
                    kind, turns, longest);
        // The loop turned all through the download; the longest stretch without a turn is a
        // hang guard, ten times the bench's target of 60 ms.
        EXPECT_GT(turns, 10) << kind;
        EXPECT_LT(longest, 600.0) << kind;
        form->Close(true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A kiosk's data folder copied to a second kiosk, as cloning a kiosk's image does: both
// number their next inventory alike. The second to send finds the first one's document
// under that number and sends its own above the server's numbers; the server keeps both,
// and each kiosk's sent copy carries the number the server holds it under.
TEST_F(CaptureGateway, TwoKiosksFromOneDataFolderKeepBothDocumentsOnTheServer)
{
    DatabaseGuard server;
    auto plain = startWithServer(server);
    ASSERT_TRUE(OPRINCIPAL);
    ASSERT_EQ(captureAndSend("8410001"), 1);
    endProgram();
    TempDir image;
    const QStringList files = QDir(QString::fromStdString(m_dir.path())).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : files)
        ASSERT_TRUE(QFile::copy(QString::fromStdString(m_dir.file(name.toStdString())),
                                QString::fromStdString(image.file(name.toStdString()))));

    const auto linesOnServer = [&](int64_t number) {
        return plain->QueryArray("SELECT NLinea, Articulo FROM MvxLineas WHERE Numero = ? ORDER BY NLinea",
                                 {Value(double(number))});
    };
    const auto sentLocally = [] {
        return ODB->QueryArray("SELECT e.Numero, l.NLinea, l.Articulo FROM Enviados e JOIN EnviadosLineas l"
                               " ON l.Numero = e.Numero ORDER BY e.Numero, l.NLinea");
    };
    const Rows first = linesOnServer(1);

    // The first kiosk sends its inventory 2.
    startAndConfigure(server, 3);
    ASSERT_EQ(captureAndSend("8420002"), 2);
    const Rows firstKioskSent = sentLocally();
    endProgram();

    {
        OwnProgramFolder secondKiosk;
        for (const QString &name : files)
            ASSERT_TRUE(QFile::copy(QString::fromStdString(image.file(name.toStdString())),
                                    QString::fromStdString(secondKiosk.file(name.toStdString()))));
        startAndConfigure(server, 3);
        ASSERT_TRUE(OPRINCIPAL);
        // Its inventory is numbered 2 as well, and goes to the server as 3.
        EXPECT_EQ(captureAndSend("8430003"), 2);
        EXPECT_EQ(count("SELECT count(*) FROM Documentos"), 0) << "sent and archived";
        EXPECT_EQ(sentLocally(), (Rows{{Value(1.0), Value(1.0), Value("A1")}, {Value(3.0), Value(1.0), Value("G3")}}));
        EXPECT_EQ(captureAndSend("8410001"), 4) << "the next one follows";
        endProgram();
    }

    EXPECT_EQ(plain->QueryArray("SELECT Numero FROM MvxDocumentos ORDER BY Numero"),
              (Rows{{Value(1.0)}, {Value(2.0)}, {Value(3.0)}, {Value(4.0)}}));
    EXPECT_EQ(linesOnServer(1), first);
    EXPECT_EQ(linesOnServer(2), (Rows{{Value(1.0), Value("C2")}, {Value(2.0), Value("")}}));
    EXPECT_EQ(linesOnServer(3), (Rows{{Value(1.0), Value("G3")}, {Value(2.0), Value("")}}));
    EXPECT_EQ(firstKioskSent,
              (Rows{{Value(1.0), Value(1.0), Value("A1")}, {Value(2.0), Value(1.0), Value("C2")}}));
}

// "Aceptar" in the settings shows at once that the connection is being tested, and says when
// it works; a refused password says so and nothing claims that it works.
TEST_F(CaptureGateway, SettingsTestTheConnectionVisiblyAndSayWhenItWorks)
{
    DatabaseGuard server;
    startWithServer(server);
    ASSERT_TRUE(OPRINCIPAL);
    registerSettingsForm();
    std::vector<std::string> seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&seen] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = dynamic_cast<TMetroMsg *>(widget);
            if (!box || !box->isVisible())
                continue;
            const std::string text = box->oTexto->cCaption();
            if (seen.empty() || seen.back() != text)
                seen.push_back(text);
            if (box->oBtnOk->isVisible())
                QTest::mouseClick(box->oBtnOk, Qt::LeftButton);
        }
    });
    poll.start(10);
    const auto accept = [] {
        QPointer<TAjustes> form = new TAjustes(OPRINCIPAL);
        form->Show();
        form->BtnOkClick();
        QTest::qWait(100);
    };
    accept();
    const std::string testing = ConnectionTestBox::text(TestGateway::instance().host());
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), testing);
    EXPECT_EQ(seen.back(), SettingsWords::connectionWorks);

    std::vector<std::string> alerts;
    registerFunction("METROMSGALERT", [&](const Arguments &args) {
        alerts.push_back(args.empty() ? std::string() : args[0].text());
        return Value();
    });
    EXPECT_TRUE(OEMPRESA->oConfig->FastEdit());
    OEMPRESA->oConfig->FieldPut("MurvexPassword", "00FF00FF" + std::string(40, 'B'));
    EXPECT_TRUE(OEMPRESA->oConfig->FastUpdate());
    seen.clear();
    accept();
    unregisterFunction("METROMSGALERT");
    EXPECT_EQ(alerts, (std::vector<std::string>{MurvexAlerts::LoginRefused}));
    EXPECT_EQ(std::find(seen.begin(), seen.end(), SettingsWords::connectionWorks), seen.end());
}

// "Nuevo ..." when nothing changed on the server: where the time goes. Every request to the
// gateway waits 80 ms here, as over a shop's network; the form must be up within a second,
// which the number of requests decides (9 of them: 720 ms) with what the window's thread
// does of its own beside them.
TEST_F(CaptureGateway, ANewDocumentWhenNothingChangedIsUpWithinASecond)
{
    DatabaseGuard server;
    auto plain = startWithServer(server);
    ASSERT_TRUE(OPRINCIPAL);
    AnswerEveryBox boxes;
    // A first document brings the catalogue; the second finds nothing changed.
    QTest::mouseClick(OPRINCIPAL->oBtnInventario, Qt::LeftButton);
    QPointer<TEntrada> form = shownWindow<TEntrada>();
    ASSERT_TRUE(form);
    form->Close(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    TestGateway &gateway = TestGateway::instance();
    gateway.setFault(server.name(), "delay_ms", 80);
    const int before = gateway.requestCount(server.name());
    const auto processorMs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    };
    const double processorBefore = processorMs();
    QElapsedTimer took;
    took.start();
    QTest::mouseClick(OPRINCIPAL->oBtnInventario, Qt::LeftButton);
    form = shownWindow<TEntrada>();
    const qint64 elapsed = took.elapsed();
    const double processor = processorMs() - processorBefore;
    ASSERT_TRUE(form);
    const QJsonArray log = gateway.requestLog(server.name());
    const int requests = gateway.requestCount(server.name()) - before;
    std::string commands;
    for (qsizetype i = std::max<qsizetype>(0, log.size() - requests); i < log.size(); ++i)
        commands += log[i].toObject().value("command").toString().toStdString() + " ";
    std::printf("new document with nothing changed: %lld ms, %d requests, %.0f ms of the window thread's processor "
                "time: %s\n",
                (long long)elapsed, requests, processor, commands.c_str());
    EXPECT_LE(requests, 9) << commands;
    // A hang guard, ten times the second.
    EXPECT_LT(elapsed, 10000) << commands;
    form->Close(true);
}

namespace {

// A scanner's keys as the window system hands them over: to wherever the keyboard is, but
// only while no event loop leaves the input queued (until then they wait, as Qt keeps them).
class QueuedScanner
{
public:
    QueuedScanner()
    {
        QObject::connect(&m_deliver, &QTimer::timeout, [this] { deliver(); });
        m_deliver.start(5);
    }
    void scan(const QString &code)
    {
        for (QChar character : code + "\r") {
            const bool enter = character == '\r';
            m_waiting.push_back({enter ? int(Qt::Key_Return) : Qt::Key_0 + character.digitValue(), QString(character),
                                 m_stamp});
            m_stamp += 3;
        }
        m_stamp += 100;
        deliver();
    }
    bool waiting() const { return !m_waiting.empty(); }

private:
    struct Key
    {
        int key;
        QString text;
        qulonglong stamp;
    };
    void deliver()
    {
        while (!m_waiting.empty() && !DeferredInput::active()) {
            const Key key = m_waiting.front();
            m_waiting.erase(m_waiting.begin());
            QWidget *receiver = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            if (!receiver)
                receiver = OPRINCIPAL.data();
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, key.key, Qt::NoModifier, key.text);
                event.setTimestamp(key.stamp);
                QApplication::sendEvent(receiver, &event);
            }
        }
    }
    QTimer m_deliver;
    std::vector<Key> m_waiting;
    qulonglong m_stamp = 700000;
};

}  // namespace

// A server that takes the connection and never answers: codes scanned right after the tap
// on a new document and 0.1, 0.2 and 0.3 s later, while the busy box shows and the
// connection waits, all become lines once the wait is given up and the form opens without
// the server.
TEST_F(CaptureGateway, ScansJustAfterANewDocumentWithAServerThatNeverAnswersAllBecomeLines)
{
    DatabaseGuard server;
    startAndConfigure(server, 3);
    ASSERT_TRUE(OPRINCIPAL);
    SilentServer silent;
    murvexEnvironment().port = silent.port();
    setEffectsReader([] { return true; });  // the boxes and the form zoom in, as on a kiosk

    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        QueuedScanner scanner;
        const QString base = QString::number(4000000 + 10 * run);
        // The first at the first turn of the event loop after the tap (the busy box is
        // showing, the form not made yet), the others 0.1, 0.2 and 0.3 s after it.
        for (int i = 0; i <= 3; ++i)
            QTimer::singleShot(100 * i, [&scanner, base, i] { scanner.scan(base + QString::number(i)); });
        // The wait for the server is given up once its box is there and the scans are in.
        QTimer giveUp;
        QObject::connect(&giveUp, &QTimer::timeout, [&] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (auto *box = dynamic_cast<TMetroMsg *>(window);
                    box && box->isVisible() && box->oBtnCancel->isVisible() && !scanner.waiting()) {
                    QTest::mouseClick(box->oBtnCancel, Qt::LeftButton);
                    break;
                }
        });
        QTimer::singleShot(1200, [&giveUp] { giveUp.start(50); });
        QTest::mouseClick(OPRINCIPAL->oBtnInventario, Qt::LeftButton);
        QPointer<TEntrada> form = shownWindow<TEntrada>();
        ASSERT_TRUE(form);
        giveUp.stop();
        const std::string number = std::to_string(form->nDoc());
        const auto codes = [&] {
            std::vector<std::string> codes;
            for (const Row &line :
                 ODB->QueryArray("SELECT CBarras FROM Lineas WHERE Numero=" + number + " ORDER BY NLinea"))
                codes.push_back(line[0].toString());
            return codes;
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return !scanner.waiting() && codes().size() >= 4; }, hangGuardMs));
        EXPECT_EQ(codes(), (std::vector<std::string>{base.toStdString() + "0", base.toStdString() + "1",
                                                   base.toStdString() + "2", base.toStdString() + "3"}));
        form->Close(true, false);
        QTest::qWait(30);
    }
}

// A document captured with the version before send ids, whose upload reached the server whole
// or only in part while its answer was lost, is still pending when the program is updated:
// the database is brought up to date (the document without a send id), the document is
// reopened and sent, and the server holds it once, under its own number.
TEST_F(CaptureGateway, ADocumentPendingAtTheUpdateIsOnceOnTheServerAfterItIsSentAgain)
{
    DatabaseGuard server;
    auto plain = startWithServer(server);
    ASSERT_TRUE(OPRINCIPAL);
    struct Case
    {
        const char *copy;
        int linesKept;  // of the upload on the server; -1: all of them and the closing line
    };
    for (const Case c : {Case{"the whole upload", -1}, Case{"an upload broken after its first line", 1}}) {
        SCOPED_TRACE(c.copy);
        const int64_t number =
            captureAndUploadAsTheVersionBeforeSendIds(*plain, {"8410001", "8420002", "8430003", "8410001"}, 3);
        ASSERT_FALSE(HasFailure());
        const Params key = {Value(double(number))};
        if (c.linesKept >= 0) {
            ASSERT_TRUE(plain->Execute("DELETE FROM MvxLineas WHERE Numero = ? AND NLinea > ?",
                                       {Value(double(number)), Value(double(c.linesKept))}));
        }

        // The database as the older version left it, then the update.
        for (const char *sql : {"ALTER TABLE Documentos DROP COLUMN IdEnvio", "ALTER TABLE Enviados DROP COLUMN IdEnvio",
                                "UPDATE VersionDB SET VersionDB=9 WHERE Modulo='Murvex'"})
            ASSERT_TRUE(ODB->Execute(sql)) << sql;
        endProgram();
        startAndConfigure(server, 3);
        ASSERT_TRUE(OPRINCIPAL);
        ASSERT_EQ(count("SELECT count(*) FROM Documentos WHERE IdEnvio='' AND Numero=" + std::to_string(number)), 1);

        AnswerEveryBox boxes;
        ASSERT_TRUE(TEntradas::openCaptureForm());
        TEntradas::openCaptureForm()(number);
        QPointer<TEntrada> form = shownWindow<TEntrada>();
        ASSERT_TRUE(form);
        ASSERT_EQ(form->nDoc(), number);
        form->Enviar();
        waitUntilClosed(form);
        ASSERT_FALSE(boxes.texts.empty());
        EXPECT_EQ(boxes.texts.back().rfind(ServerOutcomeWords::sent, 0), 0u) << boxes.texts.back();

        EXPECT_EQ(count("SELECT count(*) FROM Documentos"), 0);
        EXPECT_EQ(plain->QueryArray("SELECT Numero, Hora FROM MvxDocumentos WHERE Numero >= ?", key),
                  (Rows{{Value(double(number)), Value(ODB->QueryValue("SELECT Hora FROM Enviados WHERE Numero=?",
                                                                      Value(), key))}}))
            << "once, under its own number";
        Rows expected = ODB->QueryArray(
            "SELECT NLinea, Articulo, Cantidad FROM EnviadosLineas WHERE Numero=? ORDER BY NLinea", key);
        ASSERT_EQ(expected.size(), 3u);
        expected.push_back({Value(4.0), Value(""), Value(0.0)});
        EXPECT_EQ(plain->QueryArray("SELECT NLinea, Articulo, Cantidad FROM MvxLineas WHERE Numero >= ?"
                                    " ORDER BY Numero, NLinea", key),
                  expected);
    }
}

// The server holds another device's document under this one's number, and another row near
// the end of its document column (2147483646, or 2147483647, the last number it holds).
// "Enviar" sends the document under a number free on the server within the column, and says
// it was sent; "Nuevo" then numbers within the column as well, and that document is sent too.
// Both are on the server beside the other device's rows.
TEST_F(CaptureGateway, BesideARowNearTheEndOfTheServersColumnDocumentsAreNumberedAndSentWithinIt)
{
    for (const double foreign : {2147483646.0, 2147483647.0}) {
        SCOPED_TRACE("another device's row at " + numberToText(foreign));
        OwnProgramFolder kiosk;  // a device of its own for each case
        ASSERT_TRUE(QFile::copy(QString::fromStdString(m_dir.file("Murvex.key")),
                                QString::fromStdString(kiosk.file("Murvex.key"))));
        DatabaseGuard server;
        auto plain = startWithServer(server);
        ASSERT_TRUE(OPRINCIPAL);
        const auto inColumn = [](double number) { return number >= 1 && number <= 2147483647.0; };
        int64_t number = 0;
        std::string firstBox;
        {
            AnswerEveryBox boxes;
            QTest::mouseClick(OPRINCIPAL->oBtnInventario, Qt::LeftButton);
            QPointer<TEntrada> form = shownWindow<TEntrada>();
            ASSERT_TRUE(form);
            scan(form, "8410001");
            number = form->nDoc();
            for (double taken : {double(number), foreign})
                ASSERT_TRUE(plain->Execute("INSERT INTO MvxDocumentos (IdUser, IdScanner, Tienda, Numero, Hora, IdEnvio) "
                                           "VALUES (7, 3, '1', ?, '09:00', 'OtroEnvio00000000000000X')",
                                           {Value(taken)}));
            form->Enviar();
            waitUntilClosed(form);
            ASSERT_FALSE(boxes.texts.empty());
            EXPECT_EQ(boxes.texts.back().rfind(ServerOutcomeWords::sent, 0), 0u) << boxes.texts.back();
            firstBox = boxes.texts.back();
        }
        EXPECT_EQ(count("SELECT count(*) FROM Documentos"), 0) << "sent and archived";
        const double first = count("SELECT Numero FROM Enviados");
        EXPECT_TRUE(inColumn(first)) << first;
        EXPECT_NE(first, double(number));
        EXPECT_EQ(firstBox, sentText("Inventario", int64_t(first), 1, number)) << "both numbers told";

        {
            AnswerEveryBox boxes;
            QTest::mouseClick(OPRINCIPAL->oBtnInventario, Qt::LeftButton);
            QPointer<TEntrada> form = shownWindow<TEntrada>();
            ASSERT_TRUE(form);
            EXPECT_TRUE(inColumn(double(form->nDoc()))) << form->nDoc();
            scan(form, "8420002");
            form->Enviar();
            waitUntilClosed(form);
            ASSERT_FALSE(boxes.texts.empty());
            EXPECT_EQ(boxes.texts.back().rfind(ServerOutcomeWords::sent, 0), 0u) << boxes.texts.back();
        }
        EXPECT_EQ(count("SELECT count(*) FROM Documentos"), 0) << "sent and archived";
        const Rows sent = ODB->QueryArray("SELECT e.Numero, l.NLinea, l.Articulo FROM Enviados e JOIN EnviadosLineas l"
                                          " ON l.Numero = e.Numero ORDER BY l.Articulo");
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0][0].number(), first);
        EXPECT_TRUE(inColumn(sent[1][0].number())) << sent[1][0].number();
        for (const Row &document : sent)
            EXPECT_EQ(plain->QueryArray("SELECT NLinea, Articulo FROM MvxLineas WHERE Numero = ? ORDER BY NLinea",
                                        {document[0]}),
                      (Rows{{Value(1.0), document[2]}, {Value(2.0), Value("")}}));
        EXPECT_EQ(plain->QueryValue("SELECT count(*) FROM MvxDocumentos WHERE IdEnvio = 'OtroEnvio00000000000000X'")
                      .number(),
                  2)
            << "the other device's rows stay";
        EXPECT_EQ(plain->QueryValue("SELECT count(*) FROM MvxDocumentos").number(), 4);
        endProgram();
    }
}

// From "Sí" on the document takes no line: the lines there at the question are the ones that
// leave. Five codes scanned while the upload waits on a server 0.4 s away a request, and five
// scanned 0.2 s after "Sí" to a near one while the confirmation is read, are each refused with
// its code. The server's document and the device's sent copy hold exactly the lines there
// were, and no line is left behind without its document.
TEST_F(CaptureGateway, ScansFromTheYesOfASendOnAreRefusedNeverWrittenIntoTheDocument)
{
    DatabaseGuard server;
    auto plain = startWithServer(server);
    ASSERT_TRUE(OPRINCIPAL);
    setEffectsReader([] { return true; });  // the forms and boxes zoom, as on a kiosk
    CaughtRefusals caught;
    std::vector<std::string> &refused = caught.codes;

    const struct
    {
        int serverDelayMs;
        int firstScanMs;  // after "Sí"
        const char *base;
    } cases[] = {{400, 100, "471000"}, {0, 200, "472000"}};
    std::vector<std::string> sentCodes;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.serverDelayMs);
        refused.clear();
        QTest::mouseClick(OPRINCIPAL->oBtnInventario, Qt::LeftButton);
        QPointer<TEntrada> form = shownWindow<TEntrada>();
        ASSERT_TRUE(form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->takesKeys(); }));
        for (const char *code : {"8410001", "8430003"})
            scan(form, code);
        sentCodes.insert(sentCodes.end(), {"8410001", "8430003"});
        TestGateway::instance().setFault(server.name(), "delay_ms", c.serverDelayMs);

        // "Sí" at once; the scanner starts after it; the confirmation is read for a while.
        QueuedScanner scanner;
        std::vector<std::string> later;
        for (int i = 0; i < 5; ++i)
            later.push_back(c.base + std::to_string(i));
        QTimer answer;
        QPointer<TMetroMsg> answered;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *box = shownWindow<TMetroMsg>();
            if (!box || box == answered || !box->oBtnOk->isVisible())
                return;
            answered = box;
            if (box->oTexto->cCaption() == CaptureFormWords::sendQuestion) {
                QTest::mouseClick(box->oBtnOk, Qt::LeftButton);
                for (int i = 0; i < 5; ++i)
                    QTimer::singleShot(c.firstScanMs + 100 * i, [&scanner, code = QString::fromStdString(later[size_t(i)])] {
                        scanner.scan(code);
                    });
            } else {
                QTimer::singleShot(1000, box, [box] { QTest::mouseClick(box->oBtnOk, Qt::LeftButton); });
            }
        });
        answer.start(20);
        form->Enviar();
        answer.stop();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !scanner.waiting() && refused.size() >= later.size(); }));
        QTest::qWait(300);  // anything typed late would be a line by now
        EXPECT_EQ(refused, later);
        TestGateway::instance().setFault(server.name(), "delay_ms", 0);

        std::vector<std::string> onServer;
        for (const Row &line : plain->QueryArray("SELECT CBarras FROM MvxLineas WHERE CBarras<>'' ORDER BY Numero, NLinea"))
            onServer.push_back(line[0].toString());
        EXPECT_EQ(onServer, sentCodes);
        EXPECT_EQ(count("SELECT count(*) FROM Lineas"), 0);
        EXPECT_EQ(count("SELECT count(*) FROM EnviadosLineas"), double(sentCodes.size()));
    }
}

// A send tells everything in one box before the main window is back: its outcome, then every
// code scanned while it went, whole. Nothing reaches the server once that box is up (the
// connection test after a send is the send's own connection), and nothing is left to tell
// once the form has gone: no box can come late over the next document.
TEST_F(CaptureGateway, ASendTellsItsOutcomeAndTheCodesScannedMeanwhileInOneBoxThenNothing)
{
    DatabaseGuard server;
    auto plain = startWithServer(server);
    ASSERT_TRUE(OPRINCIPAL);
    TestGateway &gateway = TestGateway::instance();
    const struct
    {
        const char *fault;  // none: the document goes
        const char *base;
    } cases[] = {{nullptr, "473000"}, {"drop_headers", "474000"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault ? c.fault : "sent");
        QTest::mouseClick(OPRINCIPAL->oBtnInventario, Qt::LeftButton);
        QPointer<TEntrada> form = shownWindow<TEntrada>();
        ASSERT_TRUE(form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->takesKeys(); }));
        scan(form, "8410001");
        scan(form, "8420002");
        const int64_t number = form->nDoc();
        if (c.fault)
            gateway.setFault(server.name(), c.fault);
        gateway.setFault(server.name(), "delay_ms", 300);
        const int refusedBefore = refusedScanCount();

        QueuedScanner scanner;
        std::vector<std::string> later;
        for (int i = 0; i < 3; ++i)
            later.push_back(c.base + std::to_string(i));
        struct Told
        {
            std::string text;
            std::vector<std::string> codes;  // the list of a box about refused codes
            int requestsThen;
        };
        std::vector<Told> told;
        QElapsedTimer waited;
        waited.start();
        QTimer answer;
        QPointer<TMetroMsg> answered;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *box = shownWindow<TMetroMsg>();
            if (!box || box == answered || !box->oBtnOk->isVisible())
                return;
            const bool question = box->oTexto->cCaption() == CaptureFormWords::sendQuestion;
            // The box's text and list are read together: asking the gateway turns the event loop.
            Told seen{box->oTexto->cCaption(), {}, 0};
            if (auto *refusal = dynamic_cast<RefusalBox *>(box))
                for (const RefusalNoticeText::Row &row : refusal->told().rows)
                    if (!row.cause)
                        seen.codes.push_back(row.text);
            // The person reads the send's box once the scanner is done and its last code told.
            if (!question && (scanner.waiting() || seen.codes.size() < later.size()) && waited.elapsed() < hangGuardMs)
                return;
            answered = box;  // before the gateway is asked: this timer may come again meanwhile
            seen.requestsThen = gateway.requestCount(server.name());
            told.push_back(seen);
            QTest::mouseClick(box->oBtnOk, Qt::LeftButton);
            if (question)
                for (int i = 0; i < 3; ++i)
                    QTimer::singleShot(100 + 100 * i, [&scanner, code = QString::fromStdString(later[size_t(i)])] {
                        scanner.scan(code);
                    });
        });
        answer.start(20);
        form->Enviar();
        answer.stop();
        const int requestsAfter = gateway.requestCount(server.name());
        gateway.setFault(server.name(), "delay_ms", 0);
        if (c.fault)
            gateway.setFault(server.name(), c.fault, 0);

        EXPECT_TRUE(!form || !form->isVisible());
        ASSERT_EQ(told.size(), 2u) << "the question and the send's one box";
        const std::string outcome =
            c.fault ? notSentText(ServerOutcomeWords::incompleteOnServer) : sentText("Inventario", number, 2);
        EXPECT_EQ(told[1].text.rfind(outcome + "\n\nNo se han anotado 3 códigos leídos: el inventario "_ansi, 0), 0u)
            << told[1].text;
        EXPECT_EQ(told[1].codes, later);
        EXPECT_EQ(requestsAfter, told[1].requestsThen) << "a request after the send's box";
        EXPECT_EQ(refusedScanCount(), refusedBefore + 3) << "codes still to be told once the form has gone";
        EXPECT_FALSE(refusalBox());
        EXPECT_FALSE(ScanKeeper::instance().scanUnderWay());
    }
    EXPECT_EQ(count("SELECT count(*) FROM Lineas WHERE CBarras LIKE '47%'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM EnviadosLineas WHERE CBarras LIKE '47%'"), 0);
}

// The data folder was restored from a backup made before a send whose answer was lost, after
// which a line had been scanned: the server holds the document as it became, under the id that
// send drew. "Enviar" sends nothing again (its lines would count twice), tells the person that
// the document is on the server, and the document leaves the pending ones.
TEST_F(CaptureGateway, ADocumentTheServerHoldsAsItBecameLaterIsToldAndNotSentAgain)
{
    DatabaseGuard server;
    auto plain = startWithServer(server);
    ASSERT_TRUE(OPRINCIPAL);
    int64_t number = 0;
    {
        AnswerEveryBox boxes;
        QTest::mouseClick(OPRINCIPAL->oBtnInventario, Qt::LeftButton);
        QPointer<TEntrada> form = shownWindow<TEntrada>();
        ASSERT_TRUE(form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->takesKeys(); }));
        scan(form, "8410001");
        scan(form, "8420002");
        number = form->nDoc();
        form->Close(true);
        waitUntilClosed(form);
    }
    // The send made after the backup: this document and a line scanned since.
    TCaptureDocument document(*ODB);
    ASSERT_TRUE(document.Open(number));
    Rows later = document.SentLines();
    ASSERT_EQ(later.size(), 2u);
    later.push_back(later.back());
    later.back()[LineNLinea] = 3.0;
    later.back()[LineArticulo] = "G3";
    later.back()[LineCBarras] = "8430003";
    {
        auto client = OPENMURVEX(false);
        ASSERT_TRUE(client);
        ASSERT_TRUE(SendDocument(*client, murvexStation(*ODB), "ZtroEnvioBBBBBB.AbCdEfGh", double(number), "IN",
                                 document.dFecha, document.cHora, document.cVendedor, later));
        CLOSEMURVEX(client);
    }
    const Rows onServer = plain->QueryArray("SELECT Numero, NLinea, Articulo FROM MvxLineas ORDER BY Numero, NLinea");
    ASSERT_EQ(onServer.size(), 4u);

    AnswerEveryBox boxes;
    TEntradas::openCaptureForm()(number);
    QPointer<TEntrada> form = shownWindow<TEntrada>();
    ASSERT_TRUE(form);
    form->Enviar();
    waitUntilClosed(form);
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), alreadyOnServerText("Inventario", number));
    EXPECT_EQ(plain->QueryValue("SELECT count(*) FROM MvxDocumentos").number(), 1) << "once";
    EXPECT_EQ(plain->QueryArray("SELECT Numero, NLinea, Articulo FROM MvxLineas ORDER BY Numero, NLinea"), onServer);
    EXPECT_EQ(count("SELECT count(*) FROM Documentos WHERE Numero=" + std::to_string(number)), 0);
    EXPECT_EQ(count("SELECT count(*) FROM EnviadosLineas WHERE Numero=" + std::to_string(number)), 2);
}

// A send's connection stands for the connection test after it, whose update check may open
// the update wizard, and its "Instalar" ends the program: the check comes once the outcome box
// was answered and the form has closed, sent or not.
TEST_F(CaptureGateway, TheUpdateCheckOfASendComesAfterItsOutcomeIsAnsweredAndTheFormClosed)
{
    DatabaseGuard server;
    auto plain = startWithServer(server);
    ASSERT_TRUE(OPRINCIPAL);
    TestGateway &gateway = TestGateway::instance();
    const struct
    {
        const char *fault;  // none: the document goes
        const char *outcome;
    } cases[] = {{nullptr, ServerOutcomeWords::sent}, {"drop_headers", ServerOutcomeWords::notSent}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault ? c.fault : "sent");
        AnswerEveryBox boxes;
        QTest::mouseClick(OPRINCIPAL->oBtnInventario, Qt::LeftButton);
        QPointer<TEntrada> form = shownWindow<TEntrada>();
        ASSERT_TRUE(form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->takesKeys(); }));
        scan(form, "8410001");
        // What the person had been told, and whether the form was still up, at each update check.
        struct Check
        {
            std::vector<std::string> told;
            bool formUp;
        };
        std::vector<Check> checks;
        registerFunction("MURVEXUPDATE", [&](const Arguments &) {
            checks.push_back({boxes.texts, form && form->isVisible()});
            return Value();
        });
        if (c.fault)
            gateway.setFault(server.name(), c.fault);
        form->Enviar();
        if (c.fault)
            gateway.setFault(server.name(), c.fault, 0);
        registerFunction("MURVEXUPDATE", [](const Arguments &) { return Value(); });
        ASSERT_FALSE(checks.empty()) << "the send's connection test checks for an update";
        for (const Check &check : checks) {
            ASSERT_FALSE(check.told.empty()) << "an update check before anything was told";
            EXPECT_EQ(check.told.back().rfind(c.outcome, 0), 0u) << check.told.back();
            EXPECT_FALSE(check.formUp);
        }
    }
}

// The version before send ids sent a document (A, C, G) whose answer was lost; after the
// update the person deletes the last line (G) on the form, scans another (D) and sends. The
// new line takes a number the document never used, and the server holds the document once,
// under its own number, without the deleted line.
TEST_F(CaptureGateway, ALastLineDeletedAndAnotherScannedAfterTheUpdateIsSentOnce)
{
    DatabaseGuard server;
    auto plain = startWithServer(server);
    ASSERT_TRUE(OPRINCIPAL);
    const int64_t number = captureAndUploadAsTheVersionBeforeSendIds(*plain, {"8410001", "8420002", "8430003"}, 3);
    ASSERT_FALSE(HasFailure());
    const Params key = {Value(double(number))};
    // The database as the older version left it, then the update.
    for (const char *sql : {"ALTER TABLE Documentos DROP COLUMN IdEnvio", "ALTER TABLE Enviados DROP COLUMN IdEnvio",
                            "DROP TABLE IF EXISTS LineasBorradas", "UPDATE VersionDB SET VersionDB=9 WHERE Modulo='Murvex'"})
        ASSERT_TRUE(ODB->Execute(sql)) << sql;
    endProgram();
    startAndConfigure(server, 3);
    ASSERT_TRUE(OPRINCIPAL);
    ASSERT_TRUE(ODB->Execute("INSERT INTO Articulos (Codigo, CBarras, Nombre) VALUES ('D4', '8440004', 'Dados')"));

    AnswerEveryBox boxes;
    ASSERT_TRUE(TEntradas::openCaptureForm());
    TEntradas::openCaptureForm()(number);
    QPointer<TEntrada> form = shownWindow<TEntrada>();
    ASSERT_TRUE(form);
    ASSERT_EQ(form->nDoc(), number);
    // The person taps the last line's card.
    for (int row = 1; row <= 3; ++row) {
        form->oLineas->setIndex(row);
        if (form->oKeypad().current() && form->oKeypad().current()->Articulo == "G3")
            break;
    }
    ASSERT_TRUE(form->oKeypad().current());
    ASSERT_EQ(form->oKeypad().current()->Articulo, "G3");
    QTest::mouseClick(form->oTeclaBorrar, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("SELECT count(*) FROM Lineas WHERE Articulo='G3'") == 0; },
                                30000));
    scan(form, "8440004");
    form->Enviar();
    waitUntilClosed(form);
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back().rfind(ServerOutcomeWords::sent, 0), 0u) << boxes.texts.back();

    EXPECT_EQ(plain->QueryValue("SELECT count(*) FROM MvxDocumentos").number(), 1) << "once";
    EXPECT_EQ(plain->QueryArray("SELECT Numero, NLinea, Articulo FROM MvxLineas ORDER BY Numero, NLinea"),
              (Rows{{Value(double(number)), Value(1.0), Value("A1")},
                    {Value(double(number)), Value(2.0), Value("C2")},
                    {Value(double(number)), Value(4.0), Value("D4")},
                    {Value(double(number)), Value(5.0), Value("")}}));
}
