/*
 * Opens, tests and closes the gateway data source from settings that a registered
 * MurvexEnvironment supplies through callbacks. OPENMURVEX connects, with one retry through
 * RECONECTAR, and brings the server schema up to date. It then logs in and runs the after-login,
 * price-list-date and update-check steps; any failure closes the client and returns null.
 * TESTMURVEX caches its outcome per server, scheme, user and password digest in a function-local
 * static. rememberMurvexTest can set that record and resetMurvexTest clears it, so repeated tests
 * with unchanged settings make no connection.
 */
#include "serverlink/MurvexConnection.h"

#include "serverlink/NetworkWait.h"

#include "common/CallByName.h"
#include "common/KeyFile.h"
#include "common/TextProcs.h"
#include "serverlink/MurvexAlerts.h"
#include "serverlink/ServerSchema.h"
#include "serverlink/ServerTableBuild.h"

#include <optional>

namespace {

bool blank(const std::string &text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Cuts or pads with spaces to exactly width: ("ana", 5) gives "ana  ".
std::string padded(const std::string &text, size_t width)
{
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

// Creates the version table when missing, and brings every table up to date when the
// stored version is behind.
void updateServerSchema(TMurvexDataSource &client)
{
    using namespace ServerSchema;
    const std::string versionTable = std::string("`") + VersionTable + "`";
    int version = 0;
    // A missing table is created with one row holding 0, so a new server starts from version 0.
    if (client.File(VersionTable)) {
        version = int(client.QueryValue("SELECT `" + std::string(VersionColumn) + "` FROM " + versionTable, 0).number());
    } else {
        client.Execute("CREATE TABLE " + versionTable + " (`" + VersionColumn + "` INT NOT NULL DEFAULT 0) ENGINE=" +
                       ServerWords::Engine);
        client.Execute("INSERT INTO " + versionTable + " (`" + VersionColumn + "`) VALUES (0)");
    }
    if (version >= Version)
        return;
    for (const TableDef &table : tables())
        ServerLink::CREATETABLEMYSQL(client, table.name, table.columns, table.indexes, ServerWords::Engine);
    // The new number is written last, after every table has been handled, so a run stopped before
    // that leaves the old number and the next open tries again.
    client.Execute("UPDATE " + versionTable + " SET `" + VersionColumn + "` = " + std::to_string(Version));
}

// The server was reached but did not answer the ping: whether an answer came at all, then
// why, when its failure says so.
std::string pingFailure(const TMurvexDataSource &client)
{
    // ServerAnswered separates a refusal or a foreign answer from silence; cLastError, when set,
    // follows on a second line.
    const std::string heading = client.ServerAnswered() ? MurvexAlerts::AnsweredWithError : MurvexAlerts::NoAnswer;
    if (client.cLastError.empty())
        return heading;
    return heading + "\n" + client.cLastError;
}

struct RememberedTest
{
    std::string server, https, userName, passwordDigest;
    bool result = false;
};

RememberedTest &rememberedTest()
{
    // One record for the whole program, shared by TESTMURVEX, rememberMurvexTest and
    // resetMurvexTest.
    static RememberedTest remembered;
    return remembered;
}

}  // namespace

std::string serverHostName(const std::string &typed)
{
    const size_t first = typed.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    std::string name = typed.substr(first, typed.find_last_not_of(" \t\r\n") - first + 1);
    for (const std::string scheme : {"https://", "http://"}) {
        if (name.size() >= scheme.size() && UPPER(name.substr(0, scheme.size())) == UPPER(scheme)) {
            name.erase(0, scheme.size());
            break;
        }
    }
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    return name;
}

MurvexEnvironment &murvexEnvironment()
{
    static MurvexEnvironment environment;
    return environment;
}

std::shared_ptr<TMurvexDataSource> OPENMURVEX(bool show, bool checkVersion)
{
    const MurvexEnvironment &environment = murvexEnvironment();
    const MurvexSettings settings = environment.settings ? environment.settings() : MurvexSettings{};
    if (blank(settings.server) || blank(settings.userName)) {
        if (show)
            murvexAlert(MurvexAlerts::NotConfigured);
        return nullptr;
    }

    std::shared_ptr<TMurvexDataSource> client;
    // The connection, the schema and the login: one wait for the person.
    std::optional<NetworkWaitSpan> wait(std::in_place);
    protectedBlock(
        [&] {
            client = std::make_shared<TMurvexDataSource>();
            client->cConnect = serverHostName(settings.server);
            // The scheme mark picks the default port, and a positive environment port overrides it
            // for either scheme.
            client->nPort = settings.https == ServerWords::HttpsMark ? inetHTTPS : inetHTTP;
            if (environment.port > 0)
                client->nPort = environment.port;
            if (environment.timeOut > 0)
                client->nTimeOut = environment.timeOut;
            client->cPhpModule = environment.scriptPath;
            client->cCryptKey = environment.sharedKey ? environment.sharedKey()
                                                      : installationKey(InstallationKeys::ServerKey);

            for (int retries = 0;;) {
                const bool ran = protectedBlock(
                    [&] {
                        // Set inside each attempt, so the attempt after RECONECTAR reads
                        // environment.database again.
                        client->cDatabase = environment.database;
                        if (!client->Connect()) {
                            // The ping of the connection failed without raising an error.
                            if (show && !client->lConnectCancelled)
                                murvexAlert(pingFailure(*client));
                            return;
                        }
                        // The connection has just pinged the server: a second ping would only
                        // cost another round trip.
                        updateServerSchema(*client);
                    },
                    [](const ErrorObject &) {});
                // The attempt counts as run even when Connect returned false without raising; that
                // case is settled by Connected() below.
                if (ran)
                    break;
                // Given up by the user: the program goes on without the server, unasked.
                if (client->lConnectCancelled)
                    break;
                // RECONECTAR is offered once only, and only when alerts are shown; a second
                // failure goes to the alert.
                if (show && retries == 0 && FUNCEXISTS("RECONECTAR")) {
                    ++retries;
                    FUNCEXECUTE("RECONECTAR");
                    continue;
                }
                if (show)
                    murvexAlert(client->cConnectFailure.empty()
                                    ? std::string(MurvexAlerts::ConnectionError)
                                    : std::string(MurvexAlerts::ConnectionError) + "\n" + client->cConnectFailure);
                break;
            }

            if (client->Connected()) {
                // The user name is cut or padded to exactly 100 characters with the digest after
                // it, so the digest always starts at position 100.
                const std::string credentials = padded(settings.userName, 100) + settings.passwordDigest;
                if (!client->Login(credentials, show)) {
                    CLOSEMURVEX(client);
                    client.reset();
                }
            } else {
                CLOSEMURVEX(client);
                client.reset();
            }
        },
        [&](const ErrorObject &error) {
            CLOSEMURVEX(client);
            client.reset();
            // A missing shared key says so in Spanish; other failures say the server failed.
            if (show)
                murvexAlert(error.description.empty() ? MurvexAlerts::ConnectionError : error.description);
        });
    wait.reset();
    if (!client)
        return nullptr;

    if (environment.afterLogin)
        environment.afterLogin(*client);
    // Both callbacks are needed; the stored date is only moved forward, and nothing is written
    // when none is stored.
    if (environment.priceListDate && environment.storePriceListDate) {
        silentBlock([&] {
            const std::optional<Date> stored = environment.priceListDate();
            if (stored && client->dLastUpdate > *stored)
                environment.storePriceListDate(client->dLastUpdate);
        });
    }
    if (checkVersion)
        murvexUpdateCheck(*client);
    return client;
}

void murvexUpdateCheck(const TMurvexDataSource &client)
{
    if (FUNCEXISTS("MURVEXUPDATE"))
        FUNCEXECUTE("MURVEXUPDATE",
                    {Value(client.cUserVersion), Value(double(client.nUserBuild)), Value(client.dLastUpdate)});
}

bool TESTMURVEX(bool show, bool force)
{
    RememberedTest &remembered = rememberedTest();
    const MurvexEnvironment &environment = murvexEnvironment();
    const MurvexSettings settings = environment.settings ? environment.settings() : MurvexSettings{};
    // Blank settings return the last result without trying, so after resetMurvexTest they answer
    // false.
    if (blank(settings.server) || blank(settings.userName))
        return remembered.result;
    if (!force && settings.server == remembered.server && settings.https == remembered.https &&
        settings.userName == remembered.userName && settings.passwordDigest == remembered.passwordDigest)
        return remembered.result;
    remembered.server = settings.server;
    remembered.https = settings.https;
    remembered.userName = settings.userName;
    remembered.passwordDigest = settings.passwordDigest;
    // The settings are recorded before the attempt and the result starts false, so a failed or
    // cancelled open is cached as false for these settings.
    remembered.result = false;
    // force is also passed as checkVersion, so a forced test runs the update check too.
    if (auto client = OPENMURVEX(show, force)) {
        CLOSEMURVEX(client);
        remembered.result = true;
    }
    return remembered.result;
}

void rememberMurvexTest(bool result)
{
    RememberedTest &remembered = rememberedTest();
    const MurvexEnvironment &environment = murvexEnvironment();
    const MurvexSettings settings = environment.settings ? environment.settings() : MurvexSettings{};
    // Stores a result against the current settings, so the next unforced TESTMURVEX with the same
    // settings returns it without connecting.
    remembered.server = settings.server;
    remembered.https = settings.https;
    remembered.userName = settings.userName;
    remembered.passwordDigest = settings.passwordDigest;
    remembered.result = result;
}

void CLOSEMURVEX(const std::shared_ptr<TMurvexDataSource> &client)
{
    // A null client, or one already disconnected, is left alone, so a second close does nothing.
    if (client && client->Connected())
        client->Disconnect();
}

void resetMurvexTest()
{
    // After this any non-blank server differs from the empty record, so the next TESTMURVEX
    // connects.
    rememberedTest() = RememberedTest{};
}
