#pragma once
// The catalogue download: brings the local catalogue (Articulos, CodBarras, Variaciones,
// Tarjetas) up to date with everything of the logged-in user that changed on the server
// since the configuration record's MurvexUpdate, or reloads it whole when the server
// asks for it.
//
//   if (auto client = OPENMURVEX()) { GetUpdate(*client); CLOSEMURVEX(client); }
//
// While it runs, a cancellable wait window is open; it is made by the function registered
// under CatalogueUpdate::WaitWindowFunction (common/CallByName.h), called with the
// window's text, which answers an object value deriving from CatalogueWaitWindow. Without
// that function the download runs without a window and cannot be cancelled.
#include "common/Value.h"

#include <functional>
#include <string>

class TDataSource;
class TMurvexDataSource;

namespace CatalogueUpdate {
inline constexpr const char *WaitWindowFunction = "METROMSGNOWAIT";
// Rows per server page. Articles, barcodes, variations and cards all come in pages of
// this size, so memory does not grow with the catalogue.
inline constexpr int PageRows = 10000;
// At most this many rows of the old catalogue are deleted by one statement when the server
// orders a full reload; the window's events are handled between two such slices.
inline constexpr int ClearSliceRows = 500;
}  // namespace CatalogueUpdate

// The wait window of the download: open until the user cancels it or Close is called.
class CatalogueWaitWindow : public Object
{
public:
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
};

// companyDb: the local company database (ODB). refreshConfig runs after MurvexUpdate was
// stored (the company object's Refresh). Errors of the server or of the local database
// roll back both transactions and reach the caller as ErrorObject; nothing is shown here.
void GetUpdate(TMurvexDataSource &client, TDataSource &companyDb, const std::function<void()> &refreshConfig = {});
// The same on the open company: ODB, then OEMPRESA's Refresh. Nothing without an open company.
void GetUpdate(TMurvexDataSource &client);
