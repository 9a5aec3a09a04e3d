/*
 * Builds a multipart/form-data body by hand and posts it to the local web script through a private
 * QNetworkAccessManager, waiting in its own QEventLoop. SENDDATA makes a random boundary and
 * multipartForm reads the file and lays out the three parts. _SENDDATA then turns the header text
 * into request headers, posts the body and returns the start of the reply, or an empty string.
 */
#include "serverlink/LocalFormPost.h"

#include "common/Ansi.h"
#include "common/PathProcs.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

namespace W = LocalFormPostWords;

namespace {

constexpr const char *crlf = "\r\n";

// Drops rather than escapes: a name a"b.txt becomes ab.txt in the filename parameter.
std::string withoutLineBreaksOrQuotes(std::string text)
{
    std::string out;
    for (const char c : text)
        if (c != '"' && c != '\r' && c != '\n')
            out += c;
    return out;
}

std::string disposition(const std::string &name)
{
    return "Content-Disposition: form-data; name=\"" + name + "\"";
}

}  // namespace

MultipartForm multipartForm(const std::string &user, const std::string &password, const std::string &file,
                            const std::string &boundary)
{
    QFile source(toQt(file));
    std::string bytes;
    // A file that cannot be opened leaves bytes empty, and the form is still built with an empty
    // datafile part.
    if (source.open(QIODevice::ReadOnly)) {
        const QByteArray read = source.readAll();
        bytes.assign(read.constData(), size_t(read.size()));
    }
    MultipartForm form;
    form.headers = "Content-Type: multipart/form-data; boundary=\"" + boundary + "\"" + crlf;
    const std::string separator = "--" + boundary + crlf;
    form.body = separator + disposition("user") + crlf + crlf + user + crlf;
    form.body += separator + disposition("password") + crlf + crlf + password + crlf;
    form.body += separator + disposition("datafile") + "; filename=\"" + withoutLineBreaksOrQuotes(file) + "\"" + crlf;
    form.body += std::string("Content-Type: application/octet-stream") + crlf + crlf + bytes + crlf;
    form.body += "--" + boundary + "--";
    return form;
}

std::string SENDDATA(const std::string &user, const std::string &password, const std::string &file)
{
    char hex[16];
    // The boundary is 30 dashes and up to 8 hex digits; a drawn value of 255 gives 30 dashes then
    // "ff". The 16 chars hold 8 digits and the terminator.
    std::snprintf(hex, sizeof hex, "%x", QRandomGenerator::global()->bounded(4294967295u));
    const MultipartForm form = multipartForm(user, password, file, std::string(30, '-') + hex);
    return _SENDDATA(form.headers, form.body);
}

std::string _SENDDATA(const std::string &headers, const std::string &body, int port)
{
    QNetworkAccessManager manager;
    QUrl url;
    url.setScheme("http");
    url.setHost(W::host);
    url.setPort(port);
    url.setPath(W::script);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, W::userAgent);
    request.setRawHeader("Accept", "text/*");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The headers text: "Name: value" lines.
    for (const QByteArray &line : QByteArray::fromStdString(headers).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        const qsizetype colon = trimmed.indexOf(':');
        // A line without a colon, or starting with one, is skipped; the Content-Type line from
        // multipartForm thus sets the request's content type, boundary included.
        if (colon > 0)
            request.setRawHeader(trimmed.left(colon).trimmed(), trimmed.mid(colon + 1).trimmed());
    }
    QNetworkReply *reply = manager.post(request, QByteArray::fromStdString(body));
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    // Aborting on time-out makes the reply finish, which also quits the loop; the isFinished check
    // covers a reply already done before exec.
    QObject::connect(&timeout, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timeout.start(W::timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    std::string answer;
    if (reply->error() == QNetworkReply::NoError) {
        // Only one read: a reply longer than 65536 bytes is cut to its first 65536.
        const QByteArray read = reply->read(65536);
        answer.assign(read.constData(), size_t(read.size()));
    }
    reply->deleteLater();
    return answer;
}
