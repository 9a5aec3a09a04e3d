// The catalogue download and the document upload on the company database.
#include "common/AnsiLiteral.h"
#include "common/DebugLog.h"
#include "data/Empresas.h"
#include "data/MurvexModule.h"
#include "serverlink/CatalogueUpdate.h"
#include "serverlink/DocumentUpload.h"

#include <optional>

namespace {
// Moves of one document above a number taken on the server, in one send.
constexpr int maximumMoves = 3;

std::string outOfRange(int64_t nDoc)
{
    return "El documento " + std::to_string(nDoc) + " tiene un número que el servidor no admite (de 1 a "_ansi +
           std::to_string(TMurvexModule::highestDocumentNumber) +
           "): no se puede enviar. Avise al servicio técnico."_ansi;
}

std::string cannotMove(int64_t nDoc)
{
    return "El servidor ya tiene otro documento con el número "_ansi + std::to_string(nDoc) +
           ", y este no puede pasar a un número mayor: el servidor no admite números por encima de "_ansi +
           std::to_string(TMurvexModule::highestDocumentNumber) + ". Avise al servicio técnico."_ansi;
}
}  // namespace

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
    if (nDoc < 1 || nDoc > TMurvexModule::highestDocumentNumber) {
        result.refusal = outOfRange(nDoc);
        return result;
    }
    const std::string sendId = TMurvexModule::documentSendId(companyDb, nDoc);
    // Another device may take the new number meanwhile; a few moves, then it is given up.
    for (int moves = 0; moves <= maximumMoves; ++moves) {
        const DocumentSend sent =
            SendDocument(client, station, sendId, double(result.nDoc), cTipo, dFecha, cHora, cVendedor, lines);
        if (sent.outcome != DocumentSend::NumberTaken) {
            result.sent = bool(sent);
            return result;
        }
        if (moves == maximumMoves)
            break;
        double highest = 0;
        if (!silentBlock([&] { highest = highestServerDocument(client, station.idScanner); }))
            break;
        const std::optional<int64_t> moved = TMurvexModule::moveDocumentAbove(companyDb, result.nDoc, highest);
        if (!moved) {
            result.refusal = cannotMove(result.nDoc);
            break;
        }
        result.nDoc = *moved;
        debugLog("El servidor ya tiene otro documento con ese número: se envía como el "_ansi +
                 std::to_string(result.nDoc));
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
