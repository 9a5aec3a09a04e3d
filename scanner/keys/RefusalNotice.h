#pragma once
// What the box about refused scans says: every refused code, why it was not captured and what
// to do with it. The codes are kept in groups of one cause (and one document) in the order
// the causes first came; a code refused for a cause already told joins that cause's group.
// No widgets here: the box (RefusalBox) shows what refusalNoticeText answers.
#include "common/AnsiLiteral.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RefusalWords {
// Each text for one code, then for several.
struct Phrase
{
    const char *one;
    const char *many;
};
inline constexpr const char *oneCode = "No se ha anotado el código leído"_ansi;
inline constexpr const char *manyCodes = " códigos leídos"_ansi;
inline constexpr const char *oneKey = "No se ha usado la tecla"_ansi;
inline constexpr const char *manyKeys = " teclas pulsadas"_ansi;
inline constexpr const char *manyBefore = "No se han anotado "_ansi;
inline constexpr const char *manyKeysBefore = "No se han usado "_ansi;
inline constexpr Phrase noDocument{"no había ningún documento abierto donde anotarlo"_ansi,
                                   "no había ningún documento abierto donde anotarlos"_ansi};
inline constexpr const char *beingSent = " se estaba enviando"_ansi;
inline constexpr const char *wasSent = " se estaba enviando y ya se ha enviado"_ansi;
inline constexpr const char *stayedPending = " se estaba enviando, no se ha podido enviar y sigue pendiente"_ansi;
inline constexpr Phrase closedBefore{" se cerró antes de anotarlo"_ansi, " se cerró antes de anotarlos"_ansi};
inline constexpr Phrase deletedBefore{" se borró antes de anotarlo"_ansi, " se borró antes de anotarlos"_ansi};
inline constexpr Phrase strayKey{"es una tecla que la ventana en pantalla no usa"_ansi,
                                 "son teclas que la ventana en pantalla no usa"_ansi};
inline constexpr Phrase cutCode{"el lector no terminó el código (le faltaba su Intro)"_ansi,
                                "el lector no terminó los códigos (les faltaba su Intro)"_ansi};
inline constexpr Phrase heldKey{"se mantuvo pulsada y el teclado la repitió"_ansi,
                                "se mantuvieron pulsadas y el teclado las repitió"_ansi};
inline constexpr Phrase heldKeyAdvice{"Si hacía falta, púlsela de nuevo una vez."_ansi,
                                      "Si hacían falta, púlselas de nuevo una vez."_ansi};
inline constexpr Phrase readInSearch{"se leyó con la búsqueda de artículos abierta"_ansi,
                                    "se leyeron con la búsqueda de artículos abierta"_ansi};
inline constexpr Phrase alreadyWaiting{"ya había una lectura de ese código en espera de anotarse"_ansi,
                                       "ya había lecturas de esos códigos en espera de anotarse"_ansi};
inline constexpr Phrase scanAfterTheSearch{"Cierre la búsqueda y léalo de nuevo en el documento abierto."_ansi,
                                           "Cierre la búsqueda y léalos de nuevo en el documento abierto."_ansi};
inline constexpr Phrase scanOnceAnnotated{
    "Si era otra unidad, léala de nuevo cuando la primera se haya anotado."_ansi,
    "Si eran otras unidades, léalas de nuevo cuando las primeras se hayan anotado."_ansi};
inline constexpr Phrase scanInNextDocument{"Léalo de nuevo en el próximo documento que abra."_ansi,
                                           "Léalos de nuevo en el próximo documento que abra."_ansi};
inline constexpr Phrase scanInOpenDocument{"Léalo de nuevo en el documento abierto."_ansi,
                                           "Léalos de nuevo en el documento abierto."_ansi};
inline constexpr Phrase scanInPendingDocument{
    "Abra ese documento con «Abrir documento anterior» y léalo de nuevo en él."_ansi,
    "Abra ese documento con «Abrir documento anterior» y léalos de nuevo en él."_ansi};
inline constexpr Phrase scanAfterTheSend{
    "Cuando termine el envío, léalo de nuevo en el documento que corresponda."_ansi,
    "Cuando termine el envío, léalos de nuevo en el documento que corresponda."_ansi};
inline constexpr Phrase strayKeyAdvice{"Si era parte de un código, vuelva a leer ese código entero."_ansi,
                                       "Si eran parte de un código, vuelva a leer ese código entero."_ansi};
inline constexpr const char *theInventory = "el inventario ";
inline constexpr const char *theWarehouseEntry = "la entrada de almacén "_ansi;
inline constexpr const char *theGiftList = "la lista de regalos ";
inline constexpr size_t longestCodeInHeading = 40;
inline constexpr const char *logLine = "Códigos leídos no anotados:"_ansi;
}  // namespace RefusalWords

// Why codes were not captured: what the program was doing when they were refused.
enum class RefusalCause {
    NoDocument,     // no capture form was open (the main window, a list, a wait)
    BeingSent,      // the open document was leaving for the server
    Sent,           // ... and it was sent
    SendFailed,     // ... and it could not be sent: it stays pending
    Closed,         // the document's form closed before they were typed into it (it stays pending)
    Deleted,        // the document was deleted before they were typed into it
    StrayKey,       // a single key a person typed where the window on screen had no use for it
    HeldKey,        // a key held down on the capture form: its repeats, which would join the next code
    CutCode,        // a code the scanner left without its Enter, over an open document
    InSearch,       // read while the article search was open: it would have run into its text
    Repeated,       // read while a reading of the same code waited behind an open input
};

// The document a cause is about (none for NoDocument, StrayKey, HeldKey, CutCode, InSearch and
// Repeated).
struct RefusedDocument
{
    int64_t number = 0;
    std::string type;  // "IN", "EN" or "LR"
    bool operator==(const RefusedDocument &) const = default;
};

struct RefusalGroup
{
    RefusalCause cause = RefusalCause::NoDocument;
    RefusedDocument document;
    std::vector<std::string> codes;  // Windows-1252, as read
};

// Adds codes refused for a cause to the groups.
void addRefused(std::vector<RefusalGroup> &groups, RefusalCause cause, const RefusedDocument &document,
                const std::vector<std::string> &codes);

// The send is over (one at a time): codes refused while it went are now refused because the
// document, under the number it has now, was sent or stays pending.
void settleSend(std::vector<RefusalGroup> &groups, const RefusedDocument &document, bool sent);

struct RefusalNoticeText
{
    // The first lines: how many codes, and, when all share one cause, why and what to do.
    std::string heading;
    // The list under it: every code, in its group's order; with several causes each group is
    // led by a line saying its cause and what to do.
    struct Row
    {
        std::string text;
        bool cause = false;  // a group's leading line, not a code
        bool operator==(const Row &) const = default;
    };
    std::vector<Row> rows;
};

RefusalNoticeText refusalNoticeText(const std::vector<RefusalGroup> &groups);

// "<why>. <what to do>" for one group, starting with a capital letter.
std::string refusalReason(const RefusalGroup &group);
