/*
 * Turns table definitions into SQLite statement text. Values become literals through sqlLiteral
 * and sqlNumber. isSqlExpression sorts defaults into expressions, passed through up to their first
 * blank, and values, written as literals. prepareColumns fills type defaults and makes the
 * timestamp triggers; its "'' COLLATE NOCASE" default is read back by defaultSql, which keeps
 * "''", and by copyColumns, which drops the COLLATE part. createTableSql maps each column through
 * sqlColumnType and looks at all key columns together to decide whether the key is declared inline
 * or as a table clause. copyColumns builds three parallel lists for copying rows from an older
 * table.
 */
#include "data/TableSql.h"

#include "common/Dates.h"
#include "common/TextProcs.h"

#include <charconv>
#include <cmath>

namespace {

// Each single quote inside is doubled, so "it's" becomes 'it''s'; no other character is escaped.
std::string quoted(const std::string &text)
{
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

bool startsWith(const std::string &text, const std::string &prefix)
{
    // A prefix longer than the text compares unequal, so the result is false; an empty prefix
    // matches any text.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The part of an SQL-expression default that goes into a statement.
std::string expressionPart(const std::string &text)
{
    // With no blank the whole text is kept: "'' COLLATE NOCASE" gives "''", and
    // "CURRENT_TIMESTAMP" stays whole.
    return text.substr(0, text.find(' '));
}

}  // namespace

std::string joined(const std::vector<std::string> &items, const std::string &separator)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += separator;
        out += items[i];
    }
    return out;
}

std::string sqlNumber(double number)
{
    // NaN and infinities have no SQL literal, so they become NULL.
    if (!std::isfinite(number))
        return "NULL";
    // -0.0 compares equal to 0, so it is written "0" and never "-0".
    if (number == 0)
        return "0";
    char buffer[400];
    // Without a precision, fixed format gives the shortest digits that read back to the same
    // double: 2.5 gives "2.5", and 1e21 gives twenty-two digits with no exponent.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    if (result.ec != std::errc())
        return "NULL";
    return std::string(buffer, result.ptr);
}

std::string sqlLiteral(const Value &value)
{
    switch (value.type()) {
    case Value::Type::Text:
        return quoted(value.text());
    case Value::Type::Number:
        return sqlNumber(value.number());
    case Value::Type::Date:
        // An empty date is NULL; any other date goes through dateToSql and is quoted.
        return value.date().isEmpty() ? "NULL" : quoted(dateToSql(value.date()));
    case Value::Type::Timestamp:
        return quoted(timestampToSql(value.timestamp()));
    case Value::Type::Logical:
        return value.logical() ? "1" : "0";
    default:
        return "NULL";
    }
}

bool isSqlExpression(const Value &defaultValue)
{
    // Only text defaults can be expressions; a number or logical default is always a literal.
    if (!defaultValue.isText())
        return false;
    const std::string text = defaultValue.text();
    // A leading quote marks text that is already an SQL string, such as the "'' COLLATE NOCASE"
    // that prepareColumns sets.
    if (startsWith(text, "'"))
        return true;
    const std::string upper = upperName(text);
    // CURRENT_TIME also covers CURRENT_TIMESTAMP.
    return startsWith(upper, "CURRENT_TIME") || startsWith(upper, "CURRENT_DATE") || startsWith(upper, "NULL");
}

// A text default "current_timestamp" is written as it stands, the text "abc" becomes 'abc', and
// the number 0 becomes 0.
std::string defaultSql(const Value &defaultValue)
{
    if (isSqlExpression(defaultValue))
        return expressionPart(defaultValue.text());
    return sqlLiteral(defaultValue);
}

std::string VALTOSTR(const Value &value)
{
    // Dates are written as the table statement writes them: SQLite knows no #date# form.
    return sqlLiteral(value);
}

std::string sqlColumnType(const ColumnDef &column, bool soleIntegerKey)
{
    // The branches compare the basic type that BASICTYPE gives, not column.type itself; size is
    // only used by the numeric and unrecognised types.
    const std::string type = BASICTYPE(column.type);
    const std::string size = "(" + std::to_string(column.length) + "," + std::to_string(column.decimals) + ")";
    if (type == "C")
        return "VARCHAR(" + std::to_string(column.length) + ")";
    if (type == "M")
        return "MEMOTEXT";
    if (type == "H")
        return "JSON";
    if (type == "I")
        return soleIntegerKey ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "INTEGER";
    // N(9,0) gives INTEGER, N(10,0) INT64, N(8,2) CURRENCY(8,2), N(7,2) DECIMAL(7,2), and N(8,3)
    // DOUBLE(8,3).
    if (type == "N") {
        if (column.decimals == 0)
            return column.length <= 9 ? "INTEGER" : "INT64";
        if (column.decimals == 2)
            return (column.length >= 8 ? "CURRENCY" : "DECIMAL") + size;
        return "DOUBLE" + size;
    }
    if (type == "D")
        return "DATE";
    if (type == "T")
        return "DATETIME";
    if (type == "L")
        return "BOOLEAN";
    if (type == "B")
        return "BLOB";
    return type + size;
}

std::string createTableSql(const std::string &table, const std::vector<ColumnDef> &columns)
{
    // First pass: notes are dropped, and key names are gathered in column order together with the
    // first key column.
    std::vector<const ColumnDef *> realColumns;
    std::vector<std::string> keys;
    const ColumnDef *firstKey = nullptr;
    for (const ColumnDef &c : columns) {
        if (c.isNote)
            continue;
        realColumns.push_back(&c);
        if (isKeyType(c.type)) {
            keys.push_back(c.name);
            if (!firstKey)
                firstKey = &c;
        }
    }
    // firstKey is set once keys has an entry, and with no keys the && stops before firstKey is
    // read. A sole integer key is declared inline because SQLite accepts AUTOINCREMENT only on a
    // column declared INTEGER PRIMARY KEY.
    const bool soleIntegerKey = keys.size() == 1 && BASICTYPE(firstKey->type) == "I";

    std::vector<std::string> parts;
    for (const ColumnDef *c : realColumns) {
        std::string part = c->name + " " + sqlColumnType(*c, soleIntegerKey && c == firstKey);
        // The default comes before the extra clause; extra is added only when it holds more than
        // blanks, and then as written.
        if (c->hasDefault())
            part += " DEFAULT " + defaultSql(*c->defaultValue);
        if (!ALLTRIM(c->extra).empty())
            part += " " + c->extra;
        parts.push_back(part);
    }
    std::string sql = "CREATE TABLE " + table + "( " + joined(parts, ", ");
    // Keys Id and Code give ", PRIMARY KEY (Id,Code)"; a sole integer key gets no clause, because
    // its type already carries PRIMARY KEY.
    if (!keys.empty() && !soleIntegerKey)
        sql += ", PRIMARY KEY (" + joined(keys, ",") + ")";
    return sql + " )";
}

std::string createIndexSql(const std::string &table, const IndexDef &index)
{
    return "CREATE INDEX " + index.name + " ON " + table + "(" + joined(index.columns, ",") + ")";
}

PreparedTable prepareColumns(const std::string &table, const std::vector<ColumnDef> &columns)
{
    PreparedTable prepared;
    // Walking backwards and inserting at the front keeps the columns in their original order.
    for (auto it = columns.rbegin(); it != columns.rend(); ++it) {
        if (it->isNote)
            continue;
        ColumnDef c = *it;
        // Type defaults go only to columns without a default, and only for the exact types "C",
        // "C*", "N" and "L".
        if (!c.defaultValue) {
            if (c.type == "C" || c.type == "C*")
                c.defaultValue = Value("");
            else if (c.type == "N")
                c.defaultValue = Value(0);
            else if (c.type == "L")
                c.defaultValue = Value(false);
        }
        // An empty text default of a "C" column, whether given or just filled in, becomes a quoted
        // expression with NOCASE collation; a "C*" column keeps the plain empty text, which is
        // written ''.
        if (c.type == "C" && c.defaultValue && c.defaultValue->isText() && c.defaultValue->text().empty())
            c.defaultValue = Value("'' COLLATE NOCASE");
        if (c.type == "LB")
            c.type = "B";
        // The test is on the upper-cased extra. For table Art and column Stamp, the first trigger
        // sets Stamp=local_timestamp() AFTER INSERT where _RowId_=new._RowId_; the second does the
        // same BEFORE UPDATE, matched on old._RowId_.
        if (upperName(c.extra).find("ON UPDATE CURRENT_TIMESTAMP") != std::string::npos) {
            const std::string prefix = "CREATE TRIGGER " + table + "_" + c.name;
            const std::string set = " UPDATE " + table + " SET " + c.name + "=local_timestamp() WHERE _RowId_=";
            prepared.triggers.push_back(prefix + "_Insert_Current_Timestamp AFTER INSERT ON " + table + " BEGIN" +
                                        set + "new._RowId_; END");
            prepared.triggers.push_back(prefix + "_Update_Current_Timestamp BEFORE UPDATE ON " + table + " BEGIN" +
                                        set + "old._RowId_; END");
            // The clause has no meaning to SQLite; the old name stays so that a renamed
            // column keeps its values.
            c.extra.clear();
        }
        prepared.columns.insert(prepared.columns.begin(), std::move(c));
    }
    return prepared;
}

CopyColumns copyColumns(const std::vector<ColumnDef> &columns, const std::vector<std::string> &oldColumns)
{
    auto oldHas = [&](const std::string &name) {
        for (const std::string &old : oldColumns)
            if (sameName(old, name))
                return true;
        return false;
    };
    CopyColumns copy;
    for (const ColumnDef &c : columns) {
        if (c.isNote)
            continue;
        // The old name is used only when the old table has it; otherwise the column's own name is
        // tried, and a column found under neither is not copied.
        const std::string source = !c.oldName.empty() && oldHas(c.oldName) ? c.oldName : c.name;
        if (!oldHas(source))
            continue;
        // The three lists grow together, so one index names the same column in each.
        copy.targets.push_back(c.name);
        copy.sourceNames.push_back(source);
        const Value def = c.defaultValue.value_or(Value());
        const std::string upper = def.isText() ? upperName(def.text()) : std::string();
        // With no default, a NULL default or a CURRENT_ expression, the source is copied
        // unwrapped.
        if (!c.hasDefault() || upper == "NULL" || startsWith(upper, "CURRENT_")) {
            copy.sources.push_back(source);
            continue;
        }
        std::string fill;
        // "'' COLLATE NOCASE" gives ifnull(Name,''), the number 0 gives ifnull(Qty,0), and the
        // text "abc" gives ifnull(Code,'abc').
        if (def.isText() && upper.find("COLLATE") != std::string::npos)
            fill = ALLTRIM(def.text().substr(0, upper.find("COLLATE")));
        else if (isSqlExpression(def))
            fill = expressionPart(def.text());
        else
            fill = VALTOSTR(def);
        copy.sources.push_back("ifnull(" + source + "," + fill + ")");
    }
    return copy;
}
