#pragma once
// SQL text made from table definitions: the CREATE TABLE statement with its type
// mapping and defaults, the index statements, the column preparation of a build (type
// defaults, timestamp triggers) and the column lists of a copy from an older file.
#include "data/TableDefinition.h"

#include <string>
#include <vector>

// A value as an SQL literal: text quoted (inner quotes doubled), a number in plain
// decimal form whatever the locale, a date 'YYYY-MM-DD' (NULL when empty), a timestamp
// 'YYYY-MM-DD HH:MM:SS', a logical 1 or 0, anything else NULL.
std::string sqlLiteral(const Value &value);
// A number in plain decimal form with a point, independent of the process locale.
std::string sqlNumber(double number);

// Whether a default is written into the SQL as it stands: a text that starts with a
// quote or, in upper case, with CURRENT_TIME, CURRENT_DATE, CURRENT_TIMESTAMP or NULL.
bool isSqlExpression(const Value &defaultValue);
// The SQL of a default: an expression up to its first blank, any other value as a literal.
std::string defaultSql(const Value &defaultValue);

// The literal that fills a null in a copied column.
std::string VALTOSTR(const Value &value);

// The SQL type of a column; the sole "I*" key column becomes the auto-incremented row id.
std::string sqlColumnType(const ColumnDef &column, bool soleIntegerKey);
// "CREATE TABLE name( col type [DEFAULT x] [extra], ..., PRIMARY KEY (k1,k2) )"; notes
// are left out.
std::string createTableSql(const std::string &table, const std::vector<ColumnDef> &columns);
std::string createIndexSql(const std::string &table, const IndexDef &index);

// The columns of a table as a build creates them: type defaults for columns declared
// with four elements, "LB" as "B", notes removed, and the insert and update triggers of
// columns that are refreshed on every change.
struct PreparedTable
{
    std::vector<ColumnDef> columns;
    std::vector<std::string> triggers;
};
PreparedTable prepareColumns(const std::string &table, const std::vector<ColumnDef> &columns);

// The column lists of a copy from the old table of the same name: every new column
// whose source (its old name when the old table has it, else its own name) exists in
// the old table. Sources are wrapped in ifnull() with the column's default.
struct CopyColumns
{
    std::vector<std::string> targets;
    std::vector<std::string> sources;       // expressions
    std::vector<std::string> sourceNames;   // plain source column names
};
CopyColumns copyColumns(const std::vector<ColumnDef> &columns, const std::vector<std::string> &oldColumns);

std::string joined(const std::vector<std::string> &items, const std::string &separator);
