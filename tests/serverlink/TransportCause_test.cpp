#include "serverlink/TransportCause.h"

#include "common/AnsiLiteral.h"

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
        const std::string cause = connectionFailureCause(c.error, "tienda.example", 443);
        EXPECT_NE(cause.find(c.words), std::string::npos) << cause;
    }
}
