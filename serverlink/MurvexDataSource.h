#pragma once
// TMurvexDataSource: the scanner's client of its server. Request payloads travel
// Blowfish-encrypted under the shared key, answer rows come back encrypted in the
// ServerWords::EncryptedElement element. Every recorded error is raised as an ErrorObject
// (callers work in protected blocks); none is shown by the source itself.
#include "common/Dates.h"
#include "data/TableDefinition.h"
#include "serverlink/WebDataSource.h"

#include <memory>
#include <string>
#include <vector>

class PayloadCipher;

class TMurvexDataSource : public XWebDataSource
{
public:
    TMurvexDataSource();
    ~TMurvexDataSource() override;

    int64_t nIdUser = 0;       // the server's id of the logged-in user
    std::string cUserVersion;  // program version available on the server
    int64_t nUserBuild = 0;    // build number of that version
    Date dLastUpdate;          // date of the last successful login
    std::string cBatchData;    // statements waiting for ExecuteBatch

    bool Request(const std::string &command, std::string &payload) override;
    // The base reader, then the encrypted element replaced by its plain text. An element
    // that cannot be deciphered fails the answer (recorded and raised like any error).
    bool XmlLoad(const std::string &answer) override;

    // The statements in groups of 100, one batch request per group (MurvexBulkExecute of
    // DocumentUpload.h); CommitTrans sends a transaction's statements through it. False
    // when not ready, for an empty list, or when a group failed.
    bool BulkExecute(const std::vector<std::string> &statements) override;

    // One CREATE TABLE for the server from the column definitions, run with Execute.
    bool CreateTable(const std::string &table, const std::vector<ColumnDef> &columns, const std::string &engine = {});

    // The ping command, inside a protected block: true unless an error was raised.
    bool Ping() override { return Ping({}); }
    bool Ping(const std::string &payload);

    // credentials: the user name padded with blanks to 100 characters + the stored password
    // digest. Fills nIdUser, cUserVersion, nUserBuild and dLastUpdate. On failure, when
    // showing, an alert tells the user.
    bool Login(const std::string &credentials, bool show = true);

    // An unconnected source with this one's server, key and user, for another thread (see
    // CopyConnectionSettings). None for a subclass, which may answer in its own way (a
    // test's server in memory) unless it makes its own twin.
    virtual std::unique_ptr<TMurvexDataSource> NewTwin() const;

    // The scanner client never keeps answers on disk: the cache stays off.
    bool SetCachedQueries(bool on) override { return !on; }

protected:
    // The ping and the login; the login counts as one after a good ping when this client's
    // last ping was answered without error.
    ServerFailureText::RefusedExchange refusedExchange(const std::string &command) const override;

private:
    const PayloadCipher &cipher();
    std::unique_ptr<PayloadCipher> m_cipher;
    std::string m_cipherKey;
    bool m_pingAnswered = false;
};

// Text for the server's SQL: cut to length characters when length > 0, converted to UTF-8,
// single quotes and backslashes doubled, without enclosing quotes. The batch separator
// (ServerWords::BatchSeparator) is left out, so it can never occur inside a value.
std::string STRWEB(const std::string &text, int length = 0);
// The same text as the server stores it: cut, without the batch separator, in UTF-8.
std::string storedServerText(const std::string &text, int length = 0);
