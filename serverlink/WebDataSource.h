#pragma once
// XWebDataSource: a data source whose database lives behind the server gateway. Every
// operation is one HTTP(S) request ("?command=...&validate=...&random=...&dbName=...",
// the payload as the hexadecimal form field "data" of a POST, a GET without payload)
// answered by one XML document (see XmlAnswer.h).
//
// Texts go to the server and come back as bytes, unconverted: callers that hold program
// text convert it to UTF-8 (STRWEB) and convert answers back where they need to.
#include "data/DataSource.h"
#include "serverlink/AnswerValues.h"
#include "serverlink/ServerFailureText.h"
#include "serverlink/XmlAnswer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class HttpTransport;
class TSQLiteDataSource;

inline constexpr int inetHTTP = 80;
inline constexpr int inetHTTPS = 443;

enum WebDbType { dtMYSQL = 0, dtSQLITE = 1, dtPOSTGRES = 2, dtORACLE = 3, dtSQLSERVER = 4, dtFIREBIRD = 5 };

class XWebDataSource : public TDataSource
{
public:
    // The base class's key: a placeholder that every real client replaces. A source
    // still holding it (or no key at all) refuses to connect.
    static constexpr const char *PlaceholderKey = "put your own word";

    XWebDataSource();
    ~XWebDataSource() override;

    // --- Settings -------------------------------------------------------------
    std::string cDatabase;
    std::string cPhpModule = "/wds_mysql.php";
    std::string cCryptKey = PlaceholderKey;
    int nPort = inetHTTP;
    int nDBType = dtMYSQL;
    int nTimeOut = 30;      // seconds, connecting, sending and receiving
    // Why the last Connect could not reach the server (Spanish; empty after a success), and
    // whether the user gave the wait up.
    std::string cConnectFailure;
    bool lConnectCancelled = false;
    // The gateway's own Error text of the last request (empty when it gave none).
    std::string cServerMessage;
    // Whether the last request had an answer from the server (any HTTP status): a failed
    // request with one was refused or misunderstood, one without never reached an answer.
    bool ServerAnswered() const { return m_answerStatus > 0; }
    int nSendTimeOut = 30;  // seconds allowed to the mail command
    bool lTinyIntAsBoolean = true;

    // --- Events ---------------------------------------------------------------
    // Replaces Validate's signature number.
    std::function<uint64_t(XWebDataSource &, const std::string &)> OnValidate;
    // Raised with the answer text of every successful request.
    std::function<void(XWebDataSource &, const std::string &)> OnExecute;
    std::function<void(XWebDataSource &)> OnConnect, OnConnected, OnDisconnect, OnDisconnected;

    // --- State ----------------------------------------------------------------
    std::shared_ptr<XmlAnswer> oXMLDoc;  // last parsed answer, until XmlEnd
    int64_t nAffectedRows = 0;
    int64_t nInsertId = 0;
    std::vector<std::vector<std::string>> aTransactions;  // queued statements per level

    // --- Connection -----------------------------------------------------------
    bool Connect() override;
    bool Connect(const std::string &host);
    bool Disconnect() override;
    // For a second source that works on another thread beside a connected one: the server,
    // database, key and time-outs copied (on the connected source's thread), then a transport
    // of its own opened on the thread that will use it, without the connection test the
    // original has just passed. Such a source raises its errors and never shows them.
    void CopyConnectionSettings(const XWebDataSource &connected);
    bool ConnectWithoutCheck();
    // "https://" for port 443, else "http://".
    std::string Protocol() const;
    // Base ping: "PING" with the payload "ping", true when Pong holds it.
    virtual bool Ping();
    // No transport or no database: false; when reporting, the error is recorded.
    bool Ready(bool reportErrors);
    bool Ready() override { return Ready(false); }

    // --- Statements -----------------------------------------------------------
    // Inside a transaction, a statement without "SELECT " is only queued.
    bool Execute(const std::string &sql, const Params &params = {}, Rows *rows = nullptr) override;
    // One "bulkexecute" request: every statement followed by ";". False for an empty list.
    virtual bool BulkExecute(const std::vector<std::string> &statements);
    Rows QueryArray(const std::string &sql, const Params &params = {}, ColumnNames *columnNames = nullptr) override;
    // "querydataset": on success the answer stays parsed in oXMLDoc for the dataset.
    bool QueryForDataset(const std::string &select);
    Rows FetchDataset(const std::string &sql, const Params &params, const std::string &table,
                      ColumnNames &columnNames, std::vector<int64_t> &rowIds) override;
    // Key columns and their table of the last QueryForDataset answer.
    List PrimaryKey() const;
    std::string PrimaryTable() const;

    // Table names that match the mask ("*" and "?"); flag as the gateway's second argument.
    List GetTables(const std::string &mask = "*") override;
    List GetTables(const std::string &mask, bool flag);
    bool File(const std::string &table) override;

    // Rows as hashes column name -> value; the first row as a hash (defaultValue without one).
    List QueryArrayHash(const std::string &select, const Params &params = {});
    Hash QueryRowHash(const std::string &select, const Params &params = {}, const Hash &defaultValue = {});
    bool DelTable(const std::string &table);
    List GetCatalogs();

    // --- Files, folders and mail on the server (names relative to the gateway's folder).
    // toUtf8 / fromUtf8: names sent in UTF-8 / answers converted back.
    bool UploadFile(const std::string &name, const std::string &contents, bool toUtf8 = false);
    std::string DnloadFile(const std::string &name, bool toUtf8 = false);
    bool DeleteFile(const std::string &name, bool toUtf8 = false);
    Value RenameFile(const std::string &oldName, const std::string &newName, bool toUtf8 = false);
    std::string MyIP();
    std::string MyLocation();
    Value CurrentDir(bool fromUtf8 = false);
    Value IsDir(const std::string &folder = {}, bool toUtf8 = false);
    Value IsFile(const std::string &name, bool toUtf8 = false);
    Value MkDir(const std::string &folder, bool toUtf8 = false);
    bool ForceDir(const std::string &path, bool toUtf8 = false);
    Value RemoveDir(const std::string &folder, bool toUtf8 = false);
    List ADirs(const std::string &folder = ".", bool utf8 = false);
    List AFiles(const std::string &folder = ".", bool utf8 = false);
    bool SendMail(const std::string &to, const std::string &from = {}, const std::string &subject = "No subject",
                  const std::string &body = "No body", bool html = true);

    // --- Query cache: answers of "query..." commands kept in a local SQLite file ----------
    // Off by default. The file lies in a folder of the user's own (mode 0700).
    std::string cCacheDB;
    int nCacheTTL = 3600;  // seconds an answer stays valid; 0: for ever
    int nCachedTries = 0;
    int nCachedSucess = 0;
    bool lCachedQueries() const { return m_cache != nullptr; }
    virtual bool SetCachedQueries(bool on);
    // Drops the cached answers that read the table (all of them for an empty name).
    bool DelCachedQueries(const std::string &table = {});
    // Hits x 100 / look-ups, 2 decimals; 0 before any look-up.
    double CacheRatio() const;

    // --- Transactions: client-side; the queued statements travel at commit --------
    bool BeginTrans() override;
    bool CommitTrans() override;
    bool RollBackTrans() override;
    void AddTransaction(const std::string &statement);
    // True while a level exists; with an operation name it also records that the
    // operation is not supported inside a transaction.
    bool InTransaction(const std::string &operation = {});

    // --- Quoting --------------------------------------------------------------
    // Doubles single quotes and backslashes, as the server's literals need.
    std::string StrSql(const std::string &text) const override;
    // 'YYYY-MM-DD' / 'YYYY-MM-DD HH:MM:SS' without quotes; empty: "0000-00-00" /
    // "0000-00-00 00:00".
    std::string DToSql(const Value &date) const override;
    std::string DTToSql(const Value &stamp) const;
    int64_t LastInsertRowId() override { return nInsertId; }

    // --- Protocol -------------------------------------------------------------
    uint64_t Validate(const std::string &payload);
    // On return payload holds the raw answer text. True only for an answer without Error.
    virtual bool Request(const std::string &command, std::string &payload);
    virtual bool XmlLoad(const std::string &answer);
    // Decoded text of the first element of that name (its "type" attribute decides; "A"
    // gives a list); defaultValue without document, element or text.
    Value XmlTag(const std::string &name, const XmlAnswer *document = nullptr, const Value &defaultValue = {});
    // The attribute sets (name -> value) of the children of Fields_Info.
    List XmlFieldInfo(const XmlAnswer *document = nullptr);
    // The most rows an answer may hold, for a query that asks for no more ("LIMIT"): an
    // answer with more is refused as an error before its rows are read, however many the
    // server sent. No limit by default.
    size_t nMaxRows = size_t(-1);
    // The rows of Data; more than nMaxRows is an error (recorded, no rows).
    Rows XmlData(const XmlAnswer *document = nullptr);
    // Without a type letter the text is in the embedded form: letter, opening character,
    // value, closing character.
    Value XmlCast(const std::string &text, const std::string &type = {}) const;
    void XmlEnd();

    // The transport of the connected source (none before Connect).
    HttpTransport *oConnection() const { return m_connection.get(); }

protected:
    std::string errorSubsystem() const override { return "WEBDB"; }
    // The server's SQL (MySQL) lets a backslash escape a quote inside a literal.
    bool backslashEscapes() const override { return true; }
    // The rows of a Data text.
    Rows dataRows(const std::string &text, size_t maxRows = size_t(-1)) const;
    // Request + XmlLoad of the answer; true with oXMLDoc holding it.
    bool requestAndLoad(const std::string &command, const std::string &payload);
    // Which exchange a request of this command is, for the cause of an Error answer to it.
    virtual ServerFailureText::RefusedExchange refusedExchange(const std::string &command) const;
    // Records a failure of a request: userText (Spanish, what failed and what to do) is the
    // error's description; the technical text goes to the log only.
    bool serverFailure(const std::string &userText, const std::string &technical, int code,
                       const std::string &operation);
    // A request whose answer is one element: its value, or defaultValue when the request fails.
    Value requestTag(const std::string &command, const std::string &payload, const std::string &tag,
                     const Value &defaultValue = {});

private:
    bool seekCachedQuery(const std::string &key, std::string &answer);
    void addCachedQuery(const std::string &key, const std::string &answer);
    void invalidateCache(const std::string &payload);

    // A transport to the server of the settings, without a connection attempt; false (the
    // error recorded) when no shared key is set.
    bool openTransport();
    // Drops oXMLDoc, keeping the buffer of its Data text for the next answer.
    void releaseDocument();

    std::unique_ptr<HttpTransport> m_connection;
    std::unique_ptr<TSQLiteDataSource> m_cache;
    // Buffers of the last answer and of its Data text, used again by the next request so that
    // a run of large answers (the pages of a download) does not ask for new memory each time.
    std::string m_spareAnswer;
    std::string m_spareText;
    // HTTP status of the last answer, for the reading of its body.
    int m_answerStatus = 0;
};

// The text with its single quotes and backslashes doubled, as the server's literals need.
std::string serverSqlEscaped(const std::string &text);
