#pragma once
// Fixed texts, queries and marks of the company object.
#include <initializer_list>
#include <string>
#include <string_view>
#include "common/AnsiLiteral.h"

namespace EmpresaWords {
// The text with each "%s" replaced by the next value.
inline std::string withValues(std::string text, std::initializer_list<std::string> values)
{
    size_t from = 0;
    for (const std::string &value : values) {
        const size_t at = text.find("%s", from);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

// Messages and event-log lines (Windows-1252).
inline constexpr const char *openingText = "Abriendo la base de datos. Por favor, espere...";
inline constexpr const char *openedLog = "Apertura de la base de datos de empresa.";
inline constexpr const char *closedLog = "Cierre de la base de datos de la empresa";
inline constexpr const char *trimmedLog = "Registro recortado: se han borrado las entradas más antiguas del log."_ansi;
inline constexpr const char *repairedLog = "Base de datos reparada.";
inline constexpr const char *repairFailedLog = "No se ha podido reparar la base de datos.";
inline constexpr const char *integrityAlert =
    "La comprobación de la base de datos de la empresa ha encontrado errores. "_ansi
    "Puede seguir trabajando, pero haga cuanto antes una copia de seguridad y repare la base de datos "
    "arrancando el programa con la palabra REPARAR o llame al soporte técnico."_ansi;
inline constexpr const char *integrityDetail = "\r\n\r\nDetalle del error: ";
// The tables of the captured documents, checked at every open.
inline constexpr const char *documentTables[] = {"Config", "Documentos", "Lineas", "Enviados", "EnviadosLineas"};
inline constexpr const char *damagedDocumentsQuestion =
    "La base de datos de la empresa está dañada en la parte de los documentos: los documentos pendientes "
    "pueden abrirse vacíos y las nuevas lecturas no se guardarían.\r\n\r\n"
    "¿Desea repararla ahora? La base de datos original se conservará como copia."_ansi;
inline constexpr const char *damagedDocumentsAlert =
    "La base de datos de la empresa sigue dañada en la parte de los documentos. No capture nuevos documentos: "
    "cierre el programa y vuelva a abrirlo para repararla, o avise al servicio técnico."_ansi;
// A database whose schema does not read: the same repair, offered at the open.
inline constexpr const char *damagedDatabaseQuestion =
    "La base de datos de la empresa está dañada y no se puede abrir.\r\n\r\n"_ansi
    "¿Desea repararla ahora? Se recuperará todo lo que aún se pueda leer y la base de datos original se "_ansi
    "conservará como copia."_ansi;
inline constexpr const char *damagedDatabaseAlert =
    "La base de datos de la empresa está dañada y no se ha reparado. Cierre el programa y vuelva a abrirlo "_ansi
    "para repararla, o avise al servicio técnico."_ansi;
// Damage elsewhere in the file, found by the integrity check at the open: the same repair.
inline constexpr const char *damagedFileQuestion =
    "La comprobación de la base de datos de la empresa ha encontrado errores.\r\n\r\n"_ansi
    "¿Desea repararla ahora? Se recuperará todo lo que aún se pueda leer y la base de datos original se "_ansi
    "conservará como copia."_ansi;
// The repair asked for with the word REPARAR.
inline constexpr const char *repairQuestion =
    "Se va a reparar la base de datos de la empresa: todo lo que se pueda leer se copiará a una base de datos "_ansi
    "nueva y la actual se conservará como copia.\r\n\r\n¿Desea repararla ahora?"_ansi;
inline constexpr const char *repairFailedAlert =
    "No se ha podido reparar la base de datos de la empresa: sigue como estaba. Avise al servicio técnico."_ansi;
// A repair that stopped because the disk is full (no room for its copy, or it filled as the
// copy was written): not the file's fault, and the one thing the person can mend.
inline constexpr const char *diskFullAlert =
    "No se ha podido reparar la base de datos de la empresa porque el disco está lleno. No se ha perdido ni "_ansi
    "cambiado nada: la base de datos sigue como estaba.\r\n\r\nLibere espacio en el disco (borre los archivos "_ansi
    "que no necesite o avise al servicio técnico) y vuelva a abrir el programa para repararla."_ansi;
// The same, after REPARAR on a file without errors: nothing needs repairing, so the person is
// told only that the copy asked for was not made.
inline constexpr const char *soundDiskFullAlert =
    "No se ha podido copiar la base de datos de la empresa a una base de datos nueva porque el disco está "_ansi
    "lleno. No se ha perdido ni cambiado nada: la base de datos sigue como estaba, y no tiene errores.\r\n\r\n"_ansi
    "Libere espacio en el disco (borre los archivos que no necesite o avise al servicio técnico) si desea "_ansi
    "copiarla de nuevo, y vuelva a iniciar el programa con la palabra REPARAR."_ansi;
inline constexpr const char *diskFullLog = "Reparación no hecha: el disco está lleno. No se ha cambiado nada."_ansi;
// A damaged file of which no table reads: there is nothing a repair could keep.
inline constexpr const char *nothingToSalvageAlert =
    "La base de datos de la empresa está dañada y no se ha podido recuperar nada de ella: no queda ninguna "_ansi
    "tabla que se pueda leer. El archivo dañado se conserva sin cambios como %s. Avise al servicio técnico."_ansi;
// A file that does not read under the key file's password and is not one of ours damaged.
inline constexpr const char *keyFileMismatch =
    "El archivo de claves %s no corresponde a la base de datos %s: con su contraseña la base de datos no se "_ansi
    "puede leer (o el archivo no es una base de datos del programa). Restaure el archivo de claves de esta "_ansi
    "instalación (o su copia de seguridad) o avise al servicio técnico."_ansi;
// After a repair: documents and lines kept (pending, then sent) and the damaged file's copy.
inline constexpr const char *repairedSummary =
    "Se ha reparado la base de datos. Se han salvado %s documentos pendientes con %s líneas y %s documentos "_ansi
    "enviados con %s líneas. La base de datos dañada se ha guardado como %s."_ansi;
// Where the repair also kept the damaged file under a name no later build erases (the backup
// itself is replaced by the next upgrade's build): said after the summary.
inline constexpr const char *keptOriginalText =
    " Esa copia se conserva también como %s, que ninguna actualización borra."_ansi;
// After the word REPARAR on a file without errors: said as it is, not as a repair.
inline constexpr const char *soundRebuiltSummary =
    "La base de datos de la empresa no tenía errores: no había nada que reparar. Se ha copiado igualmente a una "_ansi
    "base de datos nueva con %s documentos pendientes con %s líneas y %s documentos enviados con %s líneas. "_ansi
    "La base de datos anterior se ha guardado como %s."_ansi;
// A database that another program holds: nothing is damaged and nothing was changed.
inline constexpr const char *lockedQuestion =
    "La base de datos de la empresa está ocupada por otro programa que la tiene abierta. No está dañada y no "_ansi
    "se ha cambiado nada.\r\n\r\nCierre ese programa o espere a que termine.\r\n\r\n"_ansi
    "¿Desea intentarlo de nuevo? Si contesta No, el programa se cerrará."_ansi;
inline constexpr const char *lockedLog = "Base de datos ocupada por otro programa: no se ha abierto."_ansi;
// After a repair, documents of which only the lines were left: their headers were made again.
inline std::string rebuiltHeadersText(long count, bool sent)
{
    if (count == 1)
        return std::string(sent ? " De 1 documento enviado solo quedaban las líneas"_ansi
                                : " De 1 documento pendiente solo quedaban las líneas"_ansi) +
               ": se ha rehecho su cabecera con el número, la fecha y la hora de sus líneas."_ansi;
    return " De " + std::to_string(count) + (sent ? " documentos enviados"_ansi : " documentos pendientes"_ansi) +
           " solo quedaban las líneas: se han rehecho sus cabeceras con el número, la fecha y la hora de sus "_ansi
           "líneas."_ansi;
}
// Of those pending ones, the documents whose type nothing told: the capture form asks for it.
inline std::string typeToChooseText(long count)
{
    if (count == 1)
        return " No se sabe de qué tipo es uno de ellos: se le preguntará al abrirlo por primera vez."_ansi;
    return " No se sabe de qué tipo son "_ansi + std::to_string(count) +
           " de ellos: se le preguntará al abrir cada uno por primera vez."_ansi;
}
// Lines that could not be told from deleted ones: kept among the deleted lines, never sent.
inline std::string linesKeptDeletedText(long count)
{
    if (count == 1)
        return " 1 línea de un documento pendiente no se ha podido distinguir de las líneas borradas: se ha "_ansi
               "guardado como borrada y no se enviará."_ansi;
    return " " + std::to_string(count) +
           " líneas de documentos pendientes no se han podido distinguir de las líneas borradas: se han guardado "_ansi
           "como borradas y no se enviarán."_ansi;
}
// Lines kept beside what they held before a price or a state was typed on them, where nothing
// told which of the two is the line as it is now.
inline std::string linesMayHaveSwappedText(long count)
{
    if (count == 1)
        return " De 1 línea de un documento pendiente no se ha podido distinguir el precio o el estado que se "_ansi
               "tecleó de lo que tenía antes: revise su precio y su estado."_ansi;
    return " De "_ansi + std::to_string(count) +
           " líneas de documentos pendientes no se ha podido distinguir el precio o el estado que se tecleó de lo "_ansi
           "que tenían antes: revise su precio y su estado."_ansi;
}
// Headers that could not be told from those of sent documents: kept as pending ones.
inline std::string documentsKeptPendingText(long count)
{
    if (count == 1)
        return " 1 documento no se ha podido distinguir de los enviados: se ha guardado como pendiente."_ansi;
    return " " + std::to_string(count) +
           " documentos no se han podido distinguir de los enviados: se han guardado como pendientes."_ansi;
}
inline constexpr const char *integrityNoAnswer = "la comprobación no ha devuelto ningún resultado"_ansi;
inline constexpr const char *cannotEncrypt = "No se ha podido cifrar la base de datos de la empresa.";
inline constexpr const char *accessDenied = "Acceso no autorizado.";

// Company management.
inline constexpr const char *deleteOpenCompany =
    "No se puede borrar la empresa que está abierta. Cierre la empresa o abra otra antes de borrarla."_ansi;
inline constexpr const char *deleteQuestion1 =
    "Se va a borrar la empresa %s con todos sus datos.\r\n\r\n¿Desea continuar?"_ansi;
inline constexpr const char *deleteQuestion2 =
    "Los datos de la empresa borrada no se podrán recuperar.\r\n\r\n¿Está seguro?"_ansi;
inline constexpr const char *companyInUse =
    "La empresa %s está en uso en otro programa o puesto. Inténtelo cuando nadie la tenga abierta."_ansi;
inline constexpr const char *cannotDelete = "No se ha podido borrar el archivo %s de la empresa.";
inline constexpr const char *deletedLog = "Empresa %s borrada.";
inline constexpr const char *cannotCompact = "No se ha podido compactar la empresa %s.";
inline constexpr const char *compactedLog = "Empresa compactada: %s KB antes, %s KB después."_ansi;
inline constexpr const char *singleCompanyCode = "Este programa trabaja con una sola empresa: su código no se puede cambiar."_ansi;
inline constexpr const char *codeInUse = "Ya existe una empresa con el código %s."_ansi;
inline constexpr const char *cannotChangeCode = "No se ha podido cambiar el código de la empresa."_ansi;
inline constexpr const char *changedCodeLog = "Cambio del código de empresa de %s a %s."_ansi;
inline constexpr const char *noUsersQuestion1 =
    "No hay usuarios definidos. Si crea alguno, el programa pedirá usuario y clave cada vez que se abra la empresa."_ansi;
inline constexpr const char *noUsersQuestion2 = "¿Desea crear usuarios ahora?"_ansi;

// The engine's wording for a file that is not a readable database (besides code 26).
inline constexpr std::string_view notADatabase1 = "file is encrypted or is not a database";
inline constexpr std::string_view notADatabase2 = "file is not a database";

// Queries.
inline constexpr const char *nameQuery = "SELECT Nombre FROM Config";
inline constexpr const char *integrityQuery = "PRAGMA integrity_check";
inline constexpr const char *probeQuery = "SELECT * FROM sqlite_master";
inline constexpr const char *configCountQuery = "SELECT Count(*) FROM Config";
inline constexpr const char *defaultIvaRow =
    "INSERT INTO IVA(NLin,IVA11,IVA12,IVA13,IVA21,REC21,IVA22,REC22,IVA23,REC23,IVA31,IVA32,IVA33) "
    "VALUES(1,21,10,4,21,5.2,10,1.4,4,0.5,21,10,4)";

// Files: the document store's infix, and the copy a plain file is encrypted in.
inline constexpr const char *documentStoreInfix = "SGD";
inline constexpr const char *encryptingSuffix = ".cif$";
// Files that SQLite and our file layer keep beside a database and apply to whatever file
// has the database's name: they go and move with it.
inline constexpr const char *companionSuffixes[] = {"-journal", "-wal", "-shm", "-rekey", "-rekey.tmp"};
// The table of change marks.
inline constexpr const char *changeMarksTable = "Sincronizar";

// Permissions the company object checks.
inline constexpr const char *openPermission = "TEmpresa:Abrir";
inline constexpr const char *closePermission = "TEmpresa:Cerrar";
inline constexpr const char *createPermission = "TEmpresa:Crear";
inline constexpr const char *deletePermission = "TEmpresa:Borrar";
inline constexpr const char *compactPermission = "TEmpresa:Compactar";
inline constexpr const char *changeCodePermission = "TEmpresa:Cambiar";
inline constexpr const char *configPermission = "TEmpresa:Config";
inline constexpr const char *localConfigPermission = "TEmpresa:ConfigLocal";
inline constexpr const char *usersPermission = "TEmpresa:Usuarios";
// Action letters: access, add ("A"lta), delete ("B"aja), modify, list.
inline constexpr std::string_view actionLetters = "CABML";

// How long a close waits for the database to finish its work.
inline constexpr int closeWaitMsec = 3000;

// Event log: trimmed above this many rows down to about the newest keptLogRows.
inline constexpr int maxLogRows = 65536;
inline constexpr int keptLogRows = 49152;

// Profile in the INI file.
inline constexpr const char *profileSection = "PERFIL";
inline constexpr const char *engineKey = "BD";
inline constexpr const char *serverKey = "Server";
inline constexpr const char *userKey = "User";
inline constexpr const char *passwordKey = "Password";
inline constexpr const char *mysqlMarker = "MYSQL";
inline constexpr const char *sqliteMarker = "SQLITE";
inline constexpr char profilePasswordEnd = '\x01';

// Named pictures built from the configuration record.
inline constexpr const char *picturePrefix = "@E ";
inline constexpr const char *zeroPicturePrefix = "@EZ ";
inline constexpr const char *zeroNamePrefix = "z";
inline constexpr const char *totalNamePrefix = "t";
inline constexpr const char *editPicture = "@E 999,999,999";
inline constexpr const char *zeroEditPicture = "@EZ 999,999,999";
inline constexpr char codePictureCharacter = 'X';
inline constexpr char decimalPlaceholder = '9';

// Listing heading.
inline constexpr const char *yesLetter = "S";
inline constexpr const char *defaultListingFont = "Arial";

// Transient errors of the data-change register: texts found in the lower-cased
// description of an error worth another try.
inline constexpr std::string_view transientErrors[] = {"not unique", "database is locked", "unique constraint"};
// How long the register keeps trying.
inline constexpr int registerRetryMsec = 3000;
}  // namespace EmpresaWords
