// The company profile in the program's INI file: the database engine and, for a server
// database, its address, user and password (kept enciphered with the profile key).
#include "data/Empresas.h"

#include "common/CallByName.h"
#include "common/ErrorObject.h"
#include "common/HexText.h"
#include "common/IniFile.h"
#include "common/KeyFile.h"
#include "common/ProgramName.h"
#include "common/TextProcs.h"
#include "data/Aes256Ecb.h"
#include "data/EmpresaWords.h"
#include "data/ModuleRegistry.h"

#include <optional>

namespace {

// The password and its terminator repeated to fill 32 bytes (a longer password: the
// multiple of 32 that holds it and its terminator).
std::string filledUnit(const std::string &password)
{
    const std::string unit = password + EmpresaWords::profilePasswordEnd;
    const size_t size = (unit.size() + 31) / 32 * 32;
    std::string filled;
    while (filled.size() < size)
        filled += unit;
    return filled.substr(0, size);
}

// The stored password, or none when it does not decipher under this installation's key
// (written under another key, or altered): the deciphered unit must be the password's
// own fill.
std::optional<std::string> decipherPassword(const std::string &stored)
{
    if (stored.empty() || stored.size() % 64 != 0 || stored.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
        return std::nullopt;
    std::optional<std::string> password;
    silentBlock([&] {
        const std::string plain =
            aes256Ecb(fromHexText(stored).value_or(std::string()), installationKey(InstallationKeys::ProfileKey), false).value_or(std::string());
        const size_t end = plain.find(EmpresaWords::profilePasswordEnd);
        if (end != std::string::npos && filledUnit(plain.substr(0, end)) == plain)
            password = plain.substr(0, end);
    });
    return password;
}

}  // namespace

void TEmpresa::LoadPerfil()
{
    lSGD = BASESGD();
    IniFile ini = SELFINI();
    lSQLite = ini.GetEntry(EmpresaWords::profileSection, EmpresaWords::engineKey) != EmpresaWords::mysqlMarker;
    cDbServer = ini.GetEntry(EmpresaWords::profileSection, EmpresaWords::serverKey);
    cDbUser = ini.GetEntry(EmpresaWords::profileSection, EmpresaWords::userKey);
    m_dbPassword.clear();
    const std::string stored = ini.GetEntry(EmpresaWords::profileSection, EmpresaWords::passwordKey);
    if (!stored.empty())
        m_dbPassword = decipherPassword(stored).value_or(std::string());
    lMySQL = !lSQLite;
    applyEngineSupport();
}

// The main module decides which engines it supports.
void TEmpresa::applyEngineSupport()
{
    if (auto main = MAINMODULE()) {
        if (lSQLite && !main->lSQLite && main->lMySQL) {
            lSQLite = false;
            lMySQL = true;
        } else if (lMySQL && !main->lMySQL) {
            lSQLite = true;
            lMySQL = false;
        }
    }
}

void TEmpresa::SavePerfil()
{
    IniFile ini = SELFINI();
    ini.SetEntry(EmpresaWords::profileSection, EmpresaWords::engineKey,
                 lMySQL ? EmpresaWords::mysqlMarker : EmpresaWords::sqliteMarker);
    ini.SetEntry(EmpresaWords::profileSection, EmpresaWords::serverKey, cDbServer);
    ini.SetEntry(EmpresaWords::profileSection, EmpresaWords::userKey, cDbUser);
    if (m_dbPassword.empty()) {
        ini.DeleteEntry(EmpresaWords::profileSection, EmpresaWords::passwordKey);
        return;
    }
    ini.SetEntry(EmpresaWords::profileSection, EmpresaWords::passwordKey,
                 toHexText(aes256Ecb(filledUnit(m_dbPassword), installationKey(InstallationKeys::ProfileKey), true)
                           .value_or(std::string())));
}

bool TEmpresa::Perfil()
{
    LoadPerfil();
    if (!FUNCEXISTS(EmpresaNames::profileDialog))
        return false;
    const Value answer = FUNCEXECUTE(EmpresaNames::profileDialog,
                                     {Value(List{lMySQL ? EmpresaWords::mysqlMarker : EmpresaWords::sqliteMarker,
                                                 cDbServer, cDbUser})});
    if (!answer.isList() || answer.size() < 3)
        return false;
    lMySQL = answer.at(0).text() == EmpresaWords::mysqlMarker;
    lSQLite = !lMySQL;
    cDbServer = answer.at(1).text();
    cDbUser = answer.at(2).text();
    if (answer.size() > 3 && !answer.at(3).isNil())
        m_dbPassword = answer.at(3).text();
    SavePerfil();
    applyEngineSupport();
    return true;
}
