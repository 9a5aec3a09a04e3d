#pragma once
// What the scanner tells the shop assistant after it worked with the server: a catalogue
// update that failed, stopped or succeeded, and a document that could not be sent or was
// sent. A failure says its cause (the server link's Spanish text) and what became of the
// catalogue or the document; the technical text is in the log already.
#include "common/AnsiLiteral.h"
#include "common/ErrorObject.h"

#include <functional>
#include <string>

class TDataSource;

namespace ServerOutcomeWords {
inline constexpr const char *catalogueFailed = "No se ha podido actualizar el catálogo."_ansi;
inline constexpr const char *catalogueKept =
    "El catálogo de este dispositivo sigue como estaba: puede seguir trabajando y volver a intentarlo con "
    "«Actualizar datos» en el menú."_ansi;
inline constexpr const char *catalogueInterrupted =
    "La actualización del catálogo se ha interrumpido: se guarda lo recibido hasta ahora. Vuelva a «Actualizar "
    "datos» para completarla."_ansi;
inline constexpr const char *catalogueUpdated = "Catálogo actualizado con el servidor."_ansi;
inline constexpr const char *notSent = "El documento no se ha podido enviar."_ansi;
inline constexpr const char *incompleteOnServer = "El servidor no ha guardado el documento completo."_ansi;
inline constexpr const char *keptOnDevice =
    "El documento se queda guardado en este dispositivo: puede enviarlo de nuevo desde «Abrir documento "
    "anterior»."_ansi;
inline constexpr const char *sent = "Documento enviado al servidor."_ansi;
inline constexpr const char *alreadyOnServer =
    "El documento ya está en el servidor, con todas sus líneas y otras leídas después de ellas: no se ha vuelto a "
    "enviar, para que nada cuente dos veces."_ansi;
}  // namespace ServerOutcomeWords

enum class CatalogueOutcome { NoConnection, Updated, Interrupted, Failed };

// Opens the server with messages, downloads the catalogue changes into db and closes the
// connection. A failure of the server or of the download is told (with confirm, a success
// or an interruption too); an error of the local database goes to the error handler.
// asConnectionTest: the connection stands for the forced, silent connection test that would
// follow (its result is remembered, and a login runs the update check after the download),
// so the server is not reached twice.
CatalogueOutcome refreshCatalogue(TDataSource &db, const std::function<void()> &refreshConfig, bool confirm,
                                  bool asConnectionTest = false);

// The text of a failed send: its cause, then that the document stays on this device.
std::string notSentText(const std::string &cause);
// The text of a sent document: its kind and number, and how many lines went ("Inventario 1,
// 3 líneas.", "…, 1 línea."). takenNumber: the number it had, when another document held that
// number on the server and this one went under another (0: it kept its number). The person
// hears of it, since the program cannot be sure whose that other document is and left it alone.
std::string sentText(const std::string &kind, int64_t number, size_t lines, int64_t takenNumber = 0);
// The text of a document the server holds already, as it became after the state this device
// holds (its data folder restored from an earlier backup): its kind and number.
std::string alreadyOnServerText(const std::string &kind, int64_t number);
