/*
 * Keeps one process-wide registry of open tables and the current work area. Every call upper-cases
 * the alias before using it, so "Orders" and "ORDERS" name the same area. Use opens and selects,
 * Select switches only to an alias already open, and Close or CloseAll clear the current area when
 * its entry goes.
 */
#include "grid/core/WorkAreas.h"

#include "grid/core/TableAlias.h"

#include <algorithm>
#include <map>

namespace {

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

struct Areas
{
    // Key: the upper-cased alias; value: the alias as spelled in the last Use, and its table.
    std::map<std::string, std::pair<std::string, std::shared_ptr<TableAlias>>> open;
    std::string current;
};

Areas &areas()
{
    static Areas instance;
    return instance;
}

}  // namespace

namespace WorkAreas {

void Use(const std::string &alias, std::shared_ptr<TableAlias> table)
{
    areas().open[upper(alias)] = {alias, std::move(table)};
    areas().current = upper(alias);
}

void Close(const std::string &alias)
{
    areas().open.erase(upper(alias));
    if (areas().current == upper(alias))
        areas().current.clear();
}

void CloseAll()
{
    areas().open.clear();
    areas().current.clear();
}

std::shared_ptr<TableAlias> Find(const std::string &alias)
{
    const auto found = areas().open.find(upper(alias));
    return found == areas().open.end() ? nullptr : found->second.second;
}

bool Select(const std::string &alias)
{
    if (!Find(alias))
        return false;
    areas().current = upper(alias);
    return true;
}

std::string CurrentAlias()
{
    const auto found = areas().open.find(areas().current);
    return found == areas().open.end() ? std::string() : found->second.first;
}

}  // namespace WorkAreas
