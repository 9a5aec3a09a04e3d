#pragma once
// The price-list update check: the information file is fetched in the background unless
// a copy dated after today is already in the program folder; its version line is then
// compared with the installed price list, and a newer one is offered (MaintenanceHooks).
#include "maintenance/PriceListInfo.h"

#include <optional>

class FileDownload;

// Starts the check; does nothing while an information-file download is running.
void ACTUALIZARTARIFAS();
// Reads the information file (localOnly: no download was made) and offers a newer list.
// Returns what was offered, for the caller's record.
std::optional<PriceListInfo> PROCESARTXT(bool localOnly);
// The running information-file download, or nothing.
FileDownload *priceListInfoDownload();
