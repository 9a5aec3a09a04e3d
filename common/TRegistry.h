#pragma once
// The registry of the desktop programs, kept in INI files: one file per root, one section
// per key (named by the key's whole path, levels separated by "\"), one "name=value" line
// per value. Key names ignore case.
//   current user:  $XDG_CONFIG_HOME/<maker>/<registered name>.ini  (mode 0600: it may hold
//                  the user's access tokens, as the user's own registry does)
//   local machine: /etc/xdg/<maker>/<registered name>.ini
// A key exists when its section, or the section of a key below it, exists.
#include <cstdint>
#include <string>
#include <string_view>

class TRegistry
{
public:
    static constexpr uint32_t HKEY_CURRENT_USER = 2147483649u;
    static constexpr uint32_t HKEY_LOCAL_MACHINE = 2147483650u;
    static constexpr const char *maker = "Quastelbrin";
    // Result codes of OpenKey and CreateKey.
    static constexpr int Success = 0;
    static constexpr int KeyNotFound = 2;
    static constexpr int CannotWrite = 5;

    explicit TRegistry(uint32_t root = HKEY_CURRENT_USER);
    virtual ~TRegistry() = default;

    uint32_t Root;
    // Non-zero while a key is open.
    uintptr_t hCurrentKey = 0;
    // The open key's path.
    const std::string &currentKey() const { return m_key; }

    // Opens the key (one level or a path) below the open key, or below the root when none
    // is open; the opened key becomes the open one. access is accepted for the callers'
    // sake; every key can be read and written.
    virtual int OpenKey(std::string_view key, int access = 0);
    // Creates the key below the open key (or the root) when missing and opens it.
    virtual int CreateKey(std::string_view key, int reserved = 0, int options = 0, int access = 0);
    void CloseKey();

    // Values of the open key; the default when no key is open or the value is missing.
    double GetNumeric(std::string_view name, double defaultValue = 0) const;
    bool GetLogical(std::string_view name, bool defaultValue = false) const;
    std::string GetString(std::string_view name, std::string_view defaultValue = {}) const;
    // False when no key is open or the file cannot be written.
    bool SetNumeric(std::string_view name, double value);
    bool SetLogical(std::string_view name, bool value);
    bool SetString(std::string_view name, std::string_view value);
    bool DeleteValue(std::string_view name);

    // The file of a root. Until set, the places above for the program's registered name.
    static std::string storeFile(uint32_t root);
    static void setStoreFile(uint32_t root, std::string path);

private:
    std::string childPath(std::string_view key) const;
    bool keyExists(const std::string &path) const;
    bool written(bool ok) const;

    std::string m_key;
};
