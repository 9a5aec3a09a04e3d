/*
 * Turns each kind of failed gateway exchange into a user message: a cause, then one of two shared
 * advice sentences. emptyAnswer and unreadableAnswer both ask statusCause first, so an HTTP status
 * that explains itself wins over their own wording. A gateway Error answer goes through two steps:
 * refusalCause classifies the message and the exchange, and refusalText words that cause.
 * serverError chains these two for exchanges other than ping and login.
 */
#include "serverlink/ServerFailureText.h"

#include "common/AnsiLiteral.h"
#include "serverlink/ServerWords.h"

#include <QNetworkReply>

namespace ServerFailureText {

namespace {

const std::string tryAgain = "Inténtelo de nuevo dentro de un rato; si vuelve a pasar, avise al servicio técnico."_ansi;
const std::string checkAddress =
    "Revise el nombre del servidor en los ajustes; si es correcto, avise al servicio técnico."_ansi;

// Appends the status only when it is known: ("...", 503) gives "... (HTTP 503)", while 0 leaves
// the text unchanged.
std::string withStatus(const std::string &text, int status)
{
    return status > 0 ? text + " (HTTP " + std::to_string(status) + ")" : text;
}

// A status that tells by itself what went wrong, or empty.
std::string statusCause(int status)
{
    // The tests run in order, so 401, 403, 404, 410 and the 500 range get their own texts before
    // the general 400 range. Anything below 300, such as 200 or 0, gives an empty result.
    if (status >= 300 && status < 400)
        return withStatus("El servidor ha desviado la petición a otra dirección"_ansi, status) +
               ". Puede que el servidor exija otro tipo de conexión: avise al servicio técnico."_ansi;
    if (status == 401 || status == 403)
        return withStatus("El servidor ha denegado el acceso al servicio de Murvex"_ansi, status) +
               ". Avise al servicio técnico."_ansi;
    if (status == 404 || status == 410)
        return withStatus("En ese servidor no está el servicio de Murvex"_ansi, status) + ". " + checkAddress;
    if (status >= 500)
        return withStatus("El servidor ha tenido un fallo interno"_ansi, status) + ". " + tryAgain;
    if (status >= 400)
        return withStatus("El servidor ha rechazado la petición"_ansi, status) + ". " + tryAgain;
    return {};
}

}  // namespace

std::string noExchange(int networkError)
{
    // The int is cast back to the Qt enum. Timeout and cancellation share one text, and any code
    // not listed gets the general interruption text.
    switch (QNetworkReply::NetworkError(networkError)) {
    case QNetworkReply::ConnectionRefusedError:
        return "El servidor ha rechazado la conexión. "_ansi + checkAddress;
    case QNetworkReply::HostNotFoundError:
        return "No se encuentra el servidor. "_ansi + checkAddress;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return "El servidor no ha respondido a tiempo. Compruebe la conexión WiFi e inténtelo de nuevo; si vuelve a "
               "pasar, avise al servicio técnico."_ansi;
    case QNetworkReply::SslHandshakeFailedError:
        return "El certificado del servidor no es válido o no es de confianza. Avise al servicio técnico."_ansi;
    case QNetworkReply::RemoteHostClosedError:
        return "El servidor ha cortado la conexión antes de responder. "_ansi + tryAgain;
    default:
        return "La comunicación con el servidor se ha interrumpido. Compruebe la conexión WiFi e inténtelo de nuevo; "
               "si vuelve a pasar, avise al servicio técnico."_ansi;
    }
}

std::string emptyAnswer(int status)
{
    const std::string cause = statusCause(status);
    if (!cause.empty())
        return cause;
    return "El servidor ha enviado una respuesta vacía. "_ansi + tryAgain;
}

std::string unreadableAnswer(int status)
{
    const std::string cause = statusCause(status);
    if (!cause.empty())
        return cause;
    return "El servidor ha enviado una respuesta que el programa no entiende. "_ansi + checkAddress;
}

RefusalCause refusalCause(RefusedExchange exchange, const std::string &serverMessage)
{
    // rfind with position 0 is a prefix test, so text after these words does not matter. These
    // checks come before the exchange, so a refused ping whose message names the signature gets
    // ServerKey rather than ServerKeyOrDatabase.
    if (serverMessage.rfind("POST data empty", 0) == 0)
        return RefusalCause::HttpsRequired;
    if (serverMessage.rfind("Invalid request signature", 0) == 0)
        return RefusalCause::ServerKey;
    // The login refusal must match the whole message, not just a prefix.
    if (serverMessage == ServerWords::LoginRefused)
        return RefusalCause::UserOrPassword;
    switch (exchange) {
    case RefusedExchange::Ping: return RefusalCause::ServerKeyOrDatabase;
    case RefusedExchange::LoginAfterGoodPing: return RefusalCause::UserOrPassword;
    // Other falls through to Operation, as does any exchange whose message matched nothing above.
    case RefusedExchange::Other: break;
    }
    return RefusalCause::Operation;
}

std::string refusalText(RefusalCause cause)
{
    switch (cause) {
    case RefusalCause::UserOrPassword:
        return "El servidor no ha aceptado el usuario o la contraseña. Revise los dos en los ajustes (pestaña "
               "«Servidor»)."_ansi;
    case RefusalCause::HttpsRequired:
        return "El servidor no ha recibido los datos enviados; puede que exija una conexión segura (HTTPS). Avise al "
               "servicio técnico."_ansi;
    case RefusalCause::ServerKey:
        return "El servidor no reconoce la clave de esta instalación. Avise al servicio técnico: la clave del "
               "servidor del archivo de claves (ServerKey) debe ser la misma que la del servidor."_ansi;
    case RefusalCause::ServerKeyOrDatabase:
        return "El servidor ha rechazado la comprobación de la conexión: puede que no reconozca la clave de esta "
               "instalación (la clave del servidor del archivo de claves, ServerKey, debe ser la misma que la del "
               "servidor) o que su base de datos no esté disponible. Avise al servicio técnico."_ansi;
    // Operation leaves the switch and gets the general text below.
    case RefusalCause::Operation: break;
    }
    return "El servidor no ha podido completar la operación. "_ansi + tryAgain;
}

std::string serverError(const std::string &serverMessage)
{
    // Passing Other means only the message can name a specific cause; otherwise the result is
    // Operation.
    return refusalText(refusalCause(RefusedExchange::Other, serverMessage));
}

std::string undecipherableRows()
{
    return "El servidor ha enviado datos cifrados que no se pueden leer. "_ansi + tryAgain;
}

}  // namespace ServerFailureText
