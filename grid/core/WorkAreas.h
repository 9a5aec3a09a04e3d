#pragma once
// The open tables by alias, and the current work area.
#include <memory>
#include <string>

class TableAlias;

namespace WorkAreas {

// Opens a table under an alias (replacing one of the same name) and selects it.
void Use(const std::string &alias, std::shared_ptr<TableAlias> table);
void Close(const std::string &alias);
void CloseAll();
// The table of an alias (compared without regard to case); none when not open.
std::shared_ptr<TableAlias> Find(const std::string &alias);
bool Select(const std::string &alias);
// The alias of the current work area; empty when none.
std::string CurrentAlias();

}  // namespace WorkAreas
