#pragma once
// The C++ side of the test gateway: the shared contract values, the running gateway's
// address (written by gatewayctl.py start), its control path, and ready-made data sources.
//
// Every test case works in a database of its own (newDatabase), so test cases may run side
// by side; fault switches and request counts are per database.
#include "serverlink/MurvexConnection.h"
#include "serverlink/WebDataSource.h"

#include <QJsonArray>
#include <QJsonObject>

#include <map>
#include <memory>
#include <string>

class GatewayContract
{
public:
    // The contract file of tests/gateway.
    static const GatewayContract &instance();

    // "section/Key"; an unknown name fails the calling test.
    std::string value(const std::string &name) const;
    // A value written as decimal character codes ("13,10").
    std::string characters(const std::string &name) const;
};

class TestGateway
{
public:
    // The running gateway; fails the test when the fixture did not start it.
    static TestGateway &instance();

    const std::string &host() const { return m_host; }
    int port() const { return m_port; }
    // The same gateway over HTTPS, the target of the redirect_https fault.
    int tlsPort() const { return m_tlsPort; }
    std::string testKey() const { return GatewayContract::instance().value("client/TestKey"); }

    // A new, empty database of the test account, dropped again by DatabaseGuard.
    std::string newDatabase();
    void dropDatabase(const std::string &database);

    // Fault switches of one database (see gateway.py).
    void setFault(const std::string &database, const std::string &fault, int value = 1);
    // The nth request from now answers rowsText (the Data text before encryption) as its rows.
    void replaceRows(const std::string &database, int nth, const std::string &rowsText);
    int requestCount(const std::string &database);
    QJsonArray requestLog(const std::string &database);

    // A connected plain source (no encryption) on the database; errors are not raised.
    std::unique_ptr<XWebDataSource> plainSource(const std::string &database);
    // A scanner client on the database, not yet connected.
    std::unique_ptr<TMurvexDataSource> murvexSource(const std::string &database);
    // Points OPENMURVEX at the gateway and the database with these settings.
    void useForOpenMurvex(const std::string &database, const MurvexSettings &settings);

private:
    TestGateway();
    std::string control(const std::string &query);

    std::string m_host;
    int m_port = 0;
    int m_tlsPort = 0;
};

// A database of its own for one test case.
class DatabaseGuard
{
public:
    DatabaseGuard() : m_name(TestGateway::instance().newDatabase()) {}
    ~DatabaseGuard() { TestGateway::instance().dropDatabase(m_name); }
    DatabaseGuard(const DatabaseGuard &) = delete;
    DatabaseGuard &operator=(const DatabaseGuard &) = delete;
    const std::string &name() const { return m_name; }

private:
    std::string m_name;
};

// A loopback port where nothing listens.
int closedLoopbackPort();
