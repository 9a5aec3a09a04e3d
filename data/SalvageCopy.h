#pragma once
// The repair of a database whose schema the engine cannot read (a damaged first page, a cut
// file): what a page-by-page read of the file finds (PageSalvage.h) is written into a new
// database file with each table as the damaged file declared it, for the rebuild to copy
// from as from any old database.
#include "common/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BuildConsole;
class PageSalvage;
class TDataSource;
struct DefinedTable;

// Chooses the table of the rows of a leaf page that no tree reaches, among the incomplete
// tables whose columns fit them (candidates, never empty), with their row ids (which an
// integer key column stands for, empty in the records); copy is the copy written so far,
// salvage what the read found (the indexes of the incomplete tables among it).
// Empty to leave the page for a later round; in the last round an empty answer leaves the
// rows out. Without a placer, rows go to their only candidate and no further.
// The rows of a page that the chosen table does not take, their key being there already (a row
// of another table under the same key), are offered once more, one by one, to the other
// candidates, with refusedBy naming that table (empty for a page): an empty answer leaves the
// row out.
using OrphanPlacer = std::function<std::string(
    TDataSource &copy, const PageSalvage &salvage, const std::vector<std::string> &candidates,
    const std::vector<int64_t> &rowIds, const Rows &rows, bool lastRound, const std::string &refusedBy)>;

// Whether the database's schema reads; false for an engine error on it (damage, or a file
// that does not read under the data source's key).
bool schemaReads(TDataSource &db);

// The page-by-page read of a file under the main module's password; defined: the tables the
// program gives the file, looked for also where their schema record is lost.
std::unique_ptr<PageSalvage> readDamagedPages(const std::string &file, const std::vector<DefinedTable> &defined);

// Whether a table of the read could not be read whole through its tree.
bool anyTableIncomplete(const PageSalvage &salvage);

// Writes the copy (a new file, under the main module's password like the build's files)
// of the damaged file's tables, with the rows of the leaf pages no tree reaches placed in
// the incomplete tables (placer); the rows found go to the console per table. False, with
// nothing left behind, when no table could be found. A full disk raises the engine's error for
// it (DiskSpace.h), with nothing left behind either.
bool writeSalvageCopy(const PageSalvage &salvage, const std::string &copy, BuildConsole &console,
                      const OrphanPlacer &placer = {});

// Whether the file is one of ours that the salvage can read: its schema is found under
// the main module's password.
bool salvageRecognises(const std::string &file);
