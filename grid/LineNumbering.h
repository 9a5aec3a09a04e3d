#pragma once
// Line numbers of document rows. A row of a line grid is a list whose first element is the
// line's current number and whose second is the number stored in the database (none for a
// line not stored yet); the column values follow. A current number is positive when the
// line is unchanged or only renumbered, negative when it must be written, 0 when it has
// none yet. Numbers advance in steps of 8, so that lines can be inserted between others.
#include "common/Value.h"

#include <functional>

namespace LineWords {
inline constexpr double step = 8;
}

double lineNumber(const Value &row);   // element 1
Value storedNumber(const Value &row);  // element 2, none when not stored
bool isStored(const Value &row);
bool isUnchanged(const Value &row);
void setLineNumber(const Value &row, double number);

// Gives row (1-based) of rows a number between its neighbours, renumbering the rows after
// it first while there is no room; each row given a number is passed to numbered. The
// row's provisional number is in place before a following row is renumbered, so no two
// rows ever share a number.
void Renumerar(List &rows, size_t row, const std::function<void(size_t)> &numbered = {});

// The rows not stored yet, each with its number cleared.
List _SAVELINES(const List &rows);
