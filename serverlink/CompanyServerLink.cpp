// The catalogue download and the document upload on the open company (ODB, OEMPRESA).
#include "data/Empresas.h"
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
