#pragma once
// The alerts of the scanner client (Windows-1252). They go to METROMSGALERT, reached by
// name, so the server link needs no user interface of its own; without it they are
// written to the debug output only.
#include <string>
#include "common/AnsiLiteral.h"

namespace MurvexAlerts {
inline constexpr const char *NotConfigured = "La conexión al servidor no está configurada."_ansi;
// The heading of a connection whose ping failed; the cause follows on the next line when it
// is known. NoAnswer when no answer came at all (refused, unreachable, timed out);
// AnsweredWithError when the server answered, but with a refusal or an answer that is not
// the gateway's (a wrong ServerKey, another service at that address).
inline constexpr const char *NoAnswer = "El servidor no responde."_ansi;
inline constexpr const char *AnsweredWithError = "El servidor ha respondido con un error."_ansi;
inline constexpr const char *ConnectionError = "Error en la conexión al servidor"_ansi;
// The server refused the user name or the password digest.
inline constexpr const char *LoginRefused =
    "El servidor no ha aceptado el usuario o la contraseña. Revise los dos en los ajustes (pestaña «Servidor»)."_ansi;
// Any other failure of the login; the cause follows on the next line.
inline constexpr const char *LoginFailed = "No se ha podido iniciar la sesión en el servidor."_ansi;
}  // namespace MurvexAlerts

void murvexAlert(const std::string &text);
