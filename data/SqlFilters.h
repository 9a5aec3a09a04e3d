#pragma once
// Conditions for search forms, built from what the user typed. Every typed value reaches
// the SQL as a literal quoted by the data source (a text can never end its quotes), the
// wildcards of a typed text are escaped in pattern tests, and a value that does not read
// as the column's type gives no condition at all. Field names come from the program.
#include "common/Value.h"

#include <optional>
#include <string>
#include <string_view>

class TDataSource;

namespace FilterWords {
inline constexpr std::string_view emptyMarker = "\"\"";  // the field is empty or missing
inline constexpr char negation = '!';
inline constexpr char equality = '=';
inline constexpr std::string_view rangeSeparator = "..";
inline constexpr char likeEscape = '\\';
inline constexpr std::string_view trueLiteral = "1";
inline constexpr std::string_view falseLiteral = "0";
inline constexpr std::string_view nullLiteral = "NULL";
// Words of TEXTOLEGEND.
inline constexpr std::string_view legendFrom = "Desde ";
inline constexpr std::string_view legendTo = "  Hasta ";
inline constexpr std::string_view legendColon = ": ";
}  // namespace FilterWords

// An SQL literal of the typed text read as the type: "C" quoted text, "N" a number (either
// "1.234,5" or "1,234.5"), "L" true or false, "D" a quoted date (program format,
// "YYYYMMDD" or "YYYY-MM-DD"; other text is quoted as it stands), any other type NULL.
// None when a number or logical does not read as one.
std::optional<std::string> STRTOSQL(char type, std::string_view text, const TDataSource &source);
std::optional<std::string> STRTOSQL(char type, std::string_view text);  // on ODB

// From from to to (text, number or date): an empty from gives only the upper bound (or an
// empty field), equal bounds an equality.
std::string FILTROSQL(const std::string &field, const Value &from, const Value &to, const TDataSource &source);
std::string FILTROSQL(const std::string &field, const Value &from, const Value &to);
// The field equal to any of the values; the empty text for an empty list.
std::string FILTROSQLATRIB(const std::string &field, const List &values, const TDataSource &source);
std::string FILTROSQLATRIB(const std::string &field, const List &values);
// Document numbers from from to to across periods (PERDOC of each bound with the template).
std::string FILTROSQLPERIODO(const std::string &numberField, const std::string &periodField, const std::string &from,
                             const std::string &to, std::string_view numberTemplate, const TDataSource &source);
std::string FILTROSQLPERIODO(const std::string &numberField, const std::string &periodField, const std::string &from,
                             const std::string &to, std::string_view numberTemplate = {});
// What a user typed in a search field as a condition on the field:
//   ""  empty or missing          =     equal to the empty text
//   !x  not x                     >=x <=x >x <x  comparisons
//   =x  texts beginning with x (other types: equal)
//   a..b  from a to b             x     texts containing x (other types: equal)
// Numbers, dates and logicals given as values give an equality. The empty text when the
// typed value does not read as the type.
std::string FILTROSQLEXPR(const std::string &field, const Value &value, char type, const TDataSource &source);
std::string FILTROSQLEXPR(const std::string &field, const Value &value, char type = 'C');

// A legend of a range for a listing's heading: the empty text when from is empty and to
// is the default (the whole range).
std::string TEXTOLEGEND(std::string_view label, const Value &defaultValue, const Value &from, const Value &to);
