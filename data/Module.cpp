/*
 * Passes the module's password to an SQLite data source, either to set its key or to encrypt its
 * file.
 */
#include "data/Module.h"

#include "data/SQLiteDataSource.h"

bool TModule::SetPassword(TDataSource *source, bool)
{
    const std::string secret = password();
    if (!source)
        return !secret.empty();
    auto *sqlite = dynamic_cast<TSQLiteDataSource *>(source);
    // A source that is not SQLite, or an empty password, is refused with nothing changed; the
    // unnamed force flag is never read.
    if (!sqlite || secret.empty())
        return false;
    sqlite->SetPassword(secret);
    return true;
}

void TModule::Encrypt(TDataSource *source)
{
    const std::string secret = password();
    if (auto *sqlite = dynamic_cast<TSQLiteDataSource *>(source); sqlite && !secret.empty())
        sqlite->Encrypt(secret);
}
