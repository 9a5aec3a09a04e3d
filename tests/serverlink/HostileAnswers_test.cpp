// What the shop assistant reads when the server's answer is broken or hostile: a Spanish
// cause with what to do, never the engine's words; those go to the log. The login blames
// the password only when the server refused it. The answers come from a scripted loopback
// server, one answer per request.
#include "TempDir.h"
#include "common/AnsiLiteral.h"
#include "common/CallByName.h"
#include "common/RotatingLog.h"
#include "serverlink/MurvexAlerts.h"
#include "serverlink/HttpTransport.h"
#include "serverlink/MurvexDataSource.h"
#include "serverlink/PayloadCipher.h"
#include "serverlink/ServerFailureText.h"
#include "serverlink/ServerWords.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>
#include <set>

namespace {

const std::string key = "Kq3-vN2#pL9xWm4e";

// Answers each request with the next scripted raw HTTP answer; an empty one closes the
// connection without a word, "silence" never answers.
class ScriptedServer
{
public:
    ScriptedServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    *request += socket->readAll();
                    const qsizetype headerEnd = request->indexOf("\r\n\r\n");
                    if (headerEnd < 0)
                        return;
                    const QByteArray lengthHeader = "Content-Length: ";
                    const qsizetype at = request->indexOf(lengthHeader);
                    const qsizetype length =
                        at < 0 ? 0 : request->mid(at + lengthHeader.size(), request->indexOf("\r\n", at) - at -
                                                                                lengthHeader.size()).toLongLong();
                    if (request->size() < headerEnd + 4 + length)
                        return;
                    request->clear();
                    const std::string answer = answers.empty() ? std::string() : answers.front();
                    if (!answers.empty())
                        answers.pop_front();
                    if (answer == "silence")
                        return;
                    socket->write(answer.data(), qint64(answer.size()));
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    int port() const { return m_server.serverPort(); }
    std::deque<std::string> answers;

private:
    QTcpServer m_server;
};

std::string http(int status, const std::string &body, const std::string &headers = {})
{
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: text/xml\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + headers + "Connection: close\r\n\r\n" + body;
}

std::string hex(const std::string &text)
{
    return QByteArray::fromStdString(text).toHex().toUpper().toStdString();
}

std::string gatewayError(const std::string &message)
{
    return http(200, "<Answer><Query>q</Query><Error>" + hex(message) + "</Error></Answer>");
}

// Rows enciphered as the gateway does it: padded with the fill character, Base64.
std::string enciphered(std::string rows)
{
    while (rows.size() % 8)
        rows += ServerWords::FillCharacter;
    return QByteArray::fromStdString(PayloadCipher(key).encrypt(rows)).toBase64().toStdString();
}

std::string rowsAnswer(const std::string &dataText)
{
    return http(200, "<Answer><Query>q</Query><Data>" + dataText + "</Data></Answer>");
}

struct Hostile
{
    std::string name;
    std::string answer;
    std::string cause;  // a piece of the Spanish text the user reads
    std::string logged; // a piece of the technical text that goes to the log; empty: not checked
};

std::vector<Hostile> hostileAnswers(int port)
{
    const std::string elsewhere = "Location: http://127.0.0.1:" + std::to_string(port + 1) + "/x\r\n";
    return {
        {"not xml", http(200, "<html><body>Bienvenido</body></html>"), "no entiende", "Bienvenido"},
        {"no query", http(200, "<Answer><Data>A[N'1']</Data></Answer>"), "no entiende", "Invalid XML"},
        {"empty body", http(200, ""), "respuesta vacía"_ansi, "HTTP 200"},
        {"server fault page", http(500, "<html>Internal Server Error</html>"), "fallo interno (HTTP 500)", "500"},
        {"no gateway there", http(404, "<html>Not Found</html>"), "no está el servicio de Murvex"_ansi, "404"},
        {"access denied", http(403, ""), "denegado el acceso", "403"},
        {"redirect away 302", http(302, "", elsewhere), "desviado", ""},
        {"redirect away 307", http(307, "", elsewhere), "desviado", ""},
        {"redirect without address", http(302, ""), "desviado", "302"},
        {"data lost on the way", gatewayError("POST data empty"), "conexión segura"_ansi, "POST data empty"},
        {"other key", gatewayError("Invalid request signature"), "no reconoce la clave", "Invalid request signature"},
        {"engine error", gatewayError("MySQL error 1146: Table 'murvex.MvxArticulos' doesn't exist"),
         "no ha podido completar", "1146"},
        {"bad base64", rowsAnswer("not*base64"), "cifrados", "encrypted"},
        {"bad block", rowsAnswer("QUJDREVG"), "cifrados", "encrypted"},
        {"unreadable row", rowsAnswer(enciphered("A[N'7',N'abc']")), "no es válida"_ansi, ""},
        {"closed without answer", "", "cortado la conexión"_ansi, ""},
        {"no answer in time", "silence", "a tiempo", ""},
    };
}

// A client set up for the scripted server, not yet connected.
std::unique_ptr<TMurvexDataSource> clientSetFor(const ScriptedServer &server)
{
    auto client = std::make_unique<TMurvexDataSource>();
    client->cConnect = "127.0.0.1";
    client->nPort = server.port();
    client->cCryptKey = key;
    client->cDatabase = ServerWords::Database;
    client->cPhpModule = ServerWords::ScriptPath;
    return client;
}

std::unique_ptr<TMurvexDataSource> clientOf(const ScriptedServer &server)
{
    auto client = clientSetFor(server);
    EXPECT_TRUE(client->ConnectWithoutCheck());
    client->oConnection()->setTimeout(700);
    return client;
}

// The engine's and the protocol's own words, which a shop assistant must never read.
void expectNoEngineWords(const std::string &text)
{
    for (const char *word : {"WEBDB", "Invalid", "Possible", "XMLLoad", "MySQL", "nPort", "Error "})
        EXPECT_EQ(text.find(word), std::string::npos) << word << " in: " << text;
}

class LogFile
{
public:
    LogFile() : m_previous(SAVELOG(Value(), m_folder.file("murvex.log"))) {}
    ~LogFile()
    {
        if (!m_previous.empty())
            SAVELOG(Value(), m_previous);
    }
    std::string text() const
    {
        QFile file(QString::fromStdString(m_folder.file("murvex.log")));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

private:
    TempDir m_folder;
    std::string m_previous;
};

struct AlertRecorder
{
    AlertRecorder()
    {
        registerFunction("METROMSGALERT", [this](const Arguments &args) {
            alerts.push_back(args.empty() ? std::string() : args[0].text());
            return Value();
        });
    }
    ~AlertRecorder() { unregisterFunction("METROMSGALERT"); }
    std::vector<std::string> alerts;
};

}  // namespace

TEST(HostileAnswers, EveryClassGivesASpanishCauseAndLogsTheTechnicalText)
{
    ScriptedServer server;
    LogFile log;
    for (const Hostile &hostile : hostileAnswers(server.port())) {
        SCOPED_TRACE(hostile.name);
        server.answers = {hostile.answer};
        auto client = clientOf(server);
        std::string shown;
        EXPECT_FALSE(protectedBlock([&] { client->QueryArray("SELECT 1"); },
                                    [&](const ErrorObject &error) { shown = error.description; }));
        EXPECT_NE(shown.find(hostile.cause), std::string::npos) << shown;
        expectNoEngineWords(shown);
        // Every message ends with what to do.
        EXPECT_TRUE(shown.find("ajustes") != std::string::npos || shown.find("servicio técnico"_ansi) != std::string::npos ||
                    shown.find("de nuevo") != std::string::npos)
            << shown;
        if (!hostile.logged.empty()) {
            EXPECT_NE(log.text().find(hostile.logged), std::string::npos) << log.text();
        }
    }
}

TEST(HostileAnswers, OnlyARefusedLoginBlamesThePassword)
{
    ScriptedServer server;
    LogFile log;
    AlertRecorder recorder;
    const std::string credentials = std::string(100, ' ') + std::string(48, 'A');
    std::vector<Hostile> cases = hostileAnswers(server.port());
    cases.push_back({"short user row", rowsAnswer(enciphered("A[N'7']")), "datos del usuario", "user row"});
    cases.push_back({"no user row", rowsAnswer(""), "datos del usuario", "user row"});
    for (const Hostile &hostile : cases) {
        SCOPED_TRACE(hostile.name);
        server.answers = {hostile.answer};
        auto client = clientOf(server);
        recorder.alerts.clear();
        EXPECT_FALSE(client->Login(credentials, true));
        ASSERT_EQ(recorder.alerts.size(), 1u);
        const std::string &alert = recorder.alerts.front();
        EXPECT_EQ(alert.find("contraseña"_ansi), std::string::npos) << alert;
        EXPECT_EQ(alert.rfind(MurvexAlerts::LoginFailed, 0), 0u) << alert;
        EXPECT_NE(alert.find(hostile.cause), std::string::npos) << alert;
        expectNoEngineWords(alert);
    }

    // The server's refusal, and only it, sends the assistant to the password.
    server.answers = {gatewayError(ServerWords::LoginRefused)};
    auto client = clientOf(server);
    recorder.alerts.clear();
    EXPECT_FALSE(client->Login(credentials, true));
    EXPECT_EQ(recorder.alerts, (std::vector<std::string>{MurvexAlerts::LoginRefused}));
    EXPECT_NE(std::string(MurvexAlerts::LoginRefused).find("contraseña"_ansi), std::string::npos);

    // A good answer logs in without a word.
    server.answers = {rowsAnswer(enciphered("A[N'7',C'" + hex("3.01") + "',N'412']"))};
    client = clientOf(server);
    recorder.alerts.clear();
    EXPECT_TRUE(client->Login(credentials, true));
    EXPECT_EQ(client->nIdUser, 7);
    EXPECT_TRUE(recorder.alerts.empty());
}

namespace {

std::unique_ptr<TMurvexDataSource> unconnectedClientOf(const ScriptedServer &server)
{
    auto client = clientSetFor(server);
    client->nTimeOut = 5;
    return client;
}

const std::string pong = http(200, "<Answer><Query>q</Query><Pong></Pong></Answer>");

}  // namespace

// The gateway belongs to the shop system and words its refusals its own way: what was refused
// follows from the exchange. A refused ping is the key or the server's database, a login refused
// after a good ping is the user or the password, any other refusal a failure of the operation,
// whatever the words.
TEST(HostileAnswers, TheRefusedExchangeNamesTheCauseInAnyWords)
{
    using namespace ServerFailureText;
    ScriptedServer server;
    LogFile log;
    AlertRecorder recorder;
    const std::string credentials = "tienda7" + std::string(93, ' ') + std::string(48, 'A');
    const std::string goodLogin = rowsAnswer(enciphered("A[N'7',C'" + hex("3.01") + "',N'412']"));
    for (const std::string words : {"Request not served", "Zugriff verweigert", "MySQL error 1045: Access denied",
                                    "Forced failure", " "}) {
        SCOPED_TRACE(words);
        const std::string refusal = gatewayError(words);

        server.answers = {refusal};
        auto client = unconnectedClientOf(server);
        EXPECT_FALSE(client->Connect());
        EXPECT_EQ(client->cLastError, refusalText(RefusalCause::ServerKeyOrDatabase));

        server.answers = {pong, refusal};
        client = unconnectedClientOf(server);
        ASSERT_TRUE(client->Connect());
        recorder.alerts.clear();
        EXPECT_FALSE(client->Login(credentials, true));
        EXPECT_EQ(recorder.alerts, (std::vector<std::string>{MurvexAlerts::LoginRefused}));

        server.answers = {pong, goodLogin, refusal};
        client = unconnectedClientOf(server);
        ASSERT_TRUE(client->Connect());
        recorder.alerts.clear();
        ASSERT_TRUE(client->Login(credentials, true));
        std::string shown;
        EXPECT_FALSE(protectedBlock([&] { client->QueryArray("SELECT 1"); },
                                    [&](const ErrorObject &error) { shown = error.description; }));
        EXPECT_EQ(shown, refusalText(RefusalCause::Operation));
        EXPECT_TRUE(recorder.alerts.empty());
    }

    // Words that name their cause keep it: a login after a good ping that lost its data is not
    // the password's fault, and one whose signature is refused is the key's.
    const struct
    {
        std::string words;
        RefusalCause cause;
    } named[] = {{"POST data empty", RefusalCause::HttpsRequired},
                 {"Invalid request signature", RefusalCause::ServerKey}};
    for (const auto &c : named) {
        SCOPED_TRACE(c.words);
        server.answers = {pong, gatewayError(c.words)};
        auto client = unconnectedClientOf(server);
        ASSERT_TRUE(client->Connect());
        recorder.alerts.clear();
        EXPECT_FALSE(client->Login(credentials, true));
        EXPECT_EQ(recorder.alerts,
                  (std::vector<std::string>{std::string(MurvexAlerts::LoginFailed) + "\n" + refusalText(c.cause)}));
    }
}

// The cause of a refusal on generated words: the exchange decides unless the words are the
// ones that name a cause.
TEST(HostileAnswers, RefusalCauseOfGeneratedWords)
{
    using namespace ServerFailureText;
    const struct
    {
        RefusedExchange exchange;
        RefusalCause cause;
    } exchanges[] = {{RefusedExchange::Ping, RefusalCause::ServerKeyOrDatabase},
                     {RefusedExchange::LoginAfterGoodPing, RefusalCause::UserOrPassword},
                     {RefusedExchange::Other, RefusalCause::Operation}};
    const struct
    {
        std::string words;
        RefusalCause cause;
    } named[] = {{"POST data empty", RefusalCause::HttpsRequired},
                 {"POST data empty (form field data)", RefusalCause::HttpsRequired},
                 {"Invalid request signature", RefusalCause::ServerKey},
                 {ServerWords::LoginRefused, RefusalCause::UserOrPassword}};
    std::mt19937 random(53);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> byte(1, 255);
    for (int round = 0; round < 300; ++round) {
        std::string words;
        for (int i = length(random); i > 0; --i)
            words += char(byte(random));
        for (const auto &e : exchanges)
            EXPECT_EQ(refusalCause(e.exchange, words), e.cause) << words;
    }
    for (const auto &e : exchanges)
        for (const auto &n : named)
            EXPECT_EQ(refusalCause(e.exchange, n.words), n.cause) << n.words;
    // Each cause has its own text, and none is the engine's.
    std::set<std::string> texts;
    for (RefusalCause cause : {RefusalCause::ServerKey, RefusalCause::ServerKeyOrDatabase, RefusalCause::UserOrPassword,
                               RefusalCause::HttpsRequired, RefusalCause::Operation}) {
        texts.insert(refusalText(cause));
        expectNoEngineWords(refusalText(cause));
    }
    EXPECT_EQ(texts.size(), 5u);
}
