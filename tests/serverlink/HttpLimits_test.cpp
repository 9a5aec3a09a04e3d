// What the gateway transport refuses: answers past the size limit and redirects that leave
// the server's scheme, host and port. The servers are small loopback ones of this test.
#include "common/AnsiLiteral.h"
#include "serverlink/HttpTransport.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Answers every request with what answer() writes on the socket once the headers are in.
class LoopbackServer
{
public:
    // Listens on the loopback address and, for each incoming connection, collects the request in a
    // buffer of its own and calls the answer function once, when the blank line that ends the
    // headers first arrives.
    explicit LoopbackServer(std::function<void(QTcpSocket &)> answer) : m_answer(std::move(answer))
    {
        // Without a port argument the system picks a free port, which tests read back through
        // port().
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One newConnection signal can stand for several queued sockets, so the loop takes
            // them all.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // Counts every accepted connection, so a test can prove that a server was never
                // reached.
                ++connections;
                // The shared_ptr keeps each socket's buffer alive inside its readyRead handler for
                // as long as that connection lasts.
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    // This is checked before appending, so only the read that completes the
                    // headers triggers the answer. Body bytes of a POST that arrive later find
                    // started already true and never answer twice.
                    const bool started = request->contains("\r\n\r\n");
                    *request += socket->readAll();
                    if (!started && request->contains("\r\n\r\n"))
                        m_answer(*socket);
                });
                // Each socket is freed as soon as the peer disconnects, rather than staying under
                // the server until the test ends.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    int port() const { return m_server.serverPort(); }
    int connections = 0;

private:
    QTcpServer m_server;
    std::function<void(QTcpSocket &)> m_answer;
};

void answerOk(QTcpSocket &socket)
{
    // The Content-Length of 2 matches the "ok" body, and Connection: close lets the client end the
    // exchange after it.
    socket.write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
}

}  // namespace

TEST(HttpLimits, EndlessAnswerIsCutAtTheLimit)
{
    // One block is 1 << 20 = 1048576 bytes.
    const QByteArray block(1 << 20, 'A');
    qint64 written = 0;
    // No length announced, and a new megabyte whenever the last one has left.
    LoopbackServer endless([&](QTcpSocket &socket) {
        socket.write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n\r\n");
        // Every bytesWritten adds to written and, once the socket's buffer is empty, queues
        // another block. The stream only stops at 64 << 20 bytes, so the test ends even if the
        // transport never stops reading.
        QObject::connect(&socket, &QTcpSocket::bytesWritten, &socket, [&socket, &block, &written](qint64 bytes) {
            written += bytes;
            if (socket.bytesToWrite() == 0 && written < (qint64(64) << 20))
                socket.write(block);
        });
        socket.write(block);
    });
    // Both post overloads are run: one returns the body in the reply, the other fills the caller's
    // string.
    for (bool ownBuffer : {false, true}) {
        SCOPED_TRACE(ownBuffer);
        // The same server and counter serve both rounds, so the count starts again from zero.
        written = 0;
        HttpTransport transport("127.0.0.1", endless.port(), false, 10000);
        // The limit is 4 << 20 bytes, which the error text must state as "4 MB".
        transport.setAnswerLimit(qint64(4) << 20);
        std::string answer;
        const HttpReply reply = ownBuffer ? transport.post("/gateway.php", "data=00", answer)
                                          : transport.post("/gateway.php", "data=00");
        EXPECT_FALSE(reply.answered);
        EXPECT_TRUE(reply.body.isEmpty());
        EXPECT_TRUE(answer.empty());
        EXPECT_NE(reply.errorText.find("tamaño máximo"_ansi), std::string::npos) << reply.errorText;
        EXPECT_NE(reply.errorText.find("4 MB"), std::string::npos) << reply.errorText;
        // Fewer than 64 MiB written shows the transport closed the connection instead of reading
        // the stream to its end.
        EXPECT_LT(written, qint64(64) << 20);
    }
    // An answer within the limit is read whole.
    LoopbackServer small([](QTcpSocket &socket) { answerOk(socket); });
    HttpTransport transport("127.0.0.1", small.port(), false, 10000);
    // The limit equals the 2-byte body, so the limit counts the body alone and a body of exactly
    // the limit is accepted.
    transport.setAnswerLimit(2);
    const HttpReply reply = transport.get("/x");
    EXPECT_TRUE(reply.answered);
    EXPECT_EQ(reply.body, "ok");
}

TEST(HttpLimits, RedirectOnlyWithinTheSameServer)
{
    LoopbackServer elsewhere([](QTcpSocket &socket) { answerOk(socket); });
    std::string target;
    LoopbackServer gateway([&](QTcpSocket &socket) {
        // With no target the gateway answers ok, which is what the second request of a followed
        // redirect gets.
        if (target.empty()) {
            answerOk(socket);
            return;
        }
        // A 307 redirect keeps the method and the body, so a followed redirect repeats the POST.
        socket.write(QByteArray::fromStdString("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + target +
                                               "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
        // The target is cleared at once, so the request that follows the redirect is answered and
        // not redirected again.
        target.clear();
    });
    const std::string self = "127.0.0.1:" + std::to_string(gateway.port());
    const struct
    {
        std::string location;
        bool followed;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(elsewhere.port()) + "/gateway.php", false},  // another port
        {"http://localhost:" + std::to_string(gateway.port()) + "/gateway.php", false},    // another host name
        {"https://" + self + "/gateway.php", false},                                        // another scheme
        {"http://" + self + "/other.php", true},                                             // the same server
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location);
        target = c.location;
        HttpTransport transport("127.0.0.1", gateway.port(), false, 10000);
        std::string answer;
        const HttpReply reply = transport.post("/gateway.php?command=LOGIN", "data=CAFE", answer);
        EXPECT_EQ(reply.answered, c.followed) << reply.errorText;
        if (c.followed) {
            EXPECT_EQ(answer, "ok");
        } else {
            EXPECT_TRUE(answer.empty());
            EXPECT_NE(reply.errorText.find("no se ha seguido"), std::string::npos) << reply.errorText;
        }
    }
    // No connection reached the other server, so the refusal comes before any request is sent
    // there.
    EXPECT_EQ(elsewhere.connections, 0);
}
