/*
 * Builds the change-register text of a document's lines. It sorts the rows into added, changed and
 * deleted lists, then writes each list with DETALLELINEAS after one title line naming the columns.
 */
#include "grid/LineSummary.h"

#include "common/TextProcs.h"
#include "grid/LineNumbering.h"

namespace {

const Value *originalOf(const List &original, double stored)
{
    for (const Value &row : original)
        if (isStored(row) && storedNumber(row).number() == stored)
            return &row;
    return nullptr;
}

bool valuesDiffer(const Value &a, const Value &b)
{
    const size_t length = std::max(a.size(), b.size());
    // Positions 0 and 1 hold the line numbers, so only the column values from position 2 on are
    // compared.
    for (size_t i = 2; i < length; ++i)
        if (!(a.at(i) == b.at(i)))
            return true;
    return false;
}

}  // namespace

std::string DETALLELINEAS(const std::string &odd, const std::string &even, const List &rows,
                          const std::vector<int> &columns)
{
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) {
        text += "\r\n";
        text += (i % 2 == 0) ? odd : even;
        for (int column : columns) {
            text += "|";
            text += TOSTR(rows[i].at(size_t(column - 1)));
        }
    }
    return text;
}

std::string lineSummary(const List &rows, const List &original, const std::vector<double> &deleted,
                        const std::vector<SummaryColumn> &columns, const std::string &title)
{
    List added, changed, removed;
    for (const Value &row : rows) {
        const double number = lineNumber(row);
        // A row not yet stored counts as added only once a negative number marks it for writing.
        if (!isStored(row)) {
            if (number < 0)
                added.push_back(row);
            continue;
        }
        const double stored = storedNumber(row).number();
        // Stored rows with a positive number, or with a number equal to the stored one, are not
        // reported.
        if (number > 0 || number == stored)
            continue;
        const Value *before = originalOf(original, stored);
        if (!before)
            added.push_back(row);
        else if (valuesDiffer(*before, row)) {
            // The old and new rows go in as a pair, so DETALLELINEAS prints the first with "<" and
            // the second with ">".
            changed.push_back(*before);
            changed.push_back(row);
        }
    }
    for (double number : deleted)
        if (const Value *before = originalOf(original, number))
            removed.push_back(*before);
    if ((added.empty() && changed.empty() && removed.empty()) || columns.empty())
        return {};
    std::vector<int> cells;
    std::string titles;
    for (const SummaryColumn &column : columns) {
        cells.push_back(column.cell);
        titles += (titles.empty() ? "" : "|") + column.title;
    }
    std::string text = title + " (" + titles + "):" + DETALLELINEAS("+", "+", added, cells) +
                       DETALLELINEAS("<", ">", changed, cells) + DETALLELINEAS("-", "-", removed, cells);
    if (text.size() > LineSummaryWords::limit)
        text = text.substr(0, LineSummaryWords::limit - 5) + LineSummaryWords::cutMark;
    return text;
}
