#pragma once
// A background file download over HTTP(S): GET of an address into a file.
//
// The data goes to "<target>.part" and replaces the target only when the transfer ended
// with the status 200 (and, for a checked download, the SHA-256 checksum published at
// the address + ".sha256" matches), so a failed or cancelled download never leaves a
// partial target. Qt runs the transfer off the GUI thread; the signals arrive on the
// thread that owns the object. finished() comes once per start(), always after start()
// has returned; succeeded(), httpStatus() and errorText() are read then.
// Texts are Windows-1252.
#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QPointer>

#include <string>

class QNetworkAccessManager;
class QNetworkReply;

class FileDownload : public QObject
{
    Q_OBJECT
public:
    FileDownload(std::string url, std::string targetPath, QObject *parent = nullptr);
    ~FileDownload() override;

    // A checked download needs an https address and a matching published checksum.
    void setChecked(bool checked) { m_checked = checked; }
    void setTimeout(int msec) { m_timeoutMs = msec; }

    void start();
    void cancel();

    bool isRunning() const { return m_running; }
    bool succeeded() const { return m_succeeded; }
    int httpStatus() const { return m_httpStatus; }
    const std::string &errorText() const { return m_errorText; }
    const std::string &url() const { return m_url; }
    const std::string &targetPath() const { return m_targetPath; }
    // The SHA-256 (lower-case hex) of the file checked against the published one.
    const QByteArray &verifiedDigest() const { return m_verifiedDigest; }

signals:
    void totalLength(qint64 bytes);
    void progress(qint64 bytesReceived);
    void finished();

private:
    void onReadyRead();
    void onFileFinished();
    void onChecksumFinished();
    QNetworkReply *get(const std::string &url);
    bool checkReply(QNetworkReply *reply, const std::string &url);
    void fail(const std::string &text);
    void end();
    std::string partPath() const;

    std::string m_url;
    std::string m_targetPath;
    bool m_checked = false;
    int m_timeoutMs = 30000;

    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QFile m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_announcedLength = -1;

    bool m_running = false;
    bool m_cancelled = false;
    bool m_succeeded = false;
    int m_httpStatus = 0;
    std::string m_errorText;
    QByteArray m_verifiedDigest;
};

// The Spanish text of a failed transfer (network error or HTTP status), as shown to users.
std::string downloadErrorText(QNetworkReply *reply, const std::string &url);
