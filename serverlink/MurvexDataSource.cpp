/*
 * Wraps the web source so that request payloads go out encrypted and the encrypted element of each
 * answer is replaced by its plain text before anyone reads the rows. Both directions share one
 * cipher, built from cCryptKey when first needed. Ping records whether this client's last ping was
 * answered, and refusedExchange uses that to classify a later login refusal. Login reads the user
 * row and, when showing, picks the alert. STRWEB and storedServerText shape text the way the
 * server's SQL and columns expect it.
 */
#include "serverlink/MurvexDataSource.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "serverlink/DocumentUpload.h"
#include "serverlink/MurvexAlerts.h"
#include "serverlink/PayloadCipher.h"
#include "serverlink/ServerFailureText.h"
#include "serverlink/ServerTableBuild.h"
#include "serverlink/ServerWords.h"

#include <typeinfo>

// Errors abort the running block and are never shown by the source; Login and Ping catch them in
// their own blocks.
TMurvexDataSource::TMurvexDataSource()
{
    lAbortOnErrors = true;
    lDisplayErrors = false;
}

TMurvexDataSource::~TMurvexDataSource() = default;

std::unique_ptr<TMurvexDataSource> TMurvexDataSource::NewTwin() const
{
    // A subclass gets no twin, and neither does a source that is not connected.
    if (typeid(*this) != typeid(TMurvexDataSource) || !lConnected)
        return nullptr;
    auto twin = std::make_unique<TMurvexDataSource>();
    twin->CopyConnectionSettings(*this);
    twin->nIdUser = nIdUser;
    return twin;
}

const PayloadCipher &TMurvexDataSource::cipher()
{
    // The cipher is rebuilt whenever cCryptKey differs from the key it was built with, so a key
    // change takes effect on the next request.
    if (!m_cipher || m_cipherKey != cCryptKey) {
        m_cipher = std::make_unique<PayloadCipher>(cCryptKey);
        m_cipherKey = cCryptKey;
    }
    return *m_cipher;
}

bool TMurvexDataSource::Request(const std::string &command, std::string &payload)
{
    if (!payload.empty())
        payload = cipher().encrypt(payload);
    return XWebDataSource::Request(command, payload);
}

bool TMurvexDataSource::XmlLoad(const std::string &answer)
{
    if (!XWebDataSource::XmlLoad(answer))
        return false;
    XmlElement *element = oXMLDoc->find(ServerWords::EncryptedElement);
    // An answer without the element, or with an empty one, is taken as it came.
    if (!element || element->text.empty())
        return true;
    if (!cipher().decryptAnswerInPlace(element->text, ServerWords::FillCharacter)) {
        // The document is dropped so that undeciphered rows can never be read from it.
        oXMLDoc.reset();
        return serverFailure(ServerFailureText::undecipherableRows(), "invalid encrypted data", 0,
                             "WEBDB:XMLLoad( Invalid encrypted data )");
    }
    return true;
}

bool TMurvexDataSource::BulkExecute(const std::vector<std::string> &statements)
{
    // No result from MurvexBulkExecute counts as a failure.
    return MurvexBulkExecute(*this, statements).value_or(false);
}

bool TMurvexDataSource::CreateTable(const std::string &table, const std::vector<ColumnDef> &columns,
                                    const std::string &engine)
{
    return Execute(ServerLink::createTableSql(table, columns, engine));
}

bool TMurvexDataSource::Ping(const std::string &payload)
{
    bool answered = false;
    // Cleared before the request so that a ping which raises leaves it false for the next login's
    // refusedExchange.
    m_pingAnswered = false;
    silentBlock([&] {
        answered = requestAndLoad(ServerWords::PingCommand, payload);
        XmlEnd();
    });
    m_pingAnswered = answered;
    return answered;
}

ServerFailureText::RefusedExchange TMurvexDataSource::refusedExchange(const std::string &command) const
{
    using ServerFailureText::RefusedExchange;
    if (command == ServerWords::PingCommand)
        return RefusedExchange::Ping;
    if (command == ServerWords::LoginCommand && m_pingAnswered)
        return RefusedExchange::LoginAfterGoodPing;
    return RefusedExchange::Other;
}

bool TMurvexDataSource::Login(const std::string &credentials, bool show)
{
    bool loggedIn = false;
    std::string failure;
    protectedBlock(
        [&] {
            if (!requestAndLoad(ServerWords::LoginCommand, credentials))
                return;
            const Rows rows = XmlData();
            XmlEnd();
            // The row must hold the id, version and build in that order; with fewer than 3 columns
            // the failure is recorded and the handler fills failure.
            if (rows.empty() || rows.front().size() < 3) {
                serverFailure("El servidor no ha devuelto los datos del usuario. Avise al servicio técnico."_ansi,
                              "login answer without a full user row", 0, "WEBDB:Login");
                return;
            }
            const Row &user = rows.front();
            nIdUser = int64_t(user[0].number());
            cUserVersion = user[1].text();
            nUserBuild = int64_t(user[2].number());
            // The local date of this login, not one sent by the server.
            dLastUpdate = today();
            loggedIn = true;
        },
        [&](const ErrorObject &error) { failure = error.description; });
    if (!loggedIn && show) {
        // Only the server's refusal of the user blames the password; any other failure says
        // what it was.
        const bool refused = !cServerMessage.empty() &&
                             ServerFailureText::refusalCause(refusedExchange(ServerWords::LoginCommand),
                                                             cServerMessage) ==
                                 ServerFailureText::RefusalCause::UserOrPassword;
        if (refused)
            murvexAlert(MurvexAlerts::LoginRefused);
        else
            murvexAlert(std::string(MurvexAlerts::LoginFailed) + "\n" + failure);
    }
    return loggedIn;
}

std::string STRWEB(const std::string &text, int length)
{
    return serverSqlEscaped(storedServerText(text, length));
}

std::string storedServerText(const std::string &text, int length)
{
    // Cuts before the UTF-8 conversion, so length counts single-byte characters: length 3 on
    // "ñandú" keeps "ñan", which is 4 bytes in UTF-8. A length of 0 or less keeps the whole text.
    std::string cut = length > 0 && text.size() > size_t(length) ? text.substr(0, size_t(length)) : text;
    std::string kept;
    kept.reserve(cut.size());
    // The separator is removed after the cut, so the result may be shorter than length.
    for (char c : cut)
        if (c != ServerWords::BatchSeparator)
            kept += c;
    return ansiToUtf8(kept);
}
