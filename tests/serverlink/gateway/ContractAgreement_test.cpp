// The client's fixed words and the test gateway's contract must agree.
#include "TestGateway.h"
#include "serverlink/ServerSchema.h"
#include "serverlink/ServerWords.h"

#include <gtest/gtest.h>

// Each client constant must equal the contract's value under its key. Character-code entries are
// read through characters(), with single characters widened to one-character strings.
TEST(ContractAgreement, ClientWordsMatchTheContract)
{
    const GatewayContract &contract = GatewayContract::instance();
    EXPECT_EQ(contract.value("client/ScriptPath"), ServerWords::ScriptPath);
    // Besides matching, the script path must be exactly 10 characters long.
    EXPECT_EQ(std::string(ServerWords::ScriptPath).size(), 10u);
    EXPECT_EQ(contract.value("client/Database"), ServerWords::Database);
    EXPECT_EQ(contract.value("client/PingCommand"), ServerWords::PingCommand);
    EXPECT_EQ(contract.value("client/LoginCommand"), ServerWords::LoginCommand);
    EXPECT_EQ(contract.value("client/BatchCommand"), ServerWords::BatchCommand);
    EXPECT_EQ(contract.value("client/LoginRefused"), ServerWords::LoginRefused);
    EXPECT_EQ(contract.characters("client/BatchSeparatorCodes"), std::string(1, ServerWords::BatchSeparator));
    EXPECT_EQ(contract.characters("client/LineEndCodes"), ServerWords::LineEnd);
    EXPECT_EQ(contract.characters("client/FillCharacterCodes"), std::string(1, ServerWords::FillCharacter));
    EXPECT_EQ(contract.value("client/EncryptedElement"), ServerWords::EncryptedElement);
    EXPECT_EQ(contract.value("client/DeleteMark"), ServerWords::DeleteMark);
    EXPECT_EQ(contract.value("client/HttpsMark"), ServerWords::HttpsMark);
    // Only the test key's length of 16 is checked, never its value.
    EXPECT_EQ(contract.value("client/TestKey").size(), 16u);
    // Server table and column names come from ServerSchema, under the server/ keys.
    EXPECT_EQ(contract.value("server/UsersTable"), ServerSchema::Users);
    EXPECT_EQ(contract.value("server/UserIdColumn"), ServerSchema::UserId);
    EXPECT_EQ(contract.value("server/UserNameColumn"), ServerSchema::UserName);
    EXPECT_EQ(contract.value("server/UserDigestColumn"), ServerSchema::UserDigest);
    EXPECT_EQ(contract.value("server/UserVersionColumn"), ServerSchema::UserVersion);
    EXPECT_EQ(contract.value("server/UserBuildColumn"), ServerSchema::UserBuild);
    EXPECT_EQ(contract.value("server/HeadersTable"), ServerSchema::Headers);
}
