/*
 * Drives the wizards' pages without any widgets. accept starts a checked FileDownload to the
 * target path and forwards its length and progress. When the download ends, the flow moves to
 * Ready and keeps the verified digest, or moves to Failed with the download's error text. Before
 * installing, the derived flows recompute the file's SHA-256 and compare it with that digest, so a
 * file changed after the download is refused. ProgramUpdateFlow then starts the installer and ends
 * the program through a hook, while PriceListUpdateFlow installs the database and records its
 * version.
 */
#include "maintenance/UpdateFlow.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "maintenance/MaintenanceHooks.h"
#include "maintenance/MaintenanceSettings.h"
#include "maintenance/MaintenanceWords.h"
#include "maintenance/PriceListInstaller.h"
#include "maintenance/ProgramUpdate.h"

#include <QCryptographicHash>
#include <QFile>

UpdateFlow::UpdateFlow(std::string url, std::string targetPath, QObject *parent)
    : QObject(parent), m_url(std::move(url)), m_targetPath(std::move(targetPath))
{
}

void UpdateFlow::setPage(int page)
{
    // The page is stored before the signal goes out, so slots that read page(), such as
    // Disconnect, see the new value.
    m_page = page;
    emit pageChanged(page);
}

void UpdateFlow::accept()
{
    // A second accept while a download is running is ignored, so two downloads never write the
    // same file at once.
    if (m_download && m_download->isRunning())
        return;
    m_errorText.clear();
    // Clearing the digest keeps downloadStillValid false until a new download succeeds.
    m_digest.clear();
    setPage(Downloading);
    // m_download is a QPointer, so it is null if the old download was already deleted, and
    // deleting null does nothing.
    delete m_download;
    m_download = new FileDownload(m_url, m_targetPath, this);
    m_download->setChecked(true);
    m_download->setTimeout(maintenanceSettings().timeoutMs);
    connect(m_download, &FileDownload::totalLength, this, &UpdateFlow::totalLength);
    connect(m_download, &FileDownload::progress, this, &UpdateFlow::progress);
    connect(m_download, &FileDownload::finished, this, &UpdateFlow::downloadEnded);
    m_download->start();
}

void UpdateFlow::stop()
{
    if (m_download)
        m_download->cancel();
}

void UpdateFlow::downloadEnded()
{
    // Success needs both the flag and an empty error text; either one alone counts as a failure.
    if (m_download->succeeded() && m_download->errorText().empty()) {
        m_digest = m_download->verifiedDigest();
        setPage(Ready);
    } else {
        showError(m_download->errorText());
    }
}

void UpdateFlow::showError(const std::string &text)
{
    m_errorText = text;
    setPage(Failed);
}

bool UpdateFlow::downloadStillValid()
{
    QFile file(toQt(m_targetPath));
    // With no digest, because no download has succeeded, or a file that cannot be opened, the
    // download counts as invalid.
    if (m_digest.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    // The hex form of the hash is compared, so m_digest must hold the digest in that same hex
    // form.
    return hash.result().toHex() == m_digest;
}

ProgramUpdateFlow::ProgramUpdateFlow(QObject *parent)
    : UpdateFlow(maintenanceSettings().installerUrl, maintenanceSettings().inProgramFolder(words::installerFile),
                 parent)
{
}

bool ProgramUpdateFlow::install()
{
    if (!downloadStillValid()) {
        showError("El archivo de instalación ha cambiado desde la descarga; no se ejecutará."_ansi);
        return false;
    }
    const MaintenanceSettings &settings = maintenanceSettings();
    std::string failure;
    // On failure, startInstaller's reason goes to the error page and the program keeps running.
    if (!startInstaller(settings.installCommand, targetPath(), settings.programFolder, &failure)) {
        showError(failure);
        return false;
    }
    // Without an endApplication hook the installer is started but the program is not ended here.
    if (maintenanceHooks().endApplication)
        maintenanceHooks().endApplication();
    return true;
}

PriceListUpdateFlow::PriceListUpdateFlow(PriceListInfo info, QObject *parent)
    : UpdateFlow(maintenanceSettings().priceListArchiveUrl,
                 maintenanceSettings().inProgramFolder(words::priceListDownloadFile), parent),
      m_info(info)
{
}

bool PriceListUpdateFlow::install()
{
    if (!downloadStillValid()) {
        showError("El archivo de las tarifas ha cambiado desde la descarga; no se instalará."_ansi);
        return false;
    }
    PriceListInstall request = defaultPriceListInstall();
    // The hook is handed to the installer in the request so that it can close the open price-list
    // database.
    request.closeOpenDatabase = maintenanceHooks().closePriceList;
    const InstallResult result = installPriceList(request);
    if (!result.installed) {
        showError(result.error);
        return false;
    }
    // The version is recorded only after a successful install, and only when the config hook
    // exists and returns a config.
    if (MaintenanceConfig *config = maintenanceHooks().config ? maintenanceHooks().config() : nullptr)
        config->setVersionTarifas(m_info.version);
    return true;
}
