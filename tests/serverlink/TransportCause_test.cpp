/*
 * Tests connectionFailureCause, which turns a Qt socket error, a host and a port into a message
 * saying what to check, and serverHostName, which reduces what a user typed to the name a
 * connection uses. For each socket error only a fragment of the message is checked. The last test
 * makes sure the hint to leave out scheme, port and path appears only when the host that is not
 * found still holds such parts.
 */
#include "serverlink/TransportCause.h"

#include "common/AnsiLiteral.h"
#include "serverlink/MurvexConnection.h"

#include <gtest/gtest.h>

TEST(TransportCause, EachFailureSaysWhatToCheck)
{
    const struct
    {
        QAbstractSocket::SocketError error;
        const char *words;
    } cases[] = {
        {QAbstractSocket::ConnectionRefusedError, "rechazado la conexión"_ansi},
        {QAbstractSocket::HostNotFoundError, "No se encuentra el servidor «tienda.example»"_ansi},
        {QAbstractSocket::SocketTimeoutError, "no ha respondido a tiempo"},
        {QAbstractSocket::SslHandshakeFailedError, "certificado"},
        {QAbstractSocket::NetworkError, "La red ha fallado"},
        {QAbstractSocket::UnknownSocketError, "No se ha podido conectar con tienda.example:443"},
    };
    for (const auto &c : cases) {
        // The unknown-error case expects the host and port 443 to appear together in the message.
        const std::string cause = connectionFailureCause(c.error, "tienda.example", 443);
        EXPECT_NE(cause.find(c.words), std::string::npos) << cause;
    }
}

// A server typed as a browser shows it: the connection takes the name alone, and a name that
// still holds an address's other parts is not found with a word on what to write instead.
TEST(TransportCause, AServerTypedAsAnAddress)
{
    const struct
    {
        const char *typed, *name;
    } cases[] = {
        {"servidor.tienda.test", "servidor.tienda.test"}, {"https://servidor.tienda.test", "servidor.tienda.test"},
        {" HTTPS://servidor.tienda.test/ ", "servidor.tienda.test"}, {"http://10.0.0.5", "10.0.0.5"},
        {"servidor.tienda.test:8443", "servidor.tienda.test:8443"}, {"", ""},
    };
    // serverHostName trims blanks, drops the scheme in either letter case and a trailing slash,
    // but keeps a port; empty input stays empty.
    for (const auto &c : cases)
        EXPECT_EQ(serverHostName(c.typed), c.name) << c.typed;

    // Both a port and a path in the host trigger the hint.
    for (const char *host : {"servidor.tienda.test:8443", "servidor.tienda.test/murvex"}) {
        const std::string cause = connectionFailureCause(QAbstractSocket::HostNotFoundError, host, 443);
        EXPECT_NE(cause.find("solo el nombre del servidor, sin «https://», sin puerto"_ansi), std::string::npos) << cause;
    }
    // A bare host name that is not found gets no hint.
    EXPECT_EQ(connectionFailureCause(QAbstractSocket::HostNotFoundError, "servidor.tienda.test", 443)
                  .find("sin «https://»"_ansi),
              std::string::npos);
}
