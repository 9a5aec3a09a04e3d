/*
 * Opens the price list on first demand and keeps it in OTARIFAS until it is closed or refused.
 * Path, password, last login date and the unreadable notice come from the environment's hooks when
 * they are set, otherwise from the program folder, the key file and the serverlink environment.
 * OPENTARIFAS reuses an open source, or connects, checks the article count and date, and releases
 * the source again when that check fails. A file that fails to connect or query raises one notice,
 * and the flag is reset only when a list is accepted.
 */
#include "scanner/Tarifas.h"

#include "common/CallByName.h"
#include "common/Dates.h"
#include "common/DebugLog.h"
#include "common/ErrorObject.h"
#include "common/KeyFile.h"
#include "common/ProgramFolder.h"
#include "serverlink/MurvexConnection.h"

#include <QFileInfo>

std::shared_ptr<TSQLiteDataSource> OTARIFAS;

PriceListEnvironment &priceListEnvironment()
{
    static PriceListEnvironment environment;
    return environment;
}

namespace {

std::string priceListPath()
{
    if (priceListEnvironment().path)
        return priceListEnvironment().path();
    return programFolder() + "/" + PriceListWords::fileName;
}

std::string priceListPassword()
{
    if (priceListEnvironment().password)
        return priceListEnvironment().password();
    return installationKey(InstallationKeys::PriceListPassword);
}

Date lastLoginDate()
{
    if (priceListEnvironment().lastLogin)
        return priceListEnvironment().lastLogin();
    // The serverlink reader may answer no date; then the empty Date is used, which refuses any
    // dated list.
    if (murvexEnvironment().priceListDate)
        if (std::optional<Date> date = murvexEnvironment().priceListDate())
            return *date;
    return Date{};
}

// The list's date as the file stores it: a date, a timestamp or its SQL text.
Date asDate(const Value &value)
{
    return value.isText() ? sqlToDate(value.text()) : value.date();
}

void release()
{
    if (OTARIFAS) {
        silentBlock([] { OTARIFAS->Disconnect(); });
        OTARIFAS.reset();
    }
}

bool acceptable(TSQLiteDataSource &db, Date lastLogin)
{
    if (db.QueryValue(PriceListWords::countQuery, 0).isEmpty())
        return false;
    const Date listDate = asDate(db.QueryValue(PriceListWords::dateQuery, Date{}));
    // An empty last login is earlier than any date, so a dated list is refused then.
    return !(listDate > lastLogin);
}

// Said once until a list opens again, not at every document.
bool unreadableSaid = false;

void sayUnreadable()
{
    if (unreadableSaid)
        return;
    unreadableSaid = true;
    if (priceListEnvironment().unreadable)
        priceListEnvironment().unreadable(PriceListWords::unreadable);
    else if (FUNCEXISTS("METROMSGALERT"))
        FUNCEXECUTE("METROMSGALERT", {Value(PriceListWords::unreadable)});
    else
        debugLog(PriceListWords::unreadable);
}

}  // namespace

std::shared_ptr<TSQLiteDataSource> OPENTARIFAS(bool close)
{
    if (close) {
        release();
        return nullptr;
    }
    if (OTARIFAS)
        return OTARIFAS;

    const std::string path = priceListPath();
    // A missing file answers none without touching OTARIFAS or the notice flag.
    if (!QFileInfo(QString::fromLocal8Bit(path.c_str())).isFile())
        return nullptr;

    bool accepted = false;
    const bool readable = silentBlock([&] {
        auto db = std::make_shared<TSQLiteDataSource>(path, priceListPassword());
        db->lAbortOnErrors = true;
        db->lDisplayErrors = false;
        // Stored before Connect so that release() can disconnect and drop it when Connect or a
        // query raises inside the block.
        OTARIFAS = db;
        if (!db->Connect())
            throw ErrorObject("SQLITE", 0, db->cLastError);
        accepted = acceptable(*db, lastLoginDate());
    });
    // Covers both a refused list and a failed connection, since accepted stays false when the
    // block raises.
    if (!accepted)
        release();
    // A readable but refused list (no articles, or too new) says nothing; only an accepted list
    // allows the notice again.
    if (!readable)
        sayUnreadable();
    else if (accepted)
        unreadableSaid = false;
    return OTARIFAS;
}
