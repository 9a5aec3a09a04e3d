/*
 * Opens a candidate price-list database with its password inside a protected block. Any thrown
 * error becomes the failure text, wrapped in the fixed message saying the old lists are kept.
 */
#include "maintenance/PriceListFileCheck.h"

#include "common/ErrorObject.h"
#include "common/KeyFile.h"
#include "data/SQLiteDataSource.h"
#include "maintenance/MaintenanceWords.h"

std::string checkPriceListFile(const std::string &path, const std::string &password)
{
    // An empty password rejects the file instead of skipping the check, and the message names the
    // missing key.
    if (password.empty())
        return std::string(words::priceListNotChecked) + InstallationKeys::PriceListPassword + ".";
    std::string failure;
    const bool readable = protectedBlock([&] {
        TSQLiteDataSource db(path, password);
        // Errors throw and show no dialog, so protectedBlock's handler collects the description.
        db.lAbortOnErrors = true;
        db.lDisplayErrors = false;
        if (!db.Connect())
            throw ErrorObject("SQLITE", 0, db.cLastError);
        const Value integrity = db.QueryValue("PRAGMA integrity_check");
        if (integrity.text() != "ok")
            throw ErrorObject("SQLITE", 0, "integrity_check: " + integrity.text());
        // Only whether the query runs matters; its rows are discarded.
        db.QueryArray(words::priceListColumnsQuery);
        db.Disconnect();
    }, [&failure](const ErrorObject &error) { failure = error.description; });
    if (readable)
        return {};
    return words::priceListUnreadable + failure + words::priceListKept;
}
