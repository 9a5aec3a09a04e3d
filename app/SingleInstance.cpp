#include "app/SingleInstance.h"

#include "common/Ansi.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

constexpr int answerWaitMs = 2000;
const QByteArray knock = "front\n";

// The runtime folder of the user (mode 0700), else the user's private temporary folder.
QString socketFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

} // namespace

SingleInstance::SingleInstance(const std::string &programFolder)
{
    const QByteArray digest =
        QCryptographicHash::hash(QDir::cleanPath(toQt(programFolder)).toUtf8(), QCryptographicHash::Sha256).toHex();
    m_path = socketFolder() + "/murvex-" + QString::fromLatin1(digest.left(16)) + ".sock";
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    {
        QLocalSocket running;
        running.connectToServer(m_path);
        if (running.waitForConnected(answerWaitMs)) {
            running.write(knock);
            running.waitForBytesWritten(answerWaitMs);
            running.disconnectFromServer();
            return false;
        }
    }
    // Nobody answers: a socket left by a program that ended abruptly goes.
    QLocalServer::removeServer(m_path);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path))
        return true;  // runs all the same, unguarded, rather than not at all
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
        while (QLocalSocket *caller = m_server->nextPendingConnection()) {
            QObject::connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
            QObject::connect(caller, &QLocalSocket::readyRead, caller, [this, caller] {
                if (caller->readAll().contains(knock.trimmed()) && onAnotherStart)
                    onAnotherStart();
            });
        }
    });
    return true;
}
