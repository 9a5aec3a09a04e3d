// The merge of the modules' table lists into one.
#include "data/ModuleRegistry.h"

#include <algorithm>

namespace {

bool startsWithDash(const std::string &name)
{
    return !name.empty() && name[0] == '-';
}

template <typename T>
auto findByName(std::vector<T> &items, const std::string &name)
{
    return std::find_if(items.begin(), items.end(), [&](const T &item) { return sameName(item.name, name); });
}

bool inList(const std::vector<std::string> &names, const std::string &name)
{
    return std::any_of(names.begin(), names.end(), [&](const std::string &n) { return sameName(n, name); });
}

class TableMerger
{
public:
    explicit TableMerger(bool allEntries) : m_allEntries(allEntries) {}

    void merge(const TableDef &entry, const std::vector<std::string> *filter)
    {
        if (entry.name.empty() || (filter && !inList(*filter, entry.name)))
            return;
        if (entry.isDrop()) {
            const std::string name = entry.name.substr(1);
            if (!inList(m_dropped, name))
                m_dropped.push_back(name);
            std::erase_if(m_result, [&](const TableDef &t) { return sameName(t.name, name); });
            return;
        }
        auto existing = findByName(m_result, entry.name);
        if (existing != m_result.end()) {
            mergeInto(*existing, entry);
            return;
        }
        if (inList(m_dropped, entry.name))
            return;
        TableDef added;
        added.name = entry.name;
        // A first declaration keeps notes only when allEntries is set, and loses unnamed columns
        // and any column or index whose name starts with "-".
        for (const ColumnDef &c : entry.columns) {
            if (c.isNote ? m_allEntries : !c.name.empty() && !startsWithDash(c.name))
                added.columns.push_back(c);
        }
        for (const IndexDef &index : entry.indexes)
            if (!startsWithDash(index.name))
                added.indexes.push_back(index);
        m_result.push_back(std::move(added));
    }

    TableList result() const
    {
        // Each dropped table is added as an empty "-name" entry. The stable sort orders entries by
        // upper-cased name; '-' is below letters and digits in ASCII, so drop entries come before
        // tables whose names begin with either.
        TableList list = m_result;
        for (const std::string &name : m_dropped)
            list.push_back(TableDef{"-" + name, {}, {}});
        std::stable_sort(list.begin(), list.end(),
                         [](const TableDef &a, const TableDef &b) { return upperName(a.name) < upperName(b.name); });
        return list;
    }

private:
    // New columns and notes are appended at the end. A column of the same name and type takes the
    // larger length and decimals, a later real default and a later non-empty extra; C 20 then C 40
    // gives C 40. An index of an existing name keeps its first column list.
    void mergeInto(TableDef &table, const TableDef &entry) const
    {
        for (const ColumnDef &c : entry.columns) {
            if (c.isNote) {
                if (m_allEntries)
                    table.columns.push_back(c);
                continue;
            }
            if (c.name.empty())
                continue;
            if (startsWithDash(c.name)) {
                const std::string name = c.name.substr(1);
                std::erase_if(table.columns, [&](const ColumnDef &t) { return !t.isNote && sameName(t.name, name); });
                continue;
            }
            auto same = std::find_if(table.columns.begin(), table.columns.end(),
                                     [&](const ColumnDef &t) { return !t.isNote && sameName(t.name, c.name); });
            if (same == table.columns.end()) {
                table.columns.push_back(c);
                continue;
            }
            if (!sameName(same->type, c.type))
                continue;  // the first declaration wins
            same->length = std::max(same->length, c.length);
            same->decimals = std::max(same->decimals, c.decimals);
            if (c.hasDefault())
                same->defaultValue = c.defaultValue;
            if (!c.extra.empty())
                same->extra = c.extra;
        }
        for (const IndexDef &index : entry.indexes) {
            if (startsWithDash(index.name)) {
                const std::string name = index.name.substr(1);
                std::erase_if(table.indexes, [&](const IndexDef &i) { return sameName(i.name, name); });
            } else if (findByName(table.indexes, index.name) == table.indexes.end()) {
                table.indexes.push_back(index);
            }
        }
    }

    bool m_allEntries;
    TableList m_result;
    std::vector<std::string> m_dropped;
};

}  // namespace

// Non-after entries are merged in module order, then after entries in reverse module order.
// Because later declarations override defaults and extras, this order decides the result. A module
// with aTablas contributes only the tables named there.
TableList mergeTables(const ModuleList &modules, bool allEntries)
{
    TableMerger merger(allEntries);
    for (const ModulePtr &module : modules) {
        const std::vector<std::string> *filter = module->aTablas ? &*module->aTablas : nullptr;
        for (const TableDef &entry : module->Tablas())
            if (!entry.after)
                merger.merge(entry, filter);
    }
    for (auto it = modules.rbegin(); it != modules.rend(); ++it) {
        const std::vector<std::string> *filter = (*it)->aTablas ? &*(*it)->aTablas : nullptr;
        for (const TableDef &entry : (*it)->Tablas())
            if (entry.after)
                merger.merge(entry, filter);
    }
    return merger.result();
}

// One pass with no filter: the after flag and aTablas play no part here.
TableList mergeTablesSGD(const ModuleList &modules, bool allEntries)
{
    TableMerger merger(allEntries);
    for (const ModulePtr &module : modules)
        for (const TableDef &entry : module->TablasSGD())
            merger.merge(entry, nullptr);
    return merger.result();
}

// A later entry's SQL replaces the earlier one of the same name, compared without case. The entry
// keeps the position and spelling of its first appearance, and unnamed entries are skipped.
std::vector<NamedSql> mergeNamedSql(const std::vector<std::vector<NamedSql>> &lists)
{
    std::vector<NamedSql> result;
    for (const auto &list : lists)
        for (const NamedSql &entry : list) {
            if (entry.name.empty())
                continue;
            auto same = findByName(result, entry.name);
            if (same != result.end())
                same->sql = entry.sql;
            else
                result.push_back(entry);
        }
    return result;
}
