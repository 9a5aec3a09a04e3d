/*
 * Downloads an address into "<target>.part", hashing each written chunk with SHA-256, and renames
 * the part file over the target only after success. start() validates the address and opens the
 * part file. From then on readyRead feeds onReadyRead, downloadProgress is relayed as signals, and
 * finished() leads to onFileFinished. A checked download then sends a second GET for the address
 * plus the checksum suffix, and onChecksumFinished compares the published digest with the computed
 * one. Every run ends in end() or fail(), and each of them emits finished(). m_errorText also acts
 * as a flag: once a write failure sets it, it takes precedence over every later status check.
 */
#include "maintenance/FileDownload.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "maintenance/LocalFiles.h"
#include "maintenance/MaintenanceWords.h"
#include "maintenance/TlsTrust.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>


namespace {

// Timeout and cancel share one text because an abort reports OperationCanceledError; any code not
// listed gets the generic words.
std::string networkErrorWords(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return "El servidor ha rechazado la conexión"_ansi;
    case QNetworkReply::RemoteHostClosedError:
        return "El servidor ha cerrado la conexión"_ansi;
    case QNetworkReply::HostNotFoundError:
        return "No se encuentra el servidor";
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return "El servidor no responde (tiempo de espera agotado)";
    case QNetworkReply::SslHandshakeFailedError:
        return "No se ha podido establecer una conexión segura con el servidor (certificado no válido)"_ansi;
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return "No hay conexión de red"_ansi;
    default:
        return "Error de red";
    }
}

}  // namespace

// An HTTP status other than 200 is reported with its number and reason: 404 with "Not Found" gives
// "...HTTP 404 (Not Found) al descargar <url>". With no status at all, the network error's words
// are used.
std::string downloadErrorText(QNetworkReply *reply, const std::string &url)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        std::string text = "El servidor ha respondido con el error HTTP " + std::to_string(status.toInt());
        if (!reason.isEmpty())
            text += " (" + fromQt(reason) + ")";
        return text + " al descargar " + url;
    }
    return networkErrorWords(reply->error()) + " (" + url + ")";
}

FileDownload::FileDownload(std::string url, std::string targetPath, QObject *parent)
    : QObject(parent), m_url(std::move(url)), m_targetPath(std::move(targetPath))
{
}

// Destroying the object while it runs aborts the reply and deletes the open part file, so no
// partial file is left.
FileDownload::~FileDownload()
{
    if (m_reply)
        m_reply->abort();
    if (m_file.isOpen()) {
        m_file.close();
        m_file.remove();
    }
}

std::string FileDownload::partPath() const
{
    return m_targetPath + ".part";
}

// The manager is created on first use and owned by this object, so the file request and the
// checksum request share it. Each request skips the cache, turns off HTTP/2 and uses the
// maintenance TLS configuration.
QNetworkReply *FileDownload::get(const std::string &url)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(toQt(url))};
    request.setSslConfiguration(maintenanceTlsConfiguration());
    request.setTransferTimeout(m_timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    return m_network->get(request);
}

void FileDownload::start()
{
    // A second start() while running is ignored; the resets below clear every result of an earlier
    // run so the object can be started again.
    if (m_running)
        return;
    m_running = true;
    m_cancelled = false;
    m_succeeded = false;
    m_httpStatus = 0;
    m_errorText.clear();
    m_announcedLength = -1;
    m_hash.reset();
    m_verifiedDigest.clear();

    const QUrl address(toQt(m_url));
    // An invalid or scheme-less address fails before any file is created.
    if (!address.isValid() || address.scheme().isEmpty()) {
        fail("La dirección de descarga no es válida: "_ansi + m_url);
        return;
    }
    // Only checked downloads demand https; unchecked ones accept any scheme Qt handles.
    if (m_checked && address.scheme() != QLatin1String("https")) {
        fail("La dirección de descarga no es segura (se necesita HTTPS): "_ansi + m_url);
        return;
    }

    m_file.setFileName(toQt(partPath()));
    // Truncate discards anything left in the part file from an earlier attempt.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail("No se ha podido crear el archivo " + partPath() + " (" + fromQt(m_file.errorString()) + ")");
        return;
    }

    m_reply = get(m_url);
    connect(m_reply, &QNetworkReply::readyRead, this, &FileDownload::onReadyRead);
    // totalLength is emitted only for a known size (>0) that differs from the last one; because
    // m_announcedLength starts at -1, the first known size is always announced.
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (total > 0 && total != m_announcedLength) {
            m_announcedLength = total;
            emit totalLength(total);
        }
        emit progress(received);
    });
    connect(m_reply, &QNetworkReply::finished, this, &FileDownload::onFileFinished);
}

void FileDownload::cancel()
{
    if (!m_running)
        return;
    // checkReply reads this flag, so the finished() that follows the abort ends the run as
    // "cancelled" rather than as a network error.
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();  // its finished() ends the download
}

void FileDownload::onReadyRead()
{
    if (!m_reply)
        return;
    const QByteArray data = m_reply->readAll();
    // A closed file means a write already failed, so any further chunks are dropped.
    if (data.isEmpty() || !m_file.isOpen())
        return;
    // On a short write the error is recorded, the file closed and the reply aborted; checkReply
    // then reports this text instead of the abort's error.
    if (m_file.write(data) != data.size()) {
        m_errorText = "Error al escribir el archivo " + partPath() + " (" + fromQt(m_file.errorString()) + ")";
        m_file.close();
        m_reply->abort();
        return;
    }
    // Only data that was written is hashed, so the digest matches the file on disk.
    m_hash.addData(data);
}

bool FileDownload::checkReply(QNetworkReply *reply, const std::string &url)
{
    // The status is recorded even when the reply failed, so httpStatus() can report it.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        m_httpStatus = status.toInt();
    // The checks run in order: an earlier write error first, then cancellation, then the network
    // error or a status other than 200.
    if (!m_errorText.empty())
        return false;
    if (m_cancelled) {
        m_errorText = "Descarga cancelada.";
        return false;
    }
    if (reply->error() != QNetworkReply::NoError || m_httpStatus != 200) {
        m_errorText = downloadErrorText(reply, url);
        return false;
    }
    return true;
}

void FileDownload::onFileFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // Chunks not yet delivered through readyRead are read here before the file is closed.
    if (reply->error() == QNetworkReply::NoError)
        onReadyRead();
    const bool transferred = checkReply(reply, m_url);
    reply->deleteLater();
    m_reply = nullptr;
    if (m_file.isOpen() && !m_file.flush() && m_errorText.empty())
        m_errorText = "Error al escribir el archivo " + partPath();
    m_file.close();
    if (!transferred) {
        fail(m_errorText);
        return;
    }
    if (!m_checked) {
        end();
        return;
    }
    // The checksum is fetched only after the file has been fully written and closed.
    const std::string checksumUrl = m_url + words::checksumSuffix;
    m_reply = get(checksumUrl);
    connect(m_reply, &QNetworkReply::finished, this, &FileDownload::onChecksumFinished);
}

void FileDownload::onChecksumFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // m_reply is cleared first so that a late call to this slot or to cancel() finds no reply.
    m_reply = nullptr;
    reply->deleteLater();
    const std::string checksumUrl = m_url + words::checksumSuffix;
    // The file's status is saved and zeroed so checkReply judges the checksum reply's own status;
    // it is restored only on success, so after a failure httpStatus() shows the checksum's status.
    const int fileStatus = m_httpStatus;
    m_httpStatus = 0;
    if (!checkReply(reply, checksumUrl)) {
        fail("No se ha podido comprobar el archivo descargado. " + m_errorText);
        return;
    }
    m_httpStatus = fileStatus;
    // From the first 4096 bytes, the first field before a space or tab is kept and lower-cased:
    // "ABC12  file.zip" gives "abc12".
    const QByteArray published = reply->read(4096).trimmed().split(' ').value(0).split('\t').value(0).toLower();
    const QByteArray actual = m_hash.result().toHex();
    if (published.size() != actual.size() || published != actual) {
        fail("El archivo descargado no coincide con su suma de comprobación ("_ansi + m_url +
             "); no se usará."_ansi);
        return;
    }
    // The digest is published only after it has matched.
    m_verifiedDigest = actual;
    end();
}

void FileDownload::end()
{
    std::string failure;
    // The rename happens only now, so the target is replaced only by a finished and, when checked,
    // verified file; a failed rename goes through fail(), which deletes the part file.
    if (!replaceFile(partPath(), m_targetPath, &failure)) {
        fail("No se ha podido guardar el archivo " + m_targetPath + " (" + failure + ")");
        return;
    }
    m_succeeded = true;
    m_running = false;
    emit finished();
}

// Every failure closes and deletes the part file, so no partial data stays behind.
void FileDownload::fail(const std::string &text)
{
    m_errorText = text;
    m_succeeded = false;
    if (m_file.isOpen())
        m_file.close();
    QFile::remove(toQt(partPath()));
    // Failures found in start() are reported once the caller has connected its slots.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_running = false;
            emit finished();
        },
        Qt::QueuedConnection);
}
