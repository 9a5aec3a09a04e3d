#include "data/LockedSQLiteDataSource.h"

#include "common/Ansi.h"
#include "common/PathProcs.h"

#include <QFileInfo>

#include <cerrno>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string userName(uid_t uid)
{
    if (const passwd *entry = ::getpwuid(uid))
        return entry->pw_name;
    return std::to_string(uid);
}

}  // namespace

std::string unreadableDatabaseText(const std::string &path)
{
    const std::string fullPath = fromQt(QFileInfo(toQt(path)).absoluteFilePath());
    const std::string user = userName(::geteuid());
    std::string owner;
    struct stat info {};
    if (::stat(systemFileName(path).constData(), &info) == 0 && info.st_uid != ::geteuid())
        owner = " (es de "_ansi + userName(info.st_uid) + ")";
    return "No se puede abrir la base de datos: el usuario "_ansi + user + " no tiene permiso para leer el archivo " +
           fullPath + owner +
           ".\r\n\r\nPida a quien administra el equipo que devuelva el archivo a este usuario, por ejemplo con "
           "«chown "_ansi +
           user + " " + fullPath + "», y vuelva a abrir el programa."_ansi;
}

TLockedSQLiteDataSource::~TLockedSQLiteDataSource()
{
    // The connection ends before the lock goes.
    TSQLiteDataSource::Disconnect();
}

bool TLockedSQLiteDataSource::Connect()
{
    if (Connected())
        Disconnect();
    // An existing file is locked before it is opened, so a file under rebuild is not even
    // opened; a missing one only exists once the connection has created it.
    const bool existed = ::access(cConnect.c_str(), F_OK) == 0;
    if (existed && !m_lock.lockShared(cConnect)) {
        // A file this user may not read is no database being rebuilt.
        if (m_lock.openError() == EACCES || m_lock.openError() == EPERM)
            return NewError(unreadableDatabaseText(cConnect), SQLITE_PERM, "Connect( '" + cConnect + "' )");
        return NewError(LockedSourceWords::beingRebuiltText, SQLITE_BUSY, "Connect( '" + cConnect + "' )");
    }
    if (!TSQLiteDataSource::Connect()) {
        m_lock.release();
        return false;
    }
    if (existed || m_lock.lockShared(cConnect))
        return true;
    TSQLiteDataSource::Disconnect();
    return NewError(LockedSourceWords::beingRebuiltText, SQLITE_BUSY, "Connect( '" + cConnect + "' )");
}

bool TLockedSQLiteDataSource::Disconnect()
{
    const bool wasConnected = TSQLiteDataSource::Disconnect();
    m_lock.release();
    return wasConnected;
}
