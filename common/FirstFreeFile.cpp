/*
 * Claims a new file under the first unused name of a caller-built series. It tries each name in
 * turn and stops at the first that can be created, or at the first failure that is not a name
 * clash.
 */
#include "common/FirstFreeFile.h"

#include "common/PathProcs.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

std::string createFirstFreeFile(int attempts, const std::function<std::string(int attempt)> &nameFor)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::string name = nameFor(attempt);
        // O_CREAT|O_EXCL fails with EEXIST when anything, a dangling link included, already has
        // the name, so only a file made here is returned.
        const int fd = ::open(nativePath(name).toLocal8Bit().constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Only a name clash moves on to the next name; any other failure ends the search with the
        // empty text.
        if (errno != EEXIST)
            return {};
    }
    return {};
}
