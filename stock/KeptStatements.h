#pragma once
// How the stock engine runs its statements: on the company's SQLite source each one is
// prepared once and kept until the connection ends, so the many small statements of a call
// cost their run and not their compilation; other sources prepare them every time. The texts
// are fixed (every value a parameter), so the kept set stays small.
#include "data/DataSource.h"

#include <string>

namespace KeptStatements {

Rows rows(TDataSource &db, const std::string &sql, const Params &params = {});
// The first row, or an empty row.
Row row(TDataSource &db, const std::string &sql, const Params &params = {});
// The first column of the first row, or the default when there is none or it is null.
Value value(TDataSource &db, const std::string &sql, const Value &defaultValue, const Params &params = {});
void run(TDataSource &db, const std::string &sql, const Params &params = {});
// Whether the table exists (any case).
bool tableExists(TDataSource &db, const std::string &table);

}  // namespace KeptStatements
