#pragma once
// The alerts of the scanner client (Windows-1252). They go to METROMSGALERT, reached by
// name, so the server link needs no user interface of its own; without it they are
// written to the debug output only.
#include <string>

namespace MurvexAlerts {
inline constexpr const char *NotConfigured = "La conexi\xF3n al servidor no est\xE1 configurada.";
inline constexpr const char *NoAnswer = "El servidor no responde. Compruebe la conexi\xF3n y los datos de acceso";
inline constexpr const char *ConnectionError = "Error en la conexi\xF3n al servidor";
inline constexpr const char *LoginFailed = "El servidor no ha aceptado el usuario.";
}  // namespace MurvexAlerts

void murvexAlert(const std::string &text);
