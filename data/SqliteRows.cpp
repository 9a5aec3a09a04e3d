/*
 * Converts the current row of an SQLite statement into Value objects, choosing each value's kind
 * from the cell's storage class and its column's declared type. sqliteColumnKind turns a declared
 * type into flags, and sqliteColumnValue combines those flags with the cell's storage class.
 * SqliteCells works the flags out once per statement and reuses them for every row, reading plain
 * text and number cells directly. Every read has to happen while the statement still stands on the
 * row.
 */
#include "data/SqliteRows.h"

#include "common/Ansi.h"
#include "common/Dates.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QtDebug>

#include <set>
#include <string_view>
#include <strings.h>

namespace {
// A null text, as for a column with no declared type, never matches; only the prefix's length is
// compared, so "DATETIME" and "date" both start with "DATE".
bool startsWithNoCase(const char *text, const char *prefix)
{
    return text && strncasecmp(text, prefix, std::char_traits<char>::length(prefix)) == 0;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Checks only the first ten characters for four digits, dash, two digits, dash, two digits, so
// longer texts carrying a time pass too; digit ranges are left to makeDate.
bool hasDateShape(std::string_view t)
{
    if (t.size() < 10 || t[4] != '-' || t[7] != '-')
        return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isDigit(t[i]))
            return false;
    return true;
}

// YYYYMMDD from positions 1-4, 6-7, 9-10, then every digit after position 10.
Value dateFromText(std::string_view t)
{
    // The usual shape, read straight: a listing reads a date on every record.
    if (t.size() == 10 && hasDateShape(t)) {
        // Fixed positions: "2024-03-15" gives 2024, 3 and 15.
        const auto number = [&t](size_t from, size_t count) {
            int n = 0;
            for (size_t i = from; i < from + count; ++i)
                n = n * 10 + (t[i] - '0');
            return n;
        };
        return makeDate(number(0, 4), number(5, 2), number(8, 2));
    }
    // Any other shape: digits are gathered from the date positions only, so another separator, as
    // in "2024/03/15", is skipped and gives "20240315". Fewer than eight digits there yields the
    // empty date.
    std::string digits;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (i < t.size() && isDigit(t[i]))
            digits += t[i];
    if (digits.size() < 8)
        return Date{};
    // Every digit after the tenth character is appended, whatever separates them, so "2024-03-15
    // 10:00:05.250" gives 17 digits in all.
    for (size_t i = 10; i < t.size(); ++i)
        if (isDigit(t[i]))
            digits += t[i];
    // Digits past the end read as 0, so "2024/03/15 10:00" gets seconds 0 and milliseconds 0.
    const auto number = [&](size_t from, size_t count) {
        int n = 0;
        for (size_t i = from; i < from + count; ++i)
            n = n * 10 + (i < digits.size() ? digits[i] - '0' : 0);
        return n;
    };
    const Date date = makeDate(number(0, 4), number(4, 2), number(6, 2));
    if (digits.size() <= 8)
        return date;
    // Once there are time digits the result is a timestamp either way, empty when the date part is
    // empty.
    if (date.isEmpty())
        return Timestamp{};
    return makeTimestamp(date, number(8, 2), number(10, 2), number(12, 2), number(14, 3));
}

// Recursive: JSON numbers always become doubles, and null or undefined give the none value.
Value fromJson(const QJsonValue &json)
{
    switch (json.type()) {
    case QJsonValue::Bool:
        return json.toBool();
    case QJsonValue::Double:
        return json.toDouble();
    case QJsonValue::String:
        return fromQt(json.toString());
    case QJsonValue::Array: {
        List list;
        for (const QJsonValue &item : json.toArray())
            list.push_back(fromJson(item));
        return list;
    }
    case QJsonValue::Object: {
        Hash hash;
        const QJsonObject object = json.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            hash[fromQt(it.key())] = fromJson(it.value());
        return hash;
    }
    default:
        return {};
    }
}
}

// Only the declared type counts, so an expression column has all flags false. BOOL is a prefix
// match, while LOGICAL must be the whole declared type.
SqliteColumnKind sqliteColumnKind(sqlite3_stmt *statement, int column)
{
    const char *declared = sqlite3_column_decltype(statement, column);
    SqliteColumnKind kind;
    kind.declared = declared != nullptr;
    kind.date = startsWithNoCase(declared, "DATE");
    kind.logical = declared && (startsWithNoCase(declared, "BOOL") || strcasecmp(declared, "LOGICAL") == 0);
    kind.json = startsWithNoCase(declared, "JSON");
    return kind;
}

Value sqliteColumnValue(sqlite3_stmt *statement, int column, bool convertUtf8)
{
    return sqliteColumnValue(statement, column, convertUtf8, sqliteColumnKind(statement, column));
}

Value sqliteColumnValue(sqlite3_stmt *statement, int column, bool convertUtf8, const SqliteColumnKind &kind)
{
    // One call that takes the connection's lock instead of two or three: the value is read
    // at once, on the thread that steps the statement, before the statement moves on.
    sqlite3_value *cell = sqlite3_column_value(statement, column);
    const bool dateColumn = kind.date;
    switch (sqlite3_value_type(cell)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 n = sqlite3_value_int64(cell);
        // In a DATE column an integer is a day number; in a logical column any nonzero integer is
        // true.
        if (dateColumn)
            return Date{n};
        if (kind.logical)
            return n != 0;
        return double(n);
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(cell);
        // Fractions are cut toward zero, so 45000.7 in a DATE column is day 45000.
        if (dateColumn)
            return Date{int64_t(d)};
        return d;
    }
    case SQLITE_TEXT: {
        const std::string_view text(reinterpret_cast<const char *>(sqlite3_value_text(cell)),
                                    size_t(sqlite3_value_bytes(cell)));
        // Any text of a DATE column is parsed as a date; a text of a column with no declared type
        // is parsed only when it has the date shape. A declared non-date column keeps its text.
        if (dateColumn || (!kind.declared && hasDateShape(text)))
            return dateFromText(text);
        if (kind.json) {
            // The JSON parser reads UTF-8. With convertUtf8 the stored text already is UTF-8;
            // otherwise it is ANSI and is converted first. Only a top-level array or object gives
            // a value; scalars and unparsable text give none.
            const std::string utf8 = convertUtf8 ? std::string(text) : ansiToUtf8(text);
            const QJsonDocument document = QJsonDocument::fromJson(QByteArray(utf8.data(), qsizetype(utf8.size())));
            if (document.isArray())
                return fromJson(document.array());
            if (document.isObject())
                return fromJson(document.object());
            return {};
        }
        return convertUtf8 ? utf8ToAnsi(text) : std::string(text);
    }
    case SQLITE_BLOB: {
        const void *data = sqlite3_value_blob(cell);
        return std::string(static_cast<const char *>(data), size_t(sqlite3_value_bytes(cell)));
    }
    default:
        return dateColumn ? Value(Date{}) : Value();
    }
}

SqliteCells::SqliteCells(sqlite3_stmt *statement, bool convertUtf8)
    : m_statement(statement), m_convertUtf8(convertUtf8)
{
    // Kinds are worked out here once for every column and reused on each row, so the statement
    // must stay valid for as long as this object reads it.
    const int columns = sqlite3_column_count(statement);
    m_kinds.reserve(size_t(std::max(0, columns)));
    for (int c = 0; c < columns; ++c)
        m_kinds.push_back(sqliteColumnKind(statement, c));
}

// A text of a plain text column and a number of a plain number column are read as they
// are; anything else goes through the value, which knows its exceptions.
std::string SqliteCells::text(int column) const
{
    const SqliteColumnKind &kind = m_kinds.at(size_t(column));
    sqlite3_value *cell = sqlite3_column_value(m_statement, column);
    // The shortcut takes only cells that sqliteColumnValue would also return as plain text, so the
    // result matches that value's text().
    if (sqlite3_value_type(cell) == SQLITE_TEXT && kind.declared && !kind.date && !kind.json) {
        const std::string_view text(reinterpret_cast<const char *>(sqlite3_value_text(cell)),
                                    size_t(sqlite3_value_bytes(cell)));
        return m_convertUtf8 ? utf8ToAnsi(text) : std::string(text);
    }
    return sqliteColumnValue(m_statement, column, m_convertUtf8, kind).text();
}

double SqliteCells::number(int column) const
{
    const SqliteColumnKind &kind = m_kinds.at(size_t(column));
    sqlite3_value *cell = sqlite3_column_value(m_statement, column);
    const int type = sqlite3_value_type(cell);
    if (type == SQLITE_INTEGER && !kind.date && !kind.logical)
        return double(sqlite3_value_int64(cell));
    if (type == SQLITE_FLOAT && !kind.date)
        return sqlite3_value_double(cell);
    return sqliteColumnValue(m_statement, column, m_convertUtf8, kind).number();
}

Row SqliteRowToItems(sqlite3_stmt *statement, bool convertUtf8, std::string *types, Value *firstColumn)
{
    const int columns = sqlite3_column_count(statement);
    const int first = firstColumn ? 1 : 0;
    Row row;
    row.reserve(size_t(std::max(0, columns - first)));
    if (types)
        types->clear();
    if (firstColumn && columns > 0)
        *firstColumn = sqliteColumnValue(statement, 0, convertUtf8);
    for (int c = first; c < columns; ++c) {
        row.push_back(sqliteColumnValue(statement, c, convertUtf8));
        if (types)
            *types += char('0' + sqlite3_column_type(statement, c));
    }
    return row;
}

// Example: columns "id" from A, "id" from B and "id" from B give "id", "B.id" and ":Column:3". A
// repeated column with no table name becomes ".id".
std::vector<std::string> UniqueColumnNames(sqlite3_stmt *statement, int firstColumn, bool warn)
{
    std::vector<std::string> names;
    std::set<std::string> taken;
    const int columns = sqlite3_column_count(statement);
    for (int c = firstColumn; c < columns; ++c) {
        const char *raw = sqlite3_column_name(statement, c);
        std::string name = raw ? raw : "";
        if (taken.count(name)) {
            const char *table = sqlite3_column_table_name(statement, c);
            name = std::string(table ? table : "").substr(0, 255) + "." + name;
            if (taken.count(name)) {
                if (warn)
                    qDebug() << "Warning: Fieldname already exists." << raw;
                name = ":Column:" + std::to_string(c - firstColumn + 1);
            }
        }
        taken.insert(name);
        names.push_back(name);
    }
    return names;
}
