/*
 * Keeps the module registry in one function-local static, so it is built on first use and can be
 * replaced whole. Registration appends modules and picks the main one. ALLMODULES caches the base
 * module plus the registered ones, and every merge and hook broadcast walks that cached list in
 * order. Modules registered after its first call stay out of it until resetModuleRegistry.
 */
#include "data/ModuleRegistry.h"

#include "common/CallByName.h"
#include "common/ProgramName.h"
#include "data/BaseModule.h"
#include "data/DataSource.h"

#include <algorithm>

namespace {

// registered keeps registration order without duplicates; all is the cached base-plus-registered
// list, valid only while allBuilt is set.
struct Registry
{
    ModuleList registered;
    ModulePtr main;
    ModuleList all;
    bool allBuilt = false;
};

Registry &registry()
{
    static Registry state;
    return state;
}

// Calls the hook on every module in ALLMODULES order and keeps only the final result; the base
// module always makes that list non-empty.
template <typename Hook>
Value sendToAll(Hook hook)
{
    Value last;
    for (const ModulePtr &module : ALLMODULES())
        last = hook(*module);
    return last;
}

}  // namespace

ModulePtr REGISTERMODULE(ModulePtr module)
{
    if (!module)
        return module;
    Registry &r = registry();
    if (std::find(r.registered.begin(), r.registered.end(), module) == r.registered.end())
        r.registered.push_back(module);
    // Only the first module with lPrincipal becomes main, and the program's name is set from its
    // cName once; later ones are still registered.
    if (module->lPrincipal && !r.main) {
        r.main = module;
        SELFNAME(module->cName);
    }
    return module;
}

ModulePtr MAINMODULE()
{
    return registry().main;
}

const ModuleList &MODULES()
{
    return registry().registered;
}

const ModuleList &ALLMODULES()
{
    Registry &r = registry();
    if (!r.allBuilt) {
        r.all.clear();
        // A new base module object is made whenever the list is rebuilt, which happens only on
        // first use or after a reset.
        r.all.push_back(std::make_shared<TQZBaseModule>());
        r.all.insert(r.all.end(), r.registered.begin(), r.registered.end());
        r.allBuilt = true;
    }
    return r.all;
}

bool BASESGD()
{
    const ModuleList &modules = MODULES();
    return std::any_of(modules.begin(), modules.end(), [](const ModulePtr &m) { return m->lSGD; });
}

bool BASEMULTIEMPRESA()
{
    const ModuleList &modules = MODULES();
    return std::any_of(modules.begin(), modules.end(), [](const ModulePtr &m) { return m->lMultiEmpresa; });
}

TableList BASETABLAS(bool allEntries)
{
    return mergeTables(ALLMODULES(), allEntries);
}

TableList BASETABLASSGD(bool allEntries)
{
    return mergeTablesSGD(ALLMODULES(), allEntries);
}

std::vector<NamedSql> BASEVISTAS()
{
    std::vector<std::vector<NamedSql>> lists;
    for (const ModulePtr &module : ALLMODULES())
        lists.push_back(module->Vistas());
    return mergeNamedSql(lists);
}

std::vector<NamedSql> BASEFUNCS()
{
    std::vector<std::vector<NamedSql>> lists;
    for (const ModulePtr &module : ALLMODULES())
        lists.push_back(module->Funcs());
    return mergeNamedSql(lists);
}

PermissionList BASEPERMISOS()
{
    std::vector<PermissionList> lists;
    for (const ModulePtr &module : ALLMODULES())
        lists.push_back(module->Permisos());
    return mergePermissions(lists, [](const std::string &name) { return FUNCEXISTS(name); });
}

int storedModuleVersion(TDataSource &source, const std::string &moduleName)
{
    if (!source.File("VersionDB"))
        return -1;
    // A missing row gives nil and so -1, the same as a database without the VersionDB table; a
    // stored 3 gives 3.
    Value stored = source.QueryValue("SELECT VersionDB FROM VersionDB WHERE Modulo=?", Value(), {moduleName});
    return stored.isNil() ? -1 : int(stored.number());
}

void BASEINITDB(TDataSource &source)
{
    for (const ModulePtr &module : ALLMODULES())
        module->InitDB(source, storedModuleVersion(source, module->cName));
}

Value BASEBEGINMENU(const Value &menu)
{
    return sendToAll([&](TModule &m) { return m.BeginMenu(menu); });
}

Value BASEBUILDMENU(const Value &menu)
{
    return sendToAll([&](TModule &m) { return m.BuildMenu(menu); });
}

Value BASEENDMENU(const Value &menu)
{
    return sendToAll([&](TModule &m) { return m.EndMenu(menu); });
}

Value BASEADDOPTIONS(const Value &argument)
{
    return sendToAll([&](TModule &m) { return m.AddOptions(argument); });
}

void BASEADDTOOLBAR(const Value &toolBar)
{
    ModulePtr main = MAINMODULE();
    if (!main)
        return;
    main->oToolBar = toolBar;
    // The hooks receive the main module, which owns the toolbar.
    Value owner = Value(std::static_pointer_cast<Object>(main));
    // Every AddToolBar hook runs before any AddToolBarAfter, so the later hooks see all modules'
    // buttons.
    for (const ModulePtr &module : ALLMODULES())
        module->AddToolBar(owner);
    for (const ModulePtr &module : ALLMODULES())
        module->AddToolBarAfter(owner);
}

void BASEADDICONS(const Value &imageList, const std::function<int()> &imageCount)
{
    for (const ModulePtr &module : ALLMODULES()) {
        // Each module's first icon index is the image count before its own AddIcons adds images;
        // without a counter every module gets 0.
        module->nFirstIcon = imageCount ? imageCount() : 0;
        module->AddIcons(imageList);
    }
}

void resetModuleRegistry()
{
    registry() = Registry();
}
