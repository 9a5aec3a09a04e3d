#pragma once
// The alerts of the scanner client (Windows-1252). They go to METROMSGALERT, reached by
// name, so the server link needs no user interface of its own; without it they are
// written to the debug output only.
#include <string>
#include "common/AnsiLiteral.h"

namespace MurvexAlerts {
inline constexpr const char *NotConfigured = "La conexión al servidor no está configurada."_ansi;
inline constexpr const char *NoAnswer = "El servidor no responde. Compruebe la conexión y los datos de acceso"_ansi;
inline constexpr const char *ConnectionError = "Error en la conexión al servidor"_ansi;
inline constexpr const char *LoginFailed = "El servidor no ha aceptado el usuario.";
}  // namespace MurvexAlerts

void murvexAlert(const std::string &text);
