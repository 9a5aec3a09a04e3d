// The grid model over an array: loading, the tree through the grid, skipping group
// rows, inserting and deleting, the row moves and the vertical scroll bar.
#include "TestGrid.h"
#include "grid/core/EventAnswer.h"

#include <gtest/gtest.h>

namespace {

// Each row has two cells, the number and then "fila n", numbered from 1.
std::shared_ptr<List> numberedRows(int count)
{
    auto rows = std::make_shared<List>();
    for (int i = 1; i <= count; ++i)
        rows->emplace_back(List{Value(i), Value("fila " + std::to_string(i))});
    return rows;
}

// 180 px of client at 18 px a row: 10 rows on screen.
TEST(GridModel, TenRowsInRoomForTwentyKeepTheFirstRowAndADisabledBar)
{
    // With room for 20 rows and only 10 rows, going to the bottom leaves the first row at 1. The
    // bar is shown but disabled, so a page down changes nothing.
    TestGrid grid(300, 360);
    grid.AddCol(Value(1));
    grid.SetData(numberedRows(10));
    EXPECT_EQ(grid.nRowCount, 20);
    EXPECT_EQ(grid.nLen, 10);
    EXPECT_EQ(grid.nLenView, 10);
    grid.GoBottom();
    EXPECT_EQ(grid.nRow(), DataIndex(10));
    EXPECT_EQ(grid.nFirstRow, ViewPos(1));
    EXPECT_TRUE(grid.vBar.shown);
    EXPECT_FALSE(grid.vBar.enabled);
    grid.VScroll(ScrollCode::PageDown);
    EXPECT_EQ(grid.nFirstRow, ViewPos(1));
}

TEST(GridModel, EmptyArrayGivesNoRowsAndStillLoads)
{
    TestGrid grid;
    // Even an empty array counts as a load and repaints the whole grid.
    const int repaints = grid.fullRepaints;
    grid.SetData(std::make_shared<List>());
    EXPECT_EQ(grid.nLen, 0);
    EXPECT_EQ(grid.nLenView, 0);
    EXPECT_GT(grid.fullRepaints, repaints);
}

TEST(GridModel, RowMovesAndTheirLimits)
{
    TestGrid grid;  // 10 rows on screen
    // lCanAppend is off, so going down past the last row beeps instead of starting a new row.
    grid.lCanAppend = false;
    grid.SetData(numberedRows(35));
    grid.GoUp();
    EXPECT_EQ(grid.beeps, 1);
    EXPECT_EQ(grid.FnRow, ViewPos(1));

    // With 10 rows on screen, a page down from row 1 moves both the current and the first row to
    // 11.
    grid.GoPageDown();
    EXPECT_EQ(grid.FnRow, ViewPos(11));
    EXPECT_EQ(grid.nFirstRow, ViewPos(11));
    grid.GoDown();
    EXPECT_EQ(grid.FnRow, ViewPos(12));
    // The bottom puts the first row at 35 - 10 + 1 = 26, and the bar's position follows it.
    grid.GoBottom();
    EXPECT_EQ(grid.FnRow, ViewPos(35));
    EXPECT_EQ(grid.nFirstRow, ViewPos(26));
    EXPECT_EQ(grid.vBar.position, 26);
    grid.GoDown();
    EXPECT_EQ(grid.beeps, 2);
    EXPECT_EQ(grid.FnRow, ViewPos(35));
    // A page up from 35 goes to 25.
    grid.GoPageUp();
    EXPECT_EQ(grid.FnRow, ViewPos(25));
    grid.GoTop();
    EXPECT_EQ(grid.FnRow, ViewPos(1));
    EXPECT_EQ(grid.nFirstRow, ViewPos(1));
    // Going to a row off screen puts it on the last line, so the first row is 30 - 10 + 1 = 21.
    grid.GoTo(DataIndex(30));
    EXPECT_EQ(grid.nRow(), DataIndex(30));
    EXPECT_EQ(grid.nFirstRow, ViewPos(21));
}

TEST(GridModel, GoDownOnAnEmptyGridStartsANewRow)
{
    TestGrid grid;
    grid.AddCol(Value(1));
    grid.SetData(std::make_shared<List>());
    const int repaints = grid.fullRepaints;
    // On an empty grid that may append, going down starts a pending row 1 in edit and repaints
    // everything.
    grid.GoDown();
    EXPECT_EQ(grid.nNewRecord, GridModel::newAppend);
    EXPECT_EQ(grid.FnRow, ViewPos(1));
    EXPECT_EQ(grid.FnEditRow, ViewPos(1));
    EXPECT_EQ(grid.nLen, 1);
    EXPECT_EQ(grid.edits, 1);
    EXPECT_GT(grid.fullRepaints, repaints);
}

TEST(GridModel, GoDownOnAnEmptyGridThatCannotAppendFiresOnNoData)
{
    TestGrid grid;
    grid.lCanAppend = false;
    int noData = 0;
    grid.OnNoData = [&](GridModel &) { ++noData; return Value(); };
    grid.SetData(std::make_shared<List>());
    // Without append, going down on an empty grid fires OnNoData once and leaves no pending row.
    grid.GoDown();
    EXPECT_EQ(noData, 1);
    EXPECT_EQ(grid.nNewRecord, 0);
}

TEST(GridModel, AnAppendTakenOverByTheHandlerAddsNoPendingRow)
{
    struct Case { Value answer; EventAnswer meaning; bool pending; };
    // How each OnAppend answer is read: nil is no answer, 0 and false refuse, 1 and 2 ask for a
    // screen or full reload, and any other number or true means done.
    const Case cases[] = {{Value(), EventAnswer::None, true},
                          {Value(0), EventAnswer::Refused, false},
                          {Value(false), EventAnswer::Refused, false},
                          {Value(1), EventAnswer::ReloadScreen, false},
                          {Value(2), EventAnswer::ReloadAll, false},
                          {Value(7), EventAnswer::Done, false},
                          {Value(true), EventAnswer::Done, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.toString());
        EXPECT_EQ(eventAnswer(c.answer), c.meaning);
        TestGrid grid;
        grid.SetData(std::make_shared<List>(List{dataRow("a")}));
        grid.OnAppend = [&](GridModel &) { return c.answer; };
        // Only an unanswered OnAppend lets the grid add the pending row; every other answer leaves
        // the single row.
        grid.GoDown();
        EXPECT_EQ(grid.nNewRecord, c.pending ? GridModel::newAppend : GridModel::newNone);
        EXPECT_EQ(grid.nLen, c.pending ? 2 : 1);
    }
}

TEST(GridModel, ScrollBarMovesTheWindowNotTheCurrentRow)
{
    TestGrid grid;
    grid.SetData(numberedRows(100));
    // Scrolling moves nFirstRow only; the current row stays 1.
    grid.VScroll(ScrollCode::LineDown);
    EXPECT_EQ(grid.nFirstRow, ViewPos(2));
    EXPECT_EQ(grid.FnRow, ViewPos(1));
    // The thumb at 500 clamps to 100 - 10 + 1 = 91.
    grid.VScroll(ScrollCode::ThumbTrack, 500);
    EXPECT_EQ(grid.nFirstRow, ViewPos(91));
    EXPECT_EQ(grid.vBar.position, 91);
    EXPECT_EQ(grid.FnRow, ViewPos(1));
    // Any negative wheel delta is one line; with Ctrl one page.
    grid.VScroll(ScrollCode::Top);
    grid.VScroll(ScrollCode::ThumbPosition, 1);
    grid.MouseWheel(-1, false);
    EXPECT_EQ(grid.nFirstRow, ViewPos(2));
    // From 2, a delta of -960 is still one line, to 3. With Ctrl it is one page of 10, to 13, and
    // 120 goes up one line to 12.
    grid.MouseWheel(-960, false);
    EXPECT_EQ(grid.nFirstRow, ViewPos(3));
    grid.MouseWheel(-1, true);
    EXPECT_EQ(grid.nFirstRow, ViewPos(13));
    grid.MouseWheel(120, false);
    EXPECT_EQ(grid.nFirstRow, ViewPos(12));
}

TEST(GridModel, SkipRowOverGroupRows)
{
    TestGrid grid;
    grid.SetData(rowsOf({Value("Grupo 1"), Value("Grupo 2"), dataRow("a"), Value("Grupo 3"), dataRow("b")}));
    // Direction 0 finds the first data row at or after the given row, 1 the next one after it and
    // -1 the previous one; with none before, the answer is 0.
    EXPECT_EQ(grid.SkipRow(0, ViewPos(1)), ViewPos(3));
    EXPECT_EQ(grid.SkipRow(1, ViewPos(3)), ViewPos(5));
    EXPECT_EQ(grid.SkipRow(-1, ViewPos(5)), ViewPos(3));
    EXPECT_EQ(grid.SkipRow(-1, ViewPos(3)), ViewPos(0));
    // The grid starts on the first data row.
    EXPECT_EQ(grid.FnRow, ViewPos(1));
    // Reloading with no current row moves the current row onto the first data row, 3.
    grid.FnRow = ViewPos(0);
    grid.LoadData(grid.nFirstRow, true);
    EXPECT_EQ(grid.FnRow, ViewPos(3));

    TestGrid groupsOnly;
    groupsOnly.SetData(rowsOf({Value("A"), Value("B"), Value("C")}));
    // With only group rows the search runs off the end to 4, one past the last row. With
    // lSkipGroups off, the given row is returned as is.
    EXPECT_EQ(groupsOnly.SkipRow(0, ViewPos(1)), ViewPos(4));
    groupsOnly.lSkipGroups = false;
    EXPECT_EQ(groupsOnly.SkipRow(0, ViewPos(1)), ViewPos(1));
}

TEST(GridModel, TreeThroughTheGrid)
{
    TestGrid grid;
    grid.lTreeView = true;
    auto rows = rowsOf({textRow(0, "A"), dataRow("a1"), textRow(1, "B"), dataRow("b1"), dataRow("b2"), textRow(0, "C")});
    // Loaded this way, only the two level-0 nodes A and C show and the four rows under A are
    // hidden, leaving 2 of 6 in view.
    grid.SetData(rows, Value(List{Value(List{Value(0), Value(false)})}));
    EXPECT_EQ(grid.nLen, 6);
    EXPECT_EQ(grid.nLenView, 2);
    EXPECT_EQ(grid.tree.nHidden, 4);
    // Groups are skipped: in a tree, nodes; reading nRow gives the data index.
    grid.lSkipGroups = false;
    // View row 2 is C, data row 6, and the two index kinds convert both ways.
    grid.SetRow(ViewPos(2));
    EXPECT_EQ(grid.nRow(), DataIndex(6));
    EXPECT_EQ(grid.Row2View(DataIndex(6)), ViewPos(2));

    // Expanding A shows all 6 rows, since B is already expanded.
    grid.ExpandRow(DataIndex(1));
    EXPECT_EQ(grid.nLenView, 6);
    grid.CollapseAll();
    EXPECT_EQ(grid.nLenView, 2);
    grid.ExpandAll();
    EXPECT_EQ(grid.nLenView, 6);
    EXPECT_FALSE(grid.IsCollapsed(DataIndex(3)));

    // Assigning the rows again rebuilds the tree with every node expanded.
    grid.CollapseRow(DataIndex(1));
    EXPECT_EQ(grid.nLenView, 2);
    // Assigned without the second argument, every node starts expanded.
    grid.SetData(rows);
    EXPECT_EQ(grid.nLenView, 6);
}

TEST(GridModel, InsertedTextRowIsLevelOneLoadedIsALeaf)
{
    TestGrid grid;
    grid.lTreeView = true;
    grid.SetData(rowsOf({textRow(0, "A"), Value("Impreso")}));
    // aState is indexed from 0, so [1] is the second row. A loaded text row there is a leaf, while
    // an inserted one gets level 1.
    EXPECT_EQ(grid.tree.aState[1].level, TreeState::leafLevel);
    grid.InsertRow(DataIndex(2), Value("Impreso"));
    EXPECT_EQ(grid.tree.aState[1].level, 1);
    EXPECT_EQ(grid.nLen, 3);
    EXPECT_EQ(grid.nLenView, 3);
    EXPECT_EQ(grid.aData->size(), 3u);
}

TEST(GridModel, InsertAndDeleteRowsOfAnArray)
{
    TestGrid grid;
    grid.AddCol(Value(1));
    grid.AddCol(Value(3));
    grid.SetData(numberedRows(3));
    // The new row has as many cells as the widest array column, 3, and adds to the counts.
    const Value added = grid.AppendRow();
    ASSERT_TRUE(added.isList());
    EXPECT_EQ(added.size(), 3u);  // as many cells as the widest array column
    EXPECT_EQ(grid.nLen, 4);
    // Data index 1 is the first element of the array.
    grid.InsertRow(DataIndex(1), dataRow("primera"));
    EXPECT_EQ((*grid.aData)[0].at(0).text(), "primera");
    EXPECT_EQ(grid.nLenView, 5);

    grid.FnRow = ViewPos(5);
    // Deleting the current last row with lData removes it from the array and moves the current row
    // up to 4.
    grid.DeleteRow(DataIndex(5), true);
    EXPECT_EQ(grid.nLen, 4);
    EXPECT_EQ(grid.nLenView, 4);
    EXPECT_EQ(grid.aData->size(), 4u);
    EXPECT_EQ(grid.FnRow, ViewPos(4));
    // Without lData the row stays in the array; the counts drop all the same.
    grid.DeleteRow(DataIndex(1), false);
    EXPECT_EQ(grid.nLen, 3);
    EXPECT_EQ(grid.aData->size(), 4u);
}

TEST(GridModel, CurrentRowOffScreenInATreeKeepsTheFirstRowAtOne)
{
    // More rows than fit, but fewer of them shown than fit: the clamp's lower bound wins.
    TestGrid grid(300, 90);  // 5 rows on screen
    grid.lTreeView = true;
    auto rows = std::make_shared<List>();
    rows->push_back(textRow(0, "Nodo"));
    for (int i = 0; i < 9; ++i)
        rows->push_back(dataRow("hoja"));
    grid.SetData(rows, Value(List{Value(List{Value(0), Value(false)})}));
    EXPECT_EQ(grid.nLen, 10);
    EXPECT_EQ(grid.nLenView, 1);
    grid.nFirstRow = ViewPos(4);
    grid.AdjustPos(true);
    EXPECT_EQ(grid.nFirstRow, ViewPos(1));
}

TEST(GridModel, SaveStateRestoresTheSameLine)
{
    TestGrid grid;
    grid.lTreeView = true;
    grid.lSkipGroups = false;
    grid.SetData(rowsOf({textRow(0, "A"), dataRow("a1"), textRow(0, "B"), dataRow("b1")}),
                 Value(List{Value(List{Value(0), Value(false)})}));
    grid.SetRow(ViewPos(3));  // b1, data index 4
    const List state = grid.SaveState();
    grid.SetRow(ViewPos(1));
    // The saved state brings back data row 4 after the move to row 1. A one-element list, restored
    // next, leaves the row where it is.
    grid.RestoreState(Value(state));
    EXPECT_EQ(grid.nRow(), DataIndex(4));
    grid.RestoreState(Value(List{Value(1)}));
    EXPECT_EQ(grid.nRow(), DataIndex(4));
}

TEST(GridModel, ColumnsAndHeaderLines)
{
    TestGrid grid;
    // A title list of three lines makes three header lines; retitling that column with one line
    // drops the count back to 1.
    grid.AddCol(Value(2), "", Value("Uno"));
    auto second = grid.AddCol(Value("CAMPO"), "", Value(List{Value("Dos"), Value("líneas"), Value("aquí")}));
    EXPECT_EQ(grid.nColumns, 2);
    EXPECT_EQ(grid.nArrayCols, 2);
    EXPECT_EQ(grid.nHeaderLines, 3);
    EXPECT_EQ(second->cField.text(), "CAMPO");
    second->SetTitle(Value("Una"));
    EXPECT_EQ(grid.nHeaderLines, 1);
    grid.SetData(numberedRows(2));
    // Deleting with the flag also removes that column's cell from every row, taking the rows from
    // 2 cells to 1. Column 5 does not exist, so that call changes nothing.
    grid.DeleteCol(1, true);
    EXPECT_EQ(grid.nColumns, 1);
    EXPECT_EQ(grid.nArrayCols, 1);
    EXPECT_EQ((*grid.aData)[0].size(), 1u);
    grid.DeleteCol(5);
    EXPECT_EQ(grid.nColumns, 1);
}

TEST(GridModel, LoadLineOfTheEditedRow)
{
    TestGrid grid;
    grid.AddCol(Value(2));
    grid.AddCol(Value(0));  // its own column number: cell 2
    auto fixed = grid.AddCol(Value(-1));
    // A negative field has no cell, so the line shows this default value.
    fixed->uDefaultValue = Value("sin celda");
    grid.SetData(numberedRows(3));
    grid.FnEditRow = ViewPos(2);
    // For edit row 2, field 2 and the column's own number 2 both read "fila 2".
    const Row line = grid.LoadLine(false);
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[0].text(), "fila 2");
    EXPECT_EQ(line[1].text(), "fila 2");
    EXPECT_EQ(line[2].text(), "sin celda");
}

TEST(GridModel, AutoFitAndAdjustColWidth)
{
    TestGrid grid(200, 180);
    auto empty = grid.AddCol(Value(3), "", Value(""), 50);
    auto named = grid.AddCol(Value(2), "", Value("Nombre"), 50);
    grid.SetData(numberedRows(3));
    const auto eightPerCharacter = [](const std::string &text) { return int(text.size()) * 8; };
    // At 8 px a character plus 6, the column with no title and no cell text gets 6, and the other
    // gets 6 * 8 + 6 = 54.
    grid.AutoFit(0, true, eightPerCharacter);
    EXPECT_EQ(empty->nWidth, 6);
    EXPECT_EQ(named->nWidth, 6 * 8 + 6);  // "fila 1" and "Nombre" are six characters

    // Filling makes column 2 take the remaining room, 194 of 200 here, while a wider column is
    // never narrowed.
    grid.AdjustColWidth(2);
    EXPECT_EQ(named->nWidth, 200 - 6);
    named->nWidth = 300;
    grid.AdjustColWidth(2);
    EXPECT_EQ(named->nWidth, 300);
}

}  // namespace
