// Which lines the grid paints: the current row's taller line, the pending new row's line
// and the rows it moves down, the row being edited past the rows, and no line below
// the area, however many rows the source holds.
#include "grid/core/PaintedLines.h"

#include <gtest/gtest.h>

namespace {

LineLoopInput screen(long rows, long first, long current)
{
    LineLoopInput in;
    in.firstRow = ViewPos(first);
    in.currentRow = ViewPos(current);
    in.rowCount = rows;
    in.firstCounter = first;
    in.rowHeight = 18;
    in.top = 20;
    in.bottom = 20 + 180;
    return in;
}

TEST(PaintedLines, TheCurrentRowsLineIsSelectionHeightRowsHigh)
{
    LineLoopInput in = screen(50, 1, 2);
    in.selectionHeight = 3;
    const PaintedLines result = paintedLines(in);
    ASSERT_GE(result.lines.size(), 3u);
    EXPECT_EQ(result.lines[0].top, 20);
    EXPECT_EQ(result.lines[1].top, 38);
    EXPECT_EQ(result.lines[1].bottom - result.lines[1].top, 54);
    EXPECT_TRUE(result.lines[1].current);
    EXPECT_EQ(result.lines[2].top, 92);
    EXPECT_EQ(result.lines[2].view, ViewPos(3));
    // 180 pixels: lines of 18, 54 and then 18 each while the top lies inside.
    EXPECT_EQ(result.lines.size(), 8u);
    EXPECT_EQ(result.emptyTop, 200);
}

TEST(PaintedLines, APendingNewRowTakesTheCurrentLineAndMovesTheRowsDown)
{
    struct Case { long rows, current; bool editAtCurrent; std::vector<long> counters; std::vector<bool> newRows; };
    const Case cases[] = {
        // appending after 3 rows: the fourth line is the new row
        {3, 4, true, {1, 2, 3, 4}, {false, false, false, true}},
        // inserting at row 2 of 4: row 2 shows one line lower
        {4, 2, true, {1, 2, 2, 3, 4}, {false, true, false, false, false}},
    };
    for (const Case &c : cases) {
        LineLoopInput in = screen(c.rows, 1, c.current);
        in.newRowPending = true;
        in.editRow = ViewPos(c.current);
        const PaintedLines result = paintedLines(in);
        ASSERT_EQ(result.lines.size(), c.counters.size()) << c.current;
        for (size_t i = 0; i < c.counters.size(); ++i) {
            EXPECT_EQ(result.lines[i].counter, c.counters[i]) << i;
            EXPECT_EQ(result.lines[i].newRow, c.newRows[i]) << i;
            EXPECT_EQ(result.lines[i].view, ViewPos(long(i) + 1));
        }
        EXPECT_EQ(result.emptyTop, 20 + 18 * int(c.counters.size()));
    }
}

TEST(PaintedLines, NoRowsGiveOnlyTheEmptyArea)
{
    const PaintedLines none = paintedLines(screen(0, 1, 1));
    EXPECT_TRUE(none.lines.empty());
    EXPECT_EQ(none.emptyTop, 20);
    // The first row lies past the rows and nothing is being edited there.
    const PaintedLines past = paintedLines(screen(5, 9, 1));
    EXPECT_TRUE(past.lines.empty());
    // An empty grid starting a new row 1 shows that line.
    LineLoopInput starting = screen(0, 1, 1);
    starting.newRowPending = true;
    starting.editRow = ViewPos(1);
    ASSERT_EQ(paintedLines(starting).lines.size(), 1u);
    EXPECT_TRUE(paintedLines(starting).lines[0].newRow);
}

TEST(PaintedLines, OnlyTheLinesInsideTheAreaAreListedWhateverTheRowCount)
{
    for (long rows : {1000L, 1000000L}) {
        const PaintedLines result = paintedLines(screen(rows, rows / 2, rows / 2 + 3));
        ASSERT_EQ(result.lines.size(), 10u) << rows;
        EXPECT_EQ(result.lines.front().counter, rows / 2);
        EXPECT_EQ(result.lines.back().counter, rows / 2 + 9);
        EXPECT_LT(result.lines.back().top, 200);
    }
    // A window of lines (alias) counts from 1 whatever the first row.
    LineLoopInput window = screen(500, 200, 203);
    window.firstCounter = 1;
    EXPECT_EQ(paintedLines(window).lines.front().counter, 1);
    EXPECT_EQ(paintedLines(window).lines.front().view, ViewPos(200));
}

}  // namespace
