#pragma once
// The report of a failed SQL statement while a database is built: shown in a window and
// appended to the SQL error log in the current folder. Errors of other subsystems go to
// the installed error handler instead.
#include "common/AnsiLiteral.h"
#include "common/ErrorObject.h"

#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace SqlErrorWords {
// Subsystems of the data sources whose errors are reported here: the SQLite source and a
// MySQL server source (this program builds no MySQL tables, so only the first occurs).
inline constexpr std::string_view sqliteSubsystem = "SQLITE";
inline constexpr std::string_view mysqlSubsystem = "MYSQLD";
// Statements that build tables; a failure of one gets the added sentence.
inline constexpr std::string_view createWord = "CREATE ";
inline constexpr std::string_view insertWord = "INSERT ";
inline constexpr std::string_view heading = "Se ha producido un error al ejecutar la sentencia SQL.";
inline constexpr std::string_view buildingSentence = " La tabla puede quedar incompleta.";
inline constexpr std::string_view descriptionLabel = "Descripción: "_ansi;
inline constexpr std::string_view placeLabel = "Procedimiento: ";
inline constexpr std::string_view statementLabel = "Sentencia: ";
inline constexpr std::string_view windowCaption = "Error SQL";
inline constexpr std::string_view buttonCaption = "Aceptar";
inline constexpr std::string_view logFileName = "SQLError.log";
inline constexpr char dateTimeSeparator = ' ';
inline constexpr char ruleCharacter = '-';
inline constexpr char sqlDateSeparator = '-';
}

// The error object the next SQLERROR() reports; callers set it just before the call.
ErrorObject &OSQLERROR();

// The window that shows a report: text, caption and button caption. The GUI installs
// it; without one nothing is shown (the report still goes to the log). Returns the one
// in force before.
using SqlErrorWindow = std::function<void(const std::string &text, const std::string &caption,
                                          const std::string &button)>;
SqlErrorWindow setSqlErrorWindow(SqlErrorWindow window);

// The report text of an SQL error (the statement is its first argument).
std::string sqlErrorText(const ErrorObject &error, std::source_location where = std::source_location::current());

// Reports OSQLERROR().
void SQLERROR(std::source_location where = std::source_location::current());
// Sets OSQLERROR() and reports it.
void SQLERROR(const ErrorObject &error, std::source_location where = std::source_location::current());

// A text read as a date from its YYYYMMDD digits after removing the "-" separators (the
// empty date when invalid); any other value unchanged.
Value SQLTOD(const Value &value);
