// The scanner client's encrypted exchange with the test gateway.
#include "TestGateway.h"
#include "common/Dates.h"
#include "serverlink/DocumentUpload.h"
#include "serverlink/RequestSignature.h"
#include "serverlink/ServerSchema.h"

#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>

namespace {

const std::string digest = "0A1B2C3D" + std::string(40, 'F');

void seedUser(const std::string &database, const std::string &name = "tienda1")
{
    auto plain = TestGateway::instance().plainSource(database);
    ASSERT_TRUE(plain->Execute("CREATE TABLE MvxUsuarios (IdUser INT, Usuario VARCHAR(100) PRIMARY KEY, "
                               "Clave VARCHAR(100), Version VARCHAR(4) DEFAULT '', Build INT DEFAULT 0, "
                               "Licencia VARCHAR(8) DEFAULT '')"));
    ASSERT_TRUE(plain->Execute("INSERT INTO MvxUsuarios (IdUser, Usuario, Clave, Version, Build) VALUES (?, ?, ?, ?, ?)",
                               {Value(42), Value(name), Value(digest), Value("2.10"), Value(315)}));
}

std::string credentials(const std::string &name, const std::string &password)
{
    std::string padded = name;
    padded.resize(100, ' ');
    return padded + password;
}

}  // namespace

TEST(MurvexClientGateway, EncryptedStatementsAndRows)
{
    DatabaseGuard db;
    TestGateway &gateway = TestGateway::instance();
    auto client = gateway.murvexSource(db.name());
    ASSERT_TRUE(client->Connect());

    // The connection's ping is a GET signed over the key alone.
    const QJsonObject ping = gateway.requestLog(db.name()).last().toObject();
    EXPECT_EQ(ping.value("method").toString(), "GET");
    EXPECT_EQ(ping.value("command").toString(), "PING");
    EXPECT_EQ(ping.value("validate").toString().toStdString(), std::to_string(requestSignature("", gateway.testKey())));

    // Lengths around the block size, so that fill is and is not needed.
    ASSERT_TRUE(client->Execute("CREATE TABLE T (A VARCHAR(40), B DECIMAL(8,2))"));
    for (const std::string text : {"", "a", "1234567", "12345678", "123456789", "Mu\xC3\xB1oz 'x' \\ "})
        ASSERT_TRUE(client->Execute("INSERT INTO T VALUES (?, 1.25)", {Value(text)})) << text;
    const Rows rows = client->QueryArray("SELECT A, B FROM T WHERE A LIKE '123%' ORDER BY A");
    EXPECT_EQ(rows, (Rows{{Value("1234567"), Value(1.25)}, {Value("12345678"), Value(1.25)},
                          {Value("123456789"), Value(1.25)}}));
    // A value ending in a blank keeps it: the fill is removed after the last "]" only.
    EXPECT_EQ(client->QueryValue("SELECT A FROM T WHERE A LIKE 'Mu%'"), Value("Mu\xC3\xB1oz 'x' \\ "));

    // The payload travelled encrypted: whole 8-byte blocks, in hexadecimal after "data=".
    const QJsonObject last = gateway.requestLog(db.name()).last().toObject();
    EXPECT_EQ(last.value("method").toString(), "POST");
    EXPECT_EQ((last.value("body").toInt() - 5) % 16, 0);
}

TEST(MurvexClientGateway, Login)
{
    DatabaseGuard db;
    seedUser(db.name());
    TestGateway &gateway = TestGateway::instance();
    auto client = gateway.murvexSource(db.name());
    ASSERT_TRUE(client->Connect());

    EXPECT_FALSE(client->Login(credentials("tienda1", "0A1B2C3D" + std::string(40, 'E')), false));
    EXPECT_FALSE(client->Login(credentials("otra", digest), false));
    // The digest is compared exactly: the same digest in other letters is a wrong one.
    std::string lowerDigest = digest;
    for (char &c : lowerDigest)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_FALSE(client->Login(credentials("tienda1", lowerDigest), false));
    EXPECT_EQ(client->nIdUser, 0);

    EXPECT_TRUE(client->Login(credentials("tienda1", digest), false));
    EXPECT_EQ(client->nIdUser, 42);
    EXPECT_EQ(client->cUserVersion, "2.10");
    EXPECT_EQ(client->nUserBuild, 315);
    EXPECT_EQ(client->dLastUpdate, today());

    // An answer without the user's row is a failed login, not a login as nobody.
    gateway.setFault(db.name(), "login_no_row");
    auto second = gateway.murvexSource(db.name());
    ASSERT_TRUE(second->Connect());
    EXPECT_FALSE(second->Login(credentials("tienda1", digest), false));
    EXPECT_TRUE(second->dLastUpdate.isEmpty());
}

TEST(MurvexClientGateway, UndecipherableAnswerFailsTheRequest)
{
    DatabaseGuard db;
    TestGateway &gateway = TestGateway::instance();
    auto client = gateway.murvexSource(db.name());
    ASSERT_TRUE(client->Connect());
    gateway.setFault(db.name(), "garble_data");
    try {
        client->QueryArray("SELECT 1");
        ADD_FAILURE() << "no error raised";
    } catch (const ErrorObject &error) {
        EXPECT_EQ(error.operation, "WEBDB:XMLLoad( Invalid encrypted data )");
    }
    EXPECT_FALSE(client->oXMLDoc);
    gateway.setFault(db.name(), "garble_data", 0);
    EXPECT_EQ(client->QueryArray("SELECT 1"), (Rows{{Value(1.0)}}));
}

// A batch's line ends belong to the batch only after a statement's separator: line breaks
// inside a text value reach the server as they are.
TEST(MurvexClientGateway, LineBreaksInsideABatchedTextArrive)
{
    DatabaseGuard db;
    auto client = TestGateway::instance().murvexSource(db.name());
    ASSERT_TRUE(client->Connect());
    ASSERT_TRUE(client->Execute("CREATE TABLE T (N INT, A VARCHAR(40))"));
    const std::string texts[] = {"line1\r\nline2", "\r\n", "end\r\n", "\nsolo\r"};
    int n = 0;
    for (const std::string &text : texts)
        ASSERT_TRUE(ExecuteBatch(*client, "INSERT INTO T VALUES (" + std::to_string(++n) + ", '" + STRWEB(text) + "')"));
    ASSERT_TRUE(ExecuteBatch(*client));
    const Rows rows = client->QueryArray("SELECT A FROM T ORDER BY N");
    ASSERT_EQ(rows.size(), std::size(texts));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i][0], Value(texts[i])) << i;
}

// The connection's closer sees the client given to its variable after it was made, and
// closes it however the scope ends.
TEST(MurvexClientGateway, TheCloserClosesTheClientOnEveryWayOut)
{
    DatabaseGuard db;
    std::shared_ptr<TMurvexDataSource> kept;
    try {
        std::shared_ptr<TMurvexDataSource> client;
        const MurvexClientCloser closer(client);
        client = TestGateway::instance().murvexSource(db.name());
        ASSERT_TRUE(client->Connect());
        kept = client;
        throw std::runtime_error("the work failed");
    } catch (const std::runtime_error &) {
    }
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->Connected());

    {
        std::shared_ptr<TMurvexDataSource> none;
        const MurvexClientCloser closer(none);  // nothing to close: nothing happens
    }
}
