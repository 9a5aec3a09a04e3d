#include "TestGateway.h"

#include "serverlink/HttpTransport.h"

#include <QJsonDocument>
#include <QUrl>
#include <QJsonObject>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace {

std::string trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// "[section]" and "Key=value" (or "key = value") lines; ";" and "#" start comments.
std::map<std::string, std::string> readIni(const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::map<std::string, std::string> values;
    std::string line, section;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[section + "/" + trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
    }
    return values;
}

}  // namespace

const GatewayContract &GatewayContract::instance()
{
    static const GatewayContract contract = [] {
        GatewayContract c;
        c.m_values = readIni(GATEWAY_CONTRACT_FILE);
        return c;
    }();
    return contract;
}

std::string GatewayContract::value(const std::string &name) const
{
    auto found = m_values.find(name);
    if (found == m_values.end()) {
        ADD_FAILURE() << "contract.ini has no " << name;
        return {};
    }
    return found->second;
}

std::string GatewayContract::characters(const std::string &name) const
{
    std::string out;
    const std::string codes = value(name);
    size_t start = 0;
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
    const std::string stateDir = qEnvironmentVariableIsSet("MURVEX_GATEWAY_STATE_DIR")
                                     ? qEnvironmentVariable("MURVEX_GATEWAY_STATE_DIR").toStdString()
                                     : std::string(GATEWAY_STATE_DIR);
    std::map<std::string, std::string> state;
    try {
        state = readIni(stateDir + "/gateway.ini");
    } catch (const std::exception &) {
        throw std::runtime_error("the test gateway is not running: run the tests through ctest, or start it with " +
                                 std::string(GATEWAYCTL) + " start " + stateDir);
    }
    m_host = state["gateway/host"];
    m_port = std::stoi(state["gateway/gateway_port"]);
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
    if (!reply.answered || reply.status != 200)
        throw std::runtime_error("gateway control failed: " + query + " " + reply.errorText);
    const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
    if (!answer.value("ok").toBool())
        throw std::runtime_error("gateway control refused " + query + ": " +
                                 answer.value("error").toString().toStdString());
    return reply.body.toStdString();
}

std::string TestGateway::newDatabase()
{
    static std::atomic<int> counter{0};
    const std::string name = GatewayContract::instance().value("mariadb/TestDatabasePrefix") +
                             std::to_string(getpid()) + "_" + std::to_string(++counter);
    control("action=createdb&db=" + name);
    return name;
}

void TestGateway::dropDatabase(const std::string &database)
{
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
    control("action=set&db=" + database + "&fault=replace_rows&value=" + std::to_string(nth) +
            "&text=" + QUrl::toPercentEncoding(QString::fromStdString(rowsText)).toStdString());
}

int TestGateway::requestCount(const std::string &database)
{
    const std::string body = control("action=stats&db=" + database);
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
    environment.settings = [settings] { return settings; };
    environment.sharedKey = [key = testKey()] { return key; };
    environment.scriptPath = GatewayContract::instance().value("client/ScriptPath");
    environment.database = database;
    environment.port = m_port;
}

int closedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}
