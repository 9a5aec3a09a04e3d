/*
 * Keeps registry keys and values in INI files through IniFile. A key is a section named by its
 * whole path, and each instance holds only the open key's path; the root's file is read anew on
 * every call. A key must be opened or created first: until then reads return their defaults and
 * writes return false. Overrides from setStoreFile are shared by all instances and looked up on
 * each call.
 */
#include "common/TRegistry.h"

#include "common/Ansi.h"
#include "common/IniFile.h"
#include "common/ProgramName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

namespace {

std::map<uint32_t, std::string> &storeFiles()
{
    static std::map<uint32_t, std::string> files;
    return files;
}

// Splits the key at each "\" and drops empty levels: base "Software" with key "\App\\Opts\" gives
// "Software\App\Opts". The loop runs while start <= size so that the last level is taken, and
// start then moves past the end.
std::string joinLevels(std::string_view base, std::string_view key)
{
    std::string path(base);
    size_t start = 0;
    while (start <= key.size()) {
        size_t end = key.find('\\', start);
        if (end == std::string_view::npos)
            end = key.size();
        std::string_view level = key.substr(start, end - start);
        if (!level.empty()) {
            if (!path.empty())
                path += '\\';
            path += level;
        }
        start = end + 1;
    }
    return path;
}

bool isBelowOrSame(std::string_view section, std::string_view key)
{
    if (section.size() < key.size())
        return false;
    if (!IniFile::sameName(section.substr(0, key.size()), key))
        return false;
    // The prefix must end at a level boundary: section "Software\App\Opts" is below key
    // "software\app", but "Software\Apps" is not.
    return section.size() == key.size() || section[key.size()] == '\\';
}

// The user's file is private to the user, as the user's own registry is.
void createPrivately(const std::string &path)
{
    QString fileName = toQt(path);
    if (QFileInfo::exists(fileName))
        return;
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // O_EXCL leaves alone a file that appeared after the exists check, and the 0600 mode is still
    // reduced by the umask. Only the empty file is made here; IniFile then writes into it.
    int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

}  // namespace

TRegistry::TRegistry(uint32_t root) : Root(root) {}

std::string TRegistry::storeFile(uint32_t root)
{
    auto found = storeFiles().find(root);
    if (found != storeFiles().end())
        return found->second;
    const std::string name = SELFNAME() + ".ini";
    if (root == HKEY_LOCAL_MACHINE)
        return std::string("/etc/xdg/") + maker + "/" + name;
    return fromQt(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) + "/" + maker + "/" +
           name;
}

void TRegistry::setStoreFile(uint32_t root, std::string path)
{
    storeFiles()[root] = std::move(path);
}

std::string TRegistry::childPath(std::string_view key) const
{
    return joinLevels(hCurrentKey ? m_key : std::string(), key);
}

bool TRegistry::keyExists(const std::string &path) const
{
    // The empty path is the root itself, which always exists. Any other path reads the whole file
    // and scans every section on each call.
    if (path.empty())
        return true;
    for (const auto &section : IniFile(storeFile(Root)).GetSections()) {
        if (isBelowOrSame(section, path))
            return true;
    }
    return false;
}

int TRegistry::OpenKey(std::string_view key, int)
{
    std::string path = childPath(key);
    if (!keyExists(path))
        return KeyNotFound;
    m_key = path;
    hCurrentKey = 1;
    return Success;
}

int TRegistry::CreateKey(std::string_view key, int, int, int)
{
    std::string path = childPath(key);
    // A key implied by a section below it already counts as existing, so no section of its own is
    // added for it.
    if (!keyExists(path)) {
        const std::string file = storeFile(Root);
        if (Root == HKEY_CURRENT_USER)
            createPrivately(file);
        if (!IniFile(file).AddSection(path))
            return CannotWrite;
    }
    m_key = path;
    hCurrentKey = 1;
    return Success;
}

void TRegistry::CloseKey()
{
    m_key.clear();
    hCurrentKey = 0;
}

double TRegistry::GetNumeric(std::string_view name, double defaultValue) const
{
    if (!hCurrentKey)
        return defaultValue;
    // The "\n" default tells a missing entry apart from any stored text. A text that does not
    // start with a number, such as "abc", also gives the default, while "12abc" gives 12.
    std::string text = IniFile(storeFile(Root)).GetEntry(m_key, name, "\n");
    if (text == "\n")
        return defaultValue;
    char *end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    return end == text.c_str() ? defaultValue : number;
}

bool TRegistry::GetLogical(std::string_view name, bool defaultValue) const
{
    if (!hCurrentKey)
        return defaultValue;
    std::string text = IniFile(storeFile(Root)).GetEntry(m_key, name, "\n");
    if (text == "\n")
        return defaultValue;
    char *end = nullptr;
    double number = std::strtod(text.c_str(), &end);
    if (end != text.c_str())
        return number != 0;
    // A stored text that is neither a number nor one of these four forms, such as "yes", reads as
    // false rather than as the default.
    return text == ".T." || text == ".t." || text == "T" || text == "t";
}

std::string TRegistry::GetString(std::string_view name, std::string_view defaultValue) const
{
    if (!hCurrentKey)
        return std::string(defaultValue);
    return IniFile(storeFile(Root)).GetEntry(m_key, name, defaultValue);
}

bool TRegistry::SetNumeric(std::string_view name, double value)
{
    return hCurrentKey && IniFile(storeFile(Root)).SetEntry(m_key, name, value);
}

bool TRegistry::SetLogical(std::string_view name, bool value)
{
    // Stored as "1" or "0", which GetLogical reads back through its number branch.
    return hCurrentKey && IniFile(storeFile(Root)).SetEntry(m_key, name, value ? "1" : "0");
}

bool TRegistry::SetString(std::string_view name, std::string_view value)
{
    return hCurrentKey && IniFile(storeFile(Root)).SetEntry(m_key, name, Value(value));
}

bool TRegistry::DeleteValue(std::string_view name)
{
    return hCurrentKey && IniFile(storeFile(Root)).DeleteEntry(m_key, name);
}
