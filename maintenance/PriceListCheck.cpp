/*
 * Runs the price-list check in two steps that share one static download pointer. ACTUALIZARTARIFAS
 * either processes a local copy at once or starts a single background download. PROCESARTXT runs
 * directly or on that download's finished signal. It parses the first line, asks the offer rule,
 * clears and schedules deletion of the download, and then calls the offer hook. While the pointer
 * is set, no second download starts.
 */
#include "maintenance/PriceListCheck.h"

#include "common/Ansi.h"
#include "common/Dates.h"
#include "maintenance/FileDownload.h"
#include "maintenance/MaintenanceHooks.h"
#include "maintenance/MaintenanceSettings.h"
#include "maintenance/MaintenanceWords.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QPointer>

namespace {

QPointer<FileDownload> &infoDownload()
{
    // QPointer turns null by itself when the download object is destroyed, so a dead download
    // never blocks later checks.
    static QPointer<FileDownload> download;
    return download;
}

// The day number of the file's modification date, or nothing when it is missing.
std::optional<Date> fileDate(const std::string &fileName)
{
    const QFileInfo info(toQt(fileName));
    if (!info.exists())
        return std::nullopt;
    const QDate modified = info.lastModified().date();
    return makeDate(modified.year(), modified.month(), modified.day());
}

}  // namespace

FileDownload *priceListInfoDownload()
{
    return infoDownload();
}

void ACTUALIZARTARIFAS()
{
    const MaintenanceSettings &settings = maintenanceSettings();
    const std::string infoFile = settings.inProgramFolder(words::priceListInfoFile);
    const std::optional<Date> date = fileDate(infoFile);
    // Only a file dated strictly after today is used without downloading; a missing file, or one
    // dated today or earlier, is fetched again.
    if (date && *date > today()) {
        PROCESARTXT(true);
        return;
    }
    if (infoDownload())
        return;
    // Parented to the application object so it outlives this call; the connection uses the
    // download as context and is dropped when the download is deleted.
    auto *download = new FileDownload(settings.priceListInfoUrl, infoFile, QCoreApplication::instance());
    download->setTimeout(settings.timeoutMs);
    QObject::connect(download, &FileDownload::finished, download, [] { PROCESARTXT(false); });
    infoDownload() = download;
    download->start();
}

std::optional<PriceListInfo> PROCESARTXT(bool localOnly)
{
    std::optional<PriceListInfo> offered;
    FileDownload *download = infoDownload();
    if (localOnly || (download && download->succeeded())) {
        const std::optional<std::string> line =
            readFirstLine(maintenanceSettings().inProgramFolder(words::priceListInfoFile));
        const std::optional<PriceListInfo> info = line ? parseVersionLine(*line) : std::nullopt;
        // Without a configuration hook or a configuration, nothing is offered, yet the download is
        // still cleaned up below.
        MaintenanceConfig *config = maintenanceHooks().config ? maintenanceHooks().config() : nullptr;
        if (info && config &&
            priceListOffered(*info, config->versionTarifas(), config->tarifasUpdate(),
                             programIniEntry(words::updateSection, versionKey(info->version)))) {
            offered = info;
        }
    }
    // The pointer is cleared before the offer hook, which may open a modal wizard. deleteLater
    // defers destruction because this may be running inside the download's own finished signal.
    if (download) {
        infoDownload() = nullptr;
        download->deleteLater();
    }
    if (offered && maintenanceHooks().offerPriceList)
        maintenanceHooks().offerPriceList(*offered);
    return offered;
}
