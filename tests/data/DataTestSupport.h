#pragma once
// Helpers shared by the data tests: the independent Python reader of protected files,
// the sqlite3 command line, plain SQLite access that bypasses our file layer, and the
// bytes of a file.
#include <sqlite3.h>

#include <string>

// Runs enc_stream.py with the password in its environment; returns its output
// (trailing newline removed) and sets ok to whether it exited with 0.
std::string runEncStream(const std::string &password, const std::string &arguments, bool *ok = nullptr);
// Runs page_scan.py (the independent page-by-page reader) on a protected file: the records of
// that many columns it finds, one JSON list a line.
std::string runPageScan(const std::string &password, const std::string &file, int columns, bool withRowIds = false);
// Runs the sqlite3 command line on a file; returns its output without the last newline.
std::string runSqliteCli(const std::string &file, const std::string &sql, bool *ok = nullptr);
// Shell quoting of one argument.
std::string shellQuote(const std::string &text);

// Executes SQL on a connection and returns the first value of the last row as text
// ("" when none). Fails the current test on an error.
std::string execText(sqlite3 *db, const std::string &sql, int *rc = nullptr);

// The first count bytes of a file (all of them by default); "" when it cannot be read.
std::string fileBytes(const std::string &path, size_t count = std::string::npos);
