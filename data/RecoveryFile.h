#pragma once
// The document recovery store's file: an encrypted SQLite file in the user's private
// temporary folder, one per running instance of the program. An instance marks the file
// as its own by holding an exclusive lock on a lock file beside it; the lock goes with the
// process, so a file whose lock can be taken belongs to nobody: its program died.
//
//   <registered name><company code><counter>.mrec   the store ("" for the first instance,
//   <registered name><company code><counter>.lock   then "1", "2", ...) and its lock file
//
// The password is the installation key RecoveryPassword (made at first use).
#include "data/FileLock.h"

#include <memory>
#include <string>
#include <vector>

class TSQLiteDataSource;

namespace RecoveryWords {
inline constexpr const char *extension = ".mrec";
inline constexpr const char *lockExtension = ".lock";
// Table names of the store: its documents and the rows of grid 1, 2 and 3.
inline constexpr const char *documentsTable = "TempDocs";
inline constexpr const char *linesTable = "TempLineas";  // + "", "2", "3"
inline constexpr int valueColumns = 32;
inline constexpr int keyColumns = 5;
}  // namespace RecoveryWords

// One instance's claim on a store file.
class RecoveryFile
{
public:
    // folder: where the stores lie (the private temporary folder when empty); baseName: the
    // registered name and the company code.
    RecoveryFile(std::string folder = {}, std::string baseName = {});

    // The claimed path, empty while none is claimed.
    const std::string &path() const { return m_path; }
    // Claims the first free name (counter "", "1", ...) that no file holds yet.
    std::string claimNew();
    // The orphaned stores of this program and company, each already locked for this
    // instance; the caller adopts one (adopt) or erases them (FileLock::release(true) and
    // the file).
    struct Orphan
    {
        std::string path;
        std::unique_ptr<FileLock> lock;
    };
    std::vector<Orphan> findOrphans() const;
    // Makes an orphan this instance's store.
    void adopt(Orphan orphan);
    // Erases the claimed store and its lock file; nothing is claimed afterwards.
    void erase();

    static std::string lockPathOf(const std::string &storePath);
    static void eraseOrphan(Orphan &orphan);

private:
    std::string folder() const;
    std::string baseName() const;

    std::string m_folder;
    std::string m_baseName;
    std::string m_path;
    std::unique_ptr<FileLock> m_lock;
};

// This run's claim (the store of the forms of this program).
RecoveryFile &recoveryFile();

// The path of this instance's store: without an argument the remembered one (possibly
// empty); with find true the first orphan found is adopted (empty when none); with find
// false a free name is claimed (the remembered one when there is one).
std::string DB_TEMP();
std::string DB_TEMP(bool find);
// Erases this instance's store, if it has one.
void TEMPDELETE();

// Opens a store file under the recovery password and makes its tables when it has none.
// Raises an ErrorObject when it cannot be opened.
std::shared_ptr<TSQLiteDataSource> openRecoveryStore(const std::string &path);
