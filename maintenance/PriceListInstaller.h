#pragma once
// Installs a downloaded price-list archive: the archive's database entry (its name
// compared in upper case) is unpacked in chunks next to the price-list database, its size
// and CRC checked, the database itself checked (checkPriceListFile, always: whoever calls,
// a file that does not pass is never installed), and only then put in place of the old
// database in one step; the old one stays beside it as the backup. Any failure leaves the
// old database as it was.
#include <cstdint>
#include <functional>
#include <string>

struct PriceListInstall
{
    std::string folder;  // the program folder
    std::string downloadName;
    std::string archiveName;
    std::string entryName;  // also the database's file name
    int64_t maxSize = int64_t(1) << 30;
    std::string backupName;  // the replaced database; empty: none kept
    std::function<void()> closeOpenDatabase;  // run before the old database is replaced
    std::string password;  // the price-list password the database must open with
};

// The fixed names of the program, the configured size limit and the price-list password of
// the program folder's key file (empty when the key is missing: nothing is installed then).
PriceListInstall defaultPriceListInstall();

struct InstallResult
{
    bool installed = false;
    std::string error;  // cError: what went wrong, in Spanish
    int systemError = 0;  // nError: the operating system's error number, when there is one
};

InstallResult installPriceList(const PriceListInstall &install);

inline constexpr unsigned unpackChunkSize = 524288;
