/*
 * Runs an HTTPS test server as a python3 child process and gives tests its URLs and the posts it
 * received. Two self-signed certificates are made with openssl once per process, and only the
 * "trusted" one is added to the program's trusted certificates, so a server can be built to pass
 * or fail verification. The constructor reads the port the server prints on its first output line,
 * and the destructor stops the child. Also provides file helpers and SHA-256 checksum files for
 * served files.
 */
#include "TestServer.h"

#include "maintenance/TlsTrust.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTcpServer>

#include <stdexcept>

namespace {

struct Certificate
{
    std::string cert;
    std::string key;
};

Certificate makeCertificate(const TempDir &folder, const std::string &name)
{
    Certificate made{folder.file(name + ".pem"), folder.file(name + ".key")};
    QProcess openssl;
    openssl.start(
        "openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    QString::fromStdString(made.key), "-out", QString::fromStdString(made.cert), "-days", "2",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-batch"});
    // Fails if openssl takes over 30 s, crashes or exits nonzero.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        throw std::runtime_error("openssl could not make a test certificate");
    return made;
}

struct Certificates
{
    TempDir folder;
    // folder is declared first, so it exists before these initializers write into it.
    Certificate trusted = makeCertificate(folder, "trusted");
    Certificate untrusted = makeCertificate(folder, "untrusted");

    Certificates() { addTrustedCertificates(QSslCertificate::fromPath(QString::fromStdString(trusted.cert))); }
};

const Certificates &certificates()
{
    // The function-local static is built on first use and then reused, so openssl runs only twice
    // per test process.
    static Certificates made;
    return made;
}

}  // namespace

TestServer::TestServer(const std::string &root, bool trusted)
{
    const Certificate &certificate = trusted ? certificates().trusted : certificates().untrusted;
    m_process = std::make_unique<QProcess>();
    // Server errors go to the test's output, and standard output stays free for the port line.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start("/usr/bin/python3",
                     {QString(TEST_SOURCE_DIR "/test_server.py"), "--root", QString::fromStdString(root), "--posts",
                      QString::fromStdString(m_posts.path()), "--cert", QString::fromStdString(certificate.cert),
                      "--key", QString::fromStdString(certificate.key)});
    if (!m_process->waitForStarted(10000))
        throw std::runtime_error("the test server did not start");
    // Waits until a whole line has arrived, since the port line may come in parts.
    while (!m_process->canReadLine()) {
        if (!m_process->waitForReadyRead(10000))
            throw std::runtime_error("the test server did not report its port");
    }
    const QByteArray line = m_process->readLine().trimmed();
    // "PORT " is five characters long, so "PORT 43127" gives 43127; a line without the prefix or
    // with a port of zero or less is rejected.
    m_port = line.mid(5).toInt();
    if (!line.startsWith("PORT ") || m_port <= 0)
        throw std::runtime_error("the test server reported no port");
}

TestServer::~TestServer()
{
    // Closes the server's standard input and waits up to 3 s; if it is still running, it is
    // killed.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(3000)) {
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

std::string TestServer::url(const std::string &path) const
{
    return "https://127.0.0.1:" + std::to_string(m_port) + "/" + path;
}

static std::string readServedFile(const std::string &path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

std::string TestServer::postBody(int n) const
{
    // Posts are stored as postN.body and postN.headers; a post that was never made reads as an
    // empty string.
    return readServedFile(m_posts.file("post" + std::to_string(n) + ".body"));
}

std::string TestServer::postHeaders(int n) const
{
    return readServedFile(m_posts.file("post" + std::to_string(n) + ".headers"));
}

std::string TestServer::refusedUrl(const std::string &path)
{
    // A port that was just free: nothing listens there once the probe is closed.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return "https://127.0.0.1:" + std::to_string(port) + "/" + path;
}

void writeFile(const std::string &path, const std::string &bytes)
{
    QFile file(QString::fromStdString(path));
    // Truncates any existing file, and throws if it cannot be opened or the write is short.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        throw std::runtime_error("cannot write " + path);
}

std::string sha256Hex(const std::string &bytes)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

void publishChecksum(const std::string &path)
{
    // Writes a line like sha256sum's (hash, two spaces, base name) into path plus ".sha256"; a
    // path with no '/' uses the whole path as the name, since rfind gives npos and npos + 1 is 0.
    writeFile(path + ".sha256", sha256Hex(readServedFile(path)) + "  " + path.substr(path.rfind('/') + 1) + "\n");
}
