#pragma once
// The SQL functions and collations every local connection gets, and the routines the
// SQLite data source runs around a statement.
#include <sqlite3.h>

#include <string>

// Registers, in this order, the collations WinLocaleAnsiNoCase, WinLocaleAnsiCase,
// UTF8Case and UTF8NoCase, then the functions local_timestamp, dtoc, ctod, year,
// month, day, quarter, datediff, concat, lpad, rpad, greatest, least, floor,
// ansitoutf8 and utf8toansi. Returns the first failing SQLite code, or SQLITE_OK.
int registerLocalSqlFunctions(sqlite3 *db);

// Quoted date literals ('2024-03-15', '2024/03/15 10:00') become bare day numbers,
// for sources that keep dates as numbers.
std::string SqlDateLiteralRewrite(const std::string &sql);

// Reads the whole file once so that the system's cache holds it.
void ReadFileToCache(const std::string &path);

// Progress handler of long statements: lets pending window events run and stops the
// statement (SQLITE_INTERRUPT) once an abort was asked for.
int SqliteProgressHandler(void *unused);
void requestSqlAbort(bool abort = true);
bool sqlAbortRequested();
