#pragma once
// A loopback server that takes connections and never answers a word.
#include <QTcpServer>
#include <QTcpSocket>

#include <vector>

class SilentServer
{
public:
    SilentServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                m_held.push_back(socket);
        });
    }
    int port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    std::vector<QTcpSocket *> m_held;
};
