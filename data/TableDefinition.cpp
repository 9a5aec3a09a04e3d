/*
 * Builders of column entries and notes, handling of the key mark in type codes, ASCII
 * case-insensitive name comparison, and the two fixed bookkeeping tables.
 */
#include "data/TableDefinition.h"

ColumnDef ColumnDef::note(std::string text)
{
    ColumnDef entry;
    entry.name = std::move(text);
    entry.isNote = true;
    return entry;
}

ColumnDef column(std::string name, std::string type, int length, int decimals)
{
    ColumnDef c;
    c.name = std::move(name);
    c.type = std::move(type);
    c.length = length;
    c.decimals = decimals;
    return c;
}

// Sets defaultValue even when it is the none value, which hasDefault then still treats as no
// default.
ColumnDef column(std::string name, std::string type, int length, int decimals, Value defaultValue,
                 std::string extra, std::string oldName)
{
    ColumnDef c = column(std::move(name), std::move(type), length, decimals);
    c.defaultValue = std::move(defaultValue);
    c.extra = std::move(extra);
    c.oldName = std::move(oldName);
    return c;
}

// Only a trailing "*" is removed ("C*" gives "C"), while isKeyType finds a "*" anywhere.
std::string BASICTYPE(const std::string &type)
{
    if (!type.empty() && type.back() == '*')
        return type.substr(0, type.size() - 1);
    return type;
}

bool isKeyType(const std::string &type)
{
    return type.find('*') != std::string::npos;
}

std::string upperName(const std::string &name)
{
    // ASCII only, whatever the process locale says.
    std::string upper = name;
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return upper;
}

// Names of different lengths are rejected before either one is upper-cased.
bool sameName(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && upperName(a) == upperName(b);
}

TableDef versionDbTable()
{
    return {"VersionDB",
            {column("Modulo", "C*", 40), column("Version", "C", 4), column("VersionDB", "I", 4, 0, 0)},
            {}};
}

TableDef loggingTable()
{
    return {"Logging",
            {column("N", "I*", 8), column("Fecha", "T", 8, 0, "CURRENT_TIMESTAMP"), column("Op", "C", 3),
             column("Tabla", "C", 32), column("Reg", "I", 8, 0, 0), column("Info", "C", 80),
             column("Proc", "C", 60)},
            {}};
}
