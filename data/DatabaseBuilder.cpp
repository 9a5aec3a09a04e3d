#include "data/DatabaseBuilder.h"

#include "common/PathProcs.h"
#include "common/RotatingLog.h"
#include "common/SqlErrorReport.h"
#include "common/Transform.h"
#include "data/DataSource.h"
#include "data/DiskSpace.h"
#include "data/FileLock.h"
#include "data/ModuleRegistry.h"
#include "data/PageSalvage.h"
#include "data/SQLiteDataSource.h"
#include "data/SalvageCopy.h"
#include "data/TableSql.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

BuildWindowFactory &windowFactory()
{
    static BuildWindowFactory factory;
    return factory;
}

DataSourceOpener &opener()
{
    static DataSourceOpener function;
    return function;
}

std::function<int(const char *, const char *)> &renameFunction()
{
    static std::function<int(const char *, const char *)> function = [](const char *from, const char *to) {
        return std::rename(from, to);
    };
    return function;
}

std::function<void(const char *, const std::string &)> &swapStepHook()
{
    static std::function<void(const char *, const std::string &)> hook;
    return hook;
}

void swapStep(const char *step, const std::string &file)
{
    if (swapStepHook())
        swapStepHook()(step, file);
}

bool fileExists(const std::string &path)
{
    struct stat info {};
    return ::stat(systemFileName(path).constData(), &info) == 0;
}

void eraseFile(const std::string &path)
{
    if (!fileExists(path))
        return;
    swapStep("unlink", path);
    ::unlink(systemFileName(path).constData());
}

int renameFile(const std::string &from, const std::string &to)
{
    swapStep("rename", to);
    return renameFunction()(systemFileName(from).constData(), systemFileName(to).constData());
}

// Flushes a file, or a folder's entries, to the disk.
void syncPath(const std::string &path)
{
    swapStep("sync", path);
    int fd = ::open(systemFileName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::string folderOf(const std::string &file)
{
    const size_t slash = file.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

std::string baseName(const std::string &file)
{
    const size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

std::string countText(double count)
{
    return Transform(Value(count), "@E ###,###,###");
}

std::string padded(std::string text, size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// Without a build window: the log goes to the rotating log and the build never accepts
// a partial copy of a damaged database on its own.
class HeadlessBuildWindow : public BuildWindow
{
public:
    void write(const std::string &text) override { m_log += text; }
    bool askYesNo(const std::string &) override { return false; }
    void message(const std::string &text) override { m_log += "\r\n" + text; }
    bool forcedCopyRequested() override { return false; }
    bool run(const std::function<bool(bool)> &build, bool) override
    {
        const bool result = build(false);
        SAVELOG(m_log);
        return result;
    }

private:
    std::string m_log;
};

struct BuildFiles
{
    std::string database, newCopy, backup, salvage;
};

BuildFiles filesOf(const std::string &database)
{
    return {database, NEWFILEEXT(database, "db$"), NEWFILEEXT(database, "bak"),
            NEWFILEEXT(database, BuildWords::salvageExtension)};
}

// The first "original", "original2", ... that names no file.
std::string freeOriginalName(const std::string &database)
{
    for (int n = 1;; ++n) {
        const std::string name = NEWFILEEXT(database, n == 1 ? "original" : "original" + std::to_string(n));
        if (!fileExists(name))
            return name;
    }
}

// The "original", "original2", ... that are the file itself under another name (a link).
std::vector<std::string> secondNamesOf(const std::string &database)
{
    std::vector<std::string> names;
    struct stat file {};
    if (::stat(systemFileName(database).constData(), &file) != 0)
        return names;
    for (int n = 1;; ++n) {
        const std::string name = NEWFILEEXT(database, n == 1 ? "original" : "original" + std::to_string(n));
        struct stat other {};
        if (::stat(systemFileName(name).constData(), &other) != 0)
            break;
        if (other.st_dev == file.st_dev && other.st_ino == file.st_ino)
            names.push_back(name);
    }
    return names;
}

// A second name for the file that no build erases: a link, or a copy where the file
// system has none.
bool keepOriginal(const std::string &file, const std::string &database)
{
    const std::string kept = freeOriginalName(database);
    swapStep("link", kept);
    if (::link(systemFileName(file).constData(), systemFileName(kept).constData()) == 0)
        return true;
    int from = ::open(systemFileName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return false;
    int to = ::open(systemFileName(kept).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = to >= 0;
    char buffer[65536];
    for (ssize_t n; ok && (n = ::read(from, buffer, sizeof buffer)) != 0;)
        ok = n > 0 && ::write(to, buffer, size_t(n)) == n;
    ok = ok && ::fsync(to) == 0;
    if (to >= 0)
        ::close(to);
    ::close(from);
    if (!ok)
        ::unlink(systemFileName(kept).constData());
    return ok;
}

// The tables a build gives a file, as their CREATE statements.
std::vector<DefinedTable> definedTables(const TableList &tables)
{
    std::vector<DefinedTable> defined;
    for (const TableList &list : {tables, TableList{versionDbTable(), loggingTable()}})
        for (const TableDef &table : list)
            if (!table.isDrop())
                defined.push_back(
                    {table.name, createTableSql(table.name, prepareColumns(table.name, table.columns).columns)});
    return defined;
}

int64_t fileSize(const std::string &path)
{
    struct stat info {};
    return ::stat(systemFileName(path).constData(), &info) == 0 ? int64_t(info.st_size) : 0;
}

// An amount of disk in whole KB below a megabyte, in whole MB from there, rounded down or up.
std::string diskAmountText(int64_t bytes, bool roundUp)
{
    const int64_t kilobytes = roundUp ? (bytes + 1023) >> 10 : bytes >> 10;
    if (kilobytes < 1024)
        return std::to_string(kilobytes) + " KB";
    return std::to_string(roundUp ? (kilobytes + 1023) >> 10 : kilobytes >> 10) + " MB";
}

// Whether the database's folder has room for the copies a repair writes beside it (the new
// copy, and the page-by-page copy when it reads the file so), each about the size of the
// database at most: a repair keeps what the file holds, and no more. Otherwise the console
// says how much is free and how much is needed (the build then says the disk is full).
bool roomForCopies(const BuildFiles &files, int copies, BuildConsole &console)
{
    const int64_t needed = copies * fileSize(files.database);
    const int64_t available = freeBytes(folderOf(files.database));
    if (available < 0 || available >= needed)
        return true;
    console.write(BuildWords::diskRoomText(available, needed));
    return false;
}

// Builds one file: the new copy of files.database with the given tables (and views).
// Returns whether every statement ran; allClean is cleared when a table lost rows, diskFull
// set when the disk had no room for the copy or filled up while it was written (the copy is
// then no copy at all: it goes, and nothing else is touched).
bool buildFile(const BuildFiles &files, const TableList &tables, const std::vector<NamedSql> &views,
               BuildConsole &console, bool forced, bool &allClean, bool &ended, bool &diskFull,
               const std::function<void(TDataSource &)> &finishCopy = {}, const OrphanPlacer &placeOrphans = {})
{
    // A full disk is said as such, once, by the build; any other error of a statement is
    // reported as the engine gave it.
    const auto reportError = [&diskFull](const ErrorObject &error) {
        if (isDiskFull(error))
            diskFull = true;
        else
            SQLERROR(error);
    };
    console.write(baseName(files.database) + "\r\n");
    eraseFile(files.newCopy);
    if (fileExists(files.newCopy)) {
        console.write(BuildWords::problemText);
        ended = true;
        return false;
    }
    std::unique_ptr<TDataSource> oldDb;
    std::string oldFile = files.database;
    bool salvaged = false;
    if (fileExists(files.database)) {
        oldDb = openBuildDataSource(files.database);
        // A database that cannot be read is never replaced by an empty copy.
        if (!oldDb)
            return false;
        // A repair of a file whose schema does not read, or with a table whose tree is broken
        // (which no query gets past), copies what a page-by-page read finds.
        const bool schemaSound = !forced || schemaReads(*oldDb);
        std::unique_ptr<PageSalvage> salvage;
        if (forced) {
            // The last connection folds a write-ahead log into the file before its pages are read.
            oldDb->Disconnect();
            salvage = readDamagedPages(files.database, definedTables(tables));
        }
        const bool fromPages = forced && (!schemaSound || anyTableIncomplete(*salvage));
        // A repair starts only with room for what it writes. An upgrade may need more than its
        // file, or less; where the disk fills as it writes, it stops there as a repair does.
        if (forced && !roomForCopies(files, fromPages ? 2 : 1, console)) {
            diskFull = true;
            return false;
        }
        if (fromPages) {
            oldDb.reset();
            oldFile = files.salvage;
            bool written = false;
            protectedBlock([&] { written = writeSalvageCopy(*salvage, oldFile, console, placeOrphans); },
                           reportError);
            if (!written)
                return false;
            oldDb = openBuildDataSource(oldFile);
            if (!oldDb) {
                eraseFile(oldFile);
                return false;
            }
            salvaged = true;
            allClean = false;
        } else if (forced && !oldDb->Connect()) {
            return false;
        }
    }
    std::unique_ptr<TDataSource> newDb = openBuildDataSource(files.newCopy);
    if (!newDb)
        return false;

    bool success = protectedBlock(
        [&] {
            newDb->Execute("PRAGMA synchronous = OFF");
            newDb->Execute("PRAGMA journal_mode = OFF");
            if (oldDb)
                newDb->Execute("ATTACH DATABASE ? AS DBOld", {systemFileName(oldFile).toStdString()});
            // The salvaged copy is sound: it is copied whole, not row by row.
            const bool rowByRow = forced && !salvaged;
            for (const TableDef &table : tables) {
                if (table.isDrop())
                    continue;
                if (!CREATETABLE(oldDb.get(), *newDb, table.name, table.columns, table.indexes, console, true, rowByRow))
                    allClean = false;
            }
            for (const TableDef &table : {versionDbTable(), loggingTable()}) {
                if (!CREATETABLE(oldDb.get(), *newDb, table.name, table.columns, table.indexes, console, true, rowByRow))
                    allClean = false;
            }
            for (const NamedSql &view : views)
                newDb->Execute(view.sql);
        },
        reportError);

    if (success && oldDb && oldDb->File("sqlite_sequence")) {
        // Numbers handed out before stay used: the copied sequences do not fall back.
        silentBlock([&] {
            newDb->Execute("INSERT INTO sqlite_sequence(name,seq) SELECT o.name,o.seq FROM DBOld.sqlite_sequence o"
                           " WHERE o.name IN (SELECT name FROM sqlite_sequence)"
                           " AND o.seq>(SELECT max(s.seq) FROM sqlite_sequence s WHERE s.name=o.name)");
            newDb->Execute("DELETE FROM sqlite_sequence WHERE rowid NOT IN"
                           " (SELECT max(rowid) FROM sqlite_sequence GROUP BY name)");
        });
    }
    if (oldDb)
        silentBlock([&] { newDb->Execute("DETACH DATABASE DBOld"); });
    if (success) {
        const std::string info = oldDb ? BuildWords::rebuiltLog : BuildWords::createdLog;
        success = protectedBlock(
            [&] { newDb->Execute("INSERT INTO Logging(Fecha,Info) VALUES(local_timestamp(),?)", {info}); },
            reportError);
    }
    if (success && finishCopy)
        success = protectedBlock([&] { finishCopy(*newDb); }, reportError);
    newDb->Disconnect();
    // A write that found the disk full, in a step that goes on quietly (the numbers handed
    // out, a row of a table): the copy is not whole.
    if (metDiskFull(*newDb))
        diskFull = true;
    if (diskFull)
        success = false;
    if (oldDb)
        oldDb->Disconnect();
    if (salvaged)
        eraseFile(oldFile);
    return success;
}

// Puts the new copy in the database's place, the database becoming the backup. Every
// step is checked; when the copy cannot take the name, the old database is put back.
bool swapFiles(const BuildFiles &files, bool keepTheOriginal)
{
    const std::string folder = folderOf(files.database);
    // The last connection to close folds the write-ahead log into the database and removes
    // it. One still there belongs to a connection that is open elsewhere: the database is
    // not whole without it, and beside the new copy it would be taken for the copy's own.
    if (fileExists(files.database + "-wal"))
        return false;
    // Without a log its index is a leftover; the next opener would only rebuild it.
    eraseFile(files.database + "-shm");
    syncPath(files.newCopy);
    syncPath(folder);
    const bool hadDatabase = fileExists(files.database);
    if (hadDatabase) {
        // A log or index left beside an earlier backup would be read as the new backup's.
        eraseFile(files.backup + "-wal");
        eraseFile(files.backup + "-shm");
        // The original of a copy that lost rows stays under a name of its own as well.
        if (keepTheOriginal && !keepOriginal(files.database, files.database))
            return false;
        eraseFile(files.backup);
        if (renameFile(files.database, files.backup) != 0 || fileExists(files.database))
            return false;
    }
    if (renameFile(files.newCopy, files.database) != 0 || !fileExists(files.database)) {
        if (hadDatabase && !fileExists(files.database))
            std::rename(systemFileName(files.backup).constData(), systemFileName(files.database).constData());
        syncPath(folder);
        return false;
    }
    syncPath(folder);
    return true;
}

// The new copy goes unless it is all that is left of the database.
void eraseNewCopy(const BuildFiles &files)
{
    if (fileExists(files.newCopy) && fileExists(files.database))
        eraseFile(files.newCopy);
}

}  // namespace

void setBuildSwapStepHook(std::function<void(const char *step, const std::string &file)> hook)
{
    swapStepHook() = std::move(hook);
}

void completeInterruptedRebuild(const std::string &database)
{
    const BuildFiles files = filesOf(database);
    const std::string lockFile = NEWFILEEXT(database, "$$$");
    const bool leftovers = fileExists(lockFile) || fileExists(files.newCopy) || fileExists(files.salvage) ||
                           !secondNamesOf(database).empty();
    if (!leftovers && (fileExists(files.database) || !fileExists(files.backup)))
        return;
    FileLock buildLock;
    if (!buildLock.lockExclusive(lockFile, true))
        return;
    // The database goes to the backup only once its copy is finished and on the disk.
    if (!fileExists(files.database) && fileExists(files.backup)) {
        const std::string &restored = fileExists(files.newCopy) ? files.newCopy : files.backup;
        if (std::rename(systemFileName(restored).constData(), systemFileName(files.database).constData()) == 0)
            syncPath(folderOf(database));
    }
    if (fileExists(files.database)) {
        eraseFile(files.newCopy);
        eraseFile(files.salvage);
        // Kept before a swap that never came: the database is still that very file.
        for (const std::string &kept : secondNamesOf(files.database))
            eraseFile(kept);
    }
    buildLock.release(true);
}

void setBuildWindowFactory(BuildWindowFactory factory)
{
    windowFactory() = std::move(factory);
}

void setDataSourceOpener(DataSourceOpener function)
{
    opener() = std::move(function);
}

std::unique_ptr<TDataSource> openBuildDataSource(const std::string &file)
{
    std::unique_ptr<TDataSource> source;
    protectedBlock(
        [&] {
            if (opener()) {
                source = opener()(file);
                return;
            }
            auto sqlite = std::make_unique<TSQLiteDataSource>(file);
            if (ModulePtr main = MAINMODULE())
                main->SetPassword(sqlite.get());
            if (sqlite->Connect())
                source = std::move(sqlite);
        },
        [](const ErrorObject &error) { SQLERROR(error); });
    return source;
}

void setBuildRenameFunction(std::function<int(const char *, const char *)> rename)
{
    renameFunction() = rename ? std::move(rename)
                              : [](const char *from, const char *to) { return std::rename(from, to); };
}

bool CREARTABLAS(const DatabaseFiles &files, bool buildMain, bool buildDocumentStore, bool autoClose, bool forceCopy,
                 const RepairRequest &repair)
{
    std::unique_ptr<BuildWindow> window =
        windowFactory() ? windowFactory()() : std::make_unique<HeadlessBuildWindow>();
    BuildWindow &console = *window;
    return window->run(
        [&](bool forced) {
            bool success = false;
            CREARSQLITE(success, console, files, buildMain, buildDocumentStore, forced || forceCopy, repair);
            return success;
        },
        autoClose);
}

void CREARSQLITE(bool &success, BuildConsole &console, const DatabaseFiles &files, bool buildMain,
                 bool buildDocumentStore, bool forced, const RepairRequest &repair)
{
    success = false;
    bool allClean = true;
    const BuildFiles mainFiles = filesOf(files.database);
    const bool withStore = buildDocumentStore && !files.documentStore.empty();
    const BuildFiles storeFiles = filesOf(withStore ? files.documentStore : files.database);

    FileLock buildLock;
    if (!buildLock.lockExclusive(NEWFILEEXT(files.database, "$$$"), true)) {
        console.write(BuildWords::lockedText);
        return;
    }
    // Another instance that has the database open holds it shared.
    FileLock mainLock, storeLock;
    if ((fileExists(mainFiles.database) && !mainLock.lockExclusive(mainFiles.database)) ||
        (withStore && fileExists(storeFiles.database) && !storeLock.lockExclusive(storeFiles.database))) {
        console.write(BuildWords::lockedText);
        buildLock.release(true);
        return;
    }
    if (forced)
        console.setAlert(true);

    bool ended = false, diskFull = false;
    bool builtMain = false, builtStore = false;
    if (buildMain) {
        success = buildFile(mainFiles, BASETABLAS(), BASEVISTAS(), console, forced, allClean, ended, diskFull,
                            repair.finishCopy, repair.placeOrphans);
        builtMain = true;
        if (ended) {
            buildLock.release(true);
            return;
        }
    }
    if (withStore && (success || !buildMain)) {
        success = buildFile(storeFiles, BASETABLASSGD(), {}, console, forced, allClean, ended, diskFull);
        builtStore = true;
        if (ended) {
            if (builtMain)
                eraseNewCopy(mainFiles);
            buildLock.release(true);
            return;
        }
    }

    if (success && !allClean && !repair.partialCopyAccepted) {
        if (!console.askYesNo(BuildWords::firstQuestion) || !console.askYesNo(BuildWords::secondQuestion)) {
            success = false;
            console.message(BuildWords::keepOriginalText);
        }
    }
    if (success && builtMain)
        success = swapFiles(mainFiles, !allClean);
    if (success && builtStore)
        success = swapFiles(storeFiles, !allClean);
    if (builtMain)
        eraseNewCopy(mainFiles);
    if (builtStore)
        eraseNewCopy(storeFiles);
    if (diskFull) {
        console.write(std::string("\r\n") + BuildWords::diskFullText);
        if (repair.onDiskFull)
            repair.onDiskFull();
    } else if (!success) {
        console.write(std::string("\r\n") + BuildWords::problemText);
    }
    console.write(BuildWords::finishedText);
    mainLock.release();
    storeLock.release();
    buildLock.release(true);
}

bool CREATETABLE(TDataSource *oldDb, TDataSource &newDb, const std::string &table, const std::vector<ColumnDef> &columns,
                 const std::vector<IndexDef> &indexes, BuildConsole &console, bool copyRows, bool forced)
{
    console.write(" " + padded(table + ".", 20));
    console.processEvents();

    PreparedTable prepared = prepareColumns(table, columns);
    newDb.Execute(createTableSql(table, prepared.columns));
    for (const IndexDef &index : indexes)
        newDb.Execute(createIndexSql(table, index));

    bool errors = false;
    long lost = 0;
    if (copyRows && oldDb && oldDb->File(table)) {
        console.write(BuildWords::addingText);
        console.processEvents();
        std::vector<std::string> oldColumns;
        for (const Row &row : oldDb->QueryArray("PRAGMA table_info(" + table + ")"))
            oldColumns.push_back(row.at(1).text());
        CopyColumns copy = copyColumns(prepared.columns, oldColumns);
        // What the old table says it holds: a row it reports and does not give back is
        // lost, even when reading it raised no error.
        int64_t reported = -1;
        if (!silentBlock([&] { reported = int64_t(oldDb->QueryValue("SELECT Count(*) FROM " + table, -1).number()); }))
            errors = true;
        if (!copy.targets.empty()) {
            const std::string targets = joined(copy.targets, ",");
            const std::string sources = joined(copy.sources, ",");
            if (!forced) {
                newDb.Execute("INSERT OR REPLACE INTO " + table + "(" + targets + ") SELECT " + sources +
                              " FROM DBOld." + table);
            } else {
                const std::string insert = "INSERT INTO " + table + "(" + targets + ") VALUES(" +
                                           joined(std::vector<std::string>(copy.targets.size(), "?"), ",") + ")";
                // A full disk ends the build: its rows are not lost, only not written.
                if (!silentUnlessDiskFull([&] {
                        int64_t limit = 0;
                        if (!silentBlock([&] {
                                limit = int64_t(oldDb->QueryValue("SELECT Max(_RowId_) FROM " + table, 0).number());
                            })) {
                            errors = true;
                            limit = 1000;
                            silentBlock([&] {
                                limit = int64_t(
                                    oldDb->QueryValue("SELECT _RowId_ FROM " + table + " LIMIT 1", 1000).number());
                            });
                        }
                        limit = std::max(limit, reported);
                        newDb.BeginTrans();
                        for (int64_t id = 1; id <= limit; ++id) {
                            if (!silentUnlessDiskFull([&] {
                                    Row row = oldDb->QueryRow("SELECT " + sources + " FROM " + table +
                                                              " WHERE _RowId_=" + std::to_string(id));
                                    if (row.empty())
                                        return;
                                    if (errors)
                                        limit = std::max(limit, id + 1000);
                                    newDb.Execute(insert, row);
                                }))
                                ++lost;
                        }
                        newDb.CommitTrans();
                    }))
                    errors = true;
            }
        }
        const double count = newDb.QueryValue("SELECT Count(_ROWID_) FROM " + table, 0).number();
        if (reported > int64_t(count))
            lost = std::max(lost, long(reported - int64_t(count)));
        std::string report = countText(count);
        if (errors)
            report += "*";
        if (lost)
            report += "\r\n" + std::string(31, ' ') + BuildWords::lostText + countText(double(lost));
        console.write(report);
    }
    console.processEvents();
    for (const std::string &trigger : prepared.triggers)
        newDb.Execute(trigger);
    console.write("\r\n");
    return !errors && lost == 0;
}

std::string BuildWords::diskRoomText(int64_t available, int64_t needed)
{
    return freeLabel + diskAmountText(available, false) + "; " + neededLabel + diskAmountText(needed, true) + ".\r\n";
}
