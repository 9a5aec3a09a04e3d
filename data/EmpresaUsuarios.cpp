// Passwords, users and permissions of the company.
#include "data/Empresas.h"

#include "common/CallByName.h"
#include "common/DebugLog.h"
#include "common/TextProcs.h"
#include "data/DataSource.h"
#include "data/DataSourceUi.h"
#include "data/EmpresaWords.h"
#include "data/ModuleRegistry.h"
#include "data/PasswordHash.h"

namespace {

// Names match once surrounding spaces and case are dropped, so " ana " and "ANA" are the same user
// or permission.
bool sameUserName(const std::string &a, const std::string &b)
{
    return UPPER(ALLTRIM(a)) == UPPER(ALLTRIM(b));
}

// "S" (or a true logical, or a non-zero number) asks for a new password.
bool isSet(const Value &flag)
{
    // A logical or number flag is read as such; any other value is taken as text, so only "S" (any
    // case or padding) counts.
    if (flag.isLogical())
        return flag.logical();
    if (flag.isNumber())
        return flag.number() != 0;
    return UPPER(ALLTRIM(flag.text())) == "S";
}

}  // namespace

std::string TEmpresa::HashClave(std::string_view password, const Value &salt) const
{
    return passwordHash(password, salt);
}

bool TEmpresa::Permisos()
{
    // Cleared first so that every early false leaves the list empty, and Acceder then lets
    // everything through.
    aPermisos.clear();
    auto main = MAINMODULE();
    if (!lOpen || !oDb || !main || !main->lPermisos)
        return false;
    aUsers = oDb->QueryArray("SELECT Usuario,Nivel,Clave,CambiarClave FROM Usuarios ORDER BY Usuario");
    if (aUsers.empty())
        return false;
    aPermisos = BASEPERMISOS();
    // Each Permisos row replaces the levels of every entry whose name matches its Clase column.
    // The five columns Acceso, Alta, Baja, Modificacion and Listado fill slots 0 to 4, in the
    // order of actionLetters. A nil column, or one the row lacks, leaves its slot empty.
    const Rows overrides = oDb->QueryArray("SELECT Clase,Nombre,Acceso,Alta,Baja,Modificacion,Listado FROM Permisos");
    for (const auto &row : overrides) {
        for (auto &entry : aPermisos) {
            if (entry.isGroup || !sameUserName(entry.name, row.at(0).text()))
                continue;
            entry.levels.assign(5, std::nullopt);
            for (size_t i = 0; i < 5 && i + 2 < row.size(); ++i) {
                if (!row[i + 2].isNil())
                    entry.levels[i] = int(row[i + 2].number());
            }
        }
    }
    return !aPermisos.empty();
}

bool TEmpresa::Acceder(const std::string &name, const std::string &action, bool message)
{
    if (aPermisos.empty())
        return true;
    const PermissionEntry *found = nullptr;
    for (const auto &entry : aPermisos) {
        if (!entry.isGroup && sameUserName(entry.name, name)) {
            found = &entry;
            break;
        }
    }
    bool granted = false;
    if (!found) {
        debugLog("Permiso no declarado: " + name);
    } else {
        size_t column = 0;
        if (!action.empty()) {
            // The first letter of the action picks the slot: "Baja" gives 'B', slot 2. An empty
            // action, an unknown letter or a slot past the entry's levels falls back to slot 0,
            // access.
            size_t position = EmpresaWords::actionLetters.find(UPPER(action.substr(0, 1))[0]);
            if (position != std::string_view::npos && position < found->levels.size())
                column = position;
        }
        std::optional<int> level = column < found->levels.size() ? found->levels[column] : std::nullopt;
        // None lets nobody in; 0 lets in the users of level 0 (the administrators).
        granted = level && nNivelAcceso <= *level;
    }
    if (!granted && message) {
        if (FUNCEXISTS(EmpresaNames::mainWindowMessage))
            FUNCEXECUTE(EmpresaNames::mainWindowMessage, {EmpresaWords::accessDenied, 3, 5});
        if (dataSourceUi().beep)
            dataSourceUi().beep();
    }
    return granted;
}

bool TEmpresa::PedirUsuario()
{
    aVendedoresTareas.clear();
    cVendedoresTareas.clear();
    cUsuario.clear();
    // Level 99 until a user is chosen. With no users, Permisos fails and the open goes on with no
    // user.
    nNivelAcceso = 99;
    if (!Permisos())
        return true;
    if (!FUNCEXISTS(EmpresaNames::loginDialog))
        return false;
    List users;
    for (const auto &row : aUsers)
        users.push_back(Value(List(row.begin(), row.end())));
    const Value answer = FUNCEXECUTE(EmpresaNames::loginDialog, {Value(users)});
    if (!answer.isList() || answer.size() == 0)
        return false;
    const std::string name = answer.at(0).text();
    for (const auto &user : aUsers) {
        if (user.empty() || !sameUserName(user[0].text(), name))
            continue;
        cUsuario = ALLTRIM(user[0].text());
        // A row without a level column gets 99, the lowest level.
        nNivelAcceso = int(user.size() > 1 ? user[1].number() : 99);
        // When CambiarClave is set, the second answer's hash becomes the user's Clave, and the
        // flag is cleared so it is asked only once.
        if (user.size() > 3 && isSet(user[3])) {
            oDb->Execute("UPDATE Usuarios SET Clave=?,CambiarClave='' WHERE Usuario=?",
                         {HashClave(answer.at(1).text()), user[0]});
        }
        return true;
    }
    // A name that matches no user fails, and Open then closes the company.
    return false;
}

bool TEmpresa::Usuarios()
{
    if (!companyFormExists(EmpresaNames::usersForm) || !Acceder(EmpresaWords::usersPermission, {}, true))
        return false;
    // The first user turns the login on: the next open asks for a user and password.
    if (aUsers.empty() && !(companyAskNoYes(EmpresaWords::noUsersQuestion1) && companyAskNoYes(EmpresaWords::noUsersQuestion2)))
        return false;
    auto form = makeCompanyForm(EmpresaNames::usersForm);
    if (!form)
        return false;
    form->ShowModal();
    // A changed form reopens the company, since Open closes first and Permisos reloads aUsers and
    // aPermisos.
    if (form->Changed())
        return Open();
    return true;
}
