#pragma once
// TEmpresa: the company database and what the program keeps of it while it is open:
// its data source, the configuration record, users and permissions, the event log and
// the change marks. One company object lives for the whole run (OEMPRESA); while the
// database is open its data source is also ODB.
//
// The desktop layer is reached by name (CallByName.h), so this library needs no widgets;
// a name that the program does not register is skipped. The names are in EmpresaNames.
#include "common/Value.h"
#include "data/Permission.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

class TDataSource;
class TSQLTable;

namespace EmpresaNames {
// (text) -> a handle whose release closes the window: the please-wait window.
inline constexpr const char *pleaseWait = "MSGNOWAIT";
// (text): the program's alert.
inline constexpr const char *alert = "METROMSGALERT";
// (list of {name, picture}): installs the named pictures.
inline constexpr const char *setPictures = "SETPICTURES";
// (): the main window's UpdateTasks and UpdateToolbar.
inline constexpr const char *updateMainWindow = "ACTUALIZARPRINCIPAL";
// () -> logical: closes the main window's pages from the last; false when one refuses.
inline constexpr const char *closeMainWindowPages = "CERRARPAGINAS";
// (text, style, seconds): a message on the main window's message line.
inline constexpr const char *mainWindowMessage = "MENSAJEPRINCIPAL";
// (can default) -> the chosen code or none: the open-company dialog.
inline constexpr const char *openCompanyDialog = "BASEABRIREMPRESA";
// (users) -> none when cancelled, else {name, new password}: the login dialog.
inline constexpr const char *loginDialog = "TPEDIRCLAVE";
// Hooks the desktop programs provide.
inline constexpr const char *loadOnlineData = "LOADDATOSONLINE";
inline constexpr const char *shopExchange = "SETINTERCAMBIO";
inline constexpr const char *deleteRecoveryStore = "TEMPDELETE";
// Company management of the desktop shell.
// (preset name) -> none when cancelled, else {code, name}: the create-company dialog.
inline constexpr const char *createCompanyDialog = "BASECREAREMPRESA";
// (companies {code, name}, current code) -> the chosen code or none.
inline constexpr const char *deleteCompanyDialog = "BASEBORRAREMPRESA";
inline constexpr const char *compactCompanyDialog = "BASECOMPACTAREMPRESA";
// (companies {code, name}, current code) -> the new code or none.
inline constexpr const char *changeCodeDialog = "BASECAMBIAREMPRESA";
// ({engine marker, server, user}) -> none when cancelled, else {engine marker, server,
// user, password}; a password of none keeps the stored one. The stored password never
// goes to the dialog.
inline constexpr const char *profileDialog = "BASEPERFIL";
// (text) -> logical: a Yes/No question with No preselected. Without it the answer is No.
inline constexpr const char *askNoYes = "MSGNOYES";
// Forms made by class name (FUNCEXECUTETX: "T" + name, else "X" + name); each makes an
// object of class CompanyForm.
inline constexpr const char *configForm = "CONFIGEMPRESA";
inline constexpr const char *localConfigForm = "CONFIGPUESTO";
inline constexpr const char *usersForm = "USUARIOS";
}  // namespace EmpresaNames

// A form of the desktop shell that the company object shows: the general and the
// workstation configuration and the users. The program registers a maker under the
// form's class name; the maker gives the form its parent (the main form).
class CompanyForm : public Object
{
public:
    virtual void Cargar() {}
    // Shows the form modally; true when it ends with OK.
    virtual bool ShowModal() = 0;
    virtual void Guardar() {}
    // Whether the form changed what the company object loaded (the users form).
    virtual bool Changed() const { return false; }
};
// Whether the program has the form of the class name; the form it makes, none without one.
bool companyFormExists(const char *formName);
std::shared_ptr<CompanyForm> makeCompanyForm(const char *formName);

// The program's alert (falling back on the data layer's message, then the debug log).
void companyAlert(const std::string &text);
// A Yes/No question with No preselected; No when the program cannot ask.
bool companyAskNoYes(const std::string &question);

// What a listing takes from the configuration record for its heading.
struct ListingHeader
{
    std::string font;
    std::string heading;  // empty when no heading is printed
    bool printDate = false;
};

class TEmpresa : public Object
{
public:
    TEmpresa();
    ~TEmpresa() override;
    TEmpresa(const TEmpresa &) = delete;
    TEmpresa &operator=(const TEmpresa &) = delete;

    std::string cCodigo;  // always "" for a single-company program
    std::string cNombre;
    bool lOpen = false;   // open, with oConfig loaded
    bool lReady = false;  // the last open or create succeeded
    bool lSGD = false;
    bool lSQLite = true;
    bool lMySQL = false;
    std::string cDbServer;
    std::string cDbUser;
    std::string cFileName;
    std::string cFileSGD;
    bool lCanDefault = true;
    std::shared_ptr<TDataSource> oDb;
    std::shared_ptr<TDataSource> oSGD;
    std::shared_ptr<TSQLTable> oConfig;
    std::shared_ptr<TSQLTable> oIva;
    PermissionList aPermisos;  // empty: no permissions in force
    Rows aUsers;               // {Usuario, Nivel, Clave, CambiarClave}
    std::string cUsuario;
    int nNivelAcceso = 99;
    Value oAvisoAlmacen;
    List aVendedoresTareas;
    std::string cVendedoresTareas;

    // A new company object with its profile loaded.
    static std::shared_ptr<TEmpresa> New();

    // --- Open, create, close ------------------------------------------------------
    // Opens the company of the code (none: the default one); see Empresas.cpp.
    bool Abrir(std::optional<std::string> code = std::nullopt, bool check = true, bool automatic = false);
    bool Cerrar(bool force = false);
    bool Crear(const std::string &code = {}, const std::string &name = {});
    bool PreInicializar();
    void Inicializar();
    bool CanOpen(std::optional<std::string> code = std::nullopt);
    bool Open(bool check = true, bool automatic = false);
    bool Close();
    // Repairs the company database: the rebuild by copy with the forced copy, which reads
    // the old tables row by row and asks before accepting a partial copy.
    bool Reparar();
    // Deletes, compacts or renames a company through its dialog; see EmpresaGestion.cpp.
    bool Borrar();
    bool Compactar();
    bool Cambiar();
    // What the dialogs above ask for, on the company of the code (see companyCode); false,
    // with an alert, when it cannot be done.
    bool DeleteCompanyFiles(const std::string &code);
    bool CompactCompany(const std::string &code);
    bool ChangeCode(const std::string &newCode);

    // --- Files ---------------------------------------------------------------------
    std::string DbName() const;
    std::string FileName(std::optional<std::string> code = std::nullopt) const;
    std::string FileSGD(std::optional<std::string> code = std::nullopt) const;
    // With a code (default cCodigo) stores it and the file names; ClearFileName empties them.
    void SetFileName(std::optional<std::string> code = std::nullopt);
    void ClearFileName();
    // A new SQLite data source on the company file (or the document store), not connected
    // and without a password.
    std::shared_ptr<TDataSource> CrearDataSource(bool documentStore = false) const;
    bool ChkCrear(bool automatic = false);
    void ForceCache();
    void SetDbPassword(const std::string &password) { m_dbPassword = password; }

    // --- Profile ---------------------------------------------------------------------
    void LoadPerfil();
    void SavePerfil();
    // Edits the profile in the profile dialog and saves it on OK.
    bool Perfil();

    // --- Configuration record ----------------------------------------------------------
    void Refresh();
    // The general and the workstation configuration forms.
    bool Config();
    bool ConfigLocal();
    ListingHeader LstCabecera() const;
    // The named pictures that Refresh builds from a configuration record.
    static List buildPictures(const TSQLTable &config);

    // --- Passwords, users and permissions ------------------------------------------------
    std::string HashClave(std::string_view password, const Value &salt = {}) const;
    bool Permisos();
    bool Acceder(const std::string &name, const std::string &action = {}, bool message = false);
    bool PedirUsuario();
    // The users form; reopens the company when it changed the users.
    bool Usuarios();

    // --- Event log, data-change register, change marks ------------------------------------
    // Trims the event log.
    void SaveLog(std::source_location where = std::source_location::current());
    void SaveLog(const Value &info, std::source_location where = std::source_location::current());
    void SaveLog(const std::string &op, const std::string &table, const Value &info,
                 std::source_location where = std::source_location::current());
    bool Registrar(const std::string &op, const std::string &table, const std::string &record,
                   const Value &info = {});
    bool SetUpdated(const std::string &table, const Value &key, bool deleted = false,
                    std::optional<Timestamp> time = std::nullopt);

    // --- Company management of the desktop shell ---------------------------------------------
    // {code, name} of every company file of the program folder, sorted by code.
    List GetEmpresas() const;

    // A code given by a dialog as a company code: "" for an empty one, else one or two
    // letters or digits right-aligned in two characters filled with "0", else none: the
    // code becomes part of a file name.
    static std::optional<std::string> companyCode(const Value &code);

    // Process-wide: the codes whose file ForceCache has read in this run.
    static std::vector<std::string> &cachedCompanies();

private:
    bool isGlobalCompany() const;
    bool readCompanyName(std::string &name);
    // Counts the tables of the open file, or whether it has the one named; raises as any
    // query does on a file that does not read (an encrypted one before its password).
    int tableCount(const std::string &name = {}) const;
    void encryptPlainFile();
    // The integrity check of the whole file at the open; a damage is said, with the repair
    // offered there and then.
    void checkFile();

    // DiskFull: the disk had no room for the repair, said so; nothing was changed.
    enum class RepairOutcome { Repaired, Declined, Failed, NothingToSalvage, DiskFull };
    // The repair of a damaged database: the rebuild by copy with the forced copy (page by
    // page where the schema does not read), recorded as a build of the modules' versions,
    // then a summary of what it kept. A file of which nothing reads is said so here.
    // damaged: false for a file whose check found nothing (the word REPARAR on a sound file).
    RepairOutcome repairFile(bool damaged = true);
    // A damage found at the open: the repair is offered, unless the word REPARAR has just
    // offered it (its outcome is then known).
    RepairOutcome offerRepair(const char *question, const std::string &problem);
    enum class FileState { Sound, Damaged, Unreadable };
    // How the company file reads under the key file's password: Unreadable when it does
    // not read and is not one of ours damaged (another key, a plain or a foreign file).
    FileState fileState();
    // Records the modules' versions, the configuration record and the module hooks in a
    // file just built.
    void initializeBuilt(TDataSource &db);
    int storedVersion(const std::string &module) const;
    bool showForm(const char *formName, const char *permission);
    void applyEngineSupport();
    void writeLog(const std::string &op, const std::string &table, const std::string &info,
                  const std::source_location &where);

    std::string m_dbPassword;
    // The outcome of the repair the word REPARAR offered, for the open that follows it.
    std::optional<RepairOutcome> m_repairOutcome;
    Timestamp m_lastRegister{};
    Timestamp m_lastUpdated{};
    // Whether the open database keeps change marks; none until SetUpdated asks after an open.
    std::optional<bool> m_keepsChangeMarks;
};

// Whether the rows of the integrity check say the file is sound: exactly one row "ok".
bool integrityCheckPassed(const Rows &rows);

// The program's company object and the company database's data sources while it is open.
extern std::shared_ptr<TEmpresa> OEMPRESA;
extern std::shared_ptr<TDataSource> ODB;
extern std::shared_ptr<TDataSource> OSGD;
// The desktop system's current shop, cash-desk date, cash-desk number and shift; the
// company object clears them when it closes.
extern std::string CTIENDA;
extern Value DFCAJA;
extern Value NNCAJA;
extern Value NTURNO;

