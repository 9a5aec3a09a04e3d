#pragma once
// Restoring documents after a crash. At start the program calls TEMPRESTORE: every recovery
// store that a dead instance left behind is offered in turn; a document the user takes back
// reopens in its own edit form with its unsaved changes. Only the forms registered here
// can be reopened: the class name read from a store never calls anything else.
#include "common/AnsiLiteral.h"
#include "common/Value.h"

#include <functional>
#include <string>

// Opens the edit form of the document of the keys (none for a new document) with
// nTempDoc = recoveryDocument and calls its TempRestore.
using RestorableFormMaker = std::function<void(const List &keys, double recoveryDocument)>;
void registerRestorableForm(const std::string &className, RestorableFormMaker maker);
void unregisterRestorableForm(const std::string &className);

namespace RecoveryQuestions {
inline constexpr const char *oneDocument =
    "El programa se cerró sin guardar un documento que estaba abierto.\r\n¿Desea recuperarlo?"_ansi;
inline constexpr const char *severalDocuments =
    "El programa se cerró sin guardar varios documentos que estaban abiertos.\r\n¿Desea recuperar el primero?"_ansi;
inline constexpr const char *restoredLog = "Recuperar documento";
}  // namespace RecoveryQuestions

// Offers every orphaned store; answers how many documents were reopened.
int TEMPRESTORE();
// Reopens document nDoc of this instance's store; false when it cannot.
bool TEMPRESTOREDOC(double nDoc);
