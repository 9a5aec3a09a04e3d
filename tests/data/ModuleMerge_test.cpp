// The registry and the merges of the modules' tables, views and permissions.
#include "common/ProgramName.h"
#include "data/BaseModule.h"
#include "data/ModuleRegistry.h"
#include "data/MurvexModule.h"

#include <gtest/gtest.h>

namespace {

// A module whose tables, permissions and views are the lists given at construction; each override
// returns a copy of its list, so a test can hand the merges any declarations without a real
// module.
class ListModule : public TModule
{
public:
    explicit ListModule(TableList tables, PermissionList permissions = {}, std::vector<NamedSql> views = {})
        : m_tables(std::move(tables)), m_permissions(std::move(permissions)), m_views(std::move(views))
    {
    }
    TableList Tablas() override { return m_tables; }
    PermissionList Permisos() override { return m_permissions; }
    std::vector<NamedSql> Vistas() override { return m_views; }

private:
    TableList m_tables;
    PermissionList m_permissions;
    std::vector<NamedSql> m_views;
};

// Wraps tables alone in the shared pointer a ModuleList holds; permissions and views stay empty.
ModulePtr moduleOf(TableList tables)
{
    return std::make_shared<ListModule>(std::move(tables));
}

// Marks an entry for the after pass, whose entries the AfterPass test shows merged from the last
// module back to the first.
TableDef afterPass(TableDef table)
{
    table.after = true;
    return table;
}

std::vector<std::string> names(const TableList &tables)
{
    std::vector<std::string> out;
    for (const TableDef &t : tables)
        out.push_back(t.name);
    return out;
}

// "name type length,decimals [default]" of every column, notes as "#text".
std::vector<std::string> describe(const TableDef &table)
{
    std::vector<std::string> out;
    for (const ColumnDef &c : table.columns) {
        if (c.isNote) {
            out.push_back("#" + c.name);
            continue;
        }
        // Numbers are printed whole, so column("B", "N", 8, 2, 0) reads "B N 8,2 =0".
        std::string d = c.name + " " + c.type + " " + std::to_string(c.length) + "," + std::to_string(c.decimals);
        // The default comes before the extra, giving "C C 5,0 =x +EXTRA" for a column with both.
        if (c.hasDefault())
            d += " =" + c.defaultValue->toString();
        if (!c.extra.empty())
            d += " +" + c.extra;
        out.push_back(d);
    }
    return out;
}

std::vector<std::string> indexNames(const TableDef &table)
{
    std::vector<std::string> out;
    for (const IndexDef &i : table.indexes)
        out.push_back(i.name);
    return out;
}

// Throws instead of returning a reference to nothing, so a missing table ends the test with its
// name.
const TableDef &find(const TableList &tables, const std::string &name)
{
    for (const TableDef &t : tables)
        if (t.name == name)
            return t;
    throw std::runtime_error("no table " + name);
}

using Names = std::vector<std::string>;

}  // namespace

TEST(TableMerge, ColumnsWidenAndConflictsKeepTheFirstDeclaration)
{
    ModuleList modules = {
        moduleOf({{"T",
                   {column("A", "C", 10), column("B", "N", 8, 2, 0), column("C", "C", 5, 0, "x"),
                    column("D", "C", 5, 0, "keep")},
                   {{"T_A", {"A"}}, {"T_B", {"B"}}}}}),
        moduleOf({{"t",
                   {column("a", "C", 20, 0, "new"), column("B", "C", 50), column("C", "C", 3, 0, Value(), "EXTRA"),
                    column("D", "C", 3), column("-E", "C", 1), column("F", "N", 6, 2)},
                   {{"T_A", {"B"}}, {"T_C", {"C"}}}}}),
    };
    // Tables match without regard to case, so "t" joins "T" and keeps the first spelling; A widens
    // from 10 to 20 and takes the default "new" it lacked, B keeps N 8,2 against the later C 50, C
    // keeps length 5 and gains the extra, D keeps 5 and "keep", the removal of an absent E does
    // nothing and F is appended.
    TableList merged = mergeTables(modules, false);
    ASSERT_EQ(names(merged), (Names{"T"}));
    EXPECT_EQ(describe(merged[0]),
              (Names{"A C 20,0 =new", "B N 8,2 =0", "C C 5,0 =x +EXTRA", "D C 5,0 =keep", "F N 6,2"}));
    EXPECT_EQ(indexNames(merged[0]), (Names{"T_A", "T_B", "T_C"}));
    // The surviving index keeps the first declaration's columns.
    EXPECT_EQ(merged[0].indexes[0].columns, (Names{"A"}));
}

TEST(TableMerge, RemovalsOfColumnsIndexesAndTables)
{
    ModuleList modules = {
        moduleOf({{"Base", {column("A", "C", 1), column("B", "C", 1)}, {{"Base_A", {"A"}}, {"Base_B", {"B"}}}},
                  {"Other", {column("X", "I", 4)}, {}},
                  {"Zeta", {column("Z", "I", 4)}, {}}}),
        moduleOf({{"Base", {column("-b", "C", 1)}, {{"-BASE_A", {}}}},
                  afterPass({"-Other", {}, {}}),
                  afterPass({"-Missing", {}, {}}),
                  // A table declared anew after its drop stays dropped.
                  {"Later", {column("-Gone", "C", 1), column("L", "C", 1)}, {{"-Later_X", {"L"}}, {"Later_L", {"L"}}}}}),
        moduleOf({{"-Later", {}, {}}, {"Later", {column("L", "C", 9)}, {}}}),
    };
    // Base loses B through "-b" and an index through "-BASE_A", both matched without regard to
    // case; Other goes while its drop entry stays, a drop of the never-declared Missing still
    // yields an entry, and Later, dropped by the third module, is not brought back by its
    // redeclaration there.
    TableList merged = mergeTables(modules, false);
    // Sorted by upper-case name; drop entries carry no columns and sort before letters.
    EXPECT_EQ(names(merged), (Names{"-Later", "-Missing", "-Other", "Base", "Zeta"}));
    EXPECT_EQ(describe(find(merged, "Base")), (Names{"A C 1,0"}));
    EXPECT_EQ(indexNames(find(merged, "Base")), (Names{"Base_B"}));
    EXPECT_TRUE(find(merged, "-Other").columns.empty());
}

TEST(TableMerge, AfterPassRunsInReverseOrder)
{
    ModuleList modules = {
        moduleOf({{"T", {column("A", "C", 1)}, {}}, afterPass({"T", {column("Base", "C", 1)}, {}})}),
        moduleOf({afterPass({"T", {column("Dup", "N", 4), column("First", "C", 1)}, {}})}),
        moduleOf({afterPass({"T", {column("Dup", "C", 8), column("Last", "C", 1)}, {}})}),
        moduleOf({}),
    };
    // The third module's after entry comes first, so its Dup C 8 wins and the second module's Dup
    // N 4 is a conflict that keeps it; the fourth module declares nothing and changes nothing.
    TableList merged = mergeTables(modules, false);
    ASSERT_EQ(merged.size(), 1u);
    // The last module's after entry is merged first, the base module's last.
    EXPECT_EQ(describe(merged[0]), (Names{"A C 1,0", "Dup C 8,0", "Last C 1,0", "First C 1,0", "Base C 1,0"}));
}

TEST(TableMerge, NotesOnlyWithAllEntriesAndTheModuleFilter)
{
    auto filtered = std::make_shared<ListModule>(TableList{
        {"Kept", {ColumnDef::note("table note"), column("K", "C", 1), ColumnDef::note("column note")}, {}},
        {"Skipped", {column("S", "C", 1)}, {}},
        {"-Dropped", {}, {}},
    });
    // Only tables named in aTablas are taken from this module, matched without regard to case:
    // Skipped and the drop of Dropped are ignored, so the first module's Dropped survives.
    filtered->aTablas = std::vector<std::string>{"KEPT"};
    ModuleList modules = {moduleOf({{"Dropped", {column("D", "C", 1)}, {}},
                                    {"Kept", {column("Base", "C", 1), ColumnDef::note("base note")}, {}}}),
                          filtered};
    // With notes, each note stays where it was declared, after the columns already merged.
    TableList withNotes = mergeTables(modules, true);
    EXPECT_EQ(names(withNotes), (Names{"Dropped", "Kept"}));
    EXPECT_EQ(describe(find(withNotes, "Kept")), (Names{"Base C 1,0", "#base note", "#table note", "K C 1,0", "#column note"}));
    // Without notes every note column is left out.
    TableList plain = mergeTables(modules, false);
    EXPECT_EQ(describe(find(plain, "Kept")), (Names{"Base C 1,0", "K C 1,0"}));
}

TEST(TableMerge, ViewsReplaceByName)
{
    // "v1" replaces V1 by name, so three views remain, not four.
    EXPECT_EQ(mergeNamedSql({{{"V1", "a"}, {"V2", "b"}}, {{"v1", "c"}, {"V3", "d"}}}).size(), 3u);
    // The replaced view keeps its first spelling and position but takes the later SQL; V3 is
    // appended.
    std::vector<NamedSql> merged = mergeNamedSql({{{"V1", "a"}, {"V2", "b"}}, {{"v1", "c"}, {"V3", "d"}}});
    EXPECT_EQ(merged[0].name, "V1");
    EXPECT_EQ(merged[0].sql, "c");
    EXPECT_EQ(merged[2].name, "V3");
}

TEST(PermissionMerge, GroupsRemovalsAndUnknownNames)
{
    auto exists = [](const std::string &name) { return name.find("Missing") == std::string::npos; };
    PermissionList base = {
        PermissionEntry::group("General"),
        permission("TEmpresa:Abrir", "Abrir", {2}),
        permission("TEmpresa:Borrar", "Borrar", {0}),
        permission("TOther", "Other", {1, 2}),
        PermissionEntry::group("Utilidades"),
        permission("Notas", "Notas", {4, 4}),
        PermissionEntry::group("Vacio"),
        permission("Missing", "not in the program"),
    };
    PermissionList second = {
        permission("-tempresa:", ""),
        PermissionEntry::group("General"),
        permission("TEmpresa:Cerrar", "blocked by the removal"),
        permission("Extra", "Extra", {3}),
        permission("TOther", "", {std::nullopt, 5}),
        PermissionEntry::group("Nueva"),
        permission("TMissing:Metodo", "no such class"),
        permission("-Notas", ""),
        permission("Notas", "blocked"),
    };
    // The second list's "-tempresa:" removes both TEmpresa: entries and blocks the later
    // TEmpresa:Cerrar, and "-Notas" likewise blocks the Notas after it; names the exists predicate
    // rejects are dropped, and the groups Utilidades, Vacio and Nueva, left empty, go too.
    PermissionList merged = mergePermissions({base, second}, exists);
    std::vector<std::string> got;
    for (const PermissionEntry &e : merged) {
        std::string line = e.isGroup ? "[" + e.name + "]" : e.name + " " + e.description;
        for (const auto &level : e.levels)
            line += level ? " " + std::to_string(*level) : " -";
        got.push_back(line);
    }
    // TOther keeps its description against an empty one and takes the later levels, the unset
    // first one included; every line ends up with five levels.
    EXPECT_EQ(got, (Names{"[General]", "TOther Other - 5 - - -", "Extra Extra 3 - - - -"}));
}

TEST(ModuleRegistry, RegistrationAndMainModule)
{
    // Starts from an empty registry and clears it again at the end, so no other test sees these
    // modules.
    resetModuleRegistry();
    auto scanner = std::make_shared<TMurvexModule>();
    auto other = std::make_shared<TMurvexModule>();
    other->cName = "Other";
    // REGISTERMODULE returns the module it was given; registering scanner a second time adds
    // nothing, so two modules are counted.
    EXPECT_EQ(REGISTERMODULE(scanner), scanner);
    REGISTERMODULE(scanner);
    REGISTERMODULE(other);
    EXPECT_EQ(MODULES().size(), 2u);
    // The first module registered is the main one.
    EXPECT_EQ(MAINMODULE(), scanner);
    EXPECT_EQ(SELFNAME(), "Murvex");
    // ALLMODULES puts a TQZBaseModule before the registered modules, three in all.
    ASSERT_EQ(ALLMODULES().size(), 3u);
    EXPECT_NE(dynamic_cast<TQZBaseModule *>(ALLMODULES()[0].get()), nullptr);
    // Built once: the same base module on every call.
    ModulePtr base = ALLMODULES()[0];
    EXPECT_EQ(ALLMODULES()[0], base);
    EXPECT_FALSE(BASESGD());
    EXPECT_FALSE(BASEMULTIEMPRESA());
    resetModuleRegistry();
}

TEST(ModuleRegistry, ScannerSchemaKeepsThreeLibraryTablesAndDropsFourteen)
{
    resetModuleRegistry();
    // After MURVEXINIT, BASETABLAS yields the merged list, split below by isDrop into drops and
    // kept tables, the latter in sorted order.
    MURVEXINIT();
    TableList merged = BASETABLAS();
    std::vector<std::string> drops, tables;
    for (const TableDef &t : merged)
        (t.isDrop() ? drops : tables).push_back(t.name);
    EXPECT_EQ(drops.size(), 14u);
    EXPECT_EQ(tables, (Names{"Articulos", "CodBarras", "Config", "Documentos", "Enviados", "EnviadosLineas", "IVA",
                             "Lineas", "LineasBorradas", "Permisos", "Tarjetas", "Usuarios", "Variaciones"}));
    // The scanner's Config columns follow the base ones; re-declared columns keep the
    // base definition.
    const TableDef &config = find(merged, "Config");
    Names last;
    for (size_t i = config.columns.size() - 4; i < config.columns.size(); ++i)
        last.push_back(config.columns[i].name);
    EXPECT_EQ(last, (Names{"IdScanner", "TarifasUpdate", "VersionTarifas", "RevisarNumeracion"}));
    for (const ColumnDef &c : config.columns) {
        if (c.name == "MurvexServer") {
            EXPECT_EQ(c.length, 128);
        }
    }
    resetModuleRegistry();
}
