#pragma once
// The company database's data source. On Linux one process can rename a database file
// that another has open, so while connected this source holds a shared advisory lock on
// its file: a rebuild by another instance, which takes the file exclusively before it
// swaps files, then refuses with its "siendo reconstruida" message instead of renaming
// the database away from under this one. Connecting while a rebuild holds the file fails.
//
// The lock has a descriptor of its own on the file, and closing any descriptor of a file
// ends every POSIX lock this process holds on it, SQLite's among them. The source closes
// it only after its own connection, so no other connection of this process should be open
// on the same file when this one disconnects.
#include "common/AnsiLiteral.h"
#include "data/FileLock.h"
#include "data/SQLiteDataSource.h"

namespace LockedSourceWords {
inline constexpr const char *beingRebuiltText =
    "No se puede abrir la base de datos.\r\n\r\n"
    "En este momento está siendo reconstruida por otro proceso o usuario."_ansi;
}

// The text of a company database that this user may not read (a file restored as another
// user, with a mode for its owner alone): names the file, its owner and this user.
std::string unreadableDatabaseText(const std::string &path);

class TLockedSQLiteDataSource : public TSQLiteDataSource
{
public:
    using TSQLiteDataSource::TSQLiteDataSource;
    ~TLockedSQLiteDataSource() override;

    bool Connect() override;
    bool Disconnect() override;
    bool holdsLock() const { return m_lock.held(); }

private:
    FileLock m_lock;
};
