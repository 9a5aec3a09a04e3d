#pragma once
// Turning SQLite result rows into values, and naming result columns uniquely.
#include "common/Value.h"

#include <sqlite3.h>

#include <string>
#include <vector>

// The current row of a statement as values, typed by stored and declared type:
// integers of DATE columns are day numbers, BOOL/LOGICAL columns give logicals,
// 'YYYY-MM-DD[ hh:mm:ss[.mmm]]' texts (or any text of a DATE column) give dates or
// timestamps, JSON columns are decoded, NULL in a DATE column is the empty date.
// convertUtf8: texts are UTF-8 in the file and become Windows-1252.
// types receives one character per column: 1 integer, 2 real, 3 text, 4 blob, 5 null.
// firstColumn, when given, takes the first column out of the row.
Row SqliteRowToItems(sqlite3_stmt *statement, bool convertUtf8, std::string *types = nullptr,
                     Value *firstColumn = nullptr);

// The value of one column, typed as above.
Value sqliteColumnValue(sqlite3_stmt *statement, int column, bool convertUtf8);

// What a column's declared type says about its values: worked out once per statement by
// a reader that takes many rows of it, then given to each read.
struct SqliteColumnKind
{
    bool declared = false;  // the column has a declared type
    bool date = false, logical = false, json = false;
};
SqliteColumnKind sqliteColumnKind(sqlite3_stmt *statement, int column);
Value sqliteColumnValue(sqlite3_stmt *statement, int column, bool convertUtf8, const SqliteColumnKind &kind);

// The current row of a statement read cell by cell: each cell's text or number as the
// value sqliteColumnValue makes of it would give them (text(), number()), without making
// that value. For readers that keep a few texts and numbers of every row of a long answer.
class SqliteCells
{
public:
    SqliteCells(sqlite3_stmt *statement, bool convertUtf8);
    std::string text(int column) const;
    double number(int column) const;

private:
    sqlite3_stmt *m_statement;
    bool m_convertUtf8;
    std::vector<SqliteColumnKind> m_kinds;
};

// Result column names, from the given column on, each unique: a repeated name becomes
// "table.name", and if that is taken too ":Column:" and its position counted from 1.
std::vector<std::string> UniqueColumnNames(sqlite3_stmt *statement, int firstColumn = 0, bool warn = false);
