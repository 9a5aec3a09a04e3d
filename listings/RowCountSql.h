#pragma once
// The statement that counts the rows of a query without reading them: the query inside
// "SELECT count(*) FROM (...)", its final ORDER BY left out (a sort changes no count) unless
// a LIMIT follows it, and trailing semicolons and blanks dropped.
#include <string>

std::string rowCountSql(const std::string &query);
