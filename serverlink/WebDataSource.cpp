/*
 * XWebDataSource runs SQL on a remote server through a gateway script reached over HTTP or HTTPS.
 * Request sends each operation as a command signed over its payload with the shared key. The XML
 * answer is parsed into oXMLDoc and read through XmlTag, XmlData and XmlFieldInfo until XmlEnd or
 * the next load releases it. Connect must pass the transport check and a ping before statements
 * run, and Ready guards every call. Transactions are kept on the client as stacked statement lists
 * and sent as one bulk request on commit.
 */
#include "serverlink/WebDataSource.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "common/RotatingLog.h"
#include "serverlink/HttpTransport.h"
#include "common/Sha1.h"
#include "common/TextProcs.h"
#include "data/SQLiteDataSource.h"
#include "serverlink/RequestSignature.h"
#include "serverlink/ServerFailureText.h"

#include <QRandomGenerator>

#include <cstdlib>
#include <cstring>

XWebDataSource::XWebDataSource() = default;
XWebDataSource::~XWebDataSource() = default;

// --- Connection ----------------------------------------------------------------

bool XWebDataSource::Connect()
{
    return Connect({});
}

bool XWebDataSource::Connect(const std::string &host)
{
    // An empty host keeps the host already set.
    if (!host.empty())
        cConnect = host;
    // Any previous transport is dropped here, even when Disconnect returns early because
    // lConnected was already false.
    if (m_connection)
        Disconnect();
    m_connection.reset();
    lConnected = false;
    if (!openTransport())
        return false;
    // OnConnect runs once the transport exists but before anything has been sent.
    if (OnConnect)
        OnConnect(*this);
    std::string transportError;
    cConnectFailure.clear();
    lConnectCancelled = false;
    // A failed check stores the transport's reason and whether the wait was cancelled, and logs it
    // with the details. The transport is then dropped, so Ready fails until the next Connect.
    if (!m_connection->checkConnection(transportError)) {
        cConnectFailure = transportError;
        lConnectCancelled = m_connection->cancelled();
        SAVELOG(Value("Conexión con "_ansi + Protocol() + cConnect + ":" + std::to_string(nPort) + " fallida: " +
                      transportError +
                      (m_connection->failureDetails().empty() ? std::string() : " (" + m_connection->failureDetails() + ")")));
        m_connection.reset();
        return NewError("URL inacessible", 0, "WEBDB:oConnection:CheckConnection( '" + cConnect + "' )");
    }
    // Reaching the host is not enough: the gateway must also answer the ping, or the transport is
    // dropped as well.
    if (!Ping()) {
        lConnectCancelled = m_connection->cancelled();
        m_connection.reset();
        return false;
    }
    // lConnected becomes true only here, after both checks have passed.
    lConnected = true;
    if (OnConnected)
        OnConnected(*this);
    return true;
}

void XWebDataSource::CopyConnectionSettings(const XWebDataSource &connected)
{
    cConnect = connected.cConnect;
    cDatabase = connected.cDatabase;
    cPhpModule = connected.cPhpModule;
    cCryptKey = connected.cCryptKey;
    nPort = connected.nPort;
    nDBType = connected.nDBType;
    nTimeOut = connected.nTimeOut;
    nSendTimeOut = connected.nSendTimeOut;
    lTinyIntAsBoolean = connected.lTinyIntAsBoolean;
    // Whatever the source's settings, the copy aborts on errors and displays none. The transport
    // is not copied, so Connect or ConnectWithoutCheck must follow.
    lAbortOnErrors = true;
    lDisplayErrors = false;
}

bool XWebDataSource::ConnectWithoutCheck()
{
    // Opens the transport and marks the source connected without checking the host, pinging or
    // running the connection callbacks.
    lConnected = openTransport();
    return lConnected;
}

bool XWebDataSource::openTransport()
{
    // No transport is opened without a real shared key, because every request is signed with it.
    if (cCryptKey.empty() || cCryptKey == PlaceholderKey)
        return NewError("No se ha configurado la clave compartida del servidor.", 0, "WEBDB:oConnection:Params");
    // HTTPS is used only when the port equals inetHTTPS. The timeout is given in seconds, so an
    // nTimeOut of 30 gives 30000 ms.
    m_connection = std::make_unique<HttpTransport>(cConnect, nPort, nPort == inetHTTPS, nTimeOut * 1000);
    return true;
}

bool XWebDataSource::Disconnect()
{
    // Only a connected source with a transport disconnects. Callbacks run before and after the
    // transport is dropped; then the loaded answer and errors are cleared and query caching is
    // switched off.
    if (!lConnected || !m_connection)
        return false;
    if (OnDisconnect)
        OnDisconnect(*this);
    m_connection.reset();
    if (OnDisconnected)
        OnDisconnected(*this);
    XmlEnd();
    lConnected = false;
    ClearErrors();
    SetCachedQueries(false);
    return true;
}

std::string XWebDataSource::Protocol() const
{
    return nPort == inetHTTPS ? "https://" : "http://";
}

bool XWebDataSource::Ping()
{
    // The gateway must echo the payload ping back in its Pong element.
    if (!requestAndLoad("PING", "ping"))
        return false;
    const bool answered = XmlTag("Pong").text() == "ping";
    XmlEnd();
    return answered;
}

bool XWebDataSource::Ready(bool reportErrors)
{
    // cLastError is cleared on every check, so callers afterwards see only errors raised from this
    // call on.
    cLastError.clear();
    if (!m_connection) {
        if (reportErrors)
            NewError("WEBDB:Connection not stablished", 0, "WEBDB:Ready");
        return false;
    }
    if (cDatabase.empty()) {
        if (reportErrors)
            NewError("WEBDB:Database not defined", 0, "WEBDB:Ready");
        return false;
    }
    return true;
}

// --- Statements ----------------------------------------------------------------

bool XWebDataSource::Execute(const std::string &sql, const Params &params, Rows *rows)
{
    if (!Ready())
        return false;
    const std::string statement = params.empty() ? sql : ExpandParams(sql, params);
    // Inside a transaction, a statement whose upper-cased text has no "SELECT " anywhere is queued
    // and reported as done without reaching the server. An INSERT ... SELECT therefore runs at
    // once.
    if (!aTransactions.empty() && UPPER(statement).find("SELECT ") == std::string::npos) {
        AddTransaction(statement);
        return true;
    }
    if (!requestAndLoad("execute", statement))
        return false;
    if (rows)
        *rows = XmlData();
    XmlEnd();
    return true;
}

bool XWebDataSource::BulkExecute(const std::vector<std::string> &statements)
{
    // Each statement is ended with a semicolon and all go in one request. Its answer stays parsed
    // until the next load or XmlEnd.
    if (!Ready() || statements.empty())
        return false;
    std::string payload;
    for (const std::string &statement : statements)
        payload += statement + ";";
    return Request("bulkexecute", payload);
}

Rows XWebDataSource::QueryArray(const std::string &sql, const Params &params, ColumnNames *columnNames)
{
    if (!Ready() || sql.empty())
        return {};
    if (!requestAndLoad("QueryArray", params.empty() ? sql : ExpandParams(sql, params)))
        return {};
    Rows rows = XmlData();
    if (columnNames) {
        // Names come from the name attribute of each Fields_Info entry, in order.
        columnNames->clear();
        for (const Value &field : XmlFieldInfo())
            columnNames->push_back(field.hash() ? (*field.hash())["name"].text() : std::string());
    }
    XmlEnd();
    return rows;
}

bool XWebDataSource::QueryForDataset(const std::string &select)
{
    if (!Ready())
        return false;
    // The answer stays loaded, so FetchDataset, PrimaryKey and PrimaryTable can read it
    // afterwards.
    return requestAndLoad("querydataset", select);
}

Rows XWebDataSource::FetchDataset(const std::string &sql, const Params &params, const std::string &,
                                  ColumnNames &columnNames, std::vector<int64_t> &rowIds)
{
    rowIds.clear();
    columnNames.clear();
    if (!QueryForDataset(params.empty() ? sql : ExpandParams(sql, params)))
        return {};
    // There is no XmlEnd here, so the primary key and table of the same answer stay readable.
    Rows rows = XmlData();
    for (const Value &field : XmlFieldInfo())
        columnNames.push_back(field.hash() ? (*field.hash())["name"].text() : std::string());
    return rows;
}

List XWebDataSource::PrimaryKey() const
{
    // XmlTag is not const, hence the cast. The value read is the answer left by the last dataset
    // query.
    auto *self = const_cast<XWebDataSource *>(this);
    return *self->XmlTag("Primary_key", nullptr, List{}).list();
}

std::string XWebDataSource::PrimaryTable() const
{
    return const_cast<XWebDataSource *>(this)->XmlTag("Primary_Table").text();
}

List XWebDataSource::GetTables(const std::string &mask)
{
    return GetTables(mask, true);
}

List XWebDataSource::GetTables(const std::string &mask, bool flag)
{
    // The payload is the mask and the flag as 1 or 0, e.g. MvxStocks,1.
    if (!requestAndLoad("gettables", mask + "," + (flag ? "1" : "0")))
        return {};
    const Value tables = XmlTag("Tables", nullptr, List{});
    XmlEnd();
    return tables.isList() ? *tables.list() : List{};
}

bool XWebDataSource::File(const std::string &table)
{
    if (table.empty())
        return false;
    // A table exists when a lookup with its name as the mask returns any entry.
    return !GetTables(table, true).empty();
}

// --- Transactions --------------------------------------------------------------

bool XWebDataSource::BeginTrans()
{
    // Each BeginTrans opens a new level on the stack.
    aTransactions.emplace_back();
    return true;
}

bool XWebDataSource::CommitTrans()
{
    if (aTransactions.empty())
        return false;
    // Only the innermost level is sent, on its own, not merged into an enclosing level. An empty
    // level commits as true without a request.
    std::vector<std::string> statements = std::move(aTransactions.back());
    aTransactions.pop_back();
    if (statements.empty())
        return true;
    return BulkExecute(statements);
}

bool XWebDataSource::RollBackTrans()
{
    // Queued statements never reached the server, so rolling back only discards the innermost
    // level.
    if (!aTransactions.empty())
        aTransactions.pop_back();
    return true;
}

void XWebDataSource::AddTransaction(const std::string &statement)
{
    // A statement queued while no level is open opens one.
    if (aTransactions.empty())
        aTransactions.emplace_back();
    aTransactions.back().push_back(statement);
}

bool XWebDataSource::InTransaction(const std::string &operation)
{
    if (aTransactions.empty())
        return false;
    // When an operation name is given, being inside a transaction is also reported as an error
    // against that operation.
    if (!operation.empty())
        NewError("WEBDB:Operation not supported inside a transaction", 0, operation);
    return true;
}

// --- Quoting -------------------------------------------------------------------

std::string serverSqlEscaped(const std::string &text)
{
    std::string out;
    out.reserve(text.size() + 8);
    // Quotes and backslashes are doubled: a'b\c becomes a''b\\c.
    for (char c : text) {
        out += c;
        if (c == '\'' || c == '\\')
            out += c;
    }
    return out;
}

std::string XWebDataSource::StrSql(const std::string &text) const
{
    return serverSqlEscaped(text);
}

std::string XWebDataSource::DToSql(const Value &date) const
{
    // A timestamp keeps its time even here; an empty date or any other value gives the zero date.
    if (date.isTimestamp())
        return timestampToSql(date.timestamp());
    if (date.isDate() && !date.date().isEmpty())
        return dateToSql(date.date());
    return "0000-00-00";
}

std::string XWebDataSource::DTToSql(const Value &stamp) const
{
    if (stamp.isTimestamp())
        return timestampToSql(stamp.timestamp());
    // A date is widened through makeTimestamp; anything else gives the zero date-time.
    if (stamp.isDate() && !stamp.date().isEmpty())
        return timestampToSql(makeTimestamp(stamp.date()));
    return "0000-00-00 00:00";
}

// --- Protocol ------------------------------------------------------------------

uint64_t XWebDataSource::Validate(const std::string &payload)
{
    // When OnValidate is set, its result replaces the signature entirely.
    if (OnValidate)
        return OnValidate(*this, payload);
    return requestSignature(payload, cCryptKey);
}

bool XWebDataSource::Request(const std::string &command, std::string &payload)
{
    if (!Ready(true))
        return false;
    m_answerStatus = 0;
    std::string cacheKey;
    // With caching on, every payload is first passed to invalidateCache. Only non-empty payloads
    // of commands starting with QUERY, such as QueryArray and querydataset, are looked up and
    // stored, keyed by the SHA-1 of command and payload.
    if (m_cache) {
        invalidateCache(payload);
        if (!payload.empty() && UPPER(command.substr(0, 5)) == "QUERY") {
            cacheKey = sha1Hex(command + payload);
            std::string cached;
            // A cache hit returns the cached answer in payload without a request, and leaves
            // nAffectedRows and nInsertId as they were.
            if (seekCachedQuery(cacheKey, cached) && XmlLoad(cached)) {
                payload = std::move(cached);
                return true;
            }
        }
    }
    // The URL carries the upper-cased command, the signature over the plain payload and a fresh
    // random number for each request.
    std::string object = cPhpModule + "?command=" + UPPER(command) + "&validate=" + std::to_string(Validate(payload)) +
                         "&random=" + std::to_string(QRandomGenerator::global()->generate());
    if (!cDatabase.empty())
        object += "&dbName=" + cDatabase;
    nAffectedRows = 0;

    HttpReply reply;
    // The answer is written into the spare buffer left by the last exchange, reusing its capacity.
    std::string answer = std::move(m_spareAnswer);
    m_spareAnswer = std::string();
    // An empty payload goes as GET. Otherwise the payload is posted as upper-case hex in a data
    // field, so ab becomes data=6162.
    if (payload.empty()) {
        reply = m_connection->get(object, answer);
    } else {
        QByteArray body = "data=";
        body += QByteArray::fromStdString(payload).toHex().toUpper();
        reply = m_connection->post(object, body, answer);
    }
    // payload is cleared here. It gets the raw answer back on success and when the XML fails to
    // load or carries an Error, but stays empty on transport failures.
    payload.clear();

    cServerMessage.clear();
    m_answerStatus = reply.status;
    // The transport's own texts are Spanish already (a cancelled wait, an answer too large, a
    // redirect refused); Qt's words go to the log.
    if (!reply.answered) {
        return serverFailure(reply.errorForUser ? reply.errorText : ServerFailureText::noExchange(reply.errorCode),
                             reply.errorText.empty() ? "no answer" : reply.errorText, reply.errorCode,
                             "WEBDB:PostRequest( '" + command + "' )");
    }
    // An empty answer is reported with the transport's error code when there is one, otherwise
    // with the HTTP status.
    if (answer.empty())
        return serverFailure(ServerFailureText::emptyAnswer(reply.status),
                             "empty answer, HTTP " + std::to_string(reply.status) +
                                 (reply.errorText.empty() ? std::string() : ", " + reply.errorText),
                             reply.errorCode ? reply.errorCode : reply.status, "WEBDB:Request-Post( '" + command + "' )");
    if (!XmlLoad(answer)) {
        payload = std::move(answer);
        return false;
    }
    // The Error element holds hex-encoded UTF-8, decoded into the ANSI text kept in
    // cServerMessage. The user's text comes from that text and from refusedExchange, which here
    // always answers Other.
    const std::string errorHex = XmlTag("Error").text();
    if (!errorHex.empty()) {
        cServerMessage = utf8ToAnsi(hexToBytes(errorHex));
        payload = std::move(answer);
        return serverFailure(ServerFailureText::refusalText(
                                 ServerFailureText::refusalCause(refusedExchange(command), cServerMessage)),
                             cServerMessage, 0,
                             "WEBDB:Request-Read( '" + command + "' )");
    }
    // Counters may come as numbers or as text, and a missing counter counts as 0.
    const auto counter = [this](const char *name) -> int64_t {
        const Value value = XmlTag(name, nullptr, 0);
        return int64_t(value.isNumber() ? value.number() : AnswerValues::number(value.text()));
    };
    nAffectedRows = counter("Affected_rows");
    // OnExecute sees the new nAffectedRows but still the previous nInsertId.
    if (OnExecute)
        OnExecute(*this, answer);
    nInsertId = counter("Insert_Id");
    if (!cacheKey.empty())
        addCachedQuery(cacheKey, answer);
    payload = std::move(answer);
    return true;
}

bool XWebDataSource::requestAndLoad(const std::string &command, const std::string &payload)
{
    // Request needs a modifiable payload and returns the answer in it, so the caller's text is
    // copied first.
    std::string exchange = payload;
    // A successful Request leaves its answer parsed in oXMLDoc.
    const bool loaded = Request(command, exchange) && oXMLDoc;
    // Whichever buffer is larger is kept, emptied, for the next Request to write its answer into.
    if (exchange.capacity() > m_spareAnswer.capacity()) {
        exchange.clear();
        m_spareAnswer = std::move(exchange);
    }
    return loaded;
}

void XWebDataSource::XmlEnd()
{
    releaseDocument();
}

void XWebDataSource::releaseDocument()
{
    // The Data text's buffer is kept for reuse only when nothing else holds the document, and only
    // when it is larger than the one already kept.
    if (oXMLDoc && oXMLDoc.use_count() == 1) {
        XmlElement *data = oXMLDoc->find("Data");
        if (data && data->text.capacity() > m_spareText.capacity())
            m_spareText.swap(data->text);
    }
    oXMLDoc.reset();
}

bool XWebDataSource::XmlLoad(const std::string &answer)
{
    releaseDocument();
    // m_spareText is handed to the parser, and releaseDocument refills it from the Data text.
    oXMLDoc = XmlAnswer::parse(answer, &m_spareText);
    // An answer without a Query element counts as unreadable even when it parses. The logged text
    // is cut at 200 characters and the operation at 4096.
    if (!oXMLDoc || !oXMLDoc->find("Query")) {
        oXMLDoc.reset();
        // The answer is the operation; a long one is cut, as it may end up in a report.
        return serverFailure(ServerFailureText::unreadableAnswer(m_answerStatus),
                             "WEBDB:XMLLoad( Invalid XML ), HTTP " + std::to_string(m_answerStatus) + ": " +
                                 answer.substr(0, 200),
                             0, answer.substr(0, 4096));
    }
    return true;
}

ServerFailureText::RefusedExchange XWebDataSource::refusedExchange(const std::string &) const
{
    return ServerFailureText::RefusedExchange::Other;
}

bool XWebDataSource::serverFailure(const std::string &userText, const std::string &technical, int code,
                                   const std::string &operation)
{
    // Every server failure is logged with protocol, host and port before it is reported.
    SAVELOG(Value("Servidor " + Protocol() + cConnect + ":" + std::to_string(nPort) + ": " + technical));
    return NewError(userText, code, operation);
}

Value XWebDataSource::XmlTag(const std::string &name, const XmlAnswer *document, const Value &defaultValue)
{
    if (!document)
        document = oXMLDoc.get();
    if (!document)
        return defaultValue;
    const XmlElement *element = document->find(name);
    // A missing or empty element gives the default, so an empty value and an absent one look the
    // same.
    if (!element || element->text.empty())
        return defaultValue;
    // Without a type attribute, the text is taken as type C.
    const std::string type = element->hasAttribute("type") ? element->attribute("type") : "C";
    if (type == "A") {
        List list;
        size_t start = 0;
        const std::string &text = element->text;
        // Type A splits on commas and casts each piece alone. Because start may reach the end of
        // the text, a trailing comma yields an empty last item: 1,2, gives three items.
        while (start <= text.size()) {
            size_t comma = text.find(',', start);
            if (comma == std::string::npos)
                comma = text.size();
            list.push_back(XmlCast(text.substr(start, comma - start)));
            start = comma + 1;
        }
        return list;
    }
    return XmlCast(element->text, type);
}

List XWebDataSource::XmlFieldInfo(const XmlAnswer *document)
{
    if (!document)
        document = oXMLDoc.get();
    List fields;
    const XmlElement *info = document ? document->find("Fields_Info") : nullptr;
    if (!info)
        return fields;
    for (const auto &child : info->children) {
        // Each Fields_Info child becomes a hash of its attributes, all as text values.
        auto attributes = std::make_shared<Hash>();
        for (const auto &[name, value] : child->attributes)
            (*attributes)[name] = Value(value);
        fields.emplace_back(std::move(attributes));
    }
    return fields;
}

Rows XWebDataSource::XmlData(const XmlAnswer *document)
{
    if (!document)
        document = oXMLDoc.get();
    const XmlElement *data = document ? document->find("Data") : nullptr;
    if (!data)
        return {};
    // nMaxRows is passed as the row limit. A parse error thrown while building rows becomes an
    // error on the source and an empty result.
    try {
        return dataRows(data->text, nMaxRows);
    } catch (const ErrorObject &error) {
        NewError(error.description, error.subcode, "WEBDB:XmlData");
        return {};
    }
}

Rows XWebDataSource::dataRows(const std::string &text, size_t maxRows) const
{
    return AnswerValues::rows(text, lTinyIntAsBoolean, maxRows);
}

Value XWebDataSource::XmlCast(const std::string &text, const std::string &type) const
{
    // An empty type goes to AnswerValues::embedded and any other to AnswerValues::typed; both
    // receive lTinyIntAsBoolean.
    if (type.empty())
        return AnswerValues::embedded(text, lTinyIntAsBoolean);
    return AnswerValues::typed(type, text, lTinyIntAsBoolean);
}
