#pragma once
// The alerts of the scanner client (Windows-1252). They go to METROMSGALERT, reached by
// name, so the server link needs no user interface of its own; without it they are
// written to the debug output only.
#include <string>
#include "common/AnsiLiteral.h"

namespace MurvexAlerts {
inline constexpr const char *NotConfigured = "La conexión al servidor no está configurada."_ansi;
// The cause follows on the next line when it is known.
inline constexpr const char *NoAnswer = "El servidor no responde."_ansi;
inline constexpr const char *ConnectionError = "Error en la conexión al servidor"_ansi;
// The server refused the user name or the password digest.
inline constexpr const char *LoginRefused =
    "El servidor no ha aceptado el usuario o la contraseña. Revise los dos en los ajustes (pestaña «Servidor»)."_ansi;
// Any other failure of the login; the cause follows on the next line.
inline constexpr const char *LoginFailed = "No se ha podido iniciar la sesión en el servidor."_ansi;
}  // namespace MurvexAlerts

void murvexAlert(const std::string &text);
