#pragma once
// Permission lists of modules: group titles and entries {name, description, levels}.
// A level is the highest user level that may do the action; none means nobody.
#include <optional>
#include <string>
#include <vector>

struct PermissionEntry
{
    bool isGroup = false;  // a group title; its text is in name
    std::string name;      // "TClase:Metodo", a class or function name; "-" + name removes
    std::string description;
    // Access, add, delete, modify and list levels. A module's entry gives as many as it
    // lists; a merged entry always has five.
    std::vector<std::optional<int>> levels;

    static PermissionEntry group(std::string title);
};

PermissionEntry permission(std::string name, std::string description, std::vector<std::optional<int>> levels = {});

using PermissionList = std::vector<PermissionEntry>;
