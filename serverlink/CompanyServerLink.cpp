// The catalogue download and the document upload on the open company (ODB, OEMPRESA).
#include "data/Empresas.h"
#include "data/MurvexModule.h"
#include "serverlink/CatalogueUpdate.h"
#include "serverlink/DocumentUpload.h"

void GetUpdate(TMurvexDataSource &client)
{
    if (!ODB)
        return;
    GetUpdate(client, *ODB, [] {
        if (OEMPRESA)
            OEMPRESA->Refresh();
    });
}

bool SendDocument(TMurvexDataSource &client, double nDoc, const std::string &cTipo, Date dFecha,
                  const std::string &cHora, const std::string &cVendedor, const Rows &lines)
{
    if (!ODB)
        return false;
    MurvexStation station;
    if (!silentBlock([&] { station = murvexStation(*ODB); }))
        return false;
    return SendDocument(client, station, nDoc, cTipo, dFecha, cHora, cVendedor, lines);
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
