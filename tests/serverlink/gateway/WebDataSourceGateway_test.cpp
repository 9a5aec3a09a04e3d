// The plain web data source against the test gateway and MariaDB.
#include "TestGateway.h"
#include "data/SQLDataset.h"
#include "serverlink/HttpTransport.h"
#include "serverlink/RequestSignature.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Creates the Cosas table and fills it with two rows in one INSERT whose eight placeholders are
// bound in order: the first four to row one and the last four to row two. Row two stores a plain
// int price and an empty Date{} so the tests can check how both come back. ASSERT_TRUE here only
// returns from this helper, and the caller carries on.
void makeTable(XWebDataSource &source)
{
    ASSERT_TRUE(source.Execute("CREATE TABLE Cosas (Id INT PRIMARY KEY AUTO_INCREMENT, Nombre VARCHAR(30), "
                               "Precio DECIMAL(10,2), Alta DATE, Activa TINYINT(1))"));
    ASSERT_TRUE(source.Execute("INSERT INTO Cosas (Nombre, Precio, Alta, Activa) VALUES (?, ?, ?, ?), (?, ?, ?, ?)",
                               {Value("uno"), Value(1.5), Value(makeDate(2024, 5, 1)), Value(true), Value("dos"),
                                Value(2), Value(Date{}), Value(false)}));
}

}  // namespace

TEST(WebDataSourceGateway, StatementsQueriesAndDatasets)
{
    DatabaseGuard db;
    auto source = TestGateway::instance().plainSource(db.name());
    ASSERT_TRUE(source->Connected());
    makeTable(*source);
    // Counts the rows of the last Execute, which is the two-row INSERT done by makeTable.
    EXPECT_EQ(source->nAffectedRows, 2);
    EXPECT_EQ(source->LastInsertRowId(), 1);  // the first row of a multi-row insert

    ColumnNames names;
    const Rows rows = source->QueryArray("SELECT Id, Nombre, Precio, Alta, Activa FROM Cosas ORDER BY Id", {}, &names);
    EXPECT_EQ(names, (ColumnNames{"Id", "Nombre", "Precio", "Alta", "Activa"}));
    ASSERT_EQ(rows.size(), 2u);
    // Numbers come back as doubles, so Id 1 is compared to Value(1.0), and the TINYINT(1) column
    // is compared to Value(true).
    EXPECT_EQ(rows[0], (Row{Value(1.0), Value("uno"), Value(1.5), Value(makeDate(2024, 5, 1)), Value(true)}));
    // The int 2 stored in the DECIMAL column reads back as 2.0, and the empty Date comes back as
    // Date{}.
    EXPECT_EQ(rows[1], (Row{Value(2.0), Value("dos"), Value(2.0), Value(Date{}), Value(false)}));
    // The second argument is the value returned when no row matches, as the Id 99 query on the
    // next line shows.
    EXPECT_EQ(source->QueryValue("SELECT Nombre FROM Cosas WHERE Id = ?", Value("-"), {Value(2)}), Value("dos"));
    EXPECT_EQ(source->QueryValue("SELECT Nombre FROM Cosas WHERE Id = 99", Value("-")), Value("-"));

    // A text with quotes and backslashes survives the trip both ways.
    const std::string awkward = "O'Neil \\ 50% \"x\" ,]";
    // The text goes in as a bound parameter rather than as part of the SQL string.
    ASSERT_TRUE(source->Execute("UPDATE Cosas SET Nombre = ? WHERE Id = 1", {Value(awkward)}));
    EXPECT_EQ(source->QueryValue("SELECT Nombre FROM Cosas WHERE Id = 1"), Value(awkward));

    auto query = source->Query("SELECT * FROM Cosas ORDER BY Id");
    ASSERT_TRUE(query);
    EXPECT_EQ(query->RecCount(), 2u);
    // The dataset is ordered by Id, so the current row is Id 1, which holds the awkward text
    // written above.
    EXPECT_EQ(query->FieldGet("Nombre"), Value(awkward));
    EXPECT_EQ(source->PrimaryKey(), (List{Value("Id")}));
    EXPECT_EQ(source->PrimaryTable(), "Cosas");

    EXPECT_TRUE(source->File("Cosas"));
    EXPECT_FALSE(source->File("Otras"));
    // GetTables takes a pattern where * stands for any run of characters.
    EXPECT_EQ(source->GetTables("Co*"), (List{Value("Cosas")}));
    // Names as the server keeps them, matched in their own letter case as MariaDB does.
    ASSERT_TRUE(source->Execute("CREATE TABLE MixtoDeLetras (Id INT)"));
    EXPECT_EQ(source->GetTables("Mix*"), (List{Value("MixtoDeLetras")}));
    // The lower-case pattern finds nothing, so the match follows letter case.
    EXPECT_EQ(source->GetTables("mix*"), List{});
    EXPECT_EQ(source->GetTables("*"), (List{Value("Cosas"), Value("MixtoDeLetras")}));
    EXPECT_TRUE(source->Disconnect());
    EXPECT_FALSE(source->Connected());
}

TEST(WebDataSourceGateway, TransactionsQueueOnTheClient)
{
    DatabaseGuard db;
    auto source = TestGateway::instance().plainSource(db.name());
    makeTable(*source);
    TestGateway &gateway = TestGateway::instance();
    // requestCount counts the requests the gateway has received for this database and serves as
    // the baseline.
    int before = gateway.requestCount(db.name());

    source->BeginTrans();
    // The semicolon inside the quoted text must survive batching: the check after the commit
    // expects 'tres;cuatro' intact.
    EXPECT_TRUE(source->Execute("UPDATE Cosas SET Nombre = 'tres;cuatro' WHERE Id = 1"));
    EXPECT_TRUE(source->Execute("DELETE FROM Cosas WHERE Id = 2"));
    EXPECT_EQ(gateway.requestCount(db.name()), before);  // nothing sent yet
    // Selects are never queued.
    EXPECT_EQ(source->QueryValue("SELECT COUNT(*) FROM Cosas"), Value(2.0));
    // The baseline is taken again because the select above sent its own request.
    before = gateway.requestCount(db.name());
    EXPECT_TRUE(source->CommitTrans());
    EXPECT_EQ(gateway.requestCount(db.name()), before + 1);  // one bulk request
    EXPECT_EQ(source->QueryArray("SELECT Nombre FROM Cosas"), (Rows{{Value("tres;cuatro")}}));

    // Rolling back drops the queued DELETE, and the count of 1 further down confirms that it never
    // ran.
    source->BeginTrans();
    source->Execute("DELETE FROM Cosas");
    source->RollBackTrans();
    before = gateway.requestCount(db.name());
    source->BeginTrans();
    EXPECT_TRUE(source->CommitTrans());  // empty level: nothing to send
    EXPECT_EQ(gateway.requestCount(db.name()), before);
    EXPECT_EQ(source->QueryValue("SELECT COUNT(*) FROM Cosas"), Value(1.0));
    // An empty table name is reported as no table.
    EXPECT_FALSE(source->File(""));
}

TEST(WebDataSourceGateway, FailureKindsAndTheirOperations)
{
    // fault and value go to the gateway's fault switch for this database. operation is the
    // expected text of the single error, and an empty one is not checked.
    struct Case
    {
        std::string fault;
        int value;
        std::string operation;
        std::string description;  // a piece of it; empty: not checked
    };
    const std::vector<Case> cases = {
        {"delay_ms", 3000, "WEBDB:PostRequest( 'QueryArray' )", ""},
        {"empty_body", 1, "WEBDB:Request-Post( 'QueryArray' )", ""},
        {"no_query", 1, "", "no entiende"},
        // An Error element: read as a failure of the request, whatever the server's words.
        {"error_on", 1, "WEBDB:Request-Read( 'QueryArray' )", ""},
        {"lose_post_data", 1, "WEBDB:Request-Read( 'QueryArray' )",
         "(HTTPS)"},
        // A redirect on the same server is followed: the request arrives as a GET without data.
        {"redirect_here", 301, "WEBDB:Request-Read( 'QueryArray' )",
         "(HTTPS)"},
        {"redirect_here", 302, "WEBDB:Request-Read( 'QueryArray' )",
         "(HTTPS)"},
        // One to HTTPS leaves the server's address: it is not followed, and the user is told.
        {"redirect_https", 301, "WEBDB:PostRequest( 'QueryArray' )", ""},
        {"redirect_https", 302, "WEBDB:PostRequest( 'QueryArray' )", ""},
    };
    DatabaseGuard db;
    TestGateway &gateway = TestGateway::instance();
    for (const Case &c : cases) {
        auto source = gateway.plainSource(db.name());
        // The timeout is set on each new source before the fault is switched on, so the delay_ms
        // case fails at PostRequest.
        source->oConnection()->setTimeout(1000);
        // Faults are set per database name, and each one is switched off again with value 0 at the
        // end of the loop so the next case starts clean.
        gateway.setFault(db.name(), c.fault, c.value);
        // Errors are cleared first so that exactly one entry is counted for this case.
        source->ClearErrors();
        // With lAbortOnErrors left unset, a failed query shows up as empty rows plus one entry in
        // aErrors, not as an exception.
        EXPECT_TRUE(source->QueryArray("SELECT 1").empty()) << c.fault;
        ASSERT_EQ(source->aErrors.size(), 1u) << c.fault;
        if (!c.operation.empty()) {
            EXPECT_EQ(source->aErrors[0].operation, c.operation) << c.fault;
        }
        if (!c.description.empty()) {
            EXPECT_NE(source->aErrors[0].description.find(c.description), std::string::npos) << c.fault;
        }

        EXPECT_EQ(source->aErrors[0].subsystem, "WEBDB");
        gateway.setFault(db.name(), c.fault, 0);
    }

    // A raising source throws the same error object.
    auto source = gateway.plainSource(db.name());
    // With this flag set, the failure is thrown as an ErrorObject carrying the same operation text
    // that would otherwise be stored in aErrors.
    source->lAbortOnErrors = true;
    gateway.setFault(db.name(), "error_on", 1);
    try {
        source->QueryArray("SELECT 1");
        ADD_FAILURE() << "no error raised";
    } catch (const ErrorObject &error) {
        EXPECT_EQ(error.operation, "WEBDB:Request-Read( 'QueryArray' )");
    }
    // The test expects this next query on the same source to answer normally, with no reset of
    // error_on in between.
    EXPECT_EQ(source->QueryArray("SELECT 1"), (Rows{{Value(1.0)}}));
}

TEST(WebDataSourceGateway, RequestWithoutPayloadIsASignedGet)
{
    DatabaseGuard db;
    TestGateway &gateway = TestGateway::instance();
    auto source = gateway.plainSource(db.name());
    std::string payload;
    // payload is both input and output. It goes out empty and comes back holding the gateway's
    // reply, which must contain a <Query> element.
    EXPECT_TRUE(source->Request("PING", payload));  // the gateway checks the signature itself
    EXPECT_NE(payload.find("<Query>"), std::string::npos);
    const QJsonObject last = gateway.requestLog(db.name()).last().toObject();
    EXPECT_EQ(last.value("method").toString(), "GET");
    EXPECT_EQ(last.value("body").toInt(), 0);
    // The validate field must equal the signature computed over the empty payload with the test
    // key, written as a decimal string through std::to_string.
    EXPECT_EQ(last.value("validate").toString().toStdString(), std::to_string(requestSignature("", gateway.testKey())));

    // A wrong key is refused by the gateway.
    source->cCryptKey = "Another-16-chars";
    payload = "SELECT 1";
    source->ClearErrors();
    EXPECT_FALSE(source->Request("QueryArray", payload));
    ASSERT_EQ(source->aErrors.size(), 1u);
    EXPECT_EQ(source->aErrors[0].operation, "WEBDB:Request-Read( 'QueryArray' )") << "an Error element";
    EXPECT_FALSE(source->cLastError.empty());
}

TEST(WebDataSourceGateway, RefusesToConnectWithThePlaceholderKey)
{
    DatabaseGuard db;
    TestGateway &gateway = TestGateway::instance();
    XWebDataSource source;
    source.lAbortOnErrors = false;
    source.cConnect = gateway.host();
    source.nPort = gateway.port();
    source.cPhpModule = GatewayContract::instance().value("client/PlainScriptPath");
    source.cDatabase = db.name();
    // A new source starts with the placeholder key. Connect refuses it before sending anything, as
    // the request count of 0 shows.
    EXPECT_EQ(source.cCryptKey, XWebDataSource::PlaceholderKey);
    EXPECT_FALSE(source.Connect());
    EXPECT_FALSE(source.Connected());
    EXPECT_EQ(gateway.requestCount(db.name()), 0);
    EXPECT_EQ(source.aErrors.size(), 1u);
}

TEST(WebDataSourceGateway, ClosedPortFailsWithinTheTimeOut)
{
    XWebDataSource source;
    source.lAbortOnErrors = false;
    source.cConnect = "127.0.0.1";
    source.nPort = closedLoopbackPort();
    // A real key is set so that the failure can only come from the unreachable port.
    source.cCryptKey = TestGateway::instance().testKey();
    source.cDatabase = "murvex";
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(source.Connect());
    // QElapsedTimer::elapsed is in milliseconds, so this check treats nTimeOut as seconds.
    EXPECT_LT(clock.elapsed(), source.nTimeOut * 1000);
    EXPECT_EQ(source.cLastError, "URL inacessible");
    EXPECT_EQ(source.aErrors.at(0).operation, "WEBDB:oConnection:CheckConnection( '127.0.0.1' )");
}
