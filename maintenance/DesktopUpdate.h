#pragma once
// The desktop programs' own update: a periodic or manual check of a version file on the
// update server, a background download of a newer installer (over HTTPS, checked against
// its published SHA-256), a notice in the main form's status bar, and the install dialog
// that closes the main form and starts the installer.
//
// The update state file "<program folder>/_<product>.upd" keeps, in section "UPDATE", the
// switch "Automatico" (default on), the frequency "Periodo" (1 daily, 2 weekly, 3 monthly)
// and, per offered version, under the version's first 4 characters: "Pendiente de
// instalar" (ready, or install later), "No instalar" (cancelled) or the install date.
#include "common/AnsiLiteral.h"
#include "common/Value.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class FileDownload;

namespace DesktopUpdateWords {
inline constexpr const char *stateFilePrefix = "_";
inline constexpr const char *stateFileExtension = ".upd";
inline constexpr const char *enabledKey = "Automatico";
inline constexpr const char *frequencyKey = "Periodo";
inline constexpr const char *digestSection = "SHA256";
inline constexpr const char *readyValue = "Pendiente de instalar";
inline constexpr const char *cancelledValue = "No instalar";
inline constexpr const char *versionFile = "Update.txt";
inline constexpr const char *temporaryExtension = "tmp";
// A command-line word that writes the check's dates to the debug output.
inline constexpr const char *diagnosticWord = "UPDLOG";
// The addresses built from the product and installer names.
inline constexpr const char *versionBase = "https://www.murvex.es/v/";
inline constexpr const char *versionSuffix = ".txt";
inline constexpr const char *installerBase = "https://www.murvex.es/instala/";
inline constexpr const char *pageSuffix = ".htm";
inline constexpr char productTrailer = 'W';
// Notices.
inline constexpr const char *readyTitle = "Actualización disponible"_ansi;
inline constexpr const char *searchTitle = "Buscar actualizaciones";
inline constexpr const char *readyText =
    "Hay una nueva versión del programa preparada para instalar. Pulse sobre este icono para ver las mejoras "
    "e instalarla ahora."_ansi;
inline constexpr const char *searchingText =
    "Buscando una nueva versión del programa en el servidor de actualizaciones..."_ansi;
inline constexpr const char *upToDateText = "El programa está actualizado."_ansi;
}  // namespace DesktopUpdateWords

// Where the check shows itself: the notice of the main form's status bar and its balloon.
class UpdateNotices
{
public:
    enum Kind { None, Searching, UpToDate, Ready };
    virtual ~UpdateNotices() = default;
    // Replaces the notice; a click on a ready notice runs onClick.
    virtual void show(Kind kind, const std::string &title, const std::string &balloon,
                      const std::function<void()> &onClick) = 0;
    virtual void remove() = 0;
};
// The notice in the fourth panel of the main form's status bar "oStatusBar1".
std::unique_ptr<UpdateNotices> statusBarNotices();

// The version text as numbers: "10.00" is newer than "9.05".
bool isNewerVersion(const std::string &offered, const std::string &own);
// The program's own version for the comparison: the major number "." the minor in two
// digits ("10.2.0.1" gives "10.02").
std::string ownUpdateVersion(const std::string &applicationVersion);
// Whether the version file must be fetched again: manual, missing, or dated before today,
// a week ago or a month ago by the frequency (1, 2, 3).
bool versionFileDue(bool manual, const Date &fileDate, int frequency, const Date &today);
// The offered version text V of a version file, or empty when it has no tag.
std::string offeredVersion(const std::string &versionText);

class DesktopUpdate : public QObject
{
public:
    static DesktopUpdate &instance();

    // The check (see the header); nothing while the product or installer name is empty.
    void ACTUALIZAR(bool manual, const std::string &product, const std::string &installer);
    // The three addresses {version file, installer, product page}: taken from a list, or
    // built from the names.
    List SETUPDATEURL(const Value &listOrProduct = {}, const std::string &installer = {});
    void PROCESARTXT(bool local);
    void PREPARADO(bool local);
    void SHOWBUSCANDO();
    void SHOWACTUALIZADO();
    void UPDERROR(const std::string &text);
    void INSTALAR();

    // --- What the check reaches outside itself; tests replace them ---------------------
    std::unique_ptr<UpdateNotices> notices;
    // The install dialog with the release notes -> its modal result (1: install now).
    std::function<int(const std::string &notes)> installDialog;
    // Closes the main form; false when it refused.
    std::function<bool()> closeMainForm;
    // Starts the installer; false (with the reason) when it could not.
    std::function<bool(const std::string &installer, std::string *failure)> runInstaller;
    // The program's own version text.
    std::function<std::string()> programVersion;

    // State, readable by tests.
    const std::string &offered() const { return m_offered; }
    std::string stateEntry(const std::string &version) const;
    void setStateEntry(const std::string &version, const std::string &value);
    std::string stateFile() const;
    std::string installerPath() const;
    std::string temporaryInstallerPath() const;
    bool downloading() const { return !m_download.isNull(); }
    // Forgets every name, address and state of the run (tests).
    void reset();

private:
    DesktopUpdate();
    void fetchInstaller();
    void download(const std::string &url, const std::string &target, bool checked,
                  const std::function<void(bool succeeded)> &ended);

    std::string m_product;
    std::string m_installer;
    List m_addresses;
    std::string m_offered;
    bool m_manual = false;
    bool m_lastSucceeded = false;
    QPointer<FileDownload> m_download;
};

// Registers ACTUALIZAR, SETUPDATEURL and INSTALAR by name.
void registerDesktopUpdate();
