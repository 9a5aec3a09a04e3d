// The catalogue download and the document upload on the company database.
#include "common/DebugLog.h"
#include "data/Empresas.h"
#include "data/MurvexModule.h"
#include "serverlink/CatalogueUpdate.h"
#include "serverlink/DocumentUpload.h"

namespace {
// Moves of one document above a number taken on the server, in one send.
constexpr int maximumMoves = 3;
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
    PendingDocumentSend result{false, nDoc};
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
        result.nDoc = TMurvexModule::moveDocumentAbove(companyDb, result.nDoc, highest);
        debugLog("El servidor ya tiene otro documento con ese número: se envía como el " +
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
