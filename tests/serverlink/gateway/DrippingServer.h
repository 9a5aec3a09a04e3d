#pragma once
// A loopback server that answers every request with a status line and headers, then sends
// its body one byte at a time, a byte every interval, never reaching the announced length.
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <vector>

class DrippingServer
{
public:
    explicit DrippingServer(int intervalMs)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, intervalMs] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The answer starts once the request has come.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, intervalMs] {
                    socket->readAll();
                    if (socket->property("answering").toBool())
                        return;
                    socket->setProperty("answering", true);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 100000\r\n\r\n<");
                    auto drip = std::make_unique<QTimer>();
                    QObject::connect(drip.get(), &QTimer::timeout, socket, [socket] { socket->write("x"); });
                    drip->start(intervalMs);
                    m_drips.push_back(std::move(drip));
                });
            }
        });
    }
    int port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    std::vector<std::unique_ptr<QTimer>> m_drips;
};
