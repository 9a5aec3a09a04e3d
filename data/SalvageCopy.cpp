#include "data/SalvageCopy.h"

#include "common/AnsiLiteral.h"
#include "common/ErrorObject.h"
#include "common/PathProcs.h"
#include "common/TextProcs.h"
#include "common/Transform.h"
#include "data/DataSource.h"
#include "data/DatabaseBuilder.h"
#include "data/DiskSpace.h"
#include "data/ModuleRegistry.h"
#include "data/PageSalvage.h"
#include "data/SQLiteDataSource.h"

#include <algorithm>
#include <map>
#include <unistd.h>

namespace {

std::optional<EncKeyTable> mainModuleKeys()
{
    TSQLiteDataSource unconnected;
    if (ModulePtr main = MAINMODULE())
        main->SetPassword(&unconnected);
    return unconnected.KeyTable();
}

bool isInternal(const std::string &table)
{
    return table.size() >= 7 && (table.compare(0, 7, "sqlite_") == 0 || table.compare(0, 7, "SQLITE_") == 0);
}

// The rows of one table into the copy, under their own row ids; the column that stands for
// the row id (an INTEGER PRIMARY KEY, kept empty in the records) takes the row id. A row whose
// key is already there is not copied again; one whose row id alone is taken (rows of another
// table placed here, whose row ids were never this table's) takes a new row id. The rows not
// copied go to `refused` when given.
long copyRows(TDataSource &copy, const std::string &name, const std::vector<int64_t> &rowIds, const Rows &rows,
              std::vector<size_t> *refused = nullptr)
{
    const Rows columns = copy.QueryArray("PRAGMA table_info(\"" + name + "\")");
    if (columns.empty())
        return 0;
    int keyColumns = 0, aliasColumn = -1;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].at(5).number() > 0) {
            ++keyColumns;
            if (UPPER(columns[i].at(2).text()) == "INTEGER")
                aliasColumn = int(i);
        }
    }
    if (keyColumns != 1)
        aliasColumn = -1;
    std::string names = aliasColumn < 0 ? "_rowid_" : "", marks = aliasColumn < 0 ? "?" : "";
    for (const Row &column : columns) {
        names += (names.empty() ? "" : ",") + std::string("\"") + column.at(1).text() + "\"";
        marks += marks.empty() ? "?" : ",?";
    }
    const std::string insert = "INSERT OR IGNORE INTO \"" + name + "\"(" + names + ") VALUES(" + marks + ")";
    const std::string underNewRowId = aliasColumn < 0 ? "INSERT OR IGNORE INTO \"" + name + "\"(" +
                                                            names.substr(names.find(',') + 1) + ") VALUES(" +
                                                            marks.substr(marks.find(',') + 1) + ")"
                                                      : std::string();
    const std::string rowIdTaken = "SELECT Count(*) FROM \"" + name + "\" WHERE _rowid_=?";
    long copied = 0;
    copy.BeginTrans();
    for (size_t r = 0; r < rows.size(); ++r) {
        Params values;
        if (aliasColumn < 0)
            values.emplace_back(double(rowIds[r]));
        for (size_t c = 0; c < columns.size(); ++c) {
            if (int(c) == aliasColumn)
                values.emplace_back(double(rowIds[r]));
            else
                values.push_back(c < rows[r].size() ? rows[r][c] : Value());
        }
        bool added = false;
        const auto add = [&](const std::string &sql, const Params &params) {
            added = copy.Execute(sql, params) && copy.QueryValue("SELECT changes()", 0).number() > 0;
        };
        if (silentUnlessDiskFull([&] { add(insert, values); }) && added) {
            ++copied;
            continue;
        }
        bool taken = false;
        if (!underNewRowId.empty())
            silentBlock([&] { taken = copy.QueryValue(rowIdTaken, 0, {values.front()}).number() > 0; });
        if (taken && silentUnlessDiskFull([&] { add(underNewRowId, Params(values.begin() + 1, values.end())); }) &&
            added)
            ++copied;
        else if (refused)
            refused->push_back(r);
    }
    copy.CommitTrans();
    return copied;
}

size_t columnCount(TDataSource &copy, const std::string &table)
{
    size_t count = 0;
    silentBlock([&] { count = copy.QueryArray("PRAGMA table_info(\"" + table + "\")").size(); });
    return count;
}

// The rows of a page that the chosen table did not take, offered one by one to the other
// candidates.
void offerRefused(TDataSource &copy, const PageSalvage &salvage, const OrphanPlacer &placer,
                  const std::vector<std::string> &candidates, const std::string &refusedBy, const OrphanLeaf &leaf,
                  const std::vector<size_t> &refused, bool lastRound, std::map<std::string, long> &copied)
{
    std::vector<std::string> others;
    for (const std::string &table : candidates)
        if (table != refusedBy)
            others.push_back(table);
    if (others.empty())
        return;
    for (const size_t r : refused) {
        const std::vector<int64_t> rowId{leaf.rowIds[r]};
        const Rows row{leaf.rows[r]};
        const std::string chosen = placer(copy, salvage, others, rowId, row, lastRound, refusedBy);
        if (std::find(others.begin(), others.end(), chosen) != others.end())
            copied[chosen] += copyRows(copy, chosen, rowId, row);
    }
}

// The rows of the leaf pages no tree reaches, each page in one incomplete table whose
// columns fit all its records; a page several tables could take waits for the placer to
// tell them apart, round after round, as the pages placed before give it more to go by.
// Adds what was placed to `copied`; returns the rows left out.
long placeOrphans(TDataSource &copy, const PageSalvage &salvage, const OrphanPlacer &placer,
                  std::map<std::string, long> &copied)
{
    std::vector<std::pair<const OrphanLeaf *, std::vector<std::string>>> waiting;
    for (const OrphanLeaf &leaf : salvage.orphanLeaves()) {
        size_t width = 0;
        for (const Row &row : leaf.rows)
            width = std::max(width, row.size());
        std::vector<std::string> candidates;
        for (const SalvagedTable &table : salvage.tables())
            if (!table.complete && !isInternal(table.name) && copied.count(table.name) &&
                columnCount(copy, table.name) == width)
                candidates.push_back(table.name);
        if (!candidates.empty())
            waiting.emplace_back(&leaf, std::move(candidates));
    }
    long left = 0;
    for (bool lastRound = false;;) {
        bool placedAny = false;
        for (auto it = waiting.begin(); it != waiting.end();) {
            const auto &[leaf, candidates] = *it;
            std::string chosen = placer ? placer(copy, salvage, candidates, leaf->rowIds, leaf->rows, lastRound, {})
                                 : candidates.size() == 1 ? candidates.front()
                                                          : std::string();
            if (chosen.empty() || std::find(candidates.begin(), candidates.end(), chosen) == candidates.end()) {
                if (lastRound)
                    left += long(leaf->rows.size());
                ++it;
                continue;
            }
            std::vector<size_t> refused;
            copied[chosen] += copyRows(copy, chosen, leaf->rowIds, leaf->rows, &refused);
            if (placer && !refused.empty())
                offerRefused(copy, salvage, placer, candidates, chosen, *leaf, refused, lastRound, copied);
            placedAny = true;
            it = waiting.erase(it);
        }
        if (lastRound || waiting.empty())
            break;
        lastRound = !placedAny;
    }
    return left;
}

// The numbers handed out before stay used.
void copySequences(TDataSource &copy, const SalvagedTable &sequences)
{
    if (!copy.File("sqlite_sequence"))
        return;
    for (const Row &row : sequences.rows) {
        if (row.size() < 2 || !row[0].isText() || !row[1].isNumber())
            continue;
        silentUnlessDiskFull([&] {
            copy.Execute("INSERT INTO sqlite_sequence(name,seq) SELECT ?,0 WHERE NOT EXISTS"
                         "(SELECT 1 FROM sqlite_sequence WHERE name=?) AND EXISTS"
                         "(SELECT 1 FROM sqlite_master WHERE type='table' AND name=?)",
                         {row[0], row[0], row[0]});
            copy.Execute("UPDATE sqlite_sequence SET seq=max(seq,?) WHERE name=?", {row[1], row[0]});
        });
    }
}

}  // namespace

bool schemaReads(TDataSource &db)
{
    return silentBlock([&] {
        if (!db.Connected() && !db.Connect())
            throw ErrorObject("SQLITE", 0, db.cLastError);
        db.QueryValue("SELECT count(*) FROM sqlite_master");
    });
}

bool salvageRecognises(const std::string &file)
{
    const PageSalvage salvage(file, mainModuleKeys());
    return !salvage.tables().empty();
}

std::unique_ptr<PageSalvage> readDamagedPages(const std::string &file, const std::vector<DefinedTable> &defined)
{
    return std::make_unique<PageSalvage>(file, mainModuleKeys(), defined);
}

bool anyTableIncomplete(const PageSalvage &salvage)
{
    return std::any_of(salvage.tables().begin(), salvage.tables().end(),
                       [](const SalvagedTable &table) { return !table.complete && !isInternal(table.name); });
}

bool writeSalvageCopy(const PageSalvage &salvage, const std::string &copyFile, BuildConsole &console,
                      const OrphanPlacer &placer)
{
    console.write(BuildWords::pageByPage);
    console.processEvents();
    // A table the file's own schema names: a file of ours, not just any file.
    bool anyTable = false;
    for (const SalvagedTable &table : salvage.tables())
        anyTable = anyTable || (!isInternal(table.name) && table.rootPage != 0);
    if (!anyTable) {
        console.write(BuildWords::nothingFound);
        return false;
    }
    ::unlink(systemFileName(copyFile).constData());
    std::unique_ptr<TDataSource> copy = openBuildDataSource(copyFile);
    if (!copy)
        return false;
    bool diskFull = false;
    const bool written = protectedBlock([&] {
        copy->Execute("PRAGMA synchronous = OFF");
        copy->Execute("PRAGMA journal_mode = OFF");
        std::map<std::string, long> copied;
        for (const SalvagedTable &table : salvage.tables()) {
            if (isInternal(table.name) || !silentUnlessDiskFull([&] { copy->Execute(table.createSql); }))
                continue;
            copied[table.name] = copyRows(*copy, table.name, table.rowIds, table.rows);
        }
        const long left = placeOrphans(*copy, salvage, placer, copied);
        for (const auto &[name, rows] : copied)
            console.write(" " + name + ": " + Transform(Value(double(rows)), "@E ###,###,###") + "\r\n");
        if (left > 0)
            console.write(BuildWords::unplacedRows + Transform(Value(double(left)), "@E ###,###,###") + "\r\n");
        if (const SalvagedTable *sequences = salvage.table("sqlite_sequence"))
            copySequences(*copy, *sequences);
    }, [&](const ErrorObject &error) {
        if (isDiskFull(error))
            diskFull = true;
        else
            raiseToHandler(error);
    });
    copy->Disconnect();
    // Quiet steps that met a full disk leave the copy short of rows that can still be read.
    diskFull = diskFull || metDiskFull(*copy);
    if (!written || diskFull)
        ::unlink(systemFileName(copyFile).constData());
    if (diskFull)
        throw diskFullError("writeSalvageCopy");
    return written;
}
