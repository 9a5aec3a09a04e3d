#include "common/KeyFile.h"

#include "common/Ansi.h"
#include "common/AnsiLiteral.h"
#include "common/ErrorObject.h"
#include "common/ProgramFolder.h"
#include "common/RegularFileRead.h"
#include "common/RotatingLog.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

const char *const localOnlyNames[] = {InstallationKeys::CompanyPassword, InstallationKeys::RecoveryPassword,
                                      InstallationKeys::ProfileKey};

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

QByteArray localName(const std::string &path)
{
    return QFile::encodeName(toQt(path));
}

// The key file's content; empty when it is missing. One that is not a regular file or is
// too large is refused rather than read: it could block or fill the memory.
std::string readAll(const std::string &path)
{
    RegularFileRead read = readRegularFile(path, InstallationKeys::longestFile);
    if (read.outcome == RegularFileRead::Outcome::Refused)
        throw ErrorObject(InstallationKeys::errorSubsystem, 0, read.message, InstallationKeys::errorSubsystem);
    if (read.outcome == RegularFileRead::Outcome::Missing) {
        // Missing, or there and not readable: only a missing one has no keys.
        const int fd = ::open(localName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        const int cause = errno;
        if (fd >= 0)
            ::close(fd);
        else if (cause != ENOENT && cause != ENOTDIR) {
            std::string text = KeyFileWords::unreadable;
            text.replace(text.find("%s"), 2, path);
            InstallationKeys::logOnce(text, text + " (" + std::strerror(cause) + ")");
            throw ErrorObject(InstallationKeys::errorSubsystem, 0, text, InstallationKeys::errorSubsystem);
        }
    }
    InstallationKeys::logOnce({}, {});
    return std::move(read.bytes);
}

std::optional<std::string> findIn(const std::string &content, std::string_view name)
{
    // A byte order mark written by a text editor is not part of the first name.
    size_t start = content.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string_view line(content.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        size_t equals = line.find('=');
        if (equals == std::string_view::npos || trimmed(line).starts_with('#'))
            continue;
        if (sameName(trimmed(line.substr(0, equals)), name)) {
            // Blanks around the "=" and after the value are a hand edit's, not part of it.
            const std::string_view value = trimmed(line.substr(equals + 1));
            if (!value.empty())
                return std::string(value);
        }
    }
    return std::nullopt;
}

// Letters and digits drawn uniformly from a cryptographic generator.
std::string randomPassword(size_t length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr unsigned alphabetSize = sizeof(alphabet) - 1;
    constexpr unsigned limit = 256 - 256 % alphabetSize;
    std::string password;
    while (password.size() < length) {
        unsigned char bytes[64];
        if (RAND_bytes(bytes, sizeof bytes) != 1)
            throw ErrorObject("KEYFILE", 0, "No se pudo obtener un número aleatorio seguro."_ansi);
        for (unsigned char byte : bytes) {
            if (byte < limit && password.size() < length)
                password += alphabet[byte % alphabetSize];
        }
    }
    return password;
}

bool writeWhole(int fd, const std::string &content)
{
    size_t done = 0;
    while (done < content.size()) {
        ssize_t written = ::write(fd, content.data() + done, content.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += size_t(written);
    }
    return true;
}

// Writes the content beside the file and renames it over it; the new file has mode 0600.
bool replaceFile(const std::string &path, const std::string &content)
{
    QByteArray target = localName(path);
    QByteArray pattern = target + ".XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0 && writeWhole(fd, content) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(pattern.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(pattern.constData());
    return ok;
}

// Says which key is missing and where the file is, on screen and in the log, so that whoever
// installs the scanner knows which line to add to which file.
[[noreturn]] void notConfigured(std::string_view name, const std::string &path)
{
    const std::string fullPath = fromQt(QFileInfo(toQt(path)).absoluteFilePath());
    SAVELOG(Value("Falta la clave "_ansi + std::string(name) + " en el archivo de claves " + fullPath));
    throw ErrorObject("KEYFILE", 0,
                      "La instalación no está configurada: falta la clave "_ansi + std::string(name) +
                          " en el archivo " + fullPath + ".",
                      "KEYFILE");
}

}  // namespace

void InstallationKeys::logOnce(const std::string &errorText, const std::string &line)
{
    static std::mutex guard;
    static std::string lastLogged;
    const std::lock_guard<std::mutex> lock(guard);
    if (errorText == lastLogged)
        return;
    lastLogged = errorText;
    if (!line.empty())
        SAVELOG(Value(line));
}

bool InstallationKeys::isLocalOnly(std::string_view name)
{
    for (const char *local : localOnlyNames) {
        if (sameName(local, name))
            return true;
    }
    return false;
}

KeyFile::KeyFile(std::string path) : m_path(std::move(path)) {}

KeyFile KeyFile::inProgramFolder()
{
    return KeyFile(programFolder() + "/" + InstallationKeys::fileName);
}

std::optional<std::string> KeyFile::find(std::string_view name) const
{
    return findIn(readAll(m_path), name);
}

bool KeyFile::ensureLocalKeys() const
{
    QByteArray target = localName(m_path);
    // Refused before it is opened: opening some devices already does something, and what
    // cannot be read is never written over.
    readAll(m_path);
    // The file itself is the lock, so that two programs starting together agree on one
    // value; it is read again once the lock is held.
    int fd = ::open(target.constData(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct Unlock
    {
        int fd;
        ~Unlock()
        {
            ::flock(fd, LOCK_UN);
            ::close(fd);
        }
    } unlock{fd};
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    std::string content = readAll(m_path);
    std::string added;
    for (const char *name : localOnlyNames) {
        if (!findIn(content, name))
            added += std::string(name) + "=" + randomPassword(InstallationKeys::generatedLength) + "\n";
    }
    if (added.empty())
        return true;
    if (!content.empty() && content.back() != '\n')
        content += content.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    return replaceFile(m_path, content + added);
}

std::string KeyFile::value(std::string_view name) const
{
    std::optional<std::string> found = find(name);
    if (!found && InstallationKeys::isLocalOnly(name) && ensureLocalKeys())
        found = find(name);
    if (!found)
        notConfigured(name, m_path);
    return *found;
}

std::string installationKey(std::string_view name)
{
    return KeyFile::inProgramFolder().value(name);
}
