/*
 * Layers an SQLite file layer over the default one, registering one layer per connection, so that
 * named files under a key have every stored byte XORed with a key stream from a 4096-byte table
 * that AES builds from a password; temporary files pass through unchanged. EncVfsRegister copies
 * the default layer, swaps in the enc* operations and opens the database through it. encOpen then
 * places an EncFile record in front of the default layer's own file record and decides for each
 * file whether the connection's table applies. EncSetKey and EncRekey change the table afterwards.
 * The latter rewrites every named file after saving a copy of each database file beside it, and
 * recoverInterruptedRekey puts that copy back on the next open if the process stopped midway. One
 * recursive mutex guards the list of connection states and each state's list of open files.
 */
#include "data/EncVfs.h"

#include "common/PathProcs.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

// Prefix of the name of each connection's file layer (7 characters + 8 hex digits).
constexpr char vfsPrefix[] = "MvxCrpt";
// The default layer moves at most 128 KiB per call, so whole files go in 64 KiB pieces.
constexpr size_t rekeyChunk = 65536;
// Compared case-insensitively against a file's first 16 bytes, terminator included, to tell
// whether the header decodes under a given table.
constexpr char headerText[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', 0};

using TablePtr = std::shared_ptr<const EncKeyTable>;

struct ConnState;

// What SQLite holds for each open file: our record, then the default layer's own.
struct EncFile
{
    sqlite3_file base;  // first: SQLite passes this pointer to the methods
    // The default layer's file record, in the same SQLite-owned block at realOffset bytes after
    // this record; encClose closes it only if its pMethods was set.
    sqlite3_file *real = nullptr;
    // Owning connection; encClose removes this record from that connection's files list.
    ConnState *conn = nullptr;
    // Key table in force for this file, where null means bytes pass unchanged; it is shared, so a
    // table replaced on the state stays alive for files still holding it.
    TablePtr table;
    // The SQLite open flags, used to pick out main database, journal and log files.
    int flags = 0;
    // Empty for SQLite's unnamed temporary files, which is how the key-setting and re-keying code
    // skips them.
    std::string name;
    // A main database file whose header reads neither plain nor under the key in force:
    // its journal and write-ahead log must stay untouched until the right key comes.
    bool undecodable = false;
};

// EncFile's size rounded up to a multiple of 16; for example, a size of 100 gives (100 + 15) & ~15
// = 112. EncVfsRegister adds it to the default szOsFile so that both records fit in SQLite's
// block.
constexpr size_t realOffset = (sizeof(EncFile) + 15) & ~size_t(15);

// One per connection opened through EncVfsRegister, owning that connection's registered layer
// until EncVfsClose or a failed open releases it.
struct ConnState
{
    sqlite3_vfs vfs;  // first: SQLite passes this pointer to the layer's operations
    // Unique among live states, since EncVfsRegister takes the highest number in use plus one.
    uint32_t number = 0;
    // Storage behind vfs.zName, so it must live as long as the layer is registered.
    std::string name;
    // Table handed to named files opened from now on; null means they are read and written
    // unchanged.
    TablePtr table;
    std::vector<EncFile *> files;  // in opening order
    // Set only after sqlite3_open_v2 succeeds, so stateOfDb cannot find a connection that is still
    // opening.
    sqlite3 *db = nullptr;
};

// Guards states(), each state's files list and each state's table; plain file reads and writes run
// without it.
std::recursive_mutex &stateMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::vector<ConnState *> &states()
{
    static std::vector<ConnState *> list;
    return list;
}

sqlite3_vfs *rootVfs()
{
    // Looked up once, at the first call, and used for every forwarded operation from then on.
    static sqlite3_vfs *root = sqlite3_vfs_find(nullptr);
    return root;
}

ConnState *stateOf(sqlite3_vfs *vfs)
{
    // Works because vfs is ConnState's first member and every layer registered here is embedded in
    // a ConnState.
    return reinterpret_cast<ConnState *>(vfs);
}

ConnState *stateOfDb(sqlite3 *db)
{
    for (ConnState *state : states())
        if (state->db == db)
            return state;
    return nullptr;
}

// Returns null when the password is refused or the table cannot be built, so callers then get a
// layer that stores bytes unchanged.
TablePtr makeTable(const char *password, int length)
{
    auto table = std::make_shared<EncKeyTable>();
    if (!EncBuildKeyTable(password, length, *table))
        return {};
    return table;
}

bool headerMatches(const unsigned char bytes[16])
{
    for (int k = 0; k < 16; ++k) {
        unsigned char a = bytes[k], b = static_cast<unsigned char>(headerText[k]);
        // Letters A to Z are folded to lower case on both sides, so a header that differs from
        // headerText only in letter case still matches.
        if (a >= 'A' && a <= 'Z')
            a = static_cast<unsigned char>(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = static_cast<unsigned char>(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

sqlite3_int64 realSize(EncFile *file)
{
    sqlite3_int64 size = 0;
    // A failed size query gives -1; callers either treat it as failure or, through a size > 0
    // test, as an empty file.
    if (file->real->pMethods->xFileSize(file->real, &size) != SQLITE_OK)
        return -1;
    return size;
}

// Whether the file's first 16 bytes read as the database header under the table.
bool headerReadsUnder(EncFile *file, const EncKeyTable *table)
{
    unsigned char bytes[16] = {};
    // A file shorter than 16 bytes fails the read and so counts as no match. A null table tests
    // the header as stored.
    if (file->real->pMethods->xRead(file->real, bytes, 16, 0) != SQLITE_OK)
        return false;
    if (table)
        EncApplyKeyStream(*table, bytes, 16, 0);
    return headerMatches(bytes);
}

// --- Interrupted re-key: the copy aside is put back before anyone reads the file ---

std::string rekeyBackupName(const std::string &name)
{
    // A database named a.db keeps its pre-re-key copy as a.db-rekey, first written as
    // a.db-rekey.tmp and renamed once complete.
    return name + "-rekey";
}

void syncFolderOf(const std::string &path)
{
    // Finds the folder to sync after a rename or unlink: '/x/a.db' gives '/x', 'a.db' gives '.',
    // and '/a.db' gives an empty prefix and then '/'.
    std::string folder = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
    if (folder.empty())
        folder = path.find('/') == 0 ? "/" : ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Copies from start to end in 64 KiB pieces, retrying partial writes, then cuts the target to the
// copied length so a longer target loses its tail, and syncs it; any failing step returns false.
bool copyWholeFile(int from, int to)
{
    std::vector<char> buffer(rekeyChunk);
    off_t offset = 0;
    for (;;) {
        ssize_t n = ::pread(from, buffer.data(), buffer.size(), offset);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::pwrite(to, buffer.data() + done, size_t(n - done), offset + done);
            if (w <= 0)
                return false;
            done += w;
        }
        offset += n;
    }
    return ::ftruncate(to, offset) == 0 && ::fsync(to) == 0;
}

// Runs before a main database file is opened. A leftover copy is acted on only if its lock can be
// taken, because writeBackup holds an exclusive lock for the whole re-key.
void recoverInterruptedRekey(const std::string &name)
{
    const std::string temporary = rekeyBackupName(name) + ".tmp";
    int fd = ::open(temporary.c_str(), O_RDWR);
    if (fd >= 0) {
        // An unfinished copy: the rewrite had not started, the database is whole.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(temporary.c_str());
        ::close(fd);
    }
    const std::string backup = rekeyBackupName(name);
    fd = ::open(backup.c_str(), O_RDWR);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {  // a re-key under way elsewhere
        ::close(fd);
        return;
    }
    int target = ::open(name.c_str(), O_RDWR);
    if (target >= 0) {
        // The complete copy holds the database as it was under the old key. It is deleted only
        // after being written back, so a failed copy-back leaves it for the next open to retry.
        if (copyWholeFile(fd, target)) {
            ::unlink(backup.c_str());
            syncFolderOf(name);
        }
        ::close(target);
    }
    ::close(fd);
}

// --- File operations ----------------------------------------------------------

EncFile *encFile(sqlite3_file *file)
{
    return reinterpret_cast<EncFile *>(file);
}

// Drops the record from its connection's list before closing the default layer's file, then runs
// the destructor in place; SQLite owns the memory, so nothing is freed here.
int encClose(sqlite3_file *file)
{
    EncFile *f = encFile(file);
    int rc = SQLITE_OK;
    {
        std::lock_guard lock(stateMutex());
        auto &files = f->conn->files;
        files.erase(std::remove(files.begin(), files.end(), f), files.end());
    }
    if (f->real->pMethods)
        rc = f->real->pMethods->xClose(f->real);
    f->~EncFile();
    return rc;
}

int encRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    EncFile *f = encFile(file);
    int rc = f->real->pMethods->xRead(f->real, buffer, amount, offset);
    // Temporary files, null buffers and empty reads come back exactly as the default layer
    // produced them.
    if (!f->table || !buffer || amount <= 0)
        return rc;
    size_t valid = size_t(amount);
    if (rc == SQLITE_IOERR_SHORT_READ) {
        // Only the bytes that exist are under the key; the zero-filled rest stays zero.
        sqlite3_int64 size = realSize(f);
        // Example: a 10-byte file read for 16 bytes at offset 4 gives size 10, so valid = min(6,
        // 16) = 6.
        valid = size > offset ? size_t(std::min<sqlite3_int64>(size - offset, amount)) : 0;
    } else if (rc != SQLITE_OK) {
        return rc;
    }
    // XORing the same stream at the same offset that encWrite used restores the original bytes.
    EncApplyKeyStream(*f->table, static_cast<unsigned char *>(buffer), valid, uint64_t(offset));
    return rc;
}

int encWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    EncFile *f = encFile(file);
    if (!f->table || !buffer || amount <= 0)
        return f->real->pMethods->xWrite(f->real, buffer, amount, offset);
    // The caller's page buffer is never changed; the scratch copy is reused per thread.
    thread_local std::vector<unsigned char> scratch;
    // A failed allocation is reported as an out-of-memory I/O error instead of an exception thrown
    // through SQLite's C code.
    try {
        if (scratch.size() < size_t(amount))
            scratch.resize(size_t(amount));
    } catch (const std::bad_alloc &) {
        return SQLITE_IOERR_NOMEM;
    }
    std::memcpy(scratch.data(), buffer, size_t(amount));
    EncApplyKeyStream(*f->table, scratch.data(), size_t(amount), uint64_t(offset));
    return f->real->pMethods->xWrite(f->real, scratch.data(), amount, offset);
}

// This and the operations down to encShmUnmap pass straight to the default layer, since the key
// stream changes byte values but no sizes or positions.
int encTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    EncFile *f = encFile(file);
    return f->real->pMethods->xTruncate(f->real, size);
}

int encSync(sqlite3_file *file, int flags)
{
    EncFile *f = encFile(file);
    return f->real->pMethods->xSync(f->real, flags);
}

int encFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    EncFile *f = encFile(file);
    return f->real->pMethods->xFileSize(f->real, size);
}

int encLock(sqlite3_file *file, int level)
{
    EncFile *f = encFile(file);
    return f->real->pMethods->xLock(f->real, level);
}

int encUnlock(sqlite3_file *file, int level)
{
    EncFile *f = encFile(file);
    return f->real->pMethods->xUnlock(f->real, level);
}

int encCheckReservedLock(sqlite3_file *file, int *result)
{
    EncFile *f = encFile(file);
    return f->real->pMethods->xCheckReservedLock(f->real, result);
}

int encFileControl(sqlite3_file *file, int op, void *arg)
{
    EncFile *f = encFile(file);
    return f->real->pMethods->xFileControl(f->real, op, arg);
}

int encSectorSize(sqlite3_file *file)
{
    EncFile *f = encFile(file);
    return f->real->pMethods->xSectorSize(f->real);
}

int encDeviceCharacteristics(sqlite3_file *file)
{
    EncFile *f = encFile(file);
    return f->real->pMethods->xDeviceCharacteristics(f->real);
}

int encShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **pointer)
{
    EncFile *f = encFile(file);
    return f->real->pMethods->xShmMap(f->real, region, size, extend, pointer);
}

int encShmLock(sqlite3_file *file, int offset, int n, int flags)
{
    EncFile *f = encFile(file);
    return f->real->pMethods->xShmLock(f->real, offset, n, flags);
}

void encShmBarrier(sqlite3_file *file)
{
    EncFile *f = encFile(file);
    f->real->pMethods->xShmBarrier(f->real);
}

int encShmUnmap(sqlite3_file *file, int deleteFlag)
{
    EncFile *f = encFile(file);
    return f->real->pMethods->xShmUnmap(f->real, deleteFlag);
}

// Memory-mapped pages would reach SQLite without passing the key stream; SQLite reads
// through xRead whenever no page is handed out.
int encFetch(sqlite3_file *, sqlite3_int64, int, void **pointer)
{
    *pointer = nullptr;
    return SQLITE_OK;
}

int encUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *pointer)
{
    EncFile *f = encFile(file);
    // Forwarded only when the default layer's method table is version 3 or later, where xUnfetch
    // exists.
    if (f->real->pMethods->iVersion < 3)
        return SQLITE_OK;
    return f->real->pMethods->xUnfetch(f->real, offset, pointer);
}

// Version 3, so SQLite calls encFetch, whose null page makes it fall back to encRead.
const sqlite3_io_methods encMethods = {
    3,
    encClose,
    encRead,
    encWrite,
    encTruncate,
    encSync,
    encFileSize,
    encLock,
    encUnlock,
    encCheckReservedLock,
    encFileControl,
    encSectorSize,
    encDeviceCharacteristics,
    encShmMap,
    encShmLock,
    encShmBarrier,
    encShmUnmap,
    encFetch,
    encUnfetch,
};

// --- File layer operations ----------------------------------------------------

EncFile *undecodableMainFor(ConnState *state, const char *name)
{
    // Maps a journal or log name to the record of its main database when that database is open on
    // this connection and undecodable, so 'a.db-wal' looks for 'a.db'. A name no longer than the
    // suffix never matches. Callers hold the state mutex.
    if (!name)
        return nullptr;
    std::string n = name;
    for (const char *suffix : {"-journal", "-wal"}) {
        const size_t len = std::strlen(suffix);
        if (n.size() > len && n.compare(n.size() - len, len, suffix) == 0) {
            const std::string main = n.substr(0, n.size() - len);
            for (EncFile *f : state->files)
                if ((f->flags & SQLITE_OPEN_MAIN_DB) && f->undecodable && f->name == main)
                    return f;
        }
    }
    return nullptr;
}

int encOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    ConnState *state = stateOf(vfs);
    sqlite3_vfs *root = rootVfs();
    const bool named = name && *name;
    {
        std::lock_guard lock(stateMutex());
        // The journal or log of a database that this connection cannot read yet would
        // be misread as garbage and thrown away; it waits for the right key.
        if (named && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) && undecodableMainFor(state, name))
            return SQLITE_CANTOPEN;
    }
    // Runs before the default open, so SQLite never reads a database left half re-keyed.
    if (named && (flags & SQLITE_OPEN_MAIN_DB))
        recoverInterruptedRekey(name);

    // Builds the record in place at the start of SQLite's block; the default layer's record
    // follows at realOffset and is zeroed before its open.
    EncFile *f = new (file) EncFile;
    f->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + realOffset);
    std::memset(f->real, 0, size_t(root->szOsFile));
    f->conn = state;
    f->flags = flags;
    int rc = root->xOpen(root, name, f->real, flags, outFlags);
    // With pMethods null SQLite does not call encClose, so the record is destroyed here.
    if (rc != SQLITE_OK) {
        f->~EncFile();
        file->pMethods = nullptr;
        return rc;
    }
    file->pMethods = &encMethods;
    std::lock_guard lock(stateMutex());
    if (!named) {
        // SQLite's temporary files are never under the key.
        state->files.push_back(f);
        return rc;
    }
    f->name = name;
    f->table = state->table;
    state->files.push_back(f);
    // A database with content keeps the key only if its header decodes under it. Otherwise it is
    // read unchanged, and if its header is not plain either it is marked undecodable. An empty new
    // database takes the key as is.
    if ((flags & SQLITE_OPEN_MAIN_DB) && realSize(f) > 0) {
        if (!(f->table && headerReadsUnder(f, f->table.get()))) {
            f->table.reset();
            f->undecodable = !headerReadsUnder(f, nullptr);
        }
    }
    return rc;
}

int encDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return rootVfs()->xDelete(rootVfs(), name, syncDir);
}

int encAccess(sqlite3_vfs *vfs, const char *name, int flags, int *result)
{
    {
        std::lock_guard lock(stateMutex());
        // Reports a waiting journal or log as absent, so SQLite does not treat it as hot and roll
        // it into a database it cannot read.
        if (undecodableMainFor(stateOf(vfs), name)) {
            *result = 0;
            return SQLITE_OK;
        }
    }
    return rootVfs()->xAccess(rootVfs(), name, flags, result);
}

int encFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return rootVfs()->xFullPathname(rootVfs(), name, size, out);
}

int encRandomness(sqlite3_vfs *, int size, char *out)
{
    return rootVfs()->xRandomness(rootVfs(), size, out);
}

int encSleep(sqlite3_vfs *, int microseconds)
{
    return rootVfs()->xSleep(rootVfs(), microseconds);
}

int encCurrentTime(sqlite3_vfs *, double *out)
{
    return rootVfs()->xCurrentTime(rootVfs(), out);
}

int encGetLastError(sqlite3_vfs *, int size, char *out)
{
    // A default layer may lack this method; 0 then means no error text.
    return rootVfs()->xGetLastError ? rootVfs()->xGetLastError(rootVfs(), size, out) : 0;
}

int encCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return rootVfs()->xCurrentTimeInt64(rootVfs(), out);
}

// Callers hold the state mutex, and no open connection may still use the state.
void releaseState(ConnState *state)
{
    sqlite3_vfs_unregister(&state->vfs);
    auto &list = states();
    list.erase(std::remove(list.begin(), list.end(), state), list.end());
    delete state;
}

// --- Re-keying ----------------------------------------------------------------

struct RekeyBackup
{
    EncFile *file = nullptr;
    std::string path;
    // Open and exclusively locked until dropBackup; -1 when nothing is held.
    int fd = -1;
};

// Copies the database's stored bytes, read raw through the default layer and so still under the
// old key, into the .tmp file. It syncs that file, then renames it, so a copy under the final name
// is complete. On failure the descriptor stays set for dropBackup to clean up.
bool writeBackup(EncFile *file, std::vector<unsigned char> &buffer, RekeyBackup &backup)
{
    backup.file = file;
    backup.path = rekeyBackupName(file->name);
    const std::string temporary = backup.path + ".tmp";
    backup.fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (backup.fd < 0)
        return false;
    // Held until the re-key is over: a locked copy is never taken for an abandoned one.
    if (::flock(backup.fd, LOCK_EX) != 0)
        return false;
    const sqlite3_int64 size = realSize(file);
    if (size < 0)
        return false;
    for (sqlite3_int64 offset = 0; offset < size;) {
        const int n = int(std::min<sqlite3_int64>(size - offset, sqlite3_int64(buffer.size())));
        if (file->real->pMethods->xRead(file->real, buffer.data(), n, offset) != SQLITE_OK)
            return false;
        for (int done = 0; done < n;) {
            ssize_t w = ::pwrite(backup.fd, buffer.data() + done, size_t(n - done), offset + done);
            if (w <= 0)
                return false;
            done += int(w);
        }
        offset += n;
    }
    if (::fsync(backup.fd) != 0 || ::rename(temporary.c_str(), backup.path.c_str()) != 0)
        return false;
    syncFolderOf(backup.path);
    return true;
}

// With restore, the saved bytes are written back over the database before both names are removed;
// without it the copy is only discarded. The lock is released when the descriptor closes, after
// the names are gone.
void dropBackup(RekeyBackup &backup, bool restore)
{
    if (backup.fd < 0)
        return;
    if (restore) {
        int target = ::open(backup.file->name.c_str(), O_RDWR | O_CLOEXEC);
        if (target >= 0) {
            copyWholeFile(backup.fd, target);
            ::close(target);
        }
    }
    ::unlink(backup.path.c_str());
    ::unlink((backup.path + ".tmp").c_str());
    syncFolderOf(backup.path);
    ::close(backup.fd);
    backup.fd = -1;
}

// Converts each piece in place by XORing with the old stream and then the new one, with a null
// table standing for no key. Old null and new set encrypts a plain file, and swapping the two
// undoes it. Ends with a full sync.
bool rewriteFile(EncFile *file, const EncKeyTable *oldTable, const EncKeyTable *newTable,
                 std::vector<unsigned char> &buffer)
{
    const sqlite3_int64 size = realSize(file);
    if (size < 0)
        return false;
    for (sqlite3_int64 offset = 0; offset < size;) {
        const int n = int(std::min<sqlite3_int64>(size - offset, sqlite3_int64(buffer.size())));
        if (file->real->pMethods->xRead(file->real, buffer.data(), n, offset) != SQLITE_OK)
            return false;
        if (oldTable)
            EncApplyKeyStream(*oldTable, buffer.data(), size_t(n), uint64_t(offset));
        if (newTable)
            EncApplyKeyStream(*newTable, buffer.data(), size_t(n), uint64_t(offset));
        if (file->real->pMethods->xWrite(file->real, buffer.data(), n, offset) != SQLITE_OK)
            return false;
        offset += n;
    }
    return file->real->pMethods->xSync(file->real, SQLITE_SYNC_FULL) == SQLITE_OK;
}

}  // namespace

// Repeats or cuts the password to 32 bytes ('abc' gives abcabc…ab). It then encrypts 256
// sixteen-byte blocks, block b filled with the byte b, with AES-256 in ECB mode without padding,
// which yields exactly 4096 table bytes. A null, empty or zero-length password is refused, and the
// key copy is wiped before returning.
bool EncBuildKeyTable(const char *password, int length, EncKeyTable &table)
{
    if (!password || length <= 0 || password[0] == 0)
        return false;
    unsigned char key[32];
    for (int i = 0; i < 32; ++i)
        key[i] = static_cast<unsigned char>(password[i % length]);
    unsigned char plain[4096];
    for (int block = 0; block < 256; ++block)
        std::memset(plain + block * 16, block, 16);
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int outLength = 0;
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key, nullptr) == 1 &&
              EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
              EVP_EncryptUpdate(ctx, table.data(), &outLength, plain, int(sizeof plain)) == 1 &&
              outLength == 4096;
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key, sizeof key);
    return ok;
}

// The byte at offset o is XORed with table[o mod 4096] and with table[4095 - (o / 4096 mod 4096)].
// Work splits at 4096-byte boundaries. For 4000 bytes at offset 5000, inBlock is 904: 3192 bytes
// use table[4094], then 808 bytes from 8192 use table[4093].
void EncApplyKeyStream(const EncKeyTable &table, unsigned char *buffer, size_t amount, uint64_t offset)
{
    while (amount > 0) {
        const size_t inBlock = size_t(offset & 4095);
        const size_t n = std::min(amount, 4096 - inBlock);
        const unsigned char blockKey = table[4095 - ((offset >> 12) & 4095)];
        const unsigned char *row = table.data() + inBlock;
        for (size_t i = 0; i < n; ++i)
            buffer[i] ^= row[i] ^ blockKey;
        buffer += n;
        amount -= n;
        offset += n;
    }
}

// Creates and registers a fresh non-default layer for one connection, then opens path through it
// for reading and writing, creating the file if missing. On failure the handle is closed, the
// layer unregistered and the error returned with *db left null.
int EncVfsRegister(const std::string &path, sqlite3 **db)
{
    *db = nullptr;
    sqlite3_initialize();
    sqlite3_vfs *root = rootVfs();
    auto *state = new ConnState;
    {
        std::lock_guard lock(stateMutex());
        uint32_t highest = 0;
        for (ConnState *s : states())
            highest = std::max(highest, s->number);
        // With layers 1 and 3 live the next is 4, so numbers freed below the highest are not
        // reused while a higher one lives.
        state->number = highest + 1;
        char name[32];
        std::snprintf(name, sizeof name, "%s%08X", vfsPrefix, state->number);
        state->name = name;
        // Starts from a copy of the default layer, so fields not set below, such as mxPathname,
        // keep the default's values.
        state->vfs = *root;
        state->vfs.szOsFile = int(realOffset) + root->szOsFile;
        state->vfs.pNext = nullptr;
        state->vfs.zName = state->name.c_str();
        state->vfs.pAppData = state;
        state->vfs.xOpen = encOpen;
        state->vfs.xDelete = encDelete;
        state->vfs.xAccess = encAccess;
        state->vfs.xFullPathname = encFullPathname;
        state->vfs.xRandomness = encRandomness;
        state->vfs.xSleep = encSleep;
        state->vfs.xCurrentTime = encCurrentTime;
        state->vfs.xGetLastError = encGetLastError;
        // xCurrentTimeInt64 exists only from version 2 of the structure on.
        if (state->vfs.iVersion >= 2)
            state->vfs.xCurrentTimeInt64 = encCurrentTimeInt64;
        states().push_back(state);
        sqlite3_vfs_register(&state->vfs, 0);
    }
    sqlite3 *handle = nullptr;
    // The program's file names are Windows-1252; the system's are in its own encoding.
    int rc = sqlite3_open_v2(systemFileName(path).constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             state->name.c_str());
    std::lock_guard lock(stateMutex());
    if (rc != SQLITE_OK) {
        sqlite3_close(handle);
        releaseState(state);
        return rc;
    }
    state->db = handle;
    *db = handle;
    return rc;
}

int EncVfsClose(sqlite3 *db)
{
    if (!db)
        return SQLITE_OK;
    // If SQLite refuses to close, for instance with statements still open, the layer stays
    // registered and the call may be retried.
    int rc = sqlite3_close(db);
    if (rc != SQLITE_OK)
        return rc;
    std::lock_guard lock(stateMutex());
    if (ConnState *state = stateOfDb(db))
        releaseState(state);
    return rc;
}

// Sets the key a connection reads with. The table goes to the state and to the first named main
// database file. If that file has content whose header does not decode, the key is withdrawn,
// false is returned and the file reads unchanged. Only on success do the other named files receive
// it. With no main file open yet, the table waits for later opens.
bool EncSetKey(sqlite3 *db, const char *password, int length)
{
    std::lock_guard lock(stateMutex());
    ConnState *state = stateOfDb(db);
    if (!state)
        return false;
    TablePtr table = makeTable(password, length);
    state->table = table;
    EncFile *main = nullptr;
    for (EncFile *f : state->files)
        if (!f->name.empty() && (f->flags & SQLITE_OPEN_MAIN_DB)) {
            main = f;
            break;
        }
    if (!main)
        return true;
    main->table = table;
    if (realSize(main) > 0 && !headerReadsUnder(main, table.get())) {
        state->table.reset();
        main->table.reset();
        main->undecodable = !headerReadsUnder(main, nullptr);
        return false;
    }
    main->undecodable = false;
    for (EncFile *f : state->files)
        if (f != main && !f->name.empty())
            f->table = table;
    return true;
}

// Re-encrypts every named file under a new password, or stores them plain if the password yields
// no table. It folds the log in and takes an exclusive transaction, stopping if a log still holds
// data. It then copies each non-empty database file aside and rewrites each file, and finally
// either swaps the tables or undoes the work.
bool EncRekey(sqlite3 *db, const char *password, int length)
{
    std::unique_lock lock(stateMutex());
    ConnState *state = stateOfDb(db);
    if (!state)
        return false;
    std::vector<unsigned char> buffer;
    try {
        buffer.resize(rekeyChunk);
    } catch (const std::bad_alloc &) {
        return false;
    }
    TablePtr newTable = makeTable(password, length);
    // A write-ahead log is folded into the database first, so only database files
    // carry data while they are rewritten.
    lock.unlock();
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    lock.lock();

    std::vector<EncFile *> files;
    for (EncFile *f : state->files)
        if (!f->name.empty())
            files.push_back(f);
    bool ok = true;
    for (EncFile *f : files)
        if ((f->flags & SQLITE_OPEN_WAL) && realSize(f) > 0)
            ok = false;  // readers kept the log from being folded in: try again later

    std::vector<RekeyBackup> backups;
    for (EncFile *f : files) {
        if (!ok)
            break;
        if ((f->flags & SQLITE_OPEN_MAIN_DB) && realSize(f) > 0) {
            backups.emplace_back();
            ok = writeBackup(f, buffer, backups.back());
        }
    }
    size_t rewritten = 0;
    // Copies are restored only when every copy was completed; if copying failed, no file was
    // rewritten.
    const bool copiesTaken = ok;
    for (EncFile *f : files) {
        if (!ok)
            break;
        // Each file goes from the table it currently has, which may be null, to the new one.
        ok = rewriteFile(f, f->table.get(), newTable.get(), buffer);
        if (ok)
            ++rewritten;
    }
    if (ok) {
        state->table = newTable;
        for (EncFile *f : files) {
            f->table = newTable;
            f->undecodable = false;
        }
        for (RekeyBackup &b : backups)
            dropBackup(b, false);
    } else {
        // Back to the old key everywhere: database files from their copies, the rest by
        // turning the rewritten ones back.
        for (RekeyBackup &b : backups)
            dropBackup(b, copiesTaken);
        // files keeps the rewrite order, so its first rewritten entries are the ones converted;
        // database files among them were already restored from their copies.
        for (size_t i = 0; i < rewritten; ++i)
            if (!(files[i]->flags & SQLITE_OPEN_MAIN_DB))
                rewriteFile(files[i], newTable.get(), files[i]->table.get(), buffer);
    }
    lock.unlock();
    // Ends the exclusive transaction whether or not the re-key succeeded.
    sqlite3_exec(db, "END", nullptr, nullptr, nullptr);
    return ok;
}

// Reads the whole stored main database through the default layer in 64 KiB pieces and discards the
// bytes without decoding them. The result only says whether every read succeeded, and is false for
// connections or files not opened by this layer.
bool EncReadAhead(sqlite3 *db)
{
    sqlite3_file *handle = nullptr;
    {
        std::lock_guard lock(stateMutex());
        if (!stateOfDb(db))
            return false;
    }
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &handle) != SQLITE_OK || !handle ||
        handle->pMethods != &encMethods)
        return false;
    EncFile *file = encFile(handle);
    const sqlite3_int64 size = realSize(file);
    if (size < 0)
        return false;
    std::vector<unsigned char> buffer(rekeyChunk);
    for (sqlite3_int64 offset = 0; offset < size;) {
        const int n = int(std::min<sqlite3_int64>(size - offset, sqlite3_int64(buffer.size())));
        if (file->real->pMethods->xRead(file->real, buffer.data(), n, offset) != SQLITE_OK)
            return false;
        offset += n;
    }
    return true;
}

std::string EncVfsName(sqlite3 *db)
{
    std::lock_guard lock(stateMutex());
    ConnState *state = stateOfDb(db);
    return state ? state->name : std::string();
}

// One per connection opened by EncVfsRegister and not yet closed by EncVfsClose.
int EncVfsConnectionCount()
{
    std::lock_guard lock(stateMutex());
    return int(states().size());
}
