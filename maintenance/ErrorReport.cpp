/*
 * Builds a multipart/form-data error report and posts it over HTTPS, waiting for the answer before
 * returning. reportBoundary and newReportBoundary make the delimiter. reportHeader and reportBody
 * must be given the same boundary, because the header names the delimiter that separates the
 * body's parts. postErrorReport sends them and blocks in a local event loop until the reply
 * finishes or a backstop timer aborts it. QZSENDERROR ties the steps together: it redacts either
 * the error log or the given text, builds both pieces with one fresh boundary, sends them through
 * DOSENDERROR to the configured address, and runs the busy hook before and after.
 */
#include "maintenance/ErrorReport.h"

#include "common/DeferredInput.h"
#include "common/Ansi.h"
#include "maintenance/LocalFiles.h"
#include "maintenance/MaintenanceSettings.h"
#include "maintenance/MaintenanceWords.h"
#include "maintenance/Redaction.h"
#include "maintenance/TlsTrust.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

constexpr const char *crlf = "\r\n";
// Caps how many bytes of the server's answer are read and returned.
constexpr qint64 replyLimit = 65536;

std::string partHeader(const std::string &field)
{
    return "Content-Disposition: form-data; name=\"" + field + "\"";
}

// The hook is a function-local static and stays empty until setReportBusyHook fills it, so callers
// test it before calling.
std::function<void(bool)> &busyHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

}  // namespace

std::string reportBoundary(uint32_t number)
{
    // Nine characters hold the at most eight hex digits of a 32-bit value plus the terminator; for
    // example, 48879 gives 30 hyphens followed by "beef".
    char hex[9];
    std::snprintf(hex, sizeof hex, "%x", number);
    return std::string(30, '-') + hex;
}

std::string newReportBoundary()
{
    return reportBoundary(QRandomGenerator::global()->generate());
}

std::string reportHeader(const std::string &boundary)
{
    return "Content-Type: multipart/form-data; boundary=\"" + boundary + "\"" + crlf;
}

std::string reportBody(const std::string &boundary, const std::string &programFile, const std::string &errorLog,
                       const std::optional<std::string> &text)
{
    // Every part opens with "--" and the boundary; the last delimiter gets a trailing "--" and no
    // line end.
    const std::string delimiter = "--" + boundary;
    std::string body;
    body += delimiter + crlf;
    body += partHeader("programa") + crlf;
    body += crlf;
    body += programFile + crlf;
    body += delimiter + crlf;
    // When a text is given, only the "texto" field is sent and the log is ignored; otherwise the
    // log goes as a file part named after the error-log file.
    if (text) {
        body += partHeader("texto") + crlf;
        body += crlf;
        body += *text + crlf;
        body += crlf;
    } else {
        body += partHeader("errorlog") + "; filename=\"" + words::errorLogFile + "\"" + crlf;
        body += std::string("Content-Type: text/plain") + crlf;
        body += crlf;
        body += errorLog + crlf;
    }
    body += delimiter + "--";
    return body;
}

std::string postErrorReport(const std::string &url, const std::string &header, const std::string &body,
                            int timeoutMs)
{
    QNetworkRequest request{QUrl(toQt(url))};
    // An address that is not https returns the empty answer before any network activity, the same
    // result as a failed post.
    if (request.url().scheme() != QLatin1String("https"))
        return {};
    request.setSslConfiguration(maintenanceTlsConfiguration());
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(words::reportUserAgent));
    request.setRawHeader("Accept", "text/*");
    // The header text is split at LF, and trimming removes the CR that remains from each CR LF.
    // Each "Name: value" line becomes a raw header; lines with no colon, or a colon in the first
    // position, are skipped.
    for (const QByteArray &line : QByteArray::fromStdString(header).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.setRawHeader(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }

    // The manager is local, so it lives only for this call, and the reply is released with
    // deleteLater.
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply *reply = network.post(request, QByteArray::fromStdString(body));
    QEventLoop wait;
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    // One second after the transfer timeout the timer aborts the reply; that emits finished(),
    // which quits the loop. The timer's context is the loop, so it is dropped if the loop goes
    // first.
    QTimer::singleShot(timeoutMs + 1000, &wait, [reply] { reply->abort(); });
    // If the reply has already finished, its finished() signal has been emitted, and entering the
    // loop would wait for the timer instead.
    if (!reply->isFinished()) {
        const DeferredInput deferred;
        // User input is held back during the wait, while other events, including the network's,
        // are still processed.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    std::string answer;
    // On any reply error, including an abort by the timer, the answer stays empty.
    if (reply->error() == QNetworkReply::NoError)
        answer = reply->read(replyLimit).toStdString();
    reply->deleteLater();
    return answer;
}

std::string DOSENDERROR(const std::string &header, const std::string &body)
{
    const MaintenanceSettings &settings = maintenanceSettings();
    return postErrorReport(settings.reportUrl, header, body, settings.timeoutMs);
}

// The server's answer is discarded; only the log or the text is redacted before it is placed in
// the body.
void QZSENDERROR(const std::optional<std::string> &text)
{
    const MaintenanceSettings &settings = maintenanceSettings();
    if (busyHook())
        busyHook()(true);
    const std::string boundary = newReportBoundary();
    const std::string log = text ? std::string() : redactSecrets(readWholeFile(settings.errorLogPath()));
    const std::optional<std::string> cleanText = text ? std::optional(redactSecrets(*text)) : std::nullopt;
    DOSENDERROR(reportHeader(boundary), reportBody(boundary, settings.programFile, log, cleanText));
    if (busyHook())
        busyHook()(false);
}

void setReportBusyHook(std::function<void(bool busy)> hook)
{
    busyHook() = std::move(hook);
}
