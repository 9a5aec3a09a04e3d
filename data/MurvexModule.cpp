/*
 * Defines the scanner module's tables and its document numbering on a SQLite company database,
 * along with send ids and the database password. Document numbers come from the 'Documentos' row
 * of sqlite_sequence. That row is kept at or above every number in Documentos and Enviados, and
 * nextFreeNumber searches past held numbers, going round to 1 after the column's end. InitDB sets
 * the Config mark that numberingCheckPending reads, and raiseDocumentNumbering clears it once the
 * server's highest number is known. The in-memory map renumbered() records old-to-new numbers so
 * that currentDocumentNumber can follow a moved document; insertDocument and moveToFreeNumber drop
 * any entry whose old number is given out again.
 */
#include "data/MurvexModule.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/ErrorObject.h"
#include "common/KeyFile.h"
#include "common/RandomPassword.h"
#include "data/CaptureLineColumns.h"
#include "data/DataSource.h"
#include "data/ModuleRegistry.h"
#include "data/SendId.h"

#include <QFile>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Until the document numbering has been compared with the server's (TMurvexModule): the
// first number given since the database was made or rebuilt; 0 once compared.
constexpr const char *numberingCheckColumn = "RevisarNumeracion";

// The send id column of both Documentos and Enviados; its width is sendIdLength.
constexpr const char *sendIdColumn = "IdEnvio";
// The column is sized from sendIdLength while ids come from data/SendId.h, so the two lengths are
// held equal at compile time.
static_assert(SendIdWords::length == size_t(TMurvexModule::sendIdLength));

// Documents moved by the last raiseDocumentNumbering and by moves since: old number -> new one.
std::map<int64_t, int64_t> &renumbered()
{
    // A function-local static: one map per process, shared by every data source and kept only in
    // memory, so it is empty again after a restart.
    static std::map<int64_t, int64_t> moves;
    return moves;
}

// A number given to a document again (the numbering went round) names that document from now
// on, no longer one that moved away from it.
void numberGivenAgain(int64_t number)
{
    renumbered().erase(number);
}

std::function<std::string()> &passwordSource()
{
    // Empty until setPasswordSource sets it; while it stays empty, password() reads the key file.
    static std::function<std::string()> source;
    return source;
}

TableDef configColumns()
{
    // The last column is the numbering mark: InitDB sets it, numberingCheckPending reads it and
    // raiseDocumentNumbering clears it.
    TableDef config{"Config",
                    {column("MurvexServer", "C", 128), column("MurvexUsername", "C", 64),
                     column("MurvexPassword", "C", 64), column("MurvexUpdate", "T", 23), column("IdScanner", "N", 4),
                     column("TarifasUpdate", "D", 8), column("VersionTarifas", "I", 4),
                     column(numberingCheckColumn, "N", 10, 0, 0)},
                    {}};
    config.after = true;
    return config;
}

TableDef articulos()
{
    std::vector<ColumnDef> c = {column("Codigo", "C*", 20), column("CBarras", "C", 20), column("Nombre", "C", 40),
                                column("Descripcion", "M", 10), column("Familia", "C", 4)};
    // Precio1 to Precio5 and then Dto1 to Dto5, in that order.
    for (int i = 1; i <= 5; ++i)
        c.push_back(column("Precio" + std::to_string(i), "N", 16, 4, 0));
    for (int i = 1; i <= 5; ++i)
        c.push_back(column("Dto" + std::to_string(i), "N", 6, 2, 0));
    for (const char *name : {"TipoIva", "IvaIncluido", "CStock"})
        c.push_back(column(name, "C", 1));
    c.push_back(column("Ubicacion", "C", 10));
    c.push_back(column("Temporada", "C", 3));
    c.push_back(column("Baja", "C", 1));
    for (const char *name :
         {"Stock", "StockPenC", "StockPenV", "StockRes", "StockPenT", "Existencias", "Beneficio", "Margen", "PMC", "Costo"})
        c.push_back(column(name, "N", 16, 4, 0));
    c.push_back(column("Proveedor", "C", 6));
    c.push_back(column("RefProveedor", "C", 30));
    c.push_back(column("LastUpdate", "T", 23));
    // The code is the key; the capture also looks articles up by barcode and by the
    // supplier's reference.
    return {"Articulos",
            std::move(c),
            {{"Articulos_CBarras", {"CBarras"}}, {"Articulos_RefProveedor", {"RefProveedor"}}}};
}

std::vector<ColumnDef> documentColumns()
{
    // Documentos and Enviados share these columns, so Numero can be compared across both tables
    // when numbers are given.
    return {column("Numero", "I*", 4), column("Tipo", "C", 2),   column("Fecha", "D", 10),
            column("Hora", "C", 5),    column("Vendedor", "C", 6),
            column(sendIdColumn, "C", TMurvexModule::sendIdLength, 0, "")};
}

std::vector<ColumnDef> lineColumns()
{
    // Lineas, LineasBorradas and EnviadosLineas all take the capture's line columns
    // (data/CaptureLineColumns.h).
    return lineTableColumns();
}

// Library tables a scanner database does not keep; IVA, Usuarios, Permisos and Config stay.
const char *const droppedTables[] = {"RegistroDatos", "Descuentos", "CuentasEMail", "MensajesEMail", "Sincronizar",
                                     "Consultas",     "Notas",      "Gestiones",    "Plantillas",    "Tareas",
                                     "TareasInci",    "Avisos",     "AvisosVendedor", "Labels"};

}  // namespace

TMurvexModule::TMurvexModule()
{
    // A SQLite-only, single-company main module without permissions, at schemaVersion.
    cName = registeredName;
    cDatabase = databaseName;
    lSQLite = true;
    lMySQL = false;
    lSGD = false;
    nVersionDB = schemaVersion;
    lPrincipal = true;
    lMultiEmpresa = false;
    lPermisos = false;
}

TableList TMurvexModule::Tablas()
{
    TableList tables;
    tables.push_back(configColumns());
    tables.push_back(articulos());
    tables.push_back({"CodBarras",
                      {column("Articulo", "C*", 20), column("NLinea", "I*", 4), column("CBarras", "C*", 20)},
                      {{"CodBarras_CBarras", {"CBarras"}}}});
    tables.push_back({"Variaciones",
                      {column("Articulo", "C*", 20), column("NLinea", "I*", 4), column("Variacion", "C", 20),
                       column("Nombre", "C", 50), column("CBarras", "C", 20), column("Precio", "N", 16, 4, 0),
                       column("Stock", "N", 16, 4, 0), column("StockRes", "N", 16, 4, 0)},
                      {{"Variaciones_CBarras", {"CBarras"}}}});
    tables.push_back({"Tarjetas",
                      {column("Codigo", "C*", 6), column("Nombre", "C", 40), column("Tarjeta", "C", 20)},
                      {{"Tarjetas_Tarjeta", {"Tarjeta"}}}});
    tables.push_back({"Documentos", documentColumns(), {}});
    tables.push_back({"Lineas", lineColumns(), {}});
    // The lines deleted from pending documents, kept until the document leaves: a line's number
    // is never given again in its document, and what it held tells an upload of the document
    // from another device's document (serverlink/OlderOwnCopy.h).
    tables.push_back({"LineasBorradas", lineColumns(), {}});
    tables.push_back({"Enviados", documentColumns(), {}});
    tables.push_back({"EnviadosLineas", lineColumns(), {}});
    // Each table in droppedTables is listed under a leading '-' with no columns and no indexes,
    // flagged after as Config is.
    for (const char *name : droppedTables) {
        TableDef drop{std::string("-") + name, {}, {}};
        drop.after = true;
        tables.push_back(std::move(drop));
    }
    return tables;
}

// The stored version is not used, so the repair runs the same way whatever version the file had;
// it returns at once when either table is missing.
void TMurvexModule::InitDB(TDataSource &source, int)
{
    // A sent document leaves Documentos, so a rebuilt file's sequence could fall back to
    // a number already sent; new documents continue above every number in both tables.
    if (!source.File("Documentos") || !source.File("Enviados"))
        return;
    // sqlite_sequence has a row only after an insert into the table, so a row at 0 is made first;
    // without it the UPDATE below would change nothing.
    source.Execute("INSERT INTO sqlite_sequence(name,seq) SELECT 'Documentos',0"
                   " WHERE NOT EXISTS(SELECT 1 FROM sqlite_sequence WHERE name='Documentos')");
    // Example: seq 40, Documentos up to 35 and Enviados up to 52 give seq 52.
    source.Execute("UPDATE sqlite_sequence SET seq=max(seq,"
                   "ifnull((SELECT max(Numero) FROM Documentos),0),"
                   "ifnull((SELECT max(Numero) FROM Enviados),0)) WHERE name='Documentos'");
    // The mark becomes seq+1 (53 in the example): the first number this database gives on its own
    // and the lowest that raiseDocumentNumbering may move. Because it is at least 1, a check is
    // always pending after this line runs.
    source.Execute(std::string("UPDATE Config SET ") + numberingCheckColumn +
                   "=ifnull((SELECT seq FROM sqlite_sequence WHERE name='Documentos'),0)+1");
}

bool TMurvexModule::numberingCheckPending(TDataSource &source)
{
    // With no Config row the default 0 is read, which counts as nothing pending.
    return source.QueryValue(std::string("SELECT ") + numberingCheckColumn + " FROM Config LIMIT 1", 0).number() != 0;
}

namespace {

// Raises the document sequence to at least `above` and every local number; answers it.
int64_t raiseSequence(TDataSource &source, double above)
{
    // Makes the sequence row first, as InitDB does, so the UPDATE has a row to raise.
    source.Execute("INSERT INTO sqlite_sequence(name,seq) SELECT 'Documentos',0"
                   " WHERE NOT EXISTS(SELECT 1 FROM sqlite_sequence WHERE name='Documentos')");
    // Example: seq 52, `above` 90 and no local number above 90 give seq 90.
    source.Execute("UPDATE sqlite_sequence SET seq=max(seq,?,"
                   "ifnull((SELECT max(Numero) FROM Documentos),0),"
                   "ifnull((SELECT max(Numero) FROM Enviados),0)) WHERE name='Documentos'",
                   {Value(above)});
    return int64_t(source.QueryValue("SELECT seq FROM sqlite_sequence WHERE name='Documentos'", 0).number());
}

const char *const renumberingFailed = "No se ha podido renumerar los documentos.";

std::string numbersExhausted(double above)
{
    // std::min caps an oversized server number at 9e18 so that the conversion to int64_t stays in
    // range.
    return "El servidor ya tiene documentos hasta el número "_ansi + std::to_string(int64_t(std::min(above, 9e18))) +
           " y no admite números mayores que "_ansi + std::to_string(TMurvexModule::highestDocumentNumber) +
           ": los documentos de este dispositivo no se pueden renumerar."_ansi;
}

void moveDocument(TDataSource &source, int64_t from, int64_t to)
{
    // The lines move before the document row; sent copies in Enviados and EnviadosLineas are not
    // touched. The first statement that fails raises, and the caller's open transaction is then
    // rolled back.
    for (const char *sql : {"UPDATE Lineas SET Numero=? WHERE Numero=?", "UPDATE LineasBorradas SET Numero=? WHERE Numero=?",
                            "UPDATE Documentos SET Numero=? WHERE Numero=?"})
        if (!source.Execute(sql, {Value(double(to)), Value(double(from))}))
            throw ErrorObject("MURVEX", 0, renumberingFailed, sql);
}

}  // namespace

void TMurvexModule::raiseDocumentNumbering(TDataSource &source, double above)
{
    std::vector<std::pair<int64_t, int64_t>> moves;
    // Checked before any change: once the server is at or past the column's end, no number is left
    // above it.
    if (above >= double(highestDocumentNumber))
        throw ErrorObject("MURVEX", 0, numbersExhausted(above), "raiseDocumentNumbering");
    // Every move, the sequence and the mark change together or not at all.
    if (!source.BeginTrans())
        throw ErrorObject("MURVEX", 0, renumberingFailed, "raiseDocumentNumbering");
    try {
        // next starts at the raised sequence, which is at least `above` and every local number, so
        // each moved document lands above both.
        int64_t next = raiseSequence(source, above);
        // Documents kept through a rebuild were numbered before it, in step with the server.
        const double firstUnchecked =
            source.QueryValue(std::string("SELECT ") + numberingCheckColumn + " FROM Config LIMIT 1", 0).number();
        // Example: mark 53, `above` 90, pending documents 50, 55 and 60, Enviados up to 52. next
        // is 90, 55 moves to 91 and 60 to 92, and 50 stays. A mark of 0 becomes 1, so every
        // pending document up to `above` would move.
        for (const Row &row :
             source.QueryArray("SELECT Numero FROM Documentos WHERE Numero>=? AND Numero<=? ORDER BY Numero",
                               {Value(std::max(firstUnchecked, 1.0)), Value(above)})) {
            const int64_t from = int64_t(row[0].number());
            // Checked before each increment, so ++next never passes highestDocumentNumber.
            if (next >= highestDocumentNumber)
                throw ErrorObject("MURVEX", 0, numbersExhausted(above), "raiseDocumentNumbering");
            // Kept aside and copied into renumbered() only after the commit.
            moves.emplace_back(from, ++next);
            moveDocument(source, from, next);
        }
        // The sequence ends at the last number used, so insertDocument continues above the moved
        // documents.
        source.Execute("UPDATE sqlite_sequence SET seq=? WHERE name='Documentos'", {Value(double(next))});
        // Cleared in the same transaction as the moves, so a rollback leaves the check pending.
        source.Execute(std::string("UPDATE Config SET ") + numberingCheckColumn + "=0");
        if (!source.CommitTrans())
            throw ErrorObject("MURVEX", 0, renumberingFailed, "raiseDocumentNumbering");
    } catch (...) {
        // Any failure, including one thrown by moveDocument, undoes every move and the sequence
        // change; renumbered() has not been touched yet.
        source.RollBackTrans();
        throw;
    }
    // Earlier entries are dropped, so the map holds only this run's moves until moveToFreeNumber
    // adds more.
    renumbered().clear();
    for (const auto &[from, to] : moves)
        renumbered()[from] = to;
}

int64_t TMurvexModule::currentDocumentNumber(int64_t number)
{
    // A number that never moved, or that was given out again, answers itself.
    const auto found = renumbered().find(number);
    return found == renumbered().end() ? number : found->second;
}

namespace {

std::string storedSendId(TDataSource &source, int64_t number)
{
    // ifnull reads a NULL id as empty text; when there is no row, the document is not in
    // Documentos and the call raises.
    const std::string select = std::string("SELECT ifnull(") + sendIdColumn + ",'') FROM Documentos WHERE Numero=?";
    const Row row = source.QueryRow(select, {Value(double(number))});
    if (row.empty())
        throw ErrorObject("MURVEX", 0, "El documento " + std::to_string(number) + " no está pendiente de envío."_ansi,
                          "documentSendId");
    return row[0].text();
}

std::string storeNewSendId(TDataSource &source, int64_t number)
{
    // The new id is drawn and kept by the caller only once it is stored.
    const std::string id = drawSendId();
    // The id is read back and compared, so an UPDATE that reports success but leaves a different
    // value still raises.
    if (!source.Execute(std::string("UPDATE Documentos SET ") + sendIdColumn + "=? WHERE Numero=?",
                        {Value(id), Value(double(number))}) ||
        storedSendId(source, number) != id)
        throw ErrorObject("MURVEX", 0,
                          "No se ha podido preparar el envío del documento "_ansi + std::to_string(number) + ".",
                          "documentSendId");
    return id;
}

}  // namespace

std::string TMurvexModule::documentSendId(TDataSource &source, int64_t number)
{
    // Raises here when the document is not pending, before any id is drawn.
    const std::string stored = storedSendId(source, number);
    // An id of an earlier version never names a server copy by itself (data/SendId.h).
    return isSendId(stored) ? stored : storeNewSendId(source, number);
}

std::string TMurvexModule::renewSendId(TDataSource &source, int64_t number)
{
    // Called only for its check: it raises when the document is not pending, before a new id is
    // drawn.
    storedSendId(source, number);
    return storeNewSendId(source, number);
}

std::optional<int64_t> TMurvexModule::nextFreeNumber(int64_t after, const std::vector<NumberPlace> &places,
                                                     int64_t highest)
{
    // Every place asked in turn from the number the last one answered, until none moves it;
    // a place that answers below what it was asked is taken at that number. Each round that
    // does not end the search moves the number up, so the search ends by the column's end
    // however the places' numbers interleave.
    const auto firstFreeFrom = [&](int64_t number) {
        // Example: highest 10, one place holding {3,4} and another holding {5}, search from 3. The
        // first answers 5 and the second 6. In the next round both answer 6, so 6 is returned.
        while (number <= highest) {
            int64_t settled = number;
            for (const NumberPlace &place : places)
                settled = std::max(settled, place(settled));
            if (settled == number)
                return number;
            number = settled;
        }
        // highest+1 tells the caller that nothing from `number` to the end was free.
        return highest + 1;
    };
    // Example: after 41 starts the search at 42; after 0, or at or past highest, starts it at 1.
    const int64_t start = after >= 1 && after < highest ? after + 1 : 1;
    if (const int64_t number = firstFreeFrom(start); number <= highest)
        return number;
    // Going round: the search from 1 counts only numbers below start, since everything from start
    // to the end was already found held.
    if (start > 1)
        if (const int64_t number = firstFreeFrom(1); number < start)
            return number;
    return std::nullopt;
}

int64_t TMurvexModule::firstLocallyFree(TDataSource &source, int64_t from)
{
    // The line tables count too, so a number whose lines remain is not given out again even
    // without its document row.
    static const char *const tables[] = {"Documentos", "Enviados", "Lineas", "EnviadosLineas"};
    const std::string first = std::to_string(from);
    // The first free number is either `from` itself or one just after a held number, so those are
    // the candidates; the NOT EXISTS clauses keep the ones no table holds, and min picks the
    // lowest. Example: from 5, Documentos holds 5 and 6, Enviados holds 8. The candidates are 5,
    // 6, 7 and 9, and 7 is answered.
    std::string candidates = "SELECT " + first + " AS n", held;
    for (const char *table : tables) {
        candidates += std::string(" UNION SELECT Numero+1 FROM ") + table + " WHERE Numero>=" + first + " GROUP BY Numero";
        held += std::string(" AND NOT EXISTS(SELECT 1 FROM ") + table + " WHERE Numero=c.n)";
    }
    // WHERE 1 lets every held clause begin with AND. Anything but a number, as when the query
    // fails, raises.
    const Value number = source.QueryValue("SELECT min(n) FROM (" + candidates + ") c WHERE 1" + held, Value());
    if (!number.isNumber())
        throw ErrorObject("MURVEX", 0, "No se ha podido numerar el documento."_ansi, "firstLocallyFree");
    return int64_t(number.number());
}

std::optional<int64_t> TMurvexModule::insertDocument(TDataSource &source, const std::string &tipo, Date fecha,
                                                     const std::string &hora, const std::string &vendedor)
{
    // Enviados is left out of this maximum; firstLocallyFree still skips the numbers it holds.
    const double last = source
                            .QueryValue("SELECT max(ifnull((SELECT seq FROM sqlite_sequence WHERE name='Documentos'),0),"
                                        "ifnull((SELECT max(Numero) FROM Documentos),0))",
                                        0)
                            .number();
    // The 9e18 cap keeps the conversion to int64_t in range; nextFreeNumber starts at 1 for any
    // value at or past the column's end.
    const std::optional<int64_t> number = nextFreeNumber(
        int64_t(std::min(last, 9e18)), {[&source](int64_t from) { return firstLocallyFree(source, from); }});
    if (!number)
        return std::nullopt;
    // Not in a transaction: a failed insert raises before the sequence or the map changes.
    if (!source.Execute("INSERT INTO Documentos(Numero,Tipo,Fecha,Hora,Vendedor) VALUES(?,?,?,?,?)",
                        {Value(double(*number)), Value(tipo), Value(fecha), Value(hora), Value(vendedor)}))
        throw ErrorObject("MURVEX", 0, "No se ha podido crear el documento."_ansi, "insertDocument");
    // The last number given, also when the numbering went round.
    source.Execute("UPDATE sqlite_sequence SET seq=? WHERE name='Documentos'", {Value(double(*number))});
    numberGivenAgain(*number);
    return number;
}

std::optional<int64_t> TMurvexModule::moveToFreeNumber(TDataSource &source, int64_t number, double serverHighest,
                                                       const NumberPlace &server)
{
    // Unlike insertDocument, both Enviados and the server's highest count here, so the new number
    // lies above everything known on either side.
    const double last = source
                            .QueryValue("SELECT max(ifnull((SELECT seq FROM sqlite_sequence WHERE name='Documentos'),0),"
                                        "ifnull((SELECT max(Numero) FROM Documentos),0),"
                                        "ifnull((SELECT max(Numero) FROM Enviados),0))",
                                        0)
                            .number();
    // The server is asked in the same rounds as the database, so the answer is free on both. An
    // error raised by the server leaves the database unchanged, because no transaction has begun
    // yet.
    const std::optional<int64_t> next =
        nextFreeNumber(int64_t(std::min(std::max(last, serverHighest), 9e18)),
                       {[&source](int64_t from) { return firstLocallyFree(source, from); }, server});
    if (!next)
        return std::nullopt;
    if (!source.BeginTrans())
        throw ErrorObject("MURVEX", 0, renumberingFailed, "moveToFreeNumber");
    try {
        moveDocument(source, number, *next);
        // The sequence row may not exist yet in a fresh file, and the UPDATE needs it.
        source.Execute("INSERT INTO sqlite_sequence(name,seq) SELECT 'Documentos',0"
                       " WHERE NOT EXISTS(SELECT 1 FROM sqlite_sequence WHERE name='Documentos')");
        source.Execute("UPDATE sqlite_sequence SET seq=? WHERE name='Documentos'", {Value(double(*next))});
        if (!source.CommitTrans())
            throw ErrorObject("MURVEX", 0, renumberingFailed, "moveToFreeNumber");
    } catch (...) {
        source.RollBackTrans();
        throw;
    }
    // The number just given now names this document, so any earlier move away from it is no longer
    // followed.
    numberGivenAgain(*next);
    // Chains are collapsed: with 12->40 recorded, moving 40 to 95 leaves 12->95 and 40->95, so a
    // form still holding 12 follows the document in one step.
    for (auto &[from, to] : renumbered())
        if (to == number)
            to = *next;
    renumbered()[number] = *next;
    return next;
}

void TMurvexModule::setPasswordSource(std::function<std::string()> source)
{
    passwordSource() = std::move(source);
}

// An encrypted company file made with a password that the key file no longer holds: a
// new random password would never open it.
static bool encryptedFileExists(const std::string &file)
{
    // A file that cannot be opened, including a missing one, counts as not encrypted.
    QFile database(toQt(file));
    if (!database.open(QIODevice::ReadOnly))
        return false;
    // A plain SQLite file begins with "SQLite format 3" and its terminating zero, 16 bytes in all;
    // a non-empty file that begins otherwise is taken as encrypted.
    static const QByteArray plainHeader("SQLite format 3", 16);
    return database.size() > 0 && database.read(16) != plainHeader;
}

std::string TMurvexModule::password() const
{
    // A set source wins outright, and the key file is not read.
    if (passwordSource())
        return passwordSource()();
    const KeyFile keys = KeyFile::inProgramFolder();
    const std::string database = cDatabase + ".db";
    // Raises only when the key file lacks the password and an encrypted file is present; with no
    // file, or a plain one, it goes on to whatever keys.value answers.
    if (!keys.find(InstallationKeys::CompanyPassword) && encryptedFileExists(database))
        throw ErrorObject("KEYFILE", 0,
                          "El archivo de claves " + std::string(InstallationKeys::fileName) +
                              " no corresponde a la base de datos " + database +
                              ": le falta su contraseña (CompanyPassword). Restaure el archivo de claves de esta "
                              "instalación (o su copia de seguridad) o avise al servicio técnico."_ansi,
                          "KEYFILE");
    return keys.value(InstallationKeys::CompanyPassword);
}

void MURVEXINIT()
{
    // Registers a single shared instance of the module.
    REGISTERMODULE(std::make_shared<TMurvexModule>());
}
