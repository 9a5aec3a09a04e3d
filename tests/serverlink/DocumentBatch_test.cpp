// Statement batches of the scanner client, checked on a client whose requests are recorded
// instead of sent.
#include "common/AnsiLiteral.h"
#include "common/ErrorObject.h"
#include "serverlink/DocumentUpload.h"
#include "serverlink/ServerWords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Records every request's command and plain payload; fails the requests listed in failAt
// (1-based) the way a client that does not raise its errors fails.
class RecordingClient : public TMurvexDataSource
{
public:
    RecordingClient() { lAbortOnErrors = false; }

    bool Ready() override { return ready; }
    // Records the command and payload as they arrive, then clears payload so that the caller sees
    // an empty answer. It fails when the 1-based count of requests so far is listed in failAt;
    // failed requests are recorded too.
    bool Request(const std::string &command, std::string &payload) override
    {
        requests.push_back({command, payload});
        payload.clear();
        return std::find(failAt.begin(), failAt.end(), requests.size()) == failAt.end();
    }

    bool ready = true;
    std::vector<size_t> failAt;
    std::vector<std::pair<std::string, std::string>> requests;
};

// Splits the payload at each terminator, so every statement must end with one. Text after the last
// terminator is reported as a test failure, and an empty payload gives no statements.
std::vector<std::string> statementsOf(const std::string &payload, const std::string &terminator)
{
    std::vector<std::string> statements;
    size_t start = 0;
    for (size_t end; (end = payload.find(terminator, start)) != std::string::npos; start = end + terminator.size())
        statements.push_back(payload.substr(start, end - start));
    EXPECT_EQ(start, payload.size()) << "text after the last statement";
    return statements;
}

// Each statement is distinct, so both grouping and order can be checked.
std::vector<std::string> numbered(size_t count)
{
    std::vector<std::string> statements;
    for (size_t i = 0; i < count; ++i)
        statements.push_back("UPDATE T SET N = " + std::to_string(i));
    return statements;
}

const std::string separator(1, ServerWords::BatchSeparator);
// ExecuteBatch ends each buffered statement with the separator followed by LineEnd, while bulk
// groups are split on the separator alone.
const std::string terminator = separator + ServerWords::LineEnd;

}  // namespace

TEST(ExecuteBatch, SendsOnlyWhenTheBufferAlreadyExceedsTheLimit)
{
    RecordingClient client;
    const std::string statement(1000, 'x');
    // 65 statements of 1003 characters stay under the limit; the 66th is appended too,
    // because the buffer does not yet exceed it when the 66th comes.
    size_t appended = 0;
    // Each ExecuteBatch call with a statement appends to cBatchData; while its size is at most
    // BatchLimit, no request goes out.
    while (client.cBatchData.size() <= DocumentUpload::BatchLimit) {
        ASSERT_TRUE(ExecuteBatch(client, statement));
        ++appended;
    }
    EXPECT_TRUE(client.requests.empty());
    // This call finds the buffer over the limit, sends everything buffered so far, and then
    // buffers "LAST" by itself.
    ASSERT_TRUE(ExecuteBatch(client, "LAST"));
    ASSERT_EQ(client.requests.size(), 1u);
    EXPECT_EQ(client.requests[0].first, ServerWords::BatchCommand);
    EXPECT_EQ(statementsOf(client.requests[0].second, terminator), std::vector<std::string>(appended, statement));
    // The statement that came after the send waits for the next one.
    EXPECT_EQ(client.cBatchData, "LAST" + terminator);
    // ExecuteBatch without a statement sends whatever is buffered and empties cBatchData.
    ASSERT_TRUE(ExecuteBatch(client));
    EXPECT_EQ(client.requests.back().second, "LAST" + terminator);
    EXPECT_TRUE(client.cBatchData.empty());
    // An empty buffer is not sent.
    ASSERT_TRUE(ExecuteBatch(client));
    EXPECT_EQ(client.requests.size(), 2u);
}

TEST(ExecuteBatch, FailedSendKeepsEveryStatement)
{
    RecordingClient client;
    client.failAt = {1};
    // With failAt {1}, the flush after A and B fails and the buffer keeps both. C is appended
    // after them, and the second flush sends all three in order.
    ExecuteBatch(client, "A");
    ExecuteBatch(client, "B");
    EXPECT_FALSE(ExecuteBatch(client));
    EXPECT_EQ(client.cBatchData, "A" + terminator + "B" + terminator);
    ExecuteBatch(client, "C");
    EXPECT_TRUE(ExecuteBatch(client));
    EXPECT_EQ(statementsOf(client.requests.back().second, terminator), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(client.cBatchData.empty());
}

TEST(MurvexBulkExecute, GroupsOfAHundred)
{
    struct Case
    {
        size_t statements;
        std::vector<size_t> groups;
    };
    // Each request carries at most 100 statements: 250 gives 100, 100 and 50, and 101 gives 100
    // and 1. Together the requests give back the input in order.
    for (const Case &c : {Case{250, {100, 100, 50}}, Case{1, {1}}, Case{100, {100}}, Case{101, {100, 1}}}) {
        RecordingClient client;
        const std::vector<std::string> statements = numbered(c.statements);
        EXPECT_EQ(MurvexBulkExecute(client, statements), std::optional<bool>(true));
        std::vector<size_t> groups;
        std::vector<std::string> sent;
        for (const auto &[command, payload] : client.requests) {
            EXPECT_EQ(command, ServerWords::BatchCommand);
            const auto group = statementsOf(payload, separator);
            groups.push_back(group.size());
            sent.insert(sent.end(), group.begin(), group.end());
        }
        EXPECT_EQ(groups, c.groups) << c.statements;
        EXPECT_EQ(sent, statements) << "in order";
    }
}

TEST(MurvexBulkExecute, CommitTransSendsTheTransactionInGroups)
{
    RecordingClient client;
    client.BeginTrans();
    // Inside BeginTrans, Execute only queues, and CommitTrans sends the queue in the same groups
    // of 100 as MurvexBulkExecute.
    for (const std::string &statement : numbered(250))
        ASSERT_TRUE(client.Execute(statement));
    EXPECT_TRUE(client.requests.empty()) << "queued until the commit";
    EXPECT_TRUE(client.CommitTrans());
    std::vector<size_t> groups;
    for (const auto &[command, payload] : client.requests) {
        EXPECT_EQ(command, ServerWords::BatchCommand);
        groups.push_back(statementsOf(payload, separator).size());
    }
    EXPECT_EQ(groups, (std::vector<size_t>{100, 100, 50}));
    EXPECT_EQ(statementsOf(client.requests.back().second, separator).back(), "UPDATE T SET N = 249");

    // A failed group fails the commit; a rolled-back transaction sends nothing.
    RecordingClient failing;
    failing.failAt = {1};
    failing.BeginTrans();
    failing.Execute("UPDATE T SET N = 1");
    // With failAt {1}, the single group fails and so does the commit.
    EXPECT_FALSE(failing.CommitTrans());
    RecordingClient rolledBack;
    rolledBack.BeginTrans();
    rolledBack.Execute("UPDATE T SET N = 1");
    // RollBackTrans drops the queue, so no request is ever made.
    rolledBack.RollBackTrans();
    EXPECT_TRUE(rolledBack.requests.empty());
}

TEST(MurvexBulkExecute, StopsAtTheFirstFailedGroupAndRefusesWhenNotReady)
{
    RecordingClient client;
    client.failAt = {2};
    // 350 statements make four groups; failAt {2} stops the run after the second group, giving
    // false and two requests.
    EXPECT_EQ(MurvexBulkExecute(client, numbered(350)), std::optional<bool>(false));
    EXPECT_EQ(client.requests.size(), 2u);

    RecordingClient empty;
    // An empty list and a client that is not ready both give nullopt without any request.
    EXPECT_EQ(MurvexBulkExecute(empty, {}), std::nullopt);
    RecordingClient notReady;
    notReady.ready = false;
    EXPECT_EQ(MurvexBulkExecute(notReady, numbered(3)), std::nullopt);
    EXPECT_TRUE(empty.requests.empty());
    EXPECT_TRUE(notReady.requests.empty());
}

TEST(STRWEB, CutsConvertsAndQuotes)
{
    struct Case
    {
        std::string text;
        int length;
        std::string expected;
    };
    // Quotes and backslashes are doubled, ANSI text becomes UTF-8 and the control byte is dropped.
    // A length of 0 means no cut; otherwise the cut comes before quoting and conversion, so
    // "ab'cd" cut to 3 is "ab'" and then "ab''".
    for (const Case &c : {
             Case{"O'Brien \\ Co", 0, "O''Brien \\\\ Co"},
             Case{"Muñoz"_ansi, 0, "Mu\xC3\xB1oz"},
             // The cut counts characters of the program's text, before the conversion.
             Case{"ññññ"_ansi, 3, "\xC3\xB1\xC3\xB1\xC3\xB1"},
             Case{"ab'cd", 3, "ab''"},
             Case{"a\x1E" "b", 0, "ab"},
         })
        EXPECT_EQ(STRWEB(c.text, c.length), c.expected) << c.text;
}

TEST(ServerNumber, DecimalWithoutBlanksOrExponent)
{
    // Plain decimal without an exponent: 1e20 is written as 21 digits, and 1.25 as "1.25" with no
    // trailing zeros.
    const std::pair<double, const char *> cases[] = {
        {0, "0"}, {-5, "-5"}, {999999, "999999"}, {1.25, "1.25"}, {0.0001, "0.0001"}, {1e20, "100000000000000000000"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(serverNumber(value), text);
}

TEST(ServerNumber, AnyBitPatternGivesTheNumberTextOrARefusal)
{
    // Large and tiny values once came back as the bytes of a buffer they did not fit.
    std::vector<double> values = {1e64,   -1e64, 1e300, 5e-324, -2.5e-310, std::numeric_limits<double>::max(),
                                  1e-100, INFINITY, -INFINITY, std::nan("")};
    std::mt19937_64 random(47);
    for (int i = 0; i < 100000; ++i) {
        // Random 64-bit patterns copied into a double cover subnormals, huge exponents, infinities
        // and NaNs with any payload.
        const uint64_t pattern = random();
        double value;
        std::memcpy(&value, &pattern, sizeof value);
        values.push_back(value);
    }
    for (double value : values) {
        if (std::isfinite(value)) {
            ASSERT_EQ(serverNumber(value), numberToText(value)) << value;
        } else {
            // ADD_FAILURE is reached only if serverNumber returns. A non-finite value must instead
            // throw ErrorObject with exactly this Spanish description.
            try {
                ADD_FAILURE() << serverNumber(value);
            } catch (const ErrorObject &error) {
                ASSERT_EQ(error.description,
                          "Un valor infinito o indefinido no se puede enviar al servidor como número."_ansi);
            }
        }
    }
}
