// The company profile in the program's INI file: the database engine and, for a server
// database, its address, user and password (kept enciphered with the profile key).
#include "data/Empresas.h"

#include "common/IniFile.h"
#include "common/KeyFile.h"
#include "common/ProgramName.h"
#include "data/EmpresaWords.h"
#include "data/ModuleRegistry.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

namespace {

// The profile key's name in the key file; without it no server password is kept.
constexpr const char *profileKeyName = "ProfileKey";

// AES-256-ECB without padding over whole blocks, the key's bytes repeated to 32.
std::string aes256Ecb(const std::string &input, const std::string &key, bool encrypt)
{
    unsigned char fullKey[32];
    for (size_t i = 0; i < sizeof fullKey; ++i)
        fullKey[i] = static_cast<unsigned char>(key[i % key.size()]);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string output(input.size(), '\0');
    int written = 0;
    bool ok = context &&
              EVP_CipherInit_ex(context.get(), EVP_aes_256_ecb(), nullptr, fullKey, nullptr, encrypt ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
              EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char *>(output.data()), &written,
                               reinterpret_cast<const unsigned char *>(input.data()), int(input.size())) == 1 &&
              written == int(input.size());
    OPENSSL_cleanse(fullKey, sizeof fullKey);
    return ok ? output : std::string();
}

std::string toHex(const std::string &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

std::string fromHex(const std::string &hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        bytes += char(digit(hex[i]) * 16 + digit(hex[i + 1]));
    }
    return bytes;
}

std::optional<std::string> profileKey()
{
    return KeyFile::inProgramFolder().find(profileKeyName);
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
    if (auto key = profileKey(); key && !stored.empty() && stored.size() % 32 == 0) {
        std::string plain = aes256Ecb(fromHex(stored), *key, false);
        m_dbPassword = plain.substr(0, plain.find(EmpresaWords::profilePasswordEnd));
    }
    lMySQL = !lSQLite;
    // The main module decides what it supports.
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
    auto key = profileKey();
    if (!key || m_dbPassword.empty()) {
        ini.DeleteEntry(EmpresaWords::profileSection, EmpresaWords::passwordKey);
        return;
    }
    std::string unit = m_dbPassword + EmpresaWords::profilePasswordEnd;
    std::string filled;
    while (filled.size() < 32)
        filled += unit;
    ini.SetEntry(EmpresaWords::profileSection, EmpresaWords::passwordKey, toHex(aes256Ecb(filled.substr(0, 32), *key, true)));
}
