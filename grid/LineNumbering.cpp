/*
 * Reads and writes the number slots of line rows and gives a row a number between its neighbours.
 * Renumerar recurses forward when a gap is too small, and _SAVELINES copies out the rows not yet
 * stored.
 */
#include "grid/LineNumbering.h"

#include <cmath>

double lineNumber(const Value &row)
{
    return row.at(0).number();
}

Value storedNumber(const Value &row)
{
    const Value stored = row.at(1);
    return stored.isNumber() ? stored : Value();
}

bool isStored(const Value &row)
{
    return !storedNumber(row).isNil();
}

bool isUnchanged(const Value &row)
{
    return isStored(row) && lineNumber(row) == storedNumber(row).number();
}

void setLineNumber(const Value &row, double number)
{
    if (auto cells = row.list()) {
        if (cells->empty())
            cells->resize(2);
        (*cells)[0] = number;
    }
}

void Renumerar(List &rows, size_t row, const std::function<void(size_t)> &numbered)
{
    if (row < 1 || row > rows.size())
        return;
    const Value &current = rows[row - 1];
    // A row numbered 0 or below keeps, or gets, the negative sign that marks it for writing.
    const bool changed = lineNumber(current) <= 0;
    const double sign = changed ? -1 : 1;
    auto absolute = [&](size_t at) { return std::fabs(lineNumber(rows[at - 1])); };
    double number;
    if (row == rows.size()) {
        // The last row goes one step past the row before it, so 16 gives 24; a single row steps
        // past its own number.
        number = (row == 1 ? absolute(row) : absolute(row - 1)) + LineWords::step;
    } else {
        // Otherwise the row takes the midpoint rounded down: neighbours 8 and 16 give floor(8.5 +
        // 4) = 12. Neighbours 8 and 9 give 9, leaving no room, so the following row is pushed on
        // until it rises above 9.
        number = std::floor((absolute(row + 1) + 1) / 2 + (row == 1 ? 0 : absolute(row - 1) / 2));
        while (number >= absolute(row + 1)) {
            setLineNumber(current, sign * number);
            Renumerar(rows, row + 1, numbered);
        }
    }
    setLineNumber(current, sign * number);
    if (numbered)
        numbered(row);
}

List _SAVELINES(const List &rows)
{
    List kept;
    for (const Value &row : rows) {
        if (isStored(row) || !row.isList())
            continue;
        List copy = *row.list();
        copy[0] = 0.0;
        kept.emplace_back(std::make_shared<List>(std::move(copy)));
    }
    return kept;
}
