#include "common/NamedEvent.h"

#include "common/Ansi.h"
#include "common/PrivateFolder.h"
#include "common/WindowNotification.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>

#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int connectWaitMs = 1000;

// The folder of the events: the session's runtime folder when it is this user's alone, else
// the private temporary folder (which has a fallback of its own). Never a folder that another
// user can write: whoever listens there would get every knock.
QString eventFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        struct stat info {};
        if (lstat(runtime.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
            (info.st_mode & 0077) == 0)
            return QFile::decodeName(runtime);
    }
    return toQt(privateTempFolder());
}

}  // namespace

// The socket's path: the name hashed (any text makes a valid file name) in the events' folder.
QString NamedEventPath(const std::string &name)
{
    const QString folder = eventFolder();
    if (folder.isEmpty())
        return {};
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(name), QCryptographicHash::Sha256);
    return folder + "/murvex-event-" + QString::fromLatin1(digest.toHex().left(32));
}

namespace {

// Wakes the owner; false when nobody listens on the path.
bool signalOwner(const QString &path)
{
    struct stat info {};
    const QByteArray localPath = QFile::encodeName(path);
    if (lstat(localPath.constData(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != getuid())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(connectWaitMs))
        return false;
    socket.write("!", 1);
    socket.waitForBytesWritten(connectWaitMs);
    socket.disconnectFromServer();
    return true;
}

class Listener : public QObject, public NamedEventListener
{
public:
    Listener(QObject *window, int code) : m_window(window), m_code(code)
    {
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *peer = m_server.nextPendingConnection()) {
                connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
                connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                    // One notification per signal, however the bytes arrive.
                    const qint64 signals_ = peer->readAll().size();
                    for (qint64 i = 0; i < signals_; ++i)
                        notifyWindow(m_window.data(), m_code);
                });
            }
        });
    }
    bool listen(const QString &path)
    {
        QLocalServer::removeServer(path);
        return m_server.listen(path);
    }

private:
    QPointer<QObject> m_window;
    int m_code;
    QLocalServer m_server;
};

std::vector<std::shared_ptr<NamedEventListener>> &keptListeners()
{
    static std::vector<std::shared_ptr<NamedEventListener>> kept;
    return kept;
}

}  // namespace

int NamedEventListen(const std::string &name, QObject *window, int code, std::shared_ptr<NamedEventListener> *event)
{
    if (event)
        event->reset();
    if (name.empty())
        return NamedEventResult::noName;
    const QString path = NamedEventPath(name);
    if (path.isEmpty())
        return NamedEventResult::failed;
    QLockFile lock(path + ".lock");
    if (!lock.tryLock(5 * connectWaitMs))
        return NamedEventResult::failed;
    if (signalOwner(path))
        return NamedEventResult::alreadyExists;
    if (!window)
        return NamedEventResult::created;  // nobody to wake, and nobody keeps the name
    auto listener = std::make_shared<Listener>(window, code);
    if (!listener->listen(path))
        return NamedEventResult::failed;
    if (event)
        *event = listener;
    else
        keptListeners().push_back(listener);
    return NamedEventResult::created;
}
