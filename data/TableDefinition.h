#pragma once
// The declared form of a local database's tables. Modules return lists of these, the
// module registry merges them and the database builder turns the result into a file.
#include "common/Value.h"

#include <optional>
#include <string>
#include <vector>

// One entry of a column list: a column, or a text note (a comment on the table or on
// the column before it, which never reaches the database).
struct ColumnDef
{
    std::string name;  // the note's text for a note; a leading "-" removes the column in a merge
    std::string type;  // C M H I N D T L B LB, a trailing "*" marks a key column
    int length = 0;
    int decimals = 0;
    // No value: the column was declared with four elements (the builder then gives it
    // the default of its type). A none value: declared without a default.
    std::optional<Value> defaultValue;
    std::string extra;    // SQL clause appended to the column
    std::string oldName;  // earlier name, copied from in a rebuild
    bool isNote = false;

    static ColumnDef note(std::string text);
    bool hasDefault() const { return defaultValue && !defaultValue->isNil(); }
};

// A column without a default, and one with a default.
ColumnDef column(std::string name, std::string type, int length, int decimals = 0);
ColumnDef column(std::string name, std::string type, int length, int decimals, Value defaultValue,
                 std::string extra = {}, std::string oldName = {});

struct IndexDef
{
    std::string name;  // a leading "-" removes the index in a merge
    std::vector<std::string> columns;
};

struct TableDef
{
    std::string name;  // a leading "-" asks for the table to be dropped
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
    bool after = false;  // merged in the second, reversed pass

    bool isDrop() const { return !name.empty() && name[0] == '-'; }
};

using TableList = std::vector<TableDef>;

// A view or an SQL function: its name and its statement.
struct NamedSql
{
    std::string name;
    std::string sql;
};

// The type without its key mark.
std::string BASICTYPE(const std::string &type);
bool isKeyType(const std::string &type);

// Case-insensitive comparison of names (ASCII, as table and column names are).
bool sameName(const std::string &a, const std::string &b);
std::string upperName(const std::string &name);

// The bookkeeping tables that every built database has after the merged ones.
TableDef versionDbTable();
TableDef loggingTable();
