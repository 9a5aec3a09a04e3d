#pragma once
// Synchronous HTTP(S) for the gateway requests: one session per connected data source,
// kept-alive connections, and a time-out that applies to connecting, sending and
// receiving alike. A request waits in a local event loop, so it works whether or not the
// calling thread already runs one.
// An answer larger than the answer limit is cut off and fails; a redirect is followed only
// to the same scheme, host and port, so a request (a login among them) never goes elsewhere.
#include <QByteArray>

#include <atomic>
#include <memory>
#include <string>

class QNetworkAccessManager;

struct HttpReply
{
    // An answer arrived (any HTTP status); false when the transport made no exchange at
    // all (refused, unreachable, timed out ...).
    bool answered = false;
    int status = 0;
    QByteArray body;  // also the body of a non-2xx answer
    int errorCode = 0;
    std::string errorText;  // Windows-1252
    // errorText is written for the user (a cancelled wait, an answer too large, a redirect
    // refused); otherwise it holds the network's own words.
    bool errorForUser = false;
};

class HttpTransport
{
public:
    // https: TLS (port 443 of the gateway); timeoutMs: per connect, send and receive.
    HttpTransport(std::string host, int port, bool https, int timeoutMs);
    ~HttpTransport();
    HttpTransport(const HttpTransport &) = delete;
    HttpTransport &operator=(const HttpTransport &) = delete;

    void setTimeout(int timeoutMs) { m_timeoutMs = timeoutMs; }
    int timeout() const { return m_timeoutMs; }

    // Far above the largest page of the catalogue download.
    static constexpr qint64 DefaultAnswerLimit = qint64(256) << 20;
    void setAnswerLimit(qint64 bytes) { m_answerLimit = bytes; }

    // object: path and query string as they go on the request line.
    HttpReply get(const std::string &object);
    // A form POST (application/x-www-form-urlencoded).
    HttpReply post(const std::string &object, const QByteArray &body);
    // The same with the answer's body read into answerBody as it arrives (emptied first,
    // its capacity kept, so a buffer used again needs no new memory); the reply's own
    // body stays empty.
    HttpReply get(const std::string &object, std::string &answerBody);
    HttpReply post(const std::string &object, const QByteArray &body, std::string &answerBody);

    // A real connection attempt to the host and port (TCP, plus the TLS handshake for https).
    // A failure gives its cause in Spanish in errorText; failureDetails() then holds the
    // network's own words for the log. cancelled(): the user gave up the wait of the last
    // connection attempt or request.
    bool checkConnection(std::string &errorText);
    bool cancelled() const { return m_cancelled; }
    // The error text of a request or connection attempt that the user gave up.
    static std::string cancelledText();
    // A flag that another thread raises to stop the request in flight (looked at every
    // 50 ms at least); the request then fails as a cancelled one. None by default.
    void setAbortFlag(const std::atomic<bool> *flag) { m_abort = flag; }
    const std::string &failureDetails() const { return m_failureDetails; }

    const std::string &host() const { return m_host; }
    int port() const { return m_port; }

private:
    HttpReply send(const std::string &object, const QByteArray *body, std::string *answerBody);

    std::string m_host;
    int m_port;
    bool m_https;
    int m_timeoutMs;
    qint64 m_answerLimit = DefaultAnswerLimit;
    bool m_cancelled = false;
    const std::atomic<bool> *m_abort = nullptr;
    std::string m_failureDetails;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};
