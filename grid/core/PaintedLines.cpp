/*
 * Walks the view positions down from firstRow and stacks lines until bottom. The current line is
 * selectionHeight rows high, at least one. The data counter is held still on the line of a pending
 * new row.
 */
#include "grid/core/PaintedLines.h"

#include <algorithm>

PaintedLines paintedLines(const LineLoopInput &in)
{
    PaintedLines result;
    result.emptyTop = in.top;
    const bool noRows = in.rowCount == 0 && !in.editRow.isSet();
    const bool pastTheRows = in.rowCount < in.firstCounter && in.editRow < in.firstRow;
    if (noRows || pastTheRows)
        return result;
    ViewPos view = in.firstRow;
    long counter = in.firstCounter;
    int top = in.top;
    for (;;) {
        const bool current = view == in.currentRow;
        const int height = current ? std::max(in.selectionHeight, 1) * in.rowHeight : in.rowHeight;
        if (top >= in.bottom || height <= 0)
            break;
        PaintedLine line;
        line.view = view;
        line.counter = counter;
        line.current = current;
        line.newRow = current && in.newRowPending;
        line.top = top;
        line.bottom = top + height;
        result.lines.push_back(line);
        top = line.bottom;
        view = view + 1;
        if (!line.newRow)
            ++counter;
        // The walk stops after the last data row unless the edit row is at or after the next view
        // position: with 3 rows from counter 1, it stops after three lines.
        if (counter > in.rowCount && !(in.editRow.isSet() && in.editRow >= view))
            break;
    }
    result.emptyTop = std::min(top, std::max(in.bottom, in.top));
    return result;
}
