#pragma once
// Creating and reconciling the server's tables from column definitions (data/TableDefinition.h,
// whose BASICTYPE gives a type without its key mark) in the server's SQL dialect.
#include "common/Value.h"
#include "data/TableDefinition.h"

#include <string>
#include <vector>

class TMurvexDataSource;

namespace ServerLink {

// A value as a server SQL literal: text quoted with single quotes and backslashes doubled,
// number as digits, the empty date as NULL, other dates and timestamps quoted, logical
// 1 or 0, anything else NULL.
std::string VALTOSTR(const Value &value);

// The server type of a column: text columns take their width, numbers without decimals
// are 4-byte integers up to width 9 and 8-byte above, numbers with decimals a decimal of
// that width and scale, the other letters fixed types.
std::string serverColumnType(const ColumnDef &column);
// Type and DEFAULT clause of a column as CREATE and ALTER TABLE write it.
std::string serverColumnSpec(const ColumnDef &column);
// CREATE TABLE with the primary key from the key-marked columns and the engine when given.
std::string createTableSql(const std::string &table, const std::vector<ColumnDef> &columns,
                           const std::string &engine = {});

// Creates the table, or brings an existing one in line with the definitions: missing
// columns added (or renamed from their former names), changed ones modified, unknown ones
// dropped, then the indexes, primary key and engine set again. Nothing runs when the table
// already matches.
void CREATETABLEMYSQL(TMurvexDataSource &client, const std::string &table, std::vector<ColumnDef> columns,
                      const std::vector<IndexDef> &indexes, const std::string &engine = "InnoDB");

}  // namespace ServerLink
