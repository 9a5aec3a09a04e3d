#pragma once
// Which lines the grid paints and where: one line per view position from the first row
// on screen, the current row's line several rows high, and a pending new row shown on
// the current row's line without a row of data (the rows after it move one line down).
// Only the lines that reach into the area are listed, so only their rows are read.
#include "grid/core/GridPosition.h"

#include <vector>

struct LineLoopInput
{
    ViewPos firstRow{1};
    ViewPos currentRow{1};
    ViewPos editRow;          // 0 none
    bool newRowPending = false;
    long rowCount = 0;        // rows of the source, the pending new row not included
    long firstCounter = 1;    // data counter of the first line: the first row, or 1 for a window of lines
    int rowHeight = 18;
    int selectionHeight = 1;  // the current row's line, in rows
    int top = 0, bottom = 0;  // the area of the lines (bottom exclusive)
};

struct PaintedLine
{
    ViewPos view;
    long counter = 0;         // the data counter; not advanced past the new row's line
    bool current = false;
    bool newRow = false;
    int top = 0, bottom = 0;
};

struct PaintedLines
{
    std::vector<PaintedLine> lines;
    int emptyTop = 0;         // where the empty area below the lines starts
};

PaintedLines paintedLines(const LineLoopInput &in);
