#include "serverlink/DocumentUpload.h"

#include "common/AnsiLiteral.h"
#include "common/Dates.h"
#include "data/DataSource.h"
#include "data/MurvexModule.h"
#include "serverlink/OlderOwnCopy.h"
#include "serverlink/ServerSchema.h"
#include "serverlink/ServerWords.h"

#include <algorithm>
#include <cmath>

namespace {

// The closing line: numbered after the document's lines, dated as the document, with no
// article and nothing counted.
Row closingLine(double number, Date dFecha, const std::string &cHora)
{
    Row line(LineFieldCount);
    line[LineNLinea] = number;
    line[LineFecha] = dFecha;
    line[LineHora] = cHora;
    line[LineArticulo] = "";
    line[LineCBarras] = "";
    line[LineCantidad] = 0.0;
    line[LinePrecio] = 0.0;
    line[LineImporte] = 0.0;
    line[LineEstado] = "";
    line[LineVariacion] = "";
    line[LineFechaIni] = dFecha;
    line[LineHoraIni] = cHora;
    line[LineStockIni] = 0.0;
    return line;
}

std::string quoted(const std::string &text, int length = 0)
{
    return "'" + STRWEB(text, length) + "'";
}

std::string capped(const Value &value)
{
    return serverNumber(std::min(value.number(), DocumentUpload::NumberCap));
}

std::string dateLiteral(TMurvexDataSource &client, const Value &date)
{
    return "'" + client.DToSql(date) + "'";
}

std::string table(const char *name)
{
    return std::string("`") + name + "`";
}

// "IdUser = .. AND IdScanner = .. AND Numero = ..": the document on the server.
std::string documentKey(const TMurvexDataSource &client, const MurvexStation &station, double nDoc)
{
    return std::string("`") + ServerSchema::UserId + "` = " + serverNumber(double(client.nIdUser)) +
           " AND `IdScanner` = " + serverNumber(station.idScanner) + " AND `Numero` = " + serverNumber(nDoc);
}

// The insert of a line on the server, up to its values: the document's key, then the line's
// columns in the order of sentLineColumns.
std::string lineInsert()
{
    return "INSERT INTO " + table(ServerSchema::Lines) + " (`" + ServerSchema::UserId +
           "`, `IdScanner`, `Tienda`, `Numero`, " + sentLineColumns.serverNames() + ") VALUES (";
}

// One value of a line as the server's SQL writes it.
std::string sentValue(TMurvexDataSource &client, LineColumn column, const Value &value)
{
    switch (column) {
    case LineColumn::NLinea:
    case LineColumn::StockIni:
        return serverNumber(value.number());
    case LineColumn::Fecha:
    case LineColumn::FechaIni:
        return dateLiteral(client, value);
    case LineColumn::Hora:
    case LineColumn::HoraIni:
        return quoted(value.text());
    case LineColumn::Articulo:
    case LineColumn::CBarras:
    case LineColumn::Estado:
    case LineColumn::Variacion:
        return quoted(value.text(), lineColumnDef(column).length);
    case LineColumn::Cantidad:
    case LineColumn::Precio:
    case LineColumn::Importe:
        return capped(value);
    case LineColumn::Numero:
    case LineColumn::Stock:
    case LineColumn::Nombre:
    case LineColumn::Baja:
        break;
    }
    return "NULL";
}

// The values of a line (a row of sentLineColumns), each after ", ".
std::string sentValues(TMurvexDataSource &client, const Row &line)
{
    std::string values;
    for (size_t i = 0; i < sentLineColumns.size(); ++i)
        values += ", " + sentValue(client, sentLineColumns.columns[i], i < line.size() ? line[i] : Value());
    return values;
}

// Whether the server holds another document under this key: a header with another send id (or
// none), or lines without a header. A send of this document stores its header first and
// removes its lines first, so lines alone were never its own.
bool heldByAnother(TMurvexDataSource &client, const std::string &key, const std::string &ownHeader)
{
    const std::string headers = table(ServerSchema::Headers);
    const Row counts = client.QueryRow("SELECT (SELECT COUNT(*) FROM " + headers + " WHERE " + key +
                                       "), (SELECT COUNT(*) FROM " + headers + " WHERE " + ownHeader +
                                       "), (SELECT COUNT(*) FROM " + table(ServerSchema::Lines) + " WHERE " + key +
                                       ")");
    if (counts.size() < 3)
        throw ErrorObject("WEBDB", 0, client.cLastError, "heldByAnother");
    const double all = counts[0].number(), own = counts[1].number(), lineCount = counts[2].number();
    return all == 0 ? lineCount > 0 : all > own;
}

// Deletes the server copy stored under the send id: its lines, then its header.
void deleteOwnCopy(TMurvexDataSource &client, const std::string &key, const std::string &ownHeader)
{
    client.Execute("DELETE FROM " + table(ServerSchema::Lines) + " WHERE " + key + " AND `Tienda` IN (SELECT `Tienda` FROM " +
                   table(ServerSchema::Headers) + " WHERE " + ownHeader + ")");
    client.Execute("DELETE FROM " + table(ServerSchema::Headers) + " WHERE " + ownHeader);
}

bool sendBuffer(TMurvexDataSource &client)
{
    if (client.cBatchData.empty())
        return true;
    std::string exchange = client.cBatchData;
    if (!client.Request(ServerWords::BatchCommand, exchange))
        return false;
    client.cBatchData.clear();
    return true;
}

}  // namespace

std::string serverNumber(double value)
{
    // The server's SQL has no word for what is not a number.
    if (!std::isfinite(value))
        throw ErrorObject("WEBDB", 0, "Un valor infinito o indefinido no se puede enviar al servidor como número."_ansi,
                          "serverNumber");
    return numberToText(value);
}

MurvexStation murvexStation(TDataSource &companyDb)
{
    MurvexStation station;
    const Row config = companyDb.QueryRow("SELECT IdScanner, Tienda FROM Config LIMIT 1");
    if (config.size() >= 2) {
        station.idScanner = config[0].number();
        station.tienda = config[1].text();
    }
    return station;
}

bool ExecuteBatch(TMurvexDataSource &client, const std::string &statement)
{
    if (client.cBatchData.size() > DocumentUpload::BatchLimit && !sendBuffer(client))
        return false;
    client.cBatchData += statement;
    client.cBatchData += ServerWords::BatchSeparator;
    client.cBatchData += ServerWords::LineEnd;
    return true;
}

bool ExecuteBatch(TMurvexDataSource &client)
{
    return sendBuffer(client);
}

bool ExecuteBatchGroup(TMurvexDataSource &client, const std::vector<std::string> &group)
{
    if (client.cBatchData.size() > DocumentUpload::BatchLimit && !sendBuffer(client))
        return false;
    for (const std::string &statement : group) {
        client.cBatchData += statement;
        client.cBatchData += ServerWords::BatchSeparator;
        client.cBatchData += ServerWords::LineEnd;
    }
    return true;
}

std::optional<bool> MurvexBulkExecute(TMurvexDataSource &client, const std::vector<std::string> &statements)
{
    if (!client.Ready() || statements.empty())
        return std::nullopt;
    for (size_t first = 0; first < statements.size(); first += DocumentUpload::BulkGroup) {
        const size_t last = std::min(statements.size(), first + DocumentUpload::BulkGroup);
        std::string payload;
        for (size_t i = first; i < last; ++i) {
            payload += statements[i];
            payload += ServerWords::BatchSeparator;
        }
        if (!client.Request(ServerWords::BatchCommand, payload))
            return false;
    }
    return true;
}

DocumentSend SendDocument(TMurvexDataSource &client, const MurvexStation &station, const std::string &sendId,
                          double nDoc, const std::string &cTipo, Date dFecha, const std::string &cHora,
                          const std::string &cVendedor, const Rows &lines)
{
    DocumentSend result;
    if (!(station.idScanner > 0) || sendId.empty())
        return result;
    if (!(nDoc >= 1 && nDoc <= double(TMurvexModule::highestDocumentNumber)))
        return result;
    const std::string key = documentKey(client, station, nDoc);
    const std::string keyInShop = key + " AND `Tienda` = " + quoted(station.tienda);
    const std::string ownHeader = key + " AND `" + ServerSchema::SendId + "` = " + quoted(sendId);
    const std::string anotherHeader = key + " AND IFNULL(`" + ServerSchema::SendId + "`, '') <> " + quoted(sendId);
    const std::string headerValues = serverNumber(double(client.nIdUser)) + ", " + serverNumber(station.idScanner) +
                                     ", " + quoted(station.tienda) + ", " + serverNumber(nDoc);
    const std::string fecha = dateLiteral(client, dFecha);
    bool ownStatementsOnly = false;
    protectedBlock(
        [&] {
            // What an earlier operation left in the buffer goes first, so that from here on
            // the buffer holds this document's statements alone.
            if (!ExecuteBatch(client))
                return;
            ownStatementsOnly = true;
            if (heldByAnother(client, key, ownHeader)) {
                result.outcome = DocumentSend::NumberTaken;
                return;
            }
            for (int attemptsLeft = DocumentUpload::Attempts + 1;;) {
                // Every attempt sends the document whole, after the deletion of its copy. Each
                // statement names the send id, so another device sending under the same number
                // at the same moment keeps its copy whatever comes between the statements.
                client.cBatchData.clear();
                deleteOwnCopy(client, key, ownHeader);
                if (--attemptsLeft == 0)
                    return;
                // The header travels as a batch of its own, like the lines. It takes the number:
                // where another device's header holds it already, nothing is stored.
                ExecuteBatch(client, "INSERT INTO " + table(ServerSchema::Headers) +
                                         " (`IdUser`, `IdScanner`, `Tienda`, `Numero`, `Tipo`, `Fecha`, `Hora`,"
                                         " `Vendedor`, `" + ServerSchema::SendId + "`) VALUES (" +
                                         headerValues + ", " + quoted(cTipo) + ", " + fecha + ", " + quoted(cHora) +
                                         ", " + quoted(cVendedor) + ", " + quoted(sendId) +
                                         ") ON DUPLICATE KEY UPDATE `Numero` = `Numero`");
                ExecuteBatch(client);
                const Row stored = client.QueryRow("SELECT (SELECT COUNT(*) FROM " + table(ServerSchema::Headers) +
                                                   " WHERE " + ownHeader + " AND `Tienda` = " + quoted(station.tienda) +
                                                   "), (SELECT COUNT(*) FROM " + table(ServerSchema::Headers) +
                                                   " WHERE " + anotherHeader + ")");
                if (stored.size() < 2)
                    throw ErrorObject("WEBDB", 0, client.cLastError, "SendDocument");
                if (stored[1].number() > 0) {
                    // Another device took the number since the check (or took it under another
                    // shop at the same moment): this one gives way.
                    client.Execute("DELETE FROM " + table(ServerSchema::Headers) + " WHERE " + ownHeader);
                    result.outcome = DocumentSend::NumberTaken;
                    return;
                }
                if (stored[0].number() < 1)
                    continue;
                double lastLine = 0;
                const std::string insert = lineInsert();
                for (const Row &line : lines) {
                    ExecuteBatch(client, insert + headerValues + sentValues(client, line) + ")");
                    lastLine = size_t(LineNLinea) < line.size() ? line[LineNLinea].number() : 0;
                }
                ExecuteBatch(client, insert + headerValues + sentValues(client, closingLine(lastLine + 1, dFecha, cHora)) + ")");
                ExecuteBatch(client);

                const Value counted = client.QueryValue(
                    "SELECT COUNT(*) FROM " + table(ServerSchema::Lines) + " WHERE " + keyInShop, Value(0));
                if (counted.number() > double(lines.size())) {
                    result.outcome = DocumentSend::Sent;
                    return;
                }
            }
        },
        [](const ErrorObject &) {});
    // A document is sent again whole, from the deletion of its server copy: its statements
    // left from a failed send would only collide with the next one's.
    if (result.outcome != DocumentSend::Sent && ownStatementsOnly)
        client.cBatchData.clear();
    return result;
}

ServerCopy releaseOwnCopy(TMurvexDataSource &client, const MurvexStation &station, const std::string &sendId,
                          double nDoc, const std::string &cTipo, Date dFecha, const std::string &cHora,
                          const std::string &cVendedor, const Rows &lines, const Rows &keptLines)
{
    ServerCopy result = ServerCopy::Unknown;
    if (!(station.idScanner > 0) || sendId.empty() || !(nDoc >= 1 && nDoc <= double(TMurvexModule::highestDocumentNumber)))
        return result;
    const std::string key = documentKey(client, station, nDoc);
    const std::string keyInShop = key + " AND `Tienda` = " + quoted(station.tienda);
    const std::string ownHeader = key + " AND `" + ServerSchema::SendId + "` = " + quoted(sendId);
    protectedBlock(
        [&] {
            if (!ExecuteBatch(client))
                return;
            const std::string headers = table(ServerSchema::Headers);
            const Row counts = client.QueryRow("SELECT (SELECT COUNT(*) FROM " + headers + " WHERE " + key +
                                               "), (SELECT COUNT(*) FROM " + headers + " WHERE " + ownHeader +
                                               "), (SELECT COUNT(*) FROM " + table(ServerSchema::Lines) + " WHERE " +
                                               key + ")");
            if (counts.size() < 3)
                throw ErrorObject("WEBDB", 0, client.cLastError, "releaseOwnCopy");
            const double all = counts[0].number(), own = counts[1].number(), lineCount = counts[2].number();
            if (all == 0) {
                result = lineCount > 0 ? ServerCopy::Taken : ServerCopy::Released;
                return;
            }
            if (all != 1) {
                result = ServerCopy::Taken;
                return;
            }
            if (own != 1) {
                // A copy under an id this document does not hold: its contents tell whose it is.
                const ServerCopyHistory copy =
                    serverCopyHistory(client, keyInShop, cTipo, dFecha, cHora, cVendedor, lines, keptLines);
                if (copy.history == CopyHistory::Later) {
                    result = ServerCopy::Later;
                    return;
                }
                if (copy.history != CopyHistory::EarlierOrSame) {
                    result = ServerCopy::Taken;
                    return;
                }
                // It takes this document's send id first, in one statement, so that of two
                // devices holding the same document one alone deletes it.
                client.Execute("UPDATE " + headers + " SET `" + ServerSchema::SendId + "` = " + quoted(sendId) +
                               " WHERE " + keyInShop + " AND IFNULL(`" + ServerSchema::SendId + "`, '') = " +
                               quoted(copy.sendId));
            }
            deleteOwnCopy(client, key, ownHeader);
            result = ServerCopy::Released;
        },
        [](const ErrorObject &) {});
    return result;
}

double highestServerDocument(TMurvexDataSource &client, double idScanner)
{
    const std::string where = " WHERE `IdUser` = " + serverNumber(double(client.nIdUser)) +
                              " AND `IdScanner` = " + serverNumber(idScanner);
    return client
        .QueryValue("SELECT GREATEST(IFNULL((SELECT MAX(`Numero`) FROM " + table(ServerSchema::Headers) + where +
                        "), 0), IFNULL((SELECT MAX(`Numero`) FROM " + table(ServerSchema::Lines) + where + "), 0))",
                    0)
        .number();
}

int64_t firstFreeOnServer(TMurvexDataSource &client, double idScanner, int64_t from)
{
    const std::string where = " WHERE `IdUser` = " + serverNumber(double(client.nIdUser)) +
                              " AND `IdScanner` = " + serverNumber(idScanner);
    const std::string first = std::to_string(from);
    std::string candidates = "SELECT " + first + " AS n", held;
    for (const char *name : {ServerSchema::Headers, ServerSchema::Lines}) {
        candidates += " UNION SELECT `Numero` + 1 FROM " + table(name) + where + " AND `Numero` >= " + first;
        held += " AND NOT EXISTS (SELECT 1 FROM " + table(name) + where + " AND `Numero` = c.n)";
    }
    const Value number = client.QueryValue("SELECT MIN(c.n) FROM (" + candidates + ") c WHERE 1" + held, Value());
    if (!number.isNumber() || !(number.number() >= double(from)))
        throw ErrorObject("WEBDB", 0, client.cLastError, "firstFreeOnServer");
    return int64_t(number.number());
}
