// The catalogue download and the document upload on the company database.
#include "common/AnsiLiteral.h"
#include "common/DebugLog.h"
#include "common/RotatingLog.h"
#include "data/Empresas.h"
#include "data/MurvexModule.h"
#include "serverlink/CatalogueUpdate.h"
#include "serverlink/DocumentUpload.h"

#include <optional>

namespace {
// Moves of one document to a number free on the server, in one send.
constexpr int maximumMoves = 3;

// The start of every sentence of a document that cannot leave the number it holds.
std::string numberTaken(int64_t nDoc)
{
    return "El servidor ya tiene otro documento con el número "_ansi + std::to_string(nDoc) +
           " (o el servidor no admite ese número)"_ansi;
}

bool withinServersColumn(int64_t nDoc)
{
    return nDoc >= 1 && nDoc <= TMurvexModule::highestDocumentNumber;
}

// What the pending document held and holds no more: its lines deleted since, and what its lines
// held before a price or a state was typed on them.
Rows keptLines(TDataSource &companyDb, int64_t nDoc)
{
    return companyDb.QueryArray("SELECT " + sentLineColumns.select() + " FROM LineasBorradas WHERE Numero=?",
                                {Value(double(nDoc))});
}
}  // namespace

std::string noFreeNumberText(int64_t nDoc)
{
    return numberTaken(nDoc) +
           ", y no queda ningún otro número libre para este: el servidor admite números del 1 al "_ansi +
           std::to_string(TMurvexModule::highestDocumentNumber) + ". Avise al servicio técnico."_ansi;
}

std::string takenAtEveryMoveText(int64_t nDoc)
{
    return numberTaken(nDoc) + ", y otro dispositivo ha ocupado también cada número libre al que este documento ha "
                               "pasado mientras se enviaba."_ansi;
}

std::string notMovedText(int64_t nDoc)
{
    return numberTaken(nDoc) + ", y este documento no se ha podido pasar a un número libre: la base de datos de "
                               "este dispositivo no lo ha permitido."_ansi;
}

void GetUpdate(TMurvexDataSource &client)
{
    if (!ODB)
        return;
    GetUpdate(client, *ODB, [] {
        if (OEMPRESA)
            OEMPRESA->Refresh();
    });
}

PendingDocumentSend SendPendingDocument(TMurvexDataSource &client, TDataSource &companyDb,
                                        const MurvexStation &station, int64_t nDoc, const std::string &cTipo,
                                        Date dFecha, const std::string &cHora, const std::string &cVendedor,
                                        const Rows &lines)
{
    PendingDocumentSend result{false, nDoc, {}};
    std::string sendId = TMurvexModule::documentSendId(companyDb, nDoc);
    const Rows kept = keptLines(companyDb, nDoc);
    // A number the server cannot store (an earlier version gave some) moves as a taken one
    // does. Another device may take the new number meanwhile; a few moves, then it is given up.
    for (int moves = 0; moves <= maximumMoves; ++moves) {
        if (withinServersColumn(result.nDoc)) {
            const ServerCopy copy = releaseOwnCopy(client, station, sendId, double(result.nDoc), cTipo, dFecha, cHora,
                                                   cVendedor, lines, kept);
            if (copy == ServerCopy::Unknown)
                return result;
            if (copy == ServerCopy::Later) {
                // Sending it again would double the lines the server holds already.
                result.sent = true;
                result.alreadyOnServer = true;
                return result;
            }
            if (copy == ServerCopy::Released) {
                // The server holds nothing of this document now: a new id, which a copy of this
                // document elsewhere does not hold, names the upload.
                sendId = TMurvexModule::renewSendId(companyDb, result.nDoc);
                const DocumentSend sent = SendDocument(client, station, sendId, double(result.nDoc), cTipo, dFecha,
                                                       cHora, cVendedor, lines);
                if (sent.outcome != DocumentSend::NumberTaken) {
                    result.sent = bool(sent);
                    return result;
                }
            }
            if (moves == maximumMoves) {
                result.refusal = takenAtEveryMoveText(result.nDoc);
                break;
            }
        }
        std::optional<int64_t> moved;
        if (!protectedBlock(
                [&] {
                    moved = TMurvexModule::moveToFreeNumber(
                        companyDb, result.nDoc, highestServerDocument(client, station.idScanner),
                        [&](int64_t from) { return firstFreeOnServer(client, station.idScanner, from); });
                },
                [&](const ErrorObject &error) {
                    // A failure of the server link is told as the link's own; one of this device
                    // (its database) is told here, its detail in the log.
                    if (error.subsystem == "WEBDB")
                        return;
                    SAVELOG(error);
                    result.refusal = notMovedText(result.nDoc);
                }))
            break;
        if (!moved) {
            result.refusal = noFreeNumberText(result.nDoc);
            break;
        }
        debugLog("El documento " + std::to_string(result.nDoc) + " pasa al número "_ansi + std::to_string(*moved) +
                 ", libre en el servidor");
        result.nDoc = *moved;
    }
    return result;
}

void alignDocumentNumbering(TMurvexDataSource &client)
{
    if (!ODB)
        return;
    silentBlock([&] {
        if (!TMurvexModule::numberingCheckPending(*ODB))
            return;
        const MurvexStation station = murvexStation(*ODB);
        if (!(station.idScanner > 0))
            return;
        TMurvexModule::raiseDocumentNumbering(*ODB, highestServerDocument(client, station.idScanner));
    });
}
