/*
 * Runs the update check as a chain of steps joined by download callbacks: ACTUALIZAR fetches the
 * version file when it is due, or goes straight to PROCESARTXT when an installer is already on
 * disk. PROCESARTXT compares the offered version with the program's own and, by that version's
 * state entry, downloads the installer into a temporary file or reuses the one there. PREPARADO
 * moves the temporary file into place and shows the ready notice, whose click runs INSTALAR. The
 * singleton keeps the names, addresses, offered version and the one download in progress between
 * steps.
 */
#include "maintenance/DesktopUpdate.h"

#include "common/Ansi.h"
#include "common/ApplicationInfo.h"
#include "common/CallByName.h"
#include "common/Dates.h"
#include "common/DebugLog.h"
#include "common/IniFile.h"
#include "common/NumberText.h"
#include "common/PathProcs.h"
#include "common/TextProcs.h"
#include "common/UserMessages.h"
#include "maintenance/FileDownload.h"
#include "maintenance/MaintenanceSettings.h"
#include "maintenance/MaintenanceWords.h"
#include "maintenance/ProgramUpdate.h"
#include "maintenance/TActualizar.h"
#include "forms/TForm.h"
#include "kit/Application.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace W = DesktopUpdateWords;

namespace {

struct VersionNumber
{
    long major = 0, minor = 0;
};

// With no separator the minor stays 0; "9.05" gives 9 and 5.
VersionNumber versionNumber(const std::string &text)
{
    VersionNumber number;
    const size_t point = text.find(words::versionSeparator);
    number.major = long(VAL(text.substr(0, point)));
    if (point != std::string::npos)
        number.minor = long(VAL(text.substr(point + 1)));
    return number;
}

// An unreadable file answers empty text; the bytes are kept as read.
std::string readText(const std::string &path)
{
    QFile file(toQt(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

Date fileDate(const std::string &path)
{
    // A missing file answers an empty Date, which versionFileDue treats as due; only the day of
    // the last change counts.
    const QFileInfo info(toQt(path));
    if (!info.exists())
        return {};
    const QDate day = info.lastModified().date();
    return makeDate(day.year(), day.month(), day.day());
}

bool beginsWithMark(const std::string &entry)
{
    // rfind from position 0 matches only at the very start, so this is a case-blind prefix test.
    return UPPER(entry).rfind(words::skipMark, 0) == 0;
}

// The SHA-256 of the whole file as hex text, the form recorded at download; an unreadable file
// answers empty.
QByteArray fileDigest(const std::string &path)
{
    QFile file(toQt(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

}  // namespace

bool isNewerVersion(const std::string &offered, const std::string &own)
{
    const VersionNumber a = versionNumber(offered), b = versionNumber(own);
    // The majors decide when they differ, otherwise the minors: "10.00" against "9.05" is newer by
    // 10 > 9, and equal versions are not newer.
    return a.major != b.major ? a.major > b.major : a.minor > b.minor;
}

std::string ownUpdateVersion(const std::string &applicationVersion)
{
    const size_t first = applicationVersion.find(words::versionSeparator);
    const std::string major = applicationVersion.substr(0, first);
    std::string minor;
    if (first != std::string::npos) {
        const size_t second = applicationVersion.find(words::versionSeparator, first + 1);
        minor = applicationVersion.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    }
    return major + words::versionSeparator + CEROS(Value(minor.empty() ? std::string("0") : minor), 2);
}

bool versionFileDue(bool manual, const Date &date, int frequency, const Date &today)
{
    if (manual || date.isEmpty())
        return true;
    // Weekly (2) looks back 7 days, monthly (3) 30, any other frequency 0. A weekly file dated
    // exactly 7 days back is not due, one dated 8 days back is.
    const int64_t back = frequency == 2 ? 7 : frequency == 3 ? 30 : 0;
    return date.day < today.day - back;
}

std::string offeredVersion(const std::string &versionText)
{
    // The version is the text after the marker, at most 20 characters, trimmed and cut at the
    // token end.
    if (versionText.rfind(words::versionTag, 0) != 0)
        return {};
    const size_t marker = versionText.find(words::versionMarker);
    if (marker == std::string::npos)
        return {};
    const std::string after = ALLTRIM(versionText.substr(marker + std::string_view(words::versionMarker).size(), 20));
    return after.substr(0, after.find(words::tokenEnd));
}

DesktopUpdate &DesktopUpdate::instance()
{
    // Created on first use and never deleted, so it lives until the process ends.
    static DesktopUpdate *update = new DesktopUpdate;
    return *update;
}

DesktopUpdate::DesktopUpdate()
{
    reset();
}

void DesktopUpdate::reset()
{
    // m_download is not cleared here; as a QPointer it turns null once the deferred deletion runs.
    if (m_download)
        m_download->deleteLater();
    m_product.clear();
    m_installer.clear();
    m_addresses.clear();
    m_offered.clear();
    m_manual = false;
    m_lastSucceeded = false;
    // The default hooks: the status bar notice, the dialog, closing the main form (true when there
    // is none or it closes), the installer command from the maintenance settings and the
    // application version. Tests replace them after reset.
    notices = statusBarNotices();
    installDialog = showInstallDialog;
    closeMainForm = [] {
        auto *main = dynamic_cast<TForm *>(Application().mainForm());
        return !main || main->Close();
    };
    runInstaller = [](const std::string &installer, std::string *failure) {
        const MaintenanceSettings &settings = maintenanceSettings();
        return startInstaller(settings.installCommand, installer, settings.programFolder, failure);
    };
    programVersion = [] { return applicationVersion(); };
}

std::string DesktopUpdate::stateFile() const
{
    return maintenanceSettings().inProgramFolder(W::stateFilePrefix + m_product + W::stateFileExtension);
}

std::string DesktopUpdate::installerPath() const
{
    return maintenanceSettings().inProgramFolder(m_installer);
}

std::string DesktopUpdate::temporaryInstallerPath() const
{
    return NEWFILEEXT(installerPath(), W::temporaryExtension);
}

std::string DesktopUpdate::stateEntry(const std::string &version) const
{
    // Entries are keyed by the version's first 4 characters: "9.05" under "9.05", "10.02" under
    // "10.0".
    return IniFile(stateFile()).GetEntry(words::updateSection, version.substr(0, 4));
}

void DesktopUpdate::setStateEntry(const std::string &version, const std::string &value)
{
    IniFile(stateFile()).SetEntry(words::updateSection, version.substr(0, 4), value);
}

List DesktopUpdate::SETUPDATEURL(const Value &listOrProduct, const std::string &installer)
{
    if (listOrProduct.isList()) {
        m_addresses = {listOrProduct.at(0), listOrProduct.at(1), listOrProduct.at(2)};
    } else {
        // A text argument names the product, otherwise the stored product is used; either is
        // lowercased.
        const std::string product = LOWER(listOrProduct.isText() ? listOrProduct.text() : m_product);
        std::string page = product;
        // The trailer is compared in lowercase because the product was lowercased; one trailing
        // letter is dropped, so a product "abcw" gives the page "abc".
        if (!page.empty() && page.back() == LOWER(std::string(1, W::productTrailer))[0])
            page.pop_back();
        m_addresses = {W::versionBase + product + W::versionSuffix,
                       W::installerBase + (installer.empty() ? m_installer : installer),
                       W::versionBase + page + W::pageSuffix};
    }
    return m_addresses;
}

void DesktopUpdate::download(const std::string &url, const std::string &target, bool checked,
                             const std::function<void(bool)> &ended)
{
    // A request made while a download runs is dropped, and its ended callback never runs.
    if (m_download)
        return;  // one download at a time
    auto *transfer = new FileDownload(url, target, this);
    transfer->setChecked(checked);
    m_download = transfer;
    // On failure the notice goes and the error is shown unless the server answered 404. A
    // successful installer download records its verified digest under the offered version's key,
    // which INSTALAR checks before running it.
    QObject::connect(transfer, &FileDownload::finished, this, [this, transfer, ended] {
        transfer->deleteLater();
        m_lastSucceeded = transfer->succeeded();
        if (!m_lastSucceeded) {
            if (notices)
                notices->remove();
            // A missing file on the server is not an error worth showing.
            if (transfer->httpStatus() != 404)
                UPDERROR(transfer->errorText());
        } else if (transfer->targetPath() == temporaryInstallerPath()) {
            IniFile(stateFile()).SetEntry(W::digestSection, m_offered.substr(0, 4),
                                          transfer->verifiedDigest().toStdString());
        }
        // Cleared before ended runs, because the next step calls download and would otherwise be
        // dropped at the guard above.
        m_download = nullptr;  // the next step may start the next download
        // ended runs on failure too; the next steps test m_lastSucceeded themselves.
        ended(m_lastSucceeded);
    });
    transfer->start();
}

void DesktopUpdate::ACTUALIZAR(bool manual, const std::string &product, const std::string &installer)
{
    // An empty name keeps the stored one.
    if (!product.empty())
        m_product = product;
    if (!installer.empty())
        m_installer = installer;
    if (m_product.empty() || m_installer.empty())
        return;
    // The addresses are built only on the first check; a later change of names rebuilds them only
    // through SETUPDATEURL.
    if (m_addresses.empty())
        SETUPDATEURL();
    const IniFile state(stateFile());
    // Only an entry of exactly ".F." turns the check off, and a manual check runs even then.
    const bool enabled = state.GetEntry(words::updateSection, W::enabledKey, ".T.") != ".F.";
    const int frequency = int(VAL(state.GetEntry(words::updateSection, W::frequencyKey, "1")));
    if (!enabled && !manual)
        return;
    m_manual = manual;
    const std::string versionPath = maintenanceSettings().inProgramFolder(W::versionFile);
    const Date versionDate = fileDate(versionPath);
    // The reference date repeats versionFileDue's arithmetic, only for the diagnostic lines.
    const int64_t back = frequency == 2 ? 7 : frequency == 3 ? 30 : 0;
    const Date reference{today().day - back};
    for (const QString &argument : QCoreApplication::arguments())
        if (argument.compare(W::diagnosticWord, Qt::CaseInsensitive) == 0) {
            debugLog("Fecha del archivo de versión: "_ansi + DTOC(versionDate));
            debugLog("Fecha de referencia: " + DTOC(reference));
            debugLog(std::string("Archivo anterior a la referencia: ") + (versionDate < reference ? "SÍ"_ansi : "NO"));
            debugLog(std::string("Fecha anterior a la referencia: ") + (versionDate.day < reference.day ? "SÍ"_ansi : "NO"));
            debugLog("Fin de la comprobación"_ansi);
        }
    // When due, the version file is fetched unchecked into the program folder; when not due, an
    // installer already on disk is processed with the stored version file; otherwise nothing
    // happens.
    if (versionFileDue(manual, versionDate, frequency, today())) {
        if (manual)
            SHOWBUSCANDO();
        download(m_addresses.at(0).text(), versionPath, false, [this](bool) { PROCESARTXT(false); });
    } else if (QFile::exists(toQt(installerPath()))) {
        PROCESARTXT(true);
    }
}

void DesktopUpdate::PROCESARTXT(bool local)
{
    // A failed download ends the chain; the local path has nothing to test.
    if (!local && !m_lastSucceeded)
        return;
    m_offered = offeredVersion(readText(maintenanceSettings().inProgramFolder(W::versionFile)));
    if (m_offered.empty())
        return;
    // When up to date, a manual check tells the user and an automatic one only removes the notice.
    if (!isNewerVersion(m_offered, ownUpdateVersion(programVersion()))) {
        if (m_manual)
            SHOWACTUALIZADO();
        else if (notices)
            notices->remove();
        return;
    }
    const std::string entry = stateEntry(m_offered);
    const QString installer = toQt(installerPath()), temporary = toQt(temporaryInstallerPath());
    // No entry means a new version: stale installer files are removed and it is downloaded. A
    // marked entry downloads again only on a manual check; any other entry reuses an installer on
    // disk.
    if (entry.empty()) {
        QFile::remove(installer);
        QFile::remove(temporary);
        fetchInstaller();
    } else if (beginsWithMark(entry)) {
        if (m_manual)
            fetchInstaller();
    } else if (QFile::exists(installer)) {
        QFile::remove(temporary);
        // Renamed to the temporary name because PREPARADO always moves the temporary file into the
        // installer's place.
        QFile::rename(installer, temporary);
        PREPARADO(true);
    } else {
        fetchInstaller();
    }
}

void DesktopUpdate::fetchInstaller()
{
    // A checked download, so the finished handler records the digest: its target is the temporary
    // installer path.
    download(m_addresses.at(1).text(), temporaryInstallerPath(), true, [this](bool) { PREPARADO(false); });
}

void DesktopUpdate::PREPARADO(bool local)
{
    // The searching notice is removed even when the download failed.
    if (notices)
        notices->remove();
    if (!local && !m_lastSucceeded)
        return;
    // The old installer is removed first, as QFile::rename does not overwrite an existing file.
    QFile::remove(toQt(installerPath()));
    QFile::rename(toQt(temporaryInstallerPath()), toQt(installerPath()));
    if (notices)
        notices->show(UpdateNotices::Ready, W::readyTitle, W::readyText, [this] { INSTALAR(); });
    setStateEntry(m_offered, W::readyValue);
}

void DesktopUpdate::SHOWBUSCANDO()
{
    if (notices)
        notices->show(UpdateNotices::Searching, W::searchTitle, W::searchingText, {});
}

void DesktopUpdate::SHOWACTUALIZADO()
{
    if (notices)
        notices->show(UpdateNotices::UpToDate, W::searchTitle, W::upToDateText, {});
}

void DesktopUpdate::UPDERROR(const std::string &text)
{
    MSGSTOP(text);
}

void DesktopUpdate::INSTALAR()
{
    std::string notes;
    // The release notes are the version file's text with tabs as two spaces and carriage returns
    // dropped.
    for (const char c : readText(maintenanceSettings().inProgramFolder(W::versionFile)))
        if (c == '\t')
            notes += "  ";
        else if (c != '\r')
            notes += c;
    // Without a dialog hook the result is 0, and only 1 goes on.
    const int result = installDialog ? installDialog(notes) : 0;
    if (result != 1)
        return;
    if (closeMainForm && !closeMainForm())
        return;
    // The install date is recorded before the digest check and the run, so it stays even when they
    // stop.
    setStateEntry(m_offered, DTOC(today()));
    const std::string installer = installerPath();
    if (!QFile::exists(toQt(installer)))
        return;
    // Only the file that was checked when it was downloaded runs.
    const std::string verified =
        IniFile(stateFile()).GetEntry(W::digestSection, m_offered.substr(0, 4));
    // A missing recorded digest, or a file whose digest differs, stops the run; an unreadable
    // file's empty digest never matches a recorded one.
    if (verified.empty() || fileDigest(installer).toStdString() != verified) {
        UPDERROR("El archivo de instalación ha cambiado desde la descarga; no se ejecutará."_ansi);
        return;
    }
    std::string failure;
    // Without a runInstaller hook nothing runs and no error is shown.
    if (runInstaller && !runInstaller(installer, &failure))
        UPDERROR(failure);
}

void registerDesktopUpdate()
{
    registerFunction("ACTUALIZAR", [](const Arguments &arguments) {
        const auto text = [&](size_t i) { return i < arguments.size() ? arguments[i].text() : std::string(); };
        // Argument 1 is the manual flag, 2 the product and 3 the installer; missing ones give
        // empty texts, which keep the stored names.
        DesktopUpdate::instance().ACTUALIZAR(!arguments.empty() && arguments[0].logical(), text(1), text(2));
        return Value();
    });
    // (list of three addresses), (three addresses) or (product, installer).
    registerFunction("SETUPDATEURL", [](const Arguments &arguments) {
        // Three or more arguments become the address list from the first three; otherwise the
        // first is the product value and the second the installer.
        if (arguments.size() >= 3)
            return Value(DesktopUpdate::instance().SETUPDATEURL(Value(List{arguments[0], arguments[1], arguments[2]})));
        return Value(DesktopUpdate::instance().SETUPDATEURL(arguments.empty() ? Value() : arguments[0],
                                                            arguments.size() > 1 ? arguments[1].text() : ""));
    });
    registerFunction("INSTALAR", [](const Arguments &) {
        DesktopUpdate::instance().INSTALAR();
        return Value();
    });
}
