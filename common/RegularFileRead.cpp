#include "common/RegularFileRead.h"

#include "common/AnsiLiteral.h"
#include "common/PathProcs.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

RegularFileRead refused(std::string message)
{
    RegularFileRead result;
    result.outcome = RegularFileRead::Outcome::Refused;
    result.message = std::move(message);
    return result;
}

RegularFileRead notRegular(const std::string &path)
{
    return refused("El archivo \"" + path + "\" no es un archivo normal: no se lee.");
}

RegularFileRead tooLarge(const std::string &path, size_t limit)
{
    return refused("El archivo \"" + path + "\" es demasiado grande: no se leen archivos de más de "_ansi +
                   std::to_string(limit / 1024) + " KB.");
}

// Closes the descriptor however the read ends.
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

RegularFileRead readRegularFile(const std::string &path, size_t limit)
{
    return readRegularFileStart(path, limit, limit);
}

RegularFileRead readRegularFileStart(const std::string &path, size_t limit, size_t length)
{
    length = std::min(length, limit);
    const QByteArray name = QFile::encodeName(nativePath(path));
    struct stat status {};
    if (::stat(name.constData(), &status) != 0)
        return {};
    // Looked at before opening: opening some devices already does something.
    if (!S_ISREG(status.st_mode))
        return notRegular(path);
    // Not blocking, in case a FIFO took the file's place since.
    const Descriptor file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0)
        return {};
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return notRegular(path);
    if (size_t(status.st_size) > limit)
        return tooLarge(path, limit);
    RegularFileRead result;
    result.bytes.reserve(std::min(size_t(status.st_size), length));
    char block[65536];
    size_t total = 0;
    // A whole read goes one byte past the limit, to see a file that grew meanwhile.
    const size_t wanted = length < limit ? length : limit + 1;
    while (total < wanted) {
        const ssize_t got = ::read(file.fd, block, std::min(sizeof block, wanted - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {};
        if (got == 0)
            break;
        result.bytes.append(block, size_t(got));
        total += size_t(got);
    }
    if (total > limit)  // it grew while being read
        return tooLarge(path, limit);
    result.outcome = RegularFileRead::Outcome::Read;
    return result;
}
