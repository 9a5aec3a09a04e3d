/*
 * Recognises the engine's full-disk error in errors raised or met so far, and reports how much
 * room a folder's file system has left, so that a build can stop cleanly on a full disk.
 */
#include "data/DiskSpace.h"

#include "common/PathProcs.h"
#include "data/DataSource.h"

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <algorithm>

bool isDiskFull(const ErrorObject &error)
{
    // Masking to the low byte keeps only the primary result code, so extended codes built on
    // SQLITE_FULL also count.
    return (error.subcode & 0xFF) == SQLITE_FULL;
}

ErrorObject diskFullError(const std::string &operation)
{
    return ErrorObject("SQLITE", SQLITE_FULL, sqlite3_errstr(SQLITE_FULL), operation);
}

bool metDiskFull(const TDataSource &source)
{
    return std::any_of(source.aErrors.begin(), source.aErrors.end(), isDiskFull);
}

int64_t freeBytes(const std::string &folder)
{
    struct statvfs info
    {
    };
    if (::statvfs(systemFileName(folder).constData(), &info) != 0)
        return -1;
    // Counts only blocks open to unprivileged writers; for example, 1000 blocks of 4096 bytes give
    // 4096000.
    return int64_t(info.f_bavail) * int64_t(info.f_frsize);
}

bool silentUnlessDiskFull(const std::function<void()> &body)
{
    return protectedBlock(body, [](const ErrorObject &error) {
        if (isDiskFull(error))
            throw error;
    });
}
