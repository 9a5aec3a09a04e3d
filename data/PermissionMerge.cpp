// The merge of the modules' permission lists into one.
#include "data/ModuleRegistry.h"

#include <algorithm>

PermissionEntry PermissionEntry::group(std::string title)
{
    PermissionEntry entry;
    entry.isGroup = true;
    entry.name = std::move(title);
    return entry;
}

PermissionEntry permission(std::string name, std::string description, std::vector<std::optional<int>> levels)
{
    PermissionEntry entry;
    entry.name = std::move(name);
    entry.description = std::move(description);
    entry.levels = std::move(levels);
    return entry;
}

namespace {

// Matches the upper-cased name exactly, or by its class part up to and including the colon. For
// example, a removed "TCLASE:" also removes "TClase:Metodo".
bool isRemoved(const std::vector<std::string> &removed, const std::string &name)
{
    const std::string upper = upperName(name);
    if (std::find(removed.begin(), removed.end(), upper) != removed.end())
        return true;
    const size_t colon = upper.find(':');
    return colon != std::string::npos &&
           std::find(removed.begin(), removed.end(), upper.substr(0, colon + 1)) != removed.end();
}

// A "Class:Method" name is accepted when exists knows either the whole name or just the part
// before the colon.
bool known(const std::string &name, const std::function<bool(const std::string &)> &exists)
{
    if (exists(name))
        return true;
    const size_t colon = name.find(':');
    return colon != std::string::npos && exists(name.substr(0, colon));
}

}  // namespace

// Lists are merged in order, so a later list overrides the levels and descriptions of earlier
// ones. insertAt is where the next new entry goes: npos appends, otherwise it is the end of a
// group whose title is already in the result.
PermissionList mergePermissions(const std::vector<PermissionList> &lists,
                                const std::function<bool(const std::string &)> &exists)
{
    PermissionList result;
    std::vector<std::string> removed;
    for (const PermissionList &list : lists) {
        size_t insertAt = std::string::npos;  // npos: append
        for (const PermissionEntry &item : list) {
            if (item.isGroup) {
                auto title = std::find_if(result.begin(), result.end(), [&](const PermissionEntry &e) {
                    return e.isGroup && e.name == item.name;
                });
                // A new title is appended, and the entries after it follow it. A title already
                // present sends the following entries to just before the next title, which is the
                // end of that group.
                if (title == result.end()) {
                    result.push_back(item);
                    insertAt = std::string::npos;
                } else {
                    auto next = std::find_if(title + 1, result.end(), [](const PermissionEntry &e) { return e.isGroup; });
                    insertAt = size_t(next - result.begin());
                }
                continue;
            }
            // A "-" entry is remembered in removed, which also stops later lists from adding the
            // name back. Matching entries already merged are erased, and a name ending in ':'
            // erases its whole class. The reverse loop keeps indices valid. insertAt is moved down
            // for each erased entry before it, so it still points at the group's end.
            if (!item.name.empty() && item.name[0] == '-') {
                const std::string name = upperName(item.name.substr(1));
                if (std::find(removed.begin(), removed.end(), name) == removed.end())
                    removed.push_back(name);
                const bool wholeClass = !name.empty() && name.back() == ':';
                for (size_t i = result.size(); i-- > 0;) {
                    const PermissionEntry &e = result[i];
                    const std::string upper = upperName(e.name);
                    if (!e.isGroup && (wholeClass ? upper.starts_with(name) : upper == name)) {
                        result.erase(result.begin() + long(i));
                        if (insertAt != std::string::npos && i < insertAt)
                            --insertAt;
                    }
                }
                continue;
            }
            if (item.name.empty() || isRemoved(removed, item.name) || !known(item.name, exists))
                continue;
            auto existing = std::find_if(result.begin(), result.end(), [&](const PermissionEntry &e) {
                return !e.isGroup && sameName(e.name, item.name);
            });
            if (existing == result.end()) {
                // A new entry starts with five empty levels, meaning nobody. The loop below then
                // copies only the levels the item gives, so a later list giving just {3} changes
                // only the access level. An existing entry keeps its description unless the item
                // gives a non-empty one.
                PermissionEntry added = permission(item.name, item.description, std::vector<std::optional<int>>(5));
                if (insertAt == std::string::npos) {
                    result.push_back(std::move(added));
                    existing = result.end() - 1;
                } else {
                    existing = result.insert(result.begin() + long(insertAt), std::move(added));
                    ++insertAt;
                }
            } else if (!item.description.empty()) {
                existing->description = item.description;
            }
            for (size_t i = 0; i < item.levels.size() && i < 5; ++i)
                existing->levels[i] = item.levels[i];
        }
    }
    // A group title with no entry after it goes.
    for (size_t i = result.size(); i-- > 0;) {
        // Titles left without entries, by removals or by empty groups, are dropped. Going
        // backwards also handles several titles in a row.
        if (result[i].isGroup && (i + 1 == result.size() || result[i + 1].isGroup))
            result.erase(result.begin() + long(i));
    }
    return result;
}
