// The grid's keys, the mouse over rows and header, column sizing and the filter bar's wait.
#include "EditGrid.h"

#include "grid/core/GridKeyFlags.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<List> manyRows(int count)
{
    auto rows = std::make_shared<List>();
    for (int i = 1; i <= count; ++i)
        rows->emplace_back(List{Value("C" + std::to_string(i)), Value("fila"), Value(i)});
    return rows;
}

struct KeyCase
{
    const char *name;
    int key;
    int flags;
    bool handled;
    long row;        // current row afterwards (starting on row 5 of 30, first row 1)
    long firstRow;
    bool editing;
};

TEST(GridKeys, TheKeyTable)
{
    const std::vector<KeyCase> cases = {
        {"up", 38, 0, true, 4, 1, false},
        {"down", 40, 0, true, 6, 1, false},
        {"ctrl+down scrolls without moving", 40, GridKeyFlags::Ctrl, true, 5, 2, false},
        {"page down", 34, 0, true, 15, 11, false},
        {"home", 36, 0, true, 1, 1, false},
        {"end", 35, 0, true, 30, 21, false},
        {"enter edits", 13, 0, true, 5, 1, true},
        {"insert without permission goes to the form", 45, 0, false, 5, 1, false},
        {"ctrl+left goes to the form", 37, GridKeyFlags::Ctrl, false, 5, 1, false},
        {"a letter goes to the form", 'A', 0, false, 5, 1, false},
        {"keypad plus outside a tree goes to the form", 107, 0, false, 5, 1, false},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        EditGrid grid;
        grid.SetData(manyRows(30));
        grid.GoTo(DataIndex(5));
        EXPECT_EQ(grid.KeyDown(c.key, c.flags), c.handled);
        EXPECT_EQ(grid.FnRow.n, c.row);
        EXPECT_EQ(grid.nFirstRow.n, c.firstRow);
        EXPECT_EQ(grid.isEditing(), c.editing);
    }
}

TEST(GridKeys, PreviewAndTheEnterCharacter)
{
    EditGrid grid;
    grid.lKeyDownPreview = true;
    grid.OnKeyDown = [](int key, int) { return key == 40 ? Value(0) : Value(); };
    EXPECT_TRUE(grid.KeyDown(40, 0));
    EXPECT_EQ(grid.FnRow, ViewPos(1));  // the form took it
    EXPECT_TRUE(grid.KeyDown(38, 0));   // not answered: the grid's own (a beep at the top)
    EXPECT_EQ(grid.beeps, 1);
    EXPECT_TRUE(grid.CharTyped('\r'));
    grid.lCanEdit = false;
    EXPECT_FALSE(grid.CharTyped('\r'));
    EXPECT_FALSE(grid.KeyDown(13, 0));
}

TEST(GridMouse, ClicksOnRowsAndTheMargin)
{
    EditGrid grid;
    grid.nMarginWidth = 20;
    std::vector<std::string> clicks;
    grid.OnClick = [&clicks](GridModel &, int, ViewPos row, int col) {
        clicks.push_back(std::to_string(row.n) + "/" + std::to_string(col));
        return Value();
    };
    grid.LButtonDown(90, 2 * 18 + 3, 0);  // row 3, column 2
    EXPECT_EQ(grid.FnRow, ViewPos(3));
    grid.LButtonDown(5, 5, 0);             // margin of row 1
    EXPECT_EQ(grid.FnRow, ViewPos(1));
    grid.LButtonDown(295, 18 + 2, 0);      // past the last column: counts as the margin
    grid.LButtonDown(90, 10 * 18, 0);      // below the rows: no click at all
    EXPECT_EQ(clicks, (std::vector<std::string>{"3/2", "1/0", "2/0"}));

    // A double click on the margin does not edit; on a cell it does.
    grid.LButtonDblClk(5, 18 + 2, 0);
    EXPECT_FALSE(grid.isEditing());
    grid.LButtonDblClk(90, 18 + 2, 0);
    EXPECT_TRUE(grid.isEditing());
}

TEST(GridMouse, AGroupRowClickedSelectsNothingAndItsDoubleClickIsASingleClick)
{
    EditGrid grid;
    grid.aData->insert(grid.aData->begin() + 1, Value("Grupo"));
    grid.Reload();
    int doubleClicks = 0;
    grid.OnDblClick = [&doubleClicks](GridModel &, int, ViewPos, int) {
        ++doubleClicks;
        return Value();
    };
    grid.LButtonDown(90, 18 + 2, 0);  // the group row
    EXPECT_EQ(grid.FnRow, ViewPos(1));
    grid.LButtonDblClk(90, 18 + 2, 0);
    EXPECT_EQ(doubleClicks, 0);
    EXPECT_FALSE(grid.isEditing());
}

TEST(GridMouse, HeaderPressReleaseAndSizing)
{
    EditGrid grid;
    grid.lAllowColClick = true;
    grid.lAllowColSizing = true;
    std::vector<int> headerClicks;
    grid.OnClick = [&headerClicks](GridModel &, int, ViewPos row, int col) {
        if (row.n == 0)
            headerClicks.push_back(col);
        return Value();
    };
    // Press on the name column, release over it: a click.
    grid.LButtonDown(100, -5, 0);
    EXPECT_EQ(grid.nColPressed, 2);
    EXPECT_TRUE(grid.editors.captured);
    grid.LButtonUp(110, -5, 0);
    EXPECT_EQ(headerClicks, std::vector<int>{2});
    EXPECT_EQ(grid.nColPressed, 0);
    EXPECT_FALSE(grid.editors.captured);
    // Released below the header, or over another column: nothing.
    grid.LButtonDown(100, -5, 0);
    grid.LButtonUp(100, 30, 0);
    grid.LButtonDown(100, -5, 0);
    grid.LButtonUp(200, -5, 0);
    EXPECT_EQ(headerClicks, std::vector<int>{2});

    // The edge of the first column (at 60) sizes it within its limits.
    grid.aColumns[0]->nMinWidth = 30;
    grid.aColumns[0]->nMaxWidth = 90;
    std::vector<int> widths;
    grid.OnColSizing = [&widths](GridModel &, int, int width) {
        widths.push_back(width);
        return Value();
    };
    for (const int x : {57, 63}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(grid.HeaderHitTest(x, -5).sizing);
    }
    EXPECT_FALSE(grid.HeaderHitTest(55, -5).sizing);
    grid.LButtonDown(62, -5, 0);
    ASSERT_EQ(grid.nColSizing, 1);
    grid.MouseMove(10, -5);
    grid.MouseMove(75, -5);
    grid.MouseMove(200, -5);
    grid.LButtonUp(200, -5, 0);
    EXPECT_EQ(widths, (std::vector<int>{30, 75, 90}));
    EXPECT_EQ(grid.aColumns[0]->nWidth, 90);
    EXPECT_EQ(grid.nColSizing, 0);
    EXPECT_TRUE(headerClicks.size() == 1);

    // A double click on an edge fits the column to its texts and title (7 px a character).
    grid.LButtonDblClk(90 + 100 - 1, -5, 0);
    EXPECT_EQ(grid.aColumns[1]->nWidth, 7 * 6 + 6);
}

TEST(GridMouse, AColumnThatDoesNotFitItselfKeepsItsWidth)
{
    struct NoFit : EditGrid
    {
        bool columnAutoFits(const XEditBrwCol &) const override { return false; }
    } grid;
    grid.lAllowColSizing = true;
    grid.LButtonDblClk(60 + 100 - 1, -5, 0);
    EXPECT_EQ(grid.aColumns[1]->nWidth, 100);
}

TEST(GridMouse, HotTracking)
{
    EditGrid grid;
    grid.lAllowColClick = true;
    EXPECT_EQ(grid.HeaderHitTest(100, -5).hot, 2);
    EXPECT_EQ(grid.nColHot, 2);
    grid.aColumns[2]->lAllowClick = false;
    EXPECT_EQ(grid.HeaderHitTest(200, -5).hot, 0);
    EXPECT_EQ(grid.HeaderHitTest(100, 5).hot, 0);
    grid.HeaderHitTest(100, -5);
    grid.MouseLeave();
    EXPECT_EQ(grid.nColHot, 0);
    grid.lOptionButton = true;
    EXPECT_EQ(grid.HeaderHitTest(grid.nClientWidth + 2, -5).hot, -2);
}

TEST(GridMouse, LinesAndPointsToRows)
{
    EditGrid grid;
    grid.SetData(manyRows(30));
    grid.GoTo(DataIndex(25));  // rows 16 to 25 on screen
    ASSERT_EQ(grid.nFirstRow, ViewPos(16));
    EXPECT_EQ(grid.Line2Row(1), 16);
    EXPECT_EQ(grid.Line2Row(0), 0);
    EXPECT_EQ(grid.Line2Row(16), 0);  // beyond the 30 rows
    EXPECT_EQ(grid.Pixel2RowCol(70, 2 * 18 + 1).row, 18);
    EXPECT_EQ(grid.Pixel2RowCol(70, 2 * 18 + 1).column, 2);
    EXPECT_EQ(grid.Pixel2RowCol(70, -3).row, 0);
    grid.SetFilterBar(true);
    EXPECT_EQ(grid.Pixel2RowCol(70, 5).row, 0);  // the filter bar's line
    EXPECT_EQ(grid.Pixel2RowCol(70, 18 + 5).row, grid.nFirstRow.n);
}

TEST(GridKeys, AnEditorTakingTheFocusBringsItsColumnOnScreen)
{
    EditGrid grid;
    grid.SetFixedColumns(1);
    grid.aColumns[1]->SetWidth(200);
    grid.aColumns[2]->SetWidth(200);  // 60 + 200 + 200 in 300 px
    grid.Edit();
    ASSERT_EQ(grid.nFirstCol, 1);
    int scrolls = 0;
    grid.OnHScroll = [&scrolls](GridModel &) {
        ++scrolls;
        return Value();
    };
    grid.EditorFocused(3);
    EXPECT_EQ(grid.nFirstCol, 2);
    EXPECT_EQ(grid.editors.placed[3].left, 60);
    EXPECT_LT(grid.editors.placed[2].left, 0);  // scrolled out
    EXPECT_EQ(scrolls, 1);
    grid.EditorFocused(1);  // a fixed column is always on screen
    EXPECT_EQ(grid.nFirstCol, 2);
    grid.EditorFocused(2);
    EXPECT_EQ(grid.nFirstCol, 1);
}

TEST(GridFilterBar, OnFilterFollowsTheLastChangeOrTheEditorBeingLeft)
{
    EditGrid grid;
    std::vector<int> filtered;
    grid.OnFilter = [&filtered](GridModel &self, XEditBrwCol &column) {
        for (int c = 1; c <= self.nColumns; ++c)
            if (self.Column(c) == &column)
                filtered.push_back(c);
        return Value();
    };
    grid.SetFilterBar(true);
    EXPECT_EQ(grid.editors.filterClears, 1);
    EXPECT_EQ(grid.nRowCount, 9);  // one row line less
    for (int i = 0; i < 3; ++i)
        grid.FilterChange(2);
    EXPECT_EQ(grid.editors.timerMs, 500);
    EXPECT_TRUE(filtered.empty());
    grid.Filter();  // the tick
    EXPECT_EQ(filtered, std::vector<int>{2});
    EXPECT_EQ(grid.editors.timerMs, 0);
    grid.Filter();  // leaving with no change pending
    EXPECT_EQ(filtered, std::vector<int>{2});
    grid.FilterChange(1);
    grid.Filter();  // left before the tick: at once
    EXPECT_EQ(filtered, (std::vector<int>{2, 1}));
    grid.SetFilterBar(false);
    EXPECT_TRUE(grid.editors.filterPlaced.empty());
    EXPECT_EQ(grid.nRowCount, 10);
}

}  // namespace
