#pragma once
// Opening, testing and closing the scanner's connection to its server.
//
// OPENMURVEX reads its settings through murvexEnvironment(): the company object installs
// the reading of its configuration record there, tests install their own. Optional parts
// of the program are reached by name (common/CallByName.h): "RECONECTAR" (renews the
// Wi-Fi connection once after a failed attempt, when messages are shown), "MURVEXUPDATE"
// (the update check after a login that asked for it, with the server's version text, build
// number and login date) and "METROMSGALERT" (the alerts).
#include "common/Dates.h"
#include "serverlink/MurvexDataSource.h"
#include "serverlink/ServerWords.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The configuration record's connection settings.
struct MurvexSettings
{
    std::string server;          // MurvexServer: host name or address
    std::string https;           // MurvexHttps: ServerWords::HttpsMark for TLS (port 443), else port 80
    std::string userName;        // MurvexUsername
    std::string passwordDigest;  // MurvexPassword: the stored password digest
};

struct MurvexEnvironment
{
    std::function<MurvexSettings()> settings;
    // TarifasUpdate of the configuration record; none when the record has no such column.
    std::function<std::optional<Date>()> priceListDate;
    std::function<void(Date)> storePriceListDate;
    // Runs on every client right after its login (the program compares its document
    // numbering with the server's there).
    std::function<void(TMurvexDataSource &)> afterLogin;
    // The shared key; without one the installation's key file gives "ServerKey".
    std::function<std::string()> sharedKey;
    std::string scriptPath = ServerWords::ScriptPath;
    std::string database = ServerWords::Database;
    // 0: by the HTTPS mark (443 or 80). Tests point it at the port of their gateway.
    int port = 0;
    // Seconds a request may wait; 0: the client's own. Tests shorten it.
    int timeOut = 0;
};

MurvexEnvironment &murvexEnvironment();

// The server's name as the settings hold it, ready to connect to: without blanks around it,
// a leading "https://" or "http://" (any case) or a trailing "/", which a name copied from
// a browser's address bar brings along.
std::string serverHostName(const std::string &typed);

// A connected, logged-in client, or none. show: alerts for the user (and one Wi-Fi
// renewal after a failed attempt); checkVersion: run the update check after the login.
std::shared_ptr<TMurvexDataSource> OPENMURVEX(bool show = true, bool checkVersion = false);
// Whether the server can be reached with the current settings; remembers its last
// settings and result, and tests again only when they changed or when forced.
bool TESTMURVEX(bool show = false, bool force = false);
// The update check of a login ("MURVEXUPDATE", when the program has one) with the client's
// server version, build number and login date; OPENMURVEX runs it when asked to.
void murvexUpdateCheck(const TMurvexDataSource &client);
// Takes the outcome of a connection just tried with the current settings as TESTMURVEX's
// remembered result, as a forced test would have found it, without connecting again.
void rememberMurvexTest(bool result);
// Disconnects the client when one is given and connected.
void CLOSEMURVEX(const std::shared_ptr<TMurvexDataSource> &client);

// Closes the client held in the variable (CLOSEMURVEX) when the scope ends, however it ends;
// the variable may still be empty when the guard is made.
//   std::shared_ptr<TMurvexDataSource> client;
//   MurvexClientCloser closer(client);
//   client = OPENMURVEX();
class MurvexClientCloser
{
public:
    explicit MurvexClientCloser(const std::shared_ptr<TMurvexDataSource> &client) : m_client(client) {}
    ~MurvexClientCloser() { CLOSEMURVEX(m_client); }
    MurvexClientCloser(const MurvexClientCloser &) = delete;
    MurvexClientCloser &operator=(const MurvexClientCloser &) = delete;

private:
    const std::shared_ptr<TMurvexDataSource> &m_client;
};

// Forgets what TESTMURVEX remembered (tests; a new company).
void resetMurvexTest();
