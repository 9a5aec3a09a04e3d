/*
 * Turns column definitions into the server's SQL and keeps a server table in step with them.
 * VALTOSTR, serverColumnType and serverColumnSpec produce literals, types and DEFAULT clauses, and
 * createTableSql and CREATETABLEMYSQL build on them. For an existing table, CREATETABLEMYSQL reads
 * the live columns and indexes from information_schema. It compares each wanted column with the
 * present one through comparableType and sameDefault, and gathers every change into one ALTER
 * TABLE statement. The comparison helpers must read types and defaults the way information_schema
 * reports them; any mismatch makes every run emit a MODIFY for an unchanged column.
 */
#include "serverlink/ServerTableBuild.h"

#include "common/Dates.h"
#include "common/TextProcs.h"
#include "serverlink/MurvexDataSource.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace ServerLink {
namespace {

// The words that stand for the current time in a default.
bool isCurrentTimeWord(const Value &value)
{
    // Only text values can name a time function, so a number or date default never counts.
    if (!value.isText())
        return false;
    const std::string word = upperName(value.text());
    // This is a prefix match after upper-casing, so CURRENT_TIMESTAMP and current_timestamp() both
    // count through the CURRENT_TIME prefix.
    return word.rfind("CURRENT_TIME", 0) == 0 || word.rfind("CURRENT_DATE", 0) == 0;
}

bool isNumericType(const std::string &basic)
{
    return basic == "N" || basic == "I";
}

std::string quotedName(const std::string &name)
{
    return "`" + name + "`";
}

// Backquoted names are joined with bare commas, so A and B give `A`,`B`.
std::string nameList(const std::vector<std::string> &names)
{
    std::string out;
    for (const std::string &name : names)
        out += (out.empty() ? "" : ",") + quotedName(name);
    return out;
}

// A column of the server table as information_schema describes it.
struct PresentColumn
{
    std::string name;
    std::string columnType;    // COLUMN_TYPE, lower case
    Value defaultValue;        // COLUMN_DEFAULT: none when the column has no default
    bool autoIncrement = false;
};

// "int(11)" and "bigint(20)": the display width says nothing about the type.
std::string comparableType(std::string type)
{
    // The type is lower-cased first, and only the four integer families lose their width. "int(11)
    // unsigned" becomes "int unsigned" and "bigint(20)" becomes "bigint". "tinyint(1)" starts with
    // none of the four prefixes, so it stays as written and matches the TINYINT(1) from
    // serverColumnType once lower-cased.
    type = LOWER(type);
    for (const char *integer : {"int", "bigint", "smallint", "mediumint"}) {
        const std::string prefix = std::string(integer) + "(";
        if (type.rfind(prefix, 0) == 0)
            return std::string(integer) + type.substr(type.find(')') + 1);
    }
    return type;
}

// The DEFAULT clause's value as information_schema shows it: literals quoted, NULL as the
// word, functions as "current_timestamp()".
bool sameDefault(const ColumnDef &wanted, const PresentColumn &present)
{
    // A missing default and the word NULL are treated alike, so a column showing either matches a
    // definition without a default.
    const std::string shown = present.defaultValue.isNil() ? std::string() : present.defaultValue.text();
    const bool presentNone = shown.empty() || upperName(shown) == "NULL";
    if (!wanted.hasDefault())
        return presentNone;
    const Value &value = *wanted.defaultValue;
    // Any current_ function shown on the server matches any time word in the definition, so
    // CURRENT_DATE wanted against current_timestamp() shown still counts as the same.
    if (isCurrentTimeWord(value))
        return LOWER(shown).rfind("current_", 0) == 0;
    if (presentNone)
        return false;
    // Numbers and logicals compare as values with the surrounding quotes stripped. Wanted 0
    // against a shown '0.00' gives 0.0 - 0 = 0, which is a match, and a logical true is taken as
    // 1.
    if (value.isNumber() || value.isLogical()) {
        const double number = value.isLogical() ? (value.logical() ? 1 : 0) : value.number();
        std::string digits = shown;
        if (digits.size() >= 2 && digits.front() == '\'' && digits.back() == '\'')
            digits = digits.substr(1, digits.size() - 2);
        return std::fabs(std::strtod(digits.c_str(), nullptr) - number) < 1e-9;
    }
    // Other values must equal the quoted literal exactly: a text default abc needs 'abc' shown.
    return shown == VALTOSTR(value);
}

bool sameColumn(const ColumnDef &wanted, const PresentColumn &present)
{
    if (comparableType(serverColumnType(wanted)) != comparableType(present.columnType))
        return false;
    // An auto-increment column carries no default, so only its type is compared.
    return present.autoIncrement || sameDefault(wanted, present);
}

std::vector<PresentColumn> presentColumns(TMurvexDataSource &client, const std::string &table)
{
    // Rows come in column position order. A row with fewer than four fields is skipped, and an
    // empty or non-text default is stored as no default.
    const Rows rows = client.QueryArray(
        "SELECT COLUMN_NAME, COLUMN_TYPE, COLUMN_DEFAULT, EXTRA FROM information_schema.COLUMNS "
        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION",
        {Value(table)});
    std::vector<PresentColumn> columns;
    for (const Row &row : rows) {
        if (row.size() < 4)
            continue;
        PresentColumn column;
        column.name = row[0].text();
        column.columnType = row[1].text();
        column.defaultValue = row[2].isText() && !row[2].text().empty() ? row[2] : Value();
        // Any EXTRA text containing auto_increment, in any letter case, marks the column.
        column.autoIncrement = LOWER(row[3].text()).find("auto_increment") != std::string::npos;
        columns.push_back(std::move(column));
    }
    return columns;
}

std::vector<std::string> presentIndexes(TMurvexDataSource &client, const std::string &table, bool &hasPrimaryKey)
{
    // The primary key appears as an index named PRIMARY. It is reported through hasPrimaryKey and
    // kept out of the list, because it is dropped and added back by its own clauses.
    const Rows rows = client.QueryArray("SELECT DISTINCT INDEX_NAME FROM information_schema.STATISTICS "
                                        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?",
                                        {Value(table)});
    std::vector<std::string> names;
    hasPrimaryKey = false;
    for (const Row &row : rows) {
        const std::string name = row.empty() ? std::string() : row[0].text();
        if (upperName(name) == "PRIMARY")
            hasPrimaryKey = true;
        else if (!name.empty())
            names.push_back(name);
    }
    return names;
}

const PresentColumn *findPresent(const std::vector<PresentColumn> &present, const std::string &name)
{
    // An empty name finds nothing, so callers can pass a column's oldName even when it has none.
    if (name.empty())
        return nullptr;
    for (const PresentColumn &column : present)
        if (sameName(column.name, name))
            return &column;
    return nullptr;
}

}  // namespace

std::string VALTOSTR(const Value &value)
{
    switch (value.type()) {
    case Value::Type::Text: {
        // Each quote and backslash is doubled: O'Neil becomes 'O''Neil'.
        std::string out = "'";
        for (char c : value.text()) {
            out += c;
            if (c == '\'' || c == '\\')
                out += c;
        }
        return out + "'";
    }
    case Value::Type::Number:
        return numberToText(value.number());
    case Value::Type::Date:
        // The empty date becomes NULL, while a timestamp is always quoted.
        return value.date().isEmpty() ? "NULL" : "'" + dateToSql(value.date()) + "'";
    case Value::Type::Timestamp:
        return "'" + timestampToSql(value.timestamp()) + "'";
    case Value::Type::Logical:
        return value.logical() ? "1" : "0";
    default:
        return "NULL";
    }
}

std::string serverColumnType(const ColumnDef &column)
{
    const std::string basic = BASICTYPE(column.type);
    // The width is at least 1, so a text column of length 0 becomes VARCHAR(1).
    if (basic == "C")
        return "VARCHAR(" + std::to_string(std::max(column.length, 1)) + ")";
    if (isNumericType(basic)) {
        // Decimals select DECIMAL. Otherwise width 9 is the largest that gets INT, so an N column
        // of length 10 with no decimals becomes BIGINT.
        if (column.decimals > 0)
            return "DECIMAL(" + std::to_string(column.length) + "," + std::to_string(column.decimals) + ")";
        return column.length <= 9 ? "INT" : "BIGINT";
    }
    if (basic == "D")
        return "DATE";
    // Only a time column whose default is a current-time word becomes TIMESTAMP; every other time
    // column is DATETIME.
    if (basic == "T")
        return column.defaultValue && isCurrentTimeWord(*column.defaultValue) ? "TIMESTAMP" : "DATETIME";
    if (basic == "L")
        return "TINYINT(1)";
    if (basic == "M" || basic == "H")
        return "LONGTEXT";
    if (basic == "LB")
        return "LONGBLOB";
    if (basic == "B")
        return "BLOB";
    // Any type letter not listed above falls back to a text column of the definition's width.
    return "VARCHAR(" + std::to_string(std::max(column.length, 1)) + ")";
}

std::string serverColumnSpec(const ColumnDef &column)
{
    std::string definition = serverColumnType(column);
    // The auto-increment form leaves out the default and any other extra text.
    if (column.extra == "AUTO_INCREMENT")
        return definition + " NOT NULL AUTO_INCREMENT";
    if (column.hasDefault()) {
        const Value &value = *column.defaultValue;
        // Time words are written bare so the server reads them as a function; every other default
        // goes through VALTOSTR.
        definition += " DEFAULT " + (isCurrentTimeWord(value) ? value.text() : VALTOSTR(value));
    }
    if (!column.extra.empty())
        definition += " " + column.extra;
    return definition;
}

std::string createTableSql(const std::string &table, const std::vector<ColumnDef> &columns, const std::string &engine)
{
    std::string sql = "CREATE TABLE " + quotedName(table) + " (";
    std::vector<std::string> keys;
    bool first = true;
    for (const ColumnDef &column : columns) {
        // Note columns never reach the server, and key-marked columns form the primary key in
        // definition order.
        if (column.isNote)
            continue;
        sql += (first ? "" : ", ") + quotedName(column.name) + " " + serverColumnSpec(column);
        first = false;
        if (isKeyType(column.type))
            keys.push_back(column.name);
    }
    if (!keys.empty())
        sql += ", PRIMARY KEY (" + nameList(keys) + ")";
    sql += ")";
    if (!engine.empty())
        sql += " ENGINE=" + engine;
    return sql;
}

void CREATETABLEMYSQL(TMurvexDataSource &client, const std::string &table, std::vector<ColumnDef> columns,
                      const std::vector<IndexDef> &indexes, const std::string &engine)
{
    // Columns arrive by value, so note columns are dropped and defaults filled on this copy only.
    columns.erase(std::remove_if(columns.begin(), columns.end(), [](const ColumnDef &c) { return c.isNote; }),
                  columns.end());
    // Keys are gathered before the loop below, because that loop decides auto-increment from their
    // count.
    std::vector<std::string> keys;
    for (const ColumnDef &column : columns)
        if (isKeyType(column.type))
            keys.push_back(column.name);
    for (ColumnDef &column : columns) {
        const std::string basic = BASICTYPE(column.type);
        // A column without a default gets an empty text if it is C and zero if it is a number or
        // logical.
        if (!column.defaultValue) {
            if (basic == "C")
                column.defaultValue = Value("");
            else if (isNumericType(basic) || basic == "L")
                column.defaultValue = Value(0);
        }
        if (keys.size() == 1 && isKeyType(column.type) && basic == "I") {
            column.extra = "AUTO_INCREMENT";
            column.defaultValue = Value();
        }
    }

    // A new table gets CREATE TABLE plus one CREATE INDEX per index, and the comparison below is
    // skipped.
    if (!client.File(table)) {
        client.CreateTable(table, columns, engine);
        for (const IndexDef &index : indexes)
            client.Execute("CREATE INDEX " + quotedName(index.name) + " ON " + quotedName(table) + " (" +
                           nameList(index.columns) + ")");
        return;
    }

    const std::vector<PresentColumn> present = presentColumns(client, table);
    std::vector<std::string> parts;
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnDef &column = columns[i];
        const std::string definition = quotedName(column.name) + " " + serverColumnSpec(column);
        // A column is looked up by its name first, then by oldName as a rename. Failing both, it
        // is added after the previous wanted column, or FIRST if it is the first.
        if (const PresentColumn *current = findPresent(present, column.name)) {
            if (!sameColumn(column, *current))
                parts.push_back("MODIFY COLUMN " + definition);
        } else if (const PresentColumn *former = findPresent(present, column.oldName)) {
            parts.push_back("CHANGE COLUMN " + quotedName(former->name) + " " + definition);
        } else {
            parts.push_back("ADD COLUMN " + definition + (i == 0 ? " FIRST" : " AFTER " + quotedName(columns[i - 1].name)));
        }
    }
    // A present column kept neither by its name nor by any definition's oldName is dropped,
    // together with its data.
    for (const PresentColumn &current : present) {
        const bool named = std::any_of(columns.begin(), columns.end(), [&](const ColumnDef &column) {
            return sameName(column.name, current.name) || (!column.oldName.empty() && sameName(column.oldName, current.name));
        });
        if (!named)
            parts.push_back("DROP COLUMN " + quotedName(current.name));
    }
    // Only column differences decide whether anything runs. When all columns match, differing
    // indexes, primary key or engine are left as they are.
    if (parts.empty())
        return;

    // Once an ALTER is due, every existing index is dropped and the wanted ones added, and the
    // primary key likewise, all in the same statement as the column changes.
    bool hasPrimaryKey = false;
    for (const std::string &index : presentIndexes(client, table, hasPrimaryKey))
        parts.push_back("DROP INDEX " + quotedName(index));
    for (const IndexDef &index : indexes)
        parts.push_back("ADD INDEX " + quotedName(index.name) + " (" + nameList(index.columns) + ")");
    if (hasPrimaryKey)
        parts.push_back("DROP PRIMARY KEY");
    if (!keys.empty())
        parts.push_back("ADD PRIMARY KEY (" + nameList(keys) + ")");
    if (!engine.empty())
        parts.push_back("ENGINE=" + engine);

    // The parts join into a single statement, e.g. ALTER TABLE `T` ADD COLUMN ..., DROP INDEX `i`,
    // ENGINE=InnoDB.
    std::string sql = "ALTER TABLE " + quotedName(table);
    for (size_t i = 0; i < parts.size(); ++i)
        sql += (i ? ", " : " ") + parts[i];
    client.Execute(sql);
}

}  // namespace ServerLink
