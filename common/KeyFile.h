#pragma once
// The installation's key file, "Murvex.key" in the program folder: one "Name=value" a
// line, mode 0600. It holds the passwords and keys that protect the program's files and
// its server link, so that none of them is a constant of the code:
//   CompanyPassword, RecoveryPassword,  local to this installation; made at random on
//   ProfileKey                          first use when missing (ProfileKey enciphers the
//                                       database server's password in the profile)
//   PriceListPassword, ServerKey,       shared with the files and the server this
//   HashKey, CipherKey                  installation talks to; the installer writes them
// Values are never logged, shown or put in an error text; errors name only the key.
#include "common/AnsiLiteral.h"

#include <optional>
#include <string>
#include <string_view>

namespace InstallationKeys {
inline constexpr const char *fileName = "Murvex.key";
inline constexpr const char *CompanyPassword = "CompanyPassword";
inline constexpr const char *PriceListPassword = "PriceListPassword";
inline constexpr const char *RecoveryPassword = "RecoveryPassword";
inline constexpr const char *ServerKey = "ServerKey";
inline constexpr const char *HashKey = "HashKey";
inline constexpr const char *CipherKey = "CipherKey";
inline constexpr const char *ProfileKey = "ProfileKey";
// The subsystem of the errors about the key file: a missing key is a gap in the
// installation's configuration, shown to the user as it stands, never a program error.
inline constexpr const char *errorSubsystem = "KEYFILE";
// The largest key file that is read: a few lines in practice. A key file that is not a
// regular file (a link to a device, a FIFO) or is larger is refused with an error.
inline constexpr size_t longestFile = 64 * 1024;
// Length of a generated password.
inline constexpr size_t generatedLength = 16;

bool isLocalOnly(std::string_view name);
// Writes the line to the program's log unless the error text it tells of was the last one
// logged so: every read of a key meets an unreadable key file again (a start reads several),
// and the error's box logs it as well. Empty texts forget it, as after a read that went well.
void logOnce(const std::string &errorText, const std::string &line);
}  // namespace InstallationKeys

namespace KeyFileWords {
// A key file that is there but cannot be read (its mode, its owner): never taken for one
// without keys, so that nobody restores or replaces a key file that is right. The file's name
// ends a sentence: followed by a colon, the error box would take what comes next for a key's
// value and hide it.
inline constexpr const char *unreadable =
    "No se puede leer el archivo de claves %s. El archivo existe, pero el usuario que ejecuta el programa no tiene "
    "permiso para leerlo. Devuélvale el permiso de lectura (modo 0600, del usuario del programa) o avise al "_ansi
    "servicio técnico. No lo sustituya por otro: la base de datos de la empresa solo se abre con las claves de "_ansi
    "este archivo."_ansi;
}  // namespace KeyFileWords

class KeyFile
{
public:
    // path: the key file (program text, Windows-1252).
    explicit KeyFile(std::string path);
    // The key file of the program folder.
    static KeyFile inProgramFolder();

    const std::string &path() const { return m_path; }

    // The value of the name (names ignore ASCII case); none when the name is missing or
    // its value is empty. A key file that cannot be read safely raises an ErrorObject.
    std::optional<std::string> find(std::string_view name) const;

    // Adds a random value for each local-only name that is missing, keeping every other
    // line; the file is (re)written with mode 0600. False when it cannot be written.
    bool ensureLocalKeys() const;

    // The value of the name. A missing local-only one is made first (ensureLocalKeys).
    // A missing value raises an ErrorObject whose description tells in Spanish that the
    // installation is not configured and names the key, never a value.
    std::string value(std::string_view name) const;

private:
    std::string m_path;
};

// The value of the name in the program folder's key file (KeyFile::value).
std::string installationKey(std::string_view name);
