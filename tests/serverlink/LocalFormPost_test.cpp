/*
 * Tests the multipart form built from a user, a password and a file, and _SENDDATA, which posts a
 * prepared body to a local script and returns the reply body. The first test compares the exact
 * bytes of the form, binary file content included, and checks that a file name loses its quotes
 * and line breaks. The second runs a loopback QTcpServer that records the request and answers once
 * the whole body is in.
 */
#include "TempDir.h"
#include "serverlink/LocalFormPost.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <fstream>

TEST(LocalFormPost, MultipartFormOfTheThreeFields)
{
    TempDir dir;
    const std::string file = dir.file("datos.bin");
    // The explicit length 5 keeps the NUL and the CRLF, so the test shows the file is copied byte
    // for byte.
    std::ofstream(file, std::ios::binary) << std::string("a\0b\r\n", 5);
    // A fixed boundary makes the body predictable; the quote in the password stays as it is inside
    // its part.
    const MultipartForm form = multipartForm("ana", "cl\"ave", file, "XYZ");
    EXPECT_EQ(form.headers, "Content-Type: multipart/form-data; boundary=\"XYZ\"\r\n");
    EXPECT_EQ(form.body, "--XYZ\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\nana\r\n"
                         "--XYZ\r\nContent-Disposition: form-data; name=\"password\"\r\n\r\ncl\"ave\r\n"
                         "--XYZ\r\nContent-Disposition: form-data; name=\"datafile\"; filename=\"" +
                             file + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
                             std::string("a\0b\r\n", 5) + "\r\n--XYZ--");
    // A file name cannot end the quoted name or start a header line.
    const MultipartForm odd = multipartForm("u", "p", "x\"\r\nEvil: 1", "B");
    // The quote, CR and LF are removed, so "x\"\r\nEvil: 1" becomes "xEvil: 1".
    EXPECT_NE(odd.body.find("filename=\"xEvil: 1\""), std::string::npos);
}

TEST(LocalFormPost, PostsToTheLocalScriptAndReadsTheReply)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray request;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket *peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&, peer] {
            request += peer->readAll();
            const qsizetype end = request.indexOf("\r\n\r\n");
            // The request can arrive over several reads, so the server waits for both the end of
            // the headers and the final "--B--".
            if (end < 0 || !request.endsWith("--B--"))
                return;
            peer->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK");
            // Closing the connection lets the client read the reply to its end.
            peer->disconnectFromHost();
        });
    });
    const std::string reply = _SENDDATA("Content-Type: multipart/form-data; boundary=\"B\"\r\n", "--B\r\nx\r\n--B--",
                                        server.serverPort());
    EXPECT_EQ(reply, "OK");
    EXPECT_TRUE(request.startsWith("POST /murvex.php HTTP/1.1\r\n"));
    EXPECT_TRUE(request.contains("User-Agent: Murvex\r\n"));
    EXPECT_TRUE(request.contains("Content-Type: multipart/form-data; boundary=\"B\"\r\n"));
    server.close();
    // Once the server is closed nothing listens on that port, and the failed post gives an empty
    // string.
    EXPECT_EQ(_SENDDATA("", "x", server.serverPort()), "");
}
