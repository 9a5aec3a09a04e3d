#pragma once
// The repair of a database whose schema the engine cannot read (a damaged first page, a cut
// file): what a page-by-page read of the file finds (PageSalvage.h) is written into a new
// database file with each table as the damaged file declared it, for the rebuild to copy
// from as from any old database.
#include <optional>
#include <string>

class BuildConsole;
class TDataSource;

// Whether the database's schema reads; false for an engine error on it (damage, or a file
// that does not read under the data source's key).
bool schemaReads(TDataSource &db);

// Writes the copy (a new file, under the main module's password like the build's files)
// of the damaged file's tables; the rows found go to the console per table. False, with
// nothing left behind, when no table could be found.
bool writeSalvageCopy(const std::string &damaged, const std::string &copy, BuildConsole &console);

// Whether the file is one of ours that the salvage can read: its schema is found under
// the main module's password.
bool salvageRecognises(const std::string &file);
