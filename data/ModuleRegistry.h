#pragma once
// The registry of modules: registration, the main module, the list of all modules
// (the base module first) and the merged table, view, function and permission lists.
// Every module registers before the company object is first used; the list of all
// modules is built on its first use and does not change afterwards.
#include "data/Module.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using ModulePtr = std::shared_ptr<TModule>;
using ModuleList = std::vector<ModulePtr>;

// Adds the module once (by identity). The first module that asks to be main becomes
// the main module and its name the program's registered name. Returns the module.
ModulePtr REGISTERMODULE(ModulePtr module);
// The main module, or none.
ModulePtr MAINMODULE();
// The registered modules in registration order, without the base module.
const ModuleList &MODULES();
// The base module followed by the registered modules.
const ModuleList &ALLMODULES();
bool BASESGD();
bool BASEMULTIEMPRESA();

// Merged lists. With allEntries the column notes are kept.
TableList BASETABLAS(bool allEntries = false);
TableList BASETABLASSGD(bool allEntries = false);
std::vector<NamedSql> BASEVISTAS();
std::vector<NamedSql> BASEFUNCS();
PermissionList BASEPERMISOS();

// InitDB of every module with the source and the module's stored schema version.
void BASEINITDB(TDataSource &source);
// The shell hooks, sent to every module; the last module's result.
Value BASEBEGINMENU(const Value &menu);
Value BASEBUILDMENU(const Value &menu);
Value BASEENDMENU(const Value &menu);
Value BASEADDOPTIONS(const Value &argument);
void BASEADDTOOLBAR(const Value &toolBar);
// imageCount gives the image list's current number of images.
void BASEADDICONS(const Value &imageList, const std::function<int()> &imageCount);

// The schema version stored for a module in the source's VersionDB, -1 when none.
int storedModuleVersion(TDataSource &source, const std::string &moduleName);

// Empties the registry; for tests that register modules of their own.
void resetModuleRegistry();

// --- Merges on explicit module lists (what the functions above run on ALLMODULES) ----
TableList mergeTables(const ModuleList &modules, bool allEntries);
TableList mergeTablesSGD(const ModuleList &modules, bool allEntries);
std::vector<NamedSql> mergeNamedSql(const std::vector<std::vector<NamedSql>> &lists);
// exists tells whether a function or class of the program has the given name.
PermissionList mergePermissions(const std::vector<PermissionList> &lists,
                                const std::function<bool(const std::string &)> &exists);
