/*
 * Sends each request through one QNetworkAccessManager and blocks in waitOnNetwork until one of
 * four things happens: the reply finishes, the user gives up, the abort flag rises or a guard
 * timer fires. All four get/post overloads go through send. It builds the URL from host, port and
 * scheme and streams the body through drain into the caller's string or a local one. It then sorts
 * the outcome in a fixed order: cancelled, overdue, too large, refused redirect, then the plain
 * answer or network error. checkConnection opens a bare socket instead, and it shares m_cancelled
 * and m_failureDetails with send.
 */
#include "serverlink/HttpTransport.h"

#include "common/AnsiLiteral.h"
#include "common/Ansi.h"
#include "serverlink/NetworkWait.h"
#include "serverlink/TransportCause.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

HttpTransport::HttpTransport(std::string host, int port, bool https, int timeoutMs)
    : m_host(std::move(host)), m_port(port), m_https(https), m_timeoutMs(timeoutMs),
      m_manager(std::make_unique<QNetworkAccessManager>())
{
    // Replies stay alive until the unique_ptr in send deletes them as it leaves scope.
    m_manager->setAutoDeleteReplies(false);
}

HttpTransport::~HttpTransport() = default;

HttpReply HttpTransport::get(const std::string &object)
{
    return send(object, nullptr, nullptr);
}

HttpReply HttpTransport::post(const std::string &object, const QByteArray &body)
{
    return send(object, &body, nullptr);
}

HttpReply HttpTransport::get(const std::string &object, std::string &answerBody)
{
    return send(object, nullptr, &answerBody);
}

HttpReply HttpTransport::post(const std::string &object, const QByteArray &body, std::string &answerBody)
{
    return send(object, &body, &answerBody);
}

namespace {

// Moves what the reply holds so far to the end of the buffer; false, with nothing moved,
// when the buffer would pass the limit.
bool drain(QNetworkReply &reply, std::string &buffer, qint64 limit)
{
    // Example with a 256 MB limit: a buffer holding 250 MB with 10 MB waiting gives 260 MB, so
    // false is returned and the 10 MB stay unread in the reply.
    const qint64 available = reply.bytesAvailable();
    if (available <= 0)
        return true;
    if (qint64(buffer.size()) + available > limit)
        return false;
    if (buffer.empty()) {
        // The announced length is the server's word: it only sizes the buffer up to a bound.
        constexpr qint64 ReserveLimit = qint64(64) << 20;
        const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
        // The reserve is taken only on the first chunk and is capped by 64 MB and by the limit, so
        // an announced length of several gigabytes reserves at most 64 MB.
        if (length.isValid() && length.toLongLong() > 0)
            buffer.reserve(size_t(std::min({length.toLongLong(), ReserveLimit, limit})));
    }
    const size_t at = buffer.size();
    // The string grows by what was announced, then shrinks to what read returned; a failed read
    // (-1) counts as zero and leaves the buffer as it was.
    buffer.resize(at + size_t(available));
    const qint64 read = reply.read(buffer.data() + at, available);
    buffer.resize(at + size_t(std::max<qint64>(read, 0)));
    return true;
}

std::string megabytes(qint64 bytes)
{
    // Rounds up to whole megabytes: 1 byte gives "1 MB", and 256 << 20 bytes gives "256 MB".
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB";
}

}  // namespace

std::string HttpTransport::cancelledText()
{
    return "Espera cancelada por el usuario."_ansi;
}

HttpReply HttpTransport::send(const std::string &object, const QByteArray *body, std::string *answerBody)
{
    std::string ownBody;
    // Either buffer is emptied first, so an early failure leaves no stale bytes; clear keeps the
    // caller's capacity.
    std::string &buffer = answerBody ? *answerBody : ownBody;
    buffer.clear();
    const QString address = QString::fromLatin1(m_https ? "https://" : "http://") + toQt(m_host) + ':' +
                            QString::number(m_port) + toQt(object);
    QNetworkRequest request{QUrl(address, QUrl::TolerantMode)};
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Murvex"));
    // Always fetched from the network over HTTP/1.1, and redirects are followed only inside the
    // same origin; any other redirect ends as InsecureRedirectError, handled below.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setRawHeader("Connection", "Keep-Alive");
    // Aborts when nothing moves for this long: connecting, sending or receiving.
    request.setTransferTimeout(m_timeoutMs);

    std::unique_ptr<QNetworkReply> reply;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        reply.reset(m_manager->post(request, *body));
    } else {
        reply.reset(m_manager->get(request));
    }

    // Read as it arrives, so that the reply never holds the whole answer a second time.
    bool tooLarge = false;
    const qint64 limit = m_answerLimit;
    // The lambda's context object is the reply, so the connection ends with it. Once tooLarge is
    // set, later chunks are ignored. abort makes the reply finish, which ends the wait below.
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&reply, &buffer, &tooLarge, limit] {
        if (!tooLarge && !drain(*reply, buffer, limit)) {
            tooLarge = true;
            reply->abort();
        }
    });
    // A last guard in case the transfer time-out never fires (a server that sends a byte now
    // and then keeps it waiting): twice the time-out overall is more than any single stage
    // may take. An answer cut off by it is a time-out, not an answer.
    QTimer guard;
    guard.setSingleShot(true);
    bool overdue = false;
    QObject::connect(&guard, &QTimer::timeout, reply.get(), [&reply, &overdue] {
        overdue = true;
        reply->abort();
    });
    bool cancelled = false;
    if (!reply->isFinished()) {
        // Example: a 15000 ms time-out gives a 30 s guard; anything under 1000 ms counts as 1000,
        // giving 2 s.
        guard.start(std::max(m_timeoutMs, 1000) * 2);
        const auto aborted = [this] { return m_abort && m_abort->load(); };
        // Cancelled in two cases: waitOnNetwork returns false because the user gave up, or it
        // returns true because the abort flag rose while the reply was still running.
        cancelled = !waitOnNetwork([&reply, &aborted] { return reply->isFinished() || aborted(); }, m_host) ||
                    !reply->isFinished();
        if (cancelled)
            reply->abort();
    }

    m_cancelled = cancelled;
    HttpReply result;
    if (cancelled) {
        buffer.clear();
        result.errorCode = int(QNetworkReply::OperationCanceledError);
        result.errorText = cancelledText();
        result.errorForUser = true;
        return result;
    }
    if (overdue) {
        result.errorCode = int(QNetworkReply::TimeoutError);
        result.errorText = "answer not complete after " + std::to_string(std::max(m_timeoutMs, 1000) * 2 / 1000) +
                           " s, " + std::to_string(buffer.size()) + " bytes arrived";
        buffer.clear();
        return result;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status means the server answered, so the bytes that came after the last readyRead are read
    // here against the same limit; without a status there is nothing to keep.
    if (!tooLarge && status.isValid() && !drain(*reply, buffer, limit))
        tooLarge = true;
    if (tooLarge) {
        buffer.clear();
        buffer.shrink_to_fit();
        result.errorCode = int(QNetworkReply::OperationCanceledError);
        result.errorText = "La respuesta del servidor supera el tamaño máximo admitido ("_ansi +
                           megabytes(limit) + ") y no se ha leído."_ansi;
        result.errorForUser = true;
        return result;
    }
    // Checked after the size cases: a redirect refused by the same-origin policy, or a redirect
    // loop, gives the user the target address and advice instead of a body.
    if (reply->error() == QNetworkReply::InsecureRedirectError ||
        reply->error() == QNetworkReply::TooManyRedirectsError) {
        buffer.clear();
        const QString refusedRedirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl().toString();
        result.errorCode = int(reply->error());
        result.errorText = "El servidor ha desviado la petición a otra dirección"_ansi +
                           (refusedRedirect.isEmpty() ? std::string() : " (" + fromQt(refusedRedirect) + ")") +
                           "; no se ha seguido. Revise el nombre del servidor en los ajustes; si es correcto, avise al servicio "
                           "técnico."_ansi;
        result.errorForUser = true;
        return result;
    }
    if (status.isValid()) {
        result.answered = true;
        result.status = status.toInt();
        if (!answerBody)
            result.body = QByteArray::fromStdString(ownBody);
    } else {
        buffer.clear();
    }
    // An HTTP error status leaves answered true with its status and body, and Qt's error code and
    // text are filled in here as well.
    if (reply->error() != QNetworkReply::NoError) {
        result.errorCode = int(reply->error());
        result.errorText = fromQt(reply->errorString());
    }
    return result;
}

bool HttpTransport::checkConnection(std::string &errorText)
{
    // Waits in the event loop, not in the socket: the windows keep painting, and a wait
    // window can offer to give up.
    std::unique_ptr<QTcpSocket> socket;
    // For https, ready comes from encrypted, so a TCP connection whose TLS handshake fails counts
    // as a failure, not as reachable.
    bool ready = false, failed = false, timedOut = false;
    if (m_https) {
        auto *ssl = new QSslSocket;
        socket.reset(ssl);
        QObject::connect(ssl, &QSslSocket::encrypted, ssl, [&ready] { ready = true; });
        ssl->connectToHostEncrypted(toQt(m_host), quint16(m_port));
    } else {
        socket = std::make_unique<QTcpSocket>();
        QObject::connect(socket.get(), &QTcpSocket::connected, socket.get(), [&ready] { ready = true; });
        socket->connectToHost(toQt(m_host), quint16(m_port));
    }
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, socket.get(), [&failed] { failed = true; });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &limit, [&timedOut] { timedOut = true; });
    limit.start(std::max(m_timeoutMs, 1));
    const bool waited = waitOnNetwork([&] { return ready || failed || timedOut; }, m_host);
    const bool ok = waited && ready;
    m_cancelled = !waited;
    m_failureDetails.clear();
    if (!waited) {
        errorText = cancelledText();
    } else if (!ok) {
        const QAbstractSocket::SocketError error =
            timedOut && !failed ? QAbstractSocket::SocketTimeoutError : socket->error();
        errorText = connectionFailureCause(error, m_host, m_port);
        m_failureDetails = fromQt(socket->errorString());
    }
    // abort drops the connection whether it succeeded or not; the check never keeps one.
    socket->abort();
    return ok;
}
