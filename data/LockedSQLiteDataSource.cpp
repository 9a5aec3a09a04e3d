#include "data/LockedSQLiteDataSource.h"

#include <unistd.h>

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
    if (existed && !m_lock.lockShared(cConnect))
        return NewError(LockedSourceWords::beingRebuiltText, SQLITE_BUSY, "Connect( '" + cConnect + "' )");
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
