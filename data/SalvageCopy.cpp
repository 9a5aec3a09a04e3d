#include "data/SalvageCopy.h"

#include "common/AnsiLiteral.h"
#include "common/ErrorObject.h"
#include "common/PathProcs.h"
#include "common/TextProcs.h"
#include "common/Transform.h"
#include "data/DataSource.h"
#include "data/DatabaseBuilder.h"
#include "data/ModuleRegistry.h"
#include "data/PageSalvage.h"
#include "data/SQLiteDataSource.h"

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
// the row id (an INTEGER PRIMARY KEY, kept empty in the records) takes the row id.
long copyRows(TDataSource &copy, const SalvagedTable &table)
{
    const Rows columns = copy.QueryArray("PRAGMA table_info(\"" + table.name + "\")");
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
    const std::string insert = "INSERT OR IGNORE INTO \"" + table.name + "\"(" + names + ") VALUES(" + marks + ")";
    long copied = 0;
    copy.BeginTrans();
    for (size_t r = 0; r < table.rows.size(); ++r) {
        Params values;
        if (aliasColumn < 0)
            values.emplace_back(double(table.rowIds[r]));
        for (size_t c = 0; c < columns.size(); ++c) {
            if (int(c) == aliasColumn)
                values.emplace_back(double(table.rowIds[r]));
            else
                values.push_back(c < table.rows[r].size() ? table.rows[r][c] : Value());
        }
        if (silentBlock([&] { copy.Execute(insert, values); }))
            ++copied;
    }
    copy.CommitTrans();
    return copied;
}

// The numbers handed out before stay used.
void copySequences(TDataSource &copy, const SalvagedTable &sequences)
{
    if (!copy.File("sqlite_sequence"))
        return;
    for (const Row &row : sequences.rows) {
        if (row.size() < 2 || !row[0].isText() || !row[1].isNumber())
            continue;
        silentBlock([&] {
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

bool writeSalvageCopy(const std::string &damaged, const std::string &copyFile, BuildConsole &console)
{
    console.write(BuildWords::pageByPage);
    console.processEvents();
    const PageSalvage salvage(damaged, mainModuleKeys());
    bool anyTable = false;
    for (const SalvagedTable &table : salvage.tables())
        anyTable = anyTable || !isInternal(table.name);
    if (!anyTable) {
        console.write(BuildWords::nothingFound);
        return false;
    }
    ::unlink(systemFileName(copyFile).constData());
    std::unique_ptr<TDataSource> copy = openBuildDataSource(copyFile);
    if (!copy)
        return false;
    const bool written = protectedBlock([&] {
        copy->Execute("PRAGMA synchronous = OFF");
        copy->Execute("PRAGMA journal_mode = OFF");
        for (const SalvagedTable &table : salvage.tables()) {
            if (isInternal(table.name) || !silentBlock([&] { copy->Execute(table.createSql); }))
                continue;
            const long rows = copyRows(*copy, table);
            console.write(" " + table.name + ": " + Transform(Value(double(rows)), "@E ###,###,###") + "\r\n");
        }
        if (const SalvagedTable *sequences = salvage.table("sqlite_sequence"))
            copySequences(*copy, *sequences);
    });
    copy->Disconnect();
    if (!written)
        ::unlink(systemFileName(copyFile).constData());
    return written;
}
