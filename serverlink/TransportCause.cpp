/*
 * Maps a Qt socket error, with the host and port tried, to one Spanish sentence for the user. Most
 * causes name host:port; name-lookup and certificate failures name the host alone.
 */
#include "serverlink/TransportCause.h"

#include "common/AnsiLiteral.h"

std::string connectionFailureCause(QAbstractSocket::SocketError error, const std::string &host, int port)
{
    // where is host and port joined by a colon, e.g. servidor.tienda.es:443.
    const std::string where = host + ":" + std::to_string(port);
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return "El servidor "_ansi + where + " ha rechazado la conexión: revise el nombre del servidor en los ajustes; si es correcto, puede que el "
               "servicio no esté en marcha: avise al servicio técnico."_ansi;
    case QAbstractSocket::HostNotFoundError:
        // A name with an address's other parts (a port, a path) is no server's name.
        if (host.find_first_of(":/ ") != std::string::npos)
            return "No se encuentra el servidor «"_ansi + host +
                   "»: escriba en los ajustes solo el nombre del servidor, sin «https://», sin puerto y sin "
                   "nada detrás de «/» (por ejemplo: servidor.tienda.es)."_ansi;
        return "No se encuentra el servidor «"_ansi + host + "»: revise el nombre en los ajustes."_ansi;
    case QAbstractSocket::SocketTimeoutError:
        return "El servidor "_ansi + where + " no ha respondido a tiempo."_ansi;
    // The three TLS errors share one message about the server's certificate.
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInvalidUserDataError:
    case QAbstractSocket::SslInternalError:
        return "El certificado del servidor "_ansi + host + " no es válido o no es de confianza."_ansi;
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::RemoteHostClosedError:
        return "La red ha fallado al conectar con "_ansi + where + "."_ansi;
    // Every other socket error gets the general wording with host and port.
    default:
        return "No se ha podido conectar con "_ansi + where + "."_ansi;
    }
}
