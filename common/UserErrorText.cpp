/*
 * Turns an error from the SQLite database or the EMPRESA subsystem into a Spanish message. The
 * primary result code selects a text that says what happened and what to do, and the original
 * description is appended in brackets. Codes without a text, and errors from any other subsystem,
 * keep their description alone.
 */
#include "common/UserErrorText.h"

#include "common/AnsiLiteral.h"

namespace {

// SQLite's primary result codes that a user can meet.
enum : int { Error = 1, Busy = 5, Locked = 6, ReadOnly = 8, IoError = 10, Corrupt = 11, Full = 13, CantOpen = 14,
             NotADatabase = 26 };

// Returns the empty text for any code without a message, which makes userErrorText fall back to
// the description. Busy and locked share one text.
std::string spanishText(int code, const std::string &description)
{
    switch (code) {
    case Busy:
    case Locked:
        return "La base de datos está ocupada por otro programa y el último cambio no se ha guardado. Espere un "
               "momento y repita la operación; si vuelve a pasar, cierre los demás programas que la usan."_ansi;
    case Corrupt:
        return "La base de datos está dañada. Cierre el programa y vuelva a abrirlo: se le ofrecerá repararla. "
               "Si el problema sigue, avise al servicio técnico."_ansi;
    case NotADatabase:
        return "El archivo no es una base de datos que el programa pueda leer, o el archivo de claves de la "
               "instalación no le corresponde. Restaure el archivo de claves o la copia de seguridad, o avise al "
               "servicio técnico."_ansi;
    case Full:
        return "El disco está lleno y el cambio no se ha guardado. Libere espacio y repita la operación."_ansi;
    case ReadOnly:
        return "La base de datos no se puede modificar (solo lectura). Compruebe los permisos del archivo o avise al "
               "servicio técnico."_ansi;
    case IoError:
        return "Error de lectura o escritura en el disco. Compruebe el disco y repita la operación; si vuelve a "
               "pasar, avise al servicio técnico."_ansi;
    case CantOpen:
        return "No se puede abrir el archivo de la base de datos. Compruebe que existe y que tiene permiso para "
               "usarlo, o avise al servicio técnico."_ansi;
    case Error:
        // The generic error code gets a text only when the description starts with "no such table"
        // or "no such column" (rfind at position 0 is a prefix test); any other generic error
        // keeps its description.
        if (description.rfind("no such table", 0) == 0 || description.rfind("no such column", 0) == 0)
            return "La base de datos no está completa. Cierre el programa y vuelva a abrirlo para repararla, o avise "
                   "al servicio técnico."_ansi;
        break;
    default:
        break;
    }
    return {};
}

}  // namespace

std::string userErrorText(const ErrorObject &error)
{
    if (error.subsystem != "SQLITE" && error.subsystem != "EMPRESA")
        return error.description;
    // The low byte of an extended result code is its primary code: 261 & 0xFF gives 5, which
    // selects the busy text.
    const std::string spanish = spanishText(error.subcode & 0xFF, error.description);
    if (spanish.empty())
        return error.description;
    // The CRLF pairs leave a blank line between the Spanish text and the bracketed original.
    return spanish + "\r\n\r\n(" + error.description + ")";
}
