/*
 * Tests use this to reach a running test gateway. Shared values come from the contract INI file,
 * and the gateway's host and ports come from the state file in its state folder. Every request to
 * the gateway goes through control, which throws unless the gateway answers 200 with a JSON "ok"
 * of true. Databases, fault switches and request statistics are all handled by sending action
 * queries through control. Both singletons are function-local statics, and the TestGateway
 * constructor throws when the state file has no gateway port.
 */
#include "TestGateway.h"

#include "common/IniFile.h"
#include "serverlink/HttpTransport.h"

#include <QJsonDocument>
#include <QUrl>
#include <QJsonObject>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace {

// "section/Key" of an INI file through the program's own INI class; missing: nullopt.
std::optional<std::string> iniValue(const std::string &path, const std::string &name)
{
    // Only the first slash splits the name, so "client/TestKey" looks up key "TestKey" in section
    // "client". A name without any slash is reported missing without reading the file.
    const size_t slash = name.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    // A value can never hold a line break, so this marks a missing entry.
    static constexpr const char *missing = "\n";
    std::string value = IniFile(path).GetEntry(name.substr(0, slash), name.substr(slash + 1), missing);
    if (value == missing)
        return std::nullopt;
    return value;
}

}  // namespace

const GatewayContract &GatewayContract::instance()
{
    // Holds no state: each value call reads the contract file again, so nothing is cached between
    // lookups.
    static const GatewayContract contract;
    return contract;
}

std::string GatewayContract::value(const std::string &name) const
{
    const std::optional<std::string> found = iniValue(GATEWAY_CONTRACT_FILE, name);
    if (!found) {
        // ADD_FAILURE marks the running test failed but does not stop it, so callers carry on with
        // an empty string.
        ADD_FAILURE() << "contract.ini has no " << name;
        return {};
    }
    return *found;
}

std::string GatewayContract::characters(const std::string &name) const
{
    std::string out;
    const std::string codes = value(name);
    size_t start = 0;
    // Each comma-separated decimal becomes one char, so "13,10" gives "\r\n". An empty value gives
    // an empty string, and a part that is not a number makes std::stoi throw.
    while (start < codes.size()) {
        size_t comma = codes.find(',', start);
        if (comma == std::string::npos)
            comma = codes.size();
        out += char(std::stoi(codes.substr(start, comma - start)));
        start = comma + 1;
    }
    return out;
}

TestGateway::TestGateway()
{
    // The environment variable, when set, takes the place of the compiled-in state folder.
    const std::string stateDir = qEnvironmentVariableIsSet("MURVEX_GATEWAY_STATE_DIR")
                                     ? qEnvironmentVariable("MURVEX_GATEWAY_STATE_DIR").toStdString()
                                     : std::string(GATEWAY_STATE_DIR);
    const std::string stateFile = stateDir + "/gateway.ini";
    const std::optional<std::string> port = iniValue(stateFile, "gateway/gateway_port");
    // The exception leaves the function-local static in instance() unbuilt, so the next instance()
    // call tries the state file again.
    if (!port)
        throw std::runtime_error("the test gateway is not running: run the tests through ctest, or start it with " +
                                 std::string(GATEWAYCTL) + " start " + stateDir);
    // Without a host entry the gateway is taken to be on loopback, and without a TLS entry tlsPort
    // stays 0.
    m_host = iniValue(stateFile, "gateway/host").value_or("127.0.0.1");
    m_port = std::stoi(*port);
    m_tlsPort = std::stoi(iniValue(stateFile, "gateway/gateway_tls_port").value_or("0"));
}

TestGateway &TestGateway::instance()
{
    static TestGateway gateway;
    return gateway;
}

std::string TestGateway::control(const std::string &query)
{
    HttpTransport transport(m_host, m_port, false, 30000);
    const HttpReply reply =
        transport.get(GatewayContract::instance().value("control/Path") + "?" + query);
    // A transport failure and any non-200 status both throw before the body is parsed.
    if (!reply.answered || reply.status != 200)
        throw std::runtime_error("gateway control failed: " + query + " " + reply.errorText);
    // A body that is not a JSON object parses to an empty object, whose missing "ok" reads false
    // and throws below.
    const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
    if (!answer.value("ok").toBool())
        throw std::runtime_error("gateway control refused " + query + ": " +
                                 answer.value("error").toString().toStdString());
    return reply.body.toStdString();
}

std::string TestGateway::newDatabase()
{
    // The process id keeps names apart between test processes, and the atomic counter keeps them
    // apart between threads, e.g. the second call in process 4242 gives prefix + "4242_2".
    static std::atomic<int> counter{0};
    const std::string name = GatewayContract::instance().value("mariadb/TestDatabasePrefix") +
                             std::to_string(getpid()) + "_" + std::to_string(++counter);
    // control throws if the gateway refuses, so no name is returned for a database that was not
    // created.
    control("action=createdb&db=" + name);
    return name;
}

void TestGateway::dropDatabase(const std::string &database)
{
    // Called from ~DatabaseGuard, where an exception escaping a destructor would end the program
    // through std::terminate.
    try {
        control("action=dropdb&db=" + database);
    } catch (const std::exception &) {
        // Left for the data folder's removal at the fixture's end.
    }
}

void TestGateway::setFault(const std::string &database, const std::string &fault, int value)
{
    control("action=set&db=" + database + "&fault=" + fault + "&value=" + std::to_string(value));
}

void TestGateway::replaceRows(const std::string &database, int nth, const std::string &rowsText)
{
    // The rows text is percent-encoded so its '&', '=' and line breaks stay inside the text
    // parameter instead of splitting the query.
    control("action=set&db=" + database + "&fault=replace_rows&value=" + std::to_string(nth) +
            "&text=" + QUrl::toPercentEncoding(QString::fromStdString(rowsText)).toStdString());
}

int TestGateway::requestCount(const std::string &database)
{
    const std::string body = control("action=stats&db=" + database);
    // A stats answer without "requests" counts as 0.
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object().value("requests").toInt();
}

QJsonArray TestGateway::requestLog(const std::string &database)
{
    const std::string body = control("action=stats&db=" + database);
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object().value("log").toArray();
}

std::unique_ptr<XWebDataSource> TestGateway::plainSource(const std::string &database)
{
    auto source = std::make_unique<XWebDataSource>();
    source->lAbortOnErrors = false;
    source->cConnect = m_host;
    source->nPort = m_port;
    source->cPhpModule = GatewayContract::instance().value("client/PlainScriptPath");
    source->cCryptKey = testKey();
    source->cDatabase = database;
    // A failed connect only fails the test; the unconnected source is still returned so the test
    // can inspect cLastError.
    if (!source->Connect())
        ADD_FAILURE() << "plain source did not connect: " << source->cLastError;
    return source;
}

std::unique_ptr<TMurvexDataSource> TestGateway::murvexSource(const std::string &database)
{
    auto source = std::make_unique<TMurvexDataSource>();
    source->cConnect = m_host;
    source->nPort = m_port;
    source->cPhpModule = GatewayContract::instance().value("client/ScriptPath");
    source->cCryptKey = testKey();
    source->cDatabase = database;
    return source;
}

void TestGateway::useForOpenMurvex(const std::string &database, const MurvexSettings &settings)
{
    MurvexEnvironment &environment = murvexEnvironment();
    // Both lambdas capture copies, so the environment keeps the settings and key after the
    // caller's objects are gone.
    environment.settings = [settings] { return settings; };
    environment.sharedKey = [key = testKey()] { return key; };
    environment.scriptPath = GatewayContract::instance().value("client/ScriptPath");
    environment.database = database;
    environment.port = m_port;
}

int closedLoopbackPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free loopback port. Closing it right away leaves a port with
    // no listener, and a failed listen yields port 0.
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}
