#include "data/FileLock.h"

#include "common/PathProcs.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileLock::~FileLock()
{
    release();
}

bool FileLock::lockShared(const std::string &path)
{
    return lock(path, LOCK_SH, false);
}

bool FileLock::lockExclusive(const std::string &path, bool create)
{
    return lock(path, LOCK_EX, create);
}

bool FileLock::lock(const std::string &path, int operation, bool create)
{
    release();
    m_openError = 0;
    int fd = ::open(systemFileName(path).constData(), (create ? O_CREAT | O_RDWR : O_RDONLY) | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_openError = errno;
        return false;
    }
    if (::flock(fd, operation | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The holder before us may have erased the file between our open and our lock; a
    // lock on a file that no longer has this name protects nothing.
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) != 0 || ::stat(systemFileName(path).constData(), &named) != 0 || opened.st_ino != named.st_ino ||
        opened.st_dev != named.st_dev) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void FileLock::release(bool erase)
{
    if (m_fd < 0)
        return;
    if (erase)
        ::unlink(systemFileName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}
