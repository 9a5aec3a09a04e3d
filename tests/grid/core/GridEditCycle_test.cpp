// The edit cycle over plain-value editors: the events and their answers, new rows by
// appending and inserting, commit and cancel, the automatic advance and errors in OnSave.
#include "EditGrid.h"

#include "common/ErrorObject.h"

#include <gtest/gtest.h>

namespace {

using Events = std::vector<std::string>;

// One run of the edit cycle: how the row is reached, what the two handlers answer, and the trace,
// row count and advance expected afterwards.
struct AnswerCase
{
    const char *name;
    bool newRow;     // the row is appended by going down past the last row
    // Answer of OnEdit. Nil lets the grid edit, 0 refuses and 1 means the handler edited; either
    // non-nil answer ends the trace right after Edit.
    Value editAnswer;
    // Answer of OnSave. Nil lets the grid store the row, 0 refuses it, and 1 or 2 say the handler
    // stored it and ask for a screen or full reload.
    Value saveAnswer;
    bool saveAppends;  // OnSave adds the new row to the array itself
    Events events;
    // Expected alike for the array size, nLen and nLenView.
    long rowsAfter;
    bool downPosted;   // the automatic advance follows
};

TEST(GridEditCycle, EventOrderAndRowCountForEachAnswer)
{
    // A new row counts as stored only if the array really grew. When OnSave answers 1 without
    // appending, Saved(0) follows and the row count drops back to 3. Only the cases where the grid
    // itself stores the row post the Down that advances.
    const std::vector<AnswerCase> cases = {
        {"existing row stored by the grid", false, {}, {}, false,
         {"Edit(0)", "Editing(0)", "Save(0)", "Saved(0)", "EditEnd"}, 3, true},
        {"existing row refused by OnEdit", false, Value(0), {}, false, {"Edit(0)"}, 3, false},
        {"existing row edited by the handler", false, Value(1), {}, false, {"Edit(0)"}, 3, false},
        {"existing row stored by the handler", false, {}, Value(2), false,
         {"Edit(0)", "Editing(0)", "Save(0)", "Saved(0)", "EditEnd"}, 3, false},
        {"new row stored by the grid", true, {}, {}, false,
         {"Append", "Edit(1)", "Editing(1)", "Save(1)", "Saved(1)", "EditEnd"}, 4, true},
        {"new row refused by OnEdit", true, Value(0), {}, false, {"Append", "Edit(1)"}, 3, false},
        {"new row refused by OnSave", true, {}, Value(0), false,
         {"Append", "Edit(1)", "Editing(1)", "Save(1)", "Saved(0)", "EditEnd"}, 3, false},
        {"new row that OnSave says it stored but did not", true, {}, Value(1), false,
         {"Append", "Edit(1)", "Editing(1)", "Save(1)", "Saved(0)", "EditEnd"}, 3, false},
        {"new row stored by OnSave, screen reloaded", true, {}, Value(1), true,
         {"Append", "Edit(1)", "Editing(1)", "Save(1)", "Saved(1)", "EditEnd"}, 4, false},
        {"new row stored by OnSave, all reloaded", true, {}, Value(2), true,
         {"Append", "Edit(1)", "Editing(1)", "Save(1)", "Saved(1)", "EditEnd"}, 4, false},
    };
    for (const AnswerCase &c : cases) {
        SCOPED_TRACE(c.name);
        EditGrid grid;
        grid.editAnswer = c.editAnswer;
        grid.saveAnswer = c.saveAnswer;
        grid.saveAppends = c.saveAppends;
        // Going down from the last of the three rows starts a pending appended row; its traces
        // begin with Append and show Edit(1) where an existing row shows Edit(0).
        if (c.newRow) {
            grid.GoBottom();
            grid.GoDown();
        } else {
            grid.Edit();
        }
        // Save(true) commits; Save(false), used in later tests, cancels.
        grid.Save(true);
        EXPECT_EQ(grid.events, c.events);
        EXPECT_EQ(long(grid.aData->size()), c.rowsAfter);
        EXPECT_EQ(grid.nLen, c.rowsAfter);
        EXPECT_EQ(grid.nLenView, c.rowsAfter);
        EXPECT_FALSE(grid.isEditing());
        EXPECT_EQ(grid.nNewRecord, GridModel::newNone);
        EXPECT_EQ(grid.editors.downsPosted, c.downPosted ? 1 : 0);
        // Whatever the answers, the cycle ends out of edit, with no pending row and the current
        // row within the view.
        EXPECT_LE(grid.FnRow.n, grid.nLenView);
    }
}

TEST(GridEditCycle, TypedValuesReachTheRowAndNewRowsStartWithDefaults)
{
    EditGrid grid;
    // Editor values are kept by column number, so values[2] holds the second column's text of row
    // 2, and the first editor takes the focus.
    grid.GoTo(DataIndex(2));
    grid.Edit();
    ASSERT_TRUE(grid.isEditing());
    EXPECT_EQ(grid.editors.values[2].text(), "fila 2");
    EXPECT_EQ(grid.editors.focused, 1);
    EXPECT_TRUE(grid.editors.sinkShown);
    grid.editors.values[2] = Value("cambiada");
    grid.Save(true);
    EXPECT_EQ(grid.cell(2, 2), "cambiada");
    // Committing hides every editor and the focus sink.
    EXPECT_TRUE(grid.editors.shown.empty());
    EXPECT_FALSE(grid.editors.sinkShown);

    // The posted Down arrow moves to the next row; after the last one a new row starts.
    grid.editors.deliverDowns(grid);
    // Delivering the posted Down moves from row 2 to row 3 without editing there. The next GoDown,
    // past the last row, appends a fourth row whose editors start from the column defaults: nil
    // for column 1 and 1 for column 3.
    EXPECT_EQ(grid.FnRow, ViewPos(3));
    EXPECT_FALSE(grid.isEditing());
    grid.GoDown();
    ASSERT_TRUE(grid.isEditing());
    EXPECT_EQ(grid.nNewRecord, GridModel::newAppend);
    EXPECT_EQ(grid.nLen, 4);
    EXPECT_TRUE(grid.editors.values[1].isNil());
    EXPECT_EQ(grid.editors.values[3].number(), 1);
}

TEST(GridEditCycle, TabPastTheLastEditorCommitsAndStartsTheNextRowOnce)
{
    // With a single row, committing posts one Down. Delivering it goes past the last row into a
    // new row 2 in edit.
    EditGrid grid(1);
    grid.Edit();
    grid.editors.values[1] = Value("A1");
    grid.Save(true);  // the focus sink took the focus
    EXPECT_EQ(grid.editors.downsPosted, 1);
    grid.editors.deliverDowns(grid);
    ASSERT_TRUE(grid.isEditing());
    EXPECT_EQ(grid.FnRow, ViewPos(2));
    grid.editors.values[1] = Value("A2");
    grid.editors.values[2] = Value("segunda");
    // A Down arrow already waits: the advance is not posted a second time.
    grid.editors.downWaiting = true;
    grid.Save(true);
    EXPECT_EQ(grid.editors.downsPosted, 0);
    // The second row is still stored, and column 3 keeps its default 1.
    ASSERT_EQ(grid.aData->size(), 2u);
    EXPECT_EQ(grid.cell(2, 1), "A2");
    EXPECT_EQ(grid.cell(2, 3), "1");
}

TEST(GridEditCycle, EscOnAPendingNewRowRemovesIt)
{
    EditGrid grid;
    grid.GoBottom();
    grid.GoDown();
    ASSERT_EQ(grid.nLen, 4);
    // Cancelling the pending fourth row removes it from the array and the counts, leaving the
    // current row on row 3; the trace has no Save or Saved.
    grid.Save(false);
    EXPECT_EQ(grid.nLen, 3);
    EXPECT_EQ(grid.nLenView, 3);
    EXPECT_EQ(grid.aData->size(), 3u);
    EXPECT_EQ(grid.FnRow, ViewPos(3));
    EXPECT_EQ(grid.events, (Events{"Append", "Edit(1)", "Editing(1)", "EditEnd"}));

    // On an empty grid the cancelled row leaves nothing, so NoData fires before EditEnd.
    EditGrid empty(0);
    empty.GoDown();
    ASSERT_TRUE(empty.isEditing());
    empty.Save(false);
    EXPECT_EQ(empty.nLen, 0);
    EXPECT_EQ(empty.events, (Events{"Append", "Edit(1)", "Editing(1)", "NoData", "EditEnd"}));
}

TEST(GridEditCycle, AnErrorInOnSaveKeepsTheRowInEditWithWhatWasTyped)
{
    EditGrid grid;
    grid.GoBottom();
    grid.GoDown();
    grid.editors.values[2] = Value("escrito");
    // A throwing OnSave leaves the grid in edit with lSaving cleared. The pending row, the count
    // of 4 and the typed text are all kept, so Save can be called again.
    grid.OnSave = [](GridModel &, int) -> Value { throw ErrorObject("test", 1, "fallo al guardar"); };
    EXPECT_THROW(grid.Save(true), ErrorObject);
    EXPECT_TRUE(grid.isEditing());
    EXPECT_FALSE(grid.lSaving);
    EXPECT_EQ(grid.nNewRecord, GridModel::newAppend);
    EXPECT_EQ(grid.editors.values[2].text(), "escrito");
    EXPECT_EQ(grid.nLen, 4);

    grid.OnSave = nullptr;  // the form fixed what made it fail: the row goes in once
    // The retry stores the row once, giving four rows rather than five, with the typed text in the
    // fourth.
    grid.Save(true);
    ASSERT_EQ(grid.aData->size(), 4u);
    EXPECT_EQ(grid.cell(4, 2), "escrito");
    EXPECT_EQ(grid.nLen, 4);
}

TEST(GridEditCycle, SaveWhileSavingDoesNothing)
{
    EditGrid grid;
    grid.Edit();
    int saves = 0;
    // The handler calls Save while the first Save is running. That inner call is ignored, so
    // OnSave runs once and the outer call still ends the edit.
    grid.OnSave = [&saves](GridModel &self, int) {
        ++saves;
        self.Save(true);
        return Value();
    };
    grid.Save(true);
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(grid.isEditing());
}

TEST(GridEditCycle, InsertEditsANewRowAtTheCurrentRow)
{
    EditGrid grid;
    grid.lCanInsert = true;
    grid.GoTo(DataIndex(2));
    // Insert puts a pending row at the current row 2, so on commit the old second row, C2, moves
    // down to row 3.
    grid.Insert();
    ASSERT_TRUE(grid.isEditing());
    EXPECT_EQ(grid.nNewRecord, GridModel::newInsert);
    EXPECT_EQ(grid.nLen, 4);
    grid.editors.values[1] = Value("N");
    grid.Save(true);
    ASSERT_EQ(grid.aData->size(), 4u);
    EXPECT_EQ(grid.cell(2, 1), "N");
    EXPECT_EQ(grid.cell(3, 1), "C2");

    // Cancelling an inserted row keeps the row that was current.
    grid.GoTo(DataIndex(3));
    // Cancelling this insert drops the pending row: the count goes back to 4 and the current row
    // stays 3.
    grid.Insert();
    grid.Save(false);
    EXPECT_EQ(grid.nLen, 4);
    EXPECT_EQ(grid.FnRow, ViewPos(3));

    grid.lCanInsert = false;
    // Without lCanInsert, Insert starts nothing.
    grid.Insert();
    EXPECT_FALSE(grid.isEditing());
}

TEST(GridEditCycle, DeleteAsksTheFormAndStartsANewRowWhenTheGridEmpties)
{
    EditGrid grid(1);
    grid.Delete();  // OnDelete unanswered: nothing is deleted
    EXPECT_EQ(grid.aData->size(), 1u);

    int deleted = 0;
    grid.OnDelete = [](GridModel &) { return Value(true); };
    grid.OnDeleted = [&deleted](GridModel &) {
        ++deleted;
        return Value();
    };
    // With OnDelete answering true, the only row goes and OnDeleted runs once. The emptied grid
    // posts one Down.
    grid.Delete();
    EXPECT_EQ(grid.aData->size(), 0u);
    EXPECT_EQ(grid.nLen, 0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(grid.editors.downsPosted, 1);

    EditGrid refused;
    refused.lCanDelete = false;
    refused.OnDelete = [](GridModel &) { return Value(true); };
    // lCanDelete off stops the delete even though OnDelete agrees.
    refused.Delete();
    EXPECT_EQ(refused.aData->size(), 3u);
}

TEST(GridEditCycle, GroupRowsAreNeverEditedAndNothingEditableCancels)
{
    EditGrid grid;
    // A plain value in place of a row list is a group row. With lSkipGroups off, GoTop lands on it
    // and Edit starts nothing there.
    grid.aData->insert(grid.aData->begin(), Value("Grupo"));
    grid.lSkipGroups = false;
    grid.Reload();
    grid.GoTop();
    ASSERT_TRUE(grid.IsGroupRow(grid.FnRow));
    grid.Edit();
    EXPECT_FALSE(grid.isEditing());

    EditGrid locked;
    for (const auto &column : locked.aColumns)
        column->lEditable = false;
    // With every column non-editable, Edit fires Edit and EditEnd but never Editing.
    locked.Edit();
    EXPECT_FALSE(locked.isEditing());
    EXPECT_EQ(locked.events, (Events{"Edit(0)", "EditEnd"}));
}

struct PlacementCase
{
    const char *name;
    int vAlignment;
    bool memo;
    bool filterBar;
    GridRect expected;  // the second column's editor on the second row
};

TEST(GridEditCycle, EditorsArePlacedOverTheEditedRow)
{
    // Rows of 18 px; the second row's top is 18 + 1; the second column starts at 60.
    const std::vector<PlacementCase> cases = {
        {"top", XEditBrwCol::vaTOP, false, false, {60, 19, 159, 35}},
        {"centre", XEditBrwCol::vaCENTER, false, false, {60, 20, 159, 35}},
        {"bottom", XEditBrwCol::vaBOTTOM, false, false, {60, 21, 159, 35}},
        {"top under the filter bar", XEditBrwCol::vaTOP, false, true, {60, 37, 159, 53}},
        {"memo", XEditBrwCol::vaCENTER, true, false, {59, 18, 160, 98}},
    };
    // The editor's bottom stays at 35 while its top moves: 19 for top, 20 for centre and 21 for
    // bottom alignment. The filter bar shifts the row by one 18 px line, to 37..53, and puts the
    // filter editor at 1..17. A memo editor is one pixel wider on each side, starts at the row's
    // top 18 and is 80 px high.
    for (const PlacementCase &c : cases) {
        SCOPED_TRACE(c.name);
        EditGrid grid;
        grid.aColumns[1]->nVAlignment = c.vAlignment;
        grid.aColumns[1]->lMemo = c.memo;
        if (c.filterBar)
            grid.SetFilterBar(true);
        grid.GoTo(DataIndex(2));
        grid.Edit();
        EXPECT_EQ(grid.editors.placed[2], c.expected);
        if (c.filterBar) {
            EXPECT_EQ(grid.editors.filterPlaced[2], (GridRect{60, 1, 159, 17}));
        }
    }
}

TEST(GridEditCycle, TheFirstEditableColumnIsBroughtOnScreenAndDisabledEditorsShow)
{
    EditGrid grid;
    grid.SetFixedColumns(1);
    grid.aColumns[0]->lEditable = false;
    grid.aColumns[1]->SetWidth(400);  // past the client width of 300
    grid.aColumns[2]->lEditable = Value();
    grid.nFirstCol = 2;  // the name column scrolled out
    // Column 1 is fixed but not editable and column 2 is scrolled out, so Edit brings column 2
    // back (nFirstCol 1), places its editor after the 60 px fixed column and focuses it. Column 3,
    // with a nil lEditable, shows disabled, and column 1 gets no editor.
    grid.Edit();
    ASSERT_TRUE(grid.isEditing());
    EXPECT_EQ(grid.nFirstCol, 1);
    EXPECT_EQ(grid.editors.placed[2].left, 60);
    EXPECT_EQ(grid.editors.focused, 2);
    EXPECT_TRUE(grid.editors.disabled.count(3));
    EXPECT_FALSE(grid.editors.shown.count(1));

    // A column shown disabled is still stored.
    grid.editors.values[3] = Value(7);
    grid.Save(true);
    EXPECT_EQ(grid.cell(1, 3), "7");
}

}  // namespace
