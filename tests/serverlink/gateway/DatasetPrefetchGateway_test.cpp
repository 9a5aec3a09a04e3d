// Queries read on the helper thread while the caller goes on: the rows are the client's own,
// errors are the client's own, and a wait given up or a query dropped ends at once even
// when the server never answers.
#include "SilentServer.h"
#include "TestGateway.h"
#include "common/AnsiLiteral.h"
#include "serverlink/DatasetPrefetch.h"
#include "serverlink/NetworkWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <vector>

namespace {

Rows ownFetch(TMurvexDataSource &client, const std::string &sql)
{
    ColumnNames names;
    std::vector<int64_t> ids;
    Rows rows = client.FetchDataset(sql, {}, {}, names, ids);
    client.XmlEnd();
    return rows;
}

std::unique_ptr<TMurvexDataSource> silentClient(const SilentServer &server)
{
    auto client = std::make_unique<TMurvexDataSource>();
    client->cConnect = "127.0.0.1";
    client->nPort = server.port();
    client->cCryptKey = "Tq7-vN2#pL9xWm4e";
    client->cDatabase = "murvex";
    client->ConnectWithoutCheck();
    return client;
}

struct GivingUpWait : NetworkWait
{
    bool cancelled() const override { return true; }
};

// A client that answers from memory: it has no twin, its queries run on the caller's thread.
class MemoryClient : public TMurvexDataSource
{
public:
    bool Ready() override { return true; }
    Rows FetchDataset(const std::string &sql, const Params &, const std::string &, ColumnNames &,
                      std::vector<int64_t> &) override
    {
        asked.push_back(sql);
        return {{Value(sql)}};
    }
    std::vector<std::string> asked;
};

}  // namespace

TEST(DatasetPrefetchGateway, RowsAndErrorsAreTheClientsOwn)
{
    DatabaseGuard db;
    auto client = TestGateway::instance().murvexSource(db.name());
    ASSERT_TRUE(client->Connect());
    ASSERT_TRUE(client->Execute("CREATE TABLE T (A VARCHAR(40), B DECIMAL(8,2))"));
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(client->Execute("INSERT INTO T VALUES (?, ?)",
                                    {Value("Mu\xC3\xB1oz " + std::to_string(i)), Value(i + 0.25)}));

    DatasetPrefetch pages(*client);
    ASSERT_TRUE(pages.threaded());
    const std::string first = "SELECT A, B FROM T ORDER BY B LIMIT 10";
    const std::string second = "SELECT A, B FROM T ORDER BY B LIMIT 10 OFFSET 10";
    pages.start(first);
    const Rows firstRows = pages.take();
    EXPECT_EQ(firstRows.size(), 10u);
    EXPECT_EQ(firstRows, ownFetch(*client, first));
    pages.start(second);
    EXPECT_EQ(pages.take(), ownFetch(*client, second));
    // A query started and never taken is given up for the next one.
    pages.start(first);
    pages.start(second);
    EXPECT_EQ(pages.take(), ownFetch(*client, second));
    EXPECT_TRUE(pages.take().empty()) << "nothing was started";

    // The server's error is raised by the client, with the text its own request gives.
    const std::string wrong = "SELECT Nothing FROM Nowhere";
    EXPECT_THROW(ownFetch(*client, wrong), ErrorObject);
    const std::string ownError = client->cLastError;
    client->ClearErrors();
    pages.start(wrong);
    try {
        pages.take();
        ADD_FAILURE() << "no error raised";
    } catch (const ErrorObject &error) {
        EXPECT_EQ(error.description, ownError);
        EXPECT_EQ(error.subsystem, "WEBDB");
    }
    EXPECT_EQ(client->cLastError, ownError);
    // And the helper goes on with the next query.
    pages.start(first);
    EXPECT_EQ(pages.take(), firstRows);
}

TEST(DatasetPrefetchGateway, AWaitGivenUpOrAQueryDroppedEndsAtOnce)
{
    SilentServer silent;
    auto client = silentClient(silent);  // 30 s time-out
    QElapsedTimer clock;
    clock.start();
    {
        DatasetPrefetch pages(*client);
        ASSERT_TRUE(pages.threaded());
        pages.start("SELECT 1");
        pages.start("SELECT 2");  // drops the first, in flight
    }  // and the second
    // Not after the server's time-out: well under its 30 s, and far above the normal time.
    EXPECT_LT(clock.elapsed(), 15000);

    const NetworkWaitFactory previous =
        setNetworkWaitFactory([](const std::string &) { return std::make_unique<GivingUpWait>(); });
    clock.restart();
    {
        DatasetPrefetch pages(*client);
        pages.start("SELECT 1");
        try {
            pages.take();
            ADD_FAILURE() << "no error raised";
        } catch (const ErrorObject &error) {
            EXPECT_EQ(error.description, "Espera cancelada por el usuario."_ansi);
        }
    }
    setNetworkWaitFactory(previous);
    // The window opens after its delay and is given up at once, not after the server's
    // time-out of 30 s.
    EXPECT_GE(clock.elapsed(), networkWaitDelayMs);
    EXPECT_LT(clock.elapsed(), 15000);
    QCoreApplication::processEvents();  // back in the event loop: later waits may ask again
}

TEST(DatasetPrefetchGateway, AClientWithoutTwinRunsItsQueriesWhenTaken)
{
    MemoryClient client;
    DatasetPrefetch pages(client);
    EXPECT_FALSE(pages.threaded());
    pages.start("one");
    EXPECT_TRUE(client.asked.empty());
    pages.start("two");
    EXPECT_EQ(pages.take(), (Rows{{Value("two")}}));
    EXPECT_EQ(client.asked, std::vector<std::string>{"two"});
}
