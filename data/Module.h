#pragma once
// TModule: what one part of the program needs from the company database and the
// desktop shell: its tables, views and SQL functions, its schema version, the password
// of the database file, its permissions, and hooks for menus, toolbars, icons, options
// and company management. The registry (ModuleRegistry.h) collects the modules.
#include "common/Value.h"
#include "data/Permission.h"
#include "data/TableDefinition.h"

#include <optional>
#include <string>
#include <vector>

class TDataSource;

class TModule : public Object
{
public:
    TModule() = default;
    TModule(const TModule &) = delete;
    TModule &operator=(const TModule &) = delete;

    std::string cName;      // key of the module's VersionDB row; the main module's is the registered name
    std::string cDatabase;  // base name of the company database file; empty: the registered name
    bool lSQLite = false;
    bool lMySQL = false;
    bool lSGD = false;       // needs a document store beside the company database
    bool lCreateDB = true;   // the company database may be created and upgraded (main module only)
    int nVersionDB = 0;
    int nVersionSGD = 0;
    bool lPrincipal = false;  // asks to be the main module
    bool lMultiEmpresa = false;
    bool lVisible = true;     // the company object shows its please-wait window while opening
    bool lPermisos = true;    // users and permissions are in force
    // When set, only this module's tables with these names take part in the merge.
    std::optional<std::vector<std::string>> aTablas;
    std::string cUrlUpdate, cUrlDownload, cUrlInfo;
    int nFirstIcon = 0;
    Value oToolBar;

    // With no data source: whether the module has a password. With an SQLite data
    // source and a module password: hands the password to the source (which applies it
    // to the open file) and returns true; otherwise false.
    bool SetPassword(TDataSource *source, bool force = false);
    // Encrypts the source's file with the module's password when both are present.
    void Encrypt(TDataSource *source);

    // Hooks; none of them does anything unless a module overrides it. A company hook
    // that returns a value other than none replaces the company object's own steps.
    virtual Value BeginMenu(const Value &) { return {}; }
    virtual Value BuildMenu(const Value &) { return {}; }
    virtual Value EndMenu(const Value &) { return {}; }
    virtual Value AddToolBar(const Value &) { return {}; }
    virtual Value AddToolBarAfter(const Value &) { return {}; }
    virtual Value AddIcons(const Value &) { return {}; }
    virtual Value AddOptions(const Value &) { return {}; }
    virtual Value AbrirEmpresa(const std::string &) { return {}; }
    virtual Value CrearEmpresa(const std::string &) { return {}; }
    virtual Value BorrarEmpresa() { return {}; }
    virtual Value CompactarEmpresa() { return {}; }
    virtual Value CambiarEmpresa() { return {}; }
    virtual TableList Tablas() { return {}; }
    virtual TableList TablasSGD() { return {}; }
    virtual std::vector<NamedSql> Vistas() { return {}; }
    virtual std::vector<NamedSql> Funcs() { return {}; }
    // Before and after a build, with the company data source and the module's stored
    // schema version (-1 when it has none).
    virtual void PreInitDB(TDataSource &, int) {}
    virtual void InitDB(TDataSource &, int) {}
    virtual PermissionList Permisos() { return {}; }

    // The desktop update check with this module's addresses (by name, when the program
    // has it); no caller in the scanner.
    Value Actualizar(bool force = false);
    // Shows the change-log window (ModuleShell.h); address and resource name default to
    // cUrlInfo and the program's change log. No caller in the scanner.
    Value ChangeLog(const Value &address = {}, const Value &resourceName = {});
    // A button on the toolbar held in oToolBar, with the toolbar's seven add arguments
    // (ShellToolBar::addButton), unless a button of the same caption (first) and tooltip
    // (fifth) is there. Answers the button or none.
    Value AddButton(const List &arguments);
    // A separator on that toolbar when it has items and the last is not a separator.
    Value AddSeparator(const List &arguments = {});

protected:
    // The database password. Modules that keep it outside the program override this.
    virtual std::string password() const { return m_password; }
    void setPasswordValue(std::string password) { m_password = std::move(password); }

private:
    std::string m_password;
};
