// The edit cycle of the grid: starting an edit, placing the editors, committing or
// cancelling, appending, inserting and deleting rows, each step offered first to the
// owning form's event.
#include "grid/core/GridModel.h"

#include "common/ErrorObject.h"
#include "data/SQLDataset.h"
#include "grid/core/EventAnswer.h"
#include "grid/core/TableAlias.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace {

// The editors of a grid that has none: nothing is editable, every step is a no-op.
class NoEditors final : public GridEditorHost
{
public:
    bool hasEditor(int) const override { return false; }
    Value editorValue(int) const override { return {}; }
    void setEditorValue(int, const Value &) override {}
    void prepareEditor(int) override {}
    int memoEditorHeight(int) const override { return 0; }
    void moveEditor(int, const GridRect &) override {}
    void showEditor(int, bool, bool) override {}
    void hideEditors() override {}
    void showFocusSink() override {}
    void placeFilterEditor(int, const GridRect &) override {}
    void hideFilterEditors() override {}
    void clearFilterValues() override {}
    void startFilterTimer(int) override {}
    void stopFilterTimer() override {}
    // A fixed 13-pixel text height and 7 pixels per character let the layout run with no real
    // editors.
    int textHeight() const override { return 13; }
    int textWidth(const std::string &text) const override { return 7 * int(text.size()); }
    void postDownKey() override {}
    bool downKeyWaiting() const override { return false; }
    void activateGrid() override {}
    bool takeFocus() override { return true; }
    bool gridHasFocus() const override { return true; }
    void setMouseCapture(bool) override {}
};

GridRect rectOf(int left, int top, int width, int height)
{
    return GridRect{left, top, left + width, top + height};
}

bool truthOf(const Value &answer)
{
    if (answer.isLogical())
        return answer.logical();
    return answer.isNumber() ? answer.number() != 0 : true;
}

}  // namespace

GridEditorHost &GridModel::editors() const
{
    // One shared NoEditors stands in for a missing host, so callers never test for null.
    static NoEditors none;
    return m_editorHost ? *m_editorHost : none;
}

void GridModel::positionForEdit()
{
    // Moves the source's cursor to the edited row: for an append, to the last key of an alias or
    // the bottom of a dataset; otherwise to the current row.
    if (isAliasSource()) {
        if (const auto table = alias()) {
            if (nNewRecord == newAppend)
                table->GoToKey(table->KeyCount());
            else
                table->GoToKey(nRow().n);
        }
    } else if (isDatasetSource()) {
        if (nNewRecord == newAppend)
            oTable->GoBottom();
        else
            positionSource();
    }
}

void GridModel::dropPendingRow()
{
    const bool appending = nNewRecord == newAppend;
    Refresh(false);
    nNewRecord = newNone;
    FnEditRow = ViewPos();
    // An appended row sat after the last one; an inserted one took the place of the row
    // that is current again once it goes.
    if (appending && FnRow.n > 1)
        FnRow = FnRow - 1;
    // The counts have shrunk, so a current row past the last view row steps back onto the last
    // row.
    AdjustBars(true);
    if (FnRow > lastView())
        FnRow = SkipRow(-1, lastView() + 1);
    Refresh(true);
}

void GridModel::Edit()
{
    if (!lCanEdit || nLenView <= 0)
        return;
    positionForEdit();
    AdjustPos();
    // OnEdit is asked first. Its answer decides whether the grid edits the row itself, drops the
    // edit, or only follows the handler's reload.
    const EventAnswer answer = eventAnswer(OnEdit ? OnEdit(*this, nNewRecord) : Value());
    if (answer == EventAnswer::Refused) {
        Refresh(false);
        // A refused new row is taken away again, and OnNoData fires when no rows remain.
        if (nNewRecord != newNone) {
            dropPendingRow();
            if (nLen == 0)
                fire(OnNoData);
        }
        FnEditRow = ViewPos();
        return;
    }
    if (answer != EventAnswer::None) {
        nNewRecord = newNone;
        FnEditRow = ViewPos();
        // The handler did the edit, so the current row follows where it left the source's cursor.
        if (isAliasSource()) {
            if (const auto table = alias())
                FnRow = ViewPos(table->KeyPosition());
        } else if (isDatasetSource()) {
            FnRow = ViewPos(long(oTable->RecNo()));
        }
        if (answer == EventAnswer::ReloadScreen) {
            AdjustBars(false);
            LoadData(nFirstRow, true);
            Refresh(false);
        } else if (answer == EventAnswer::ReloadAll) {
            Reload();
            FnRow = SkipRow(0, FnRow);
            AdjustPos(true);
        }
        return;
    }
    // The grid edits the row itself: a pending new row, a dataset's row or a data row of
    // an array. A group row is never edited; a table alias is read only.
    const bool pending = nNewRecord != newNone;
    if (isAliasSource() || (!pending && isArraySource() && IsGroupRow(FnRow))) {
        if (pending)
            dropPendingRow();
        FnEditRow = ViewPos();
        return;
    }
    FnEditRow = FnRow;
    // If no visible editable column has an editor, the edit is cancelled at once.
    if (!PlaceEdits(true)) {
        CancelEdit();
        return;
    }
    // The source is positioned again after PlaceEdits, whose scrolling refreshes the screen,
    // before OnEditing runs.
    positionForEdit();
    editors().showFocusSink();
    if (OnEditing)
        OnEditing(*this, nNewRecord);
}

GridRect GridModel::editorBounds(const XEditBrwCol &column, int c, int x, int y, bool scrolledOut) const
{
    const int width = column.nWidth;
    if (column.lMemo) {
        // A memo editor is at least the row height − 2 tall and is moved up to end inside the
        // client area: with a client height of 200, a height of 120 and y = 150, top becomes 80.
        const int height = std::max(editors().memoEditorHeight(c), nRowHeight - 2);
        int top = y - 1;
        if (top + height > nClientHeight)
            top = std::max(0, nClientHeight - height);
        // A scrolled-out column's editor is parked at −width, left of the visible area.
        return rectOf(scrolledOut ? -width : x - 1, top, width + 1, height);
    }
    if (scrolledOut)
        return rectOf(-width, y, width - 1, nRowHeight - 2);
    switch (column.nVAlignment) {
    case XEditBrwCol::vaCENTER: {
        const int height = editors().textHeight() + 2;
        // With 20-pixel rows and 13-pixel text, a centred editor is 15 high at y+2; a
        // bottom-aligned one is 14 high at y+4.
        return rectOf(x, y + (nRowHeight - height) / 2, width - 1, height);
    }
    case XEditBrwCol::vaBOTTOM: {
        const int height = editors().textHeight() + 1;
        return rectOf(x, y + nRowHeight - height - 2, width - 1, height);
    }
    default:
        return rectOf(x, y, width - 1, nRowHeight - 2);
    }
}

bool GridModel::PlaceEdits(bool load)
{
    GridEditorHost &host = editors();
    // y = the rows above FnRow × row height, plus 1, plus a row for the filter bar; row 3 with
    // first row 1, 20-pixel rows and a filter bar gives 61.
    const int y = nRowHeight * int(FnRow - nFirstRow) + 1 + (lFilterBar ? nRowHeight : 0);
    const int firstColBefore = nFirstCol;
    Row line;
    if (load)
        line = LoadLine(false);
    bool found = false;
    bool focusGiven = false;
    int x = nMarginWidth;
    for (int c = 1; c <= nColumns; ++c) {
        XEditBrwCol &column = *aColumns[size_t(c - 1)];
        if (!host.hasEditor(c))
            continue;
        // The loaded line may have fewer cells than there are columns; missing cells become nil.
        const Value value = size_t(c) <= line.size() ? line[size_t(c - 1)] : Value();
        if (load)
            host.setEditorValue(c, value);
        if (!column.lVisible)
            continue;
        bool scrolledOut = isScrolledOut(c, nFixedColumns, nFirstCol);
        if (column.isEditable()) {
            const bool scrolled = c > nFixedColumns;
            // On load, the first editable scrolled column that lies off screen scrolls the grid so
            // it starts right after the fixed columns. x then restarts from the widths of the
            // visible fixed columns.
            if (load && !found && scrolled &&
                (scrolledOut || x < nMarginWidth || x + column.nWidth > nClientWidth)) {
                nFirstCol = std::max(1, c - nFixedColumns);
                AdjustBars(false);
                Refresh(true);
                x = nMarginWidth;
                for (int f = 1; f <= std::min(nFixedColumns, nColumns); ++f)
                    if (aColumns[size_t(f - 1)]->lVisible)
                        x += aColumns[size_t(f - 1)]->nWidth;
                scrolledOut = isScrolledOut(c, nFixedColumns, nFirstCol);
            }
            found = true;
            host.moveEditor(c, editorBounds(column, c, x, y, scrolledOut));
            if (load) {
                host.prepareEditor(c);
                host.setEditorValue(c, value);
                // An editor is enabled unless lEditable is nil; focus goes to the first enabled
                // column that is not read only.
                const bool enabled = !column.lEditable.isNil();
                const bool focus = enabled && !focusGiven && !column.lReadonly;
                focusGiven = focusGiven || focus;
                host.showEditor(c, enabled, focus);
            }
        }
        if (lFilterBar)
            host.placeFilterEditor(c, rectOf(x, 1, column.nWidth - 1, nRowHeight - 2));
        // A scrolled-out column takes no width, so the next column starts at the same x.
        if (!scrolledOut)
            x += column.nWidth;
    }
    nFirstCol = std::max(1, nFirstCol);
    // OnHScroll fires once, and only when this pass changed the first scrolled column.
    if (nFirstCol != firstColBefore)
        fire(OnHScroll);
    return found;
}

void GridModel::EditorFocused(int column)
{
    // Fixed columns never scroll. Any other focused column is brought on screen, and the editors
    // are moved without reloading their values.
    if (column <= nFixedColumns)
        return;
    const ColumnOnScreen on = keepColumnOnScreen(columnExtents(), nFixedColumns, nFirstCol, column, nClientWidth);
    if (on.firstCol == nFirstCol)
        return;
    nFirstCol = on.firstCol;
    AdjustBars(false);
    AdjustPos(true);
    PlaceEdits(false);
    Refresh(true);
    repaintFrame();
    fire(OnHScroll);
}

void GridModel::moveEditorsToCurrentRow()
{
    if (FnEditRow.isSet())
        PlaceEdits(false);
}

void GridModel::storeArrayRow()
{
    // A pending row is inserted into the array here. An appended row goes last, and its index is
    // the new size. An inserted row takes the edited view position, mapped to a data index in tree
    // mode.
    DataIndex at = nEditRow();
    Value row;
    if (nNewRecord != newNone) {
        // The pending row was counted already: give its count back so the new row counts once.
        const int pending = nNewRecord;
        nNewRecord = newNone;
        --nLen;
        --nLenView;
        if (pending == newAppend) {
            row = AppendRow();
            at = DataIndex(long(aData->size()));
        } else {
            at = isTreeMode() ? View2Row(FnEditRow) : DataIndex(FnEditRow.n);
            row = InsertRow(at);
        }
    } else {
        row = RowAt(at);
    }
    const auto cells = row.list();
    if (!cells)
        return;
    for (int c = 1; c <= nColumns; ++c) {
        const XEditBrwCol &column = *aColumns[size_t(c - 1)];
        const int cell = column.arrayCell(c);
        // Columns with no array cell are skipped; the row grows to hold the highest cell written.
        if (cell < 1)
            continue;
        if (cells->size() < size_t(cell))
            cells->resize(size_t(cell));
        // Cells that are not edited keep their value, or take the column's default when they are
        // nil.
        if (column.isEditable() && editors().hasEditor(c))
            (*cells)[size_t(cell - 1)] = editors().editorValue(c);
        else if ((*cells)[size_t(cell - 1)].isNil())
            (*cells)[size_t(cell - 1)] = column.uDefaultValue;
    }
}

void GridModel::storeDatasetRow()
{
    const bool adding = nNewRecord != newNone;
    // A new row starts with FastAddNew and an existing one with FastEdit. Each editable column
    // bound to a field name is written with FieldPut, then FastUpdate commits. A failed update is
    // cancelled and thrown, so nNewRecord stays set and the row is still pending.
    const bool started = adding ? oTable->FastAddNew() : oTable->FastEdit();
    if (!started)
        throw ErrorObject("grid", 0, "No se puede modificar la fila de la tabla.", "Save");
    for (int c = 1; c <= nColumns; ++c) {
        const XEditBrwCol &column = *aColumns[size_t(c - 1)];
        if (column.isEditable() && column.cField.isText() && editors().hasEditor(c))
            oTable->FieldPut(column.cField.text(), editors().editorValue(c));
    }
    if (!oTable->FastUpdate()) {
        oTable->FastCancel();
        throw ErrorObject("grid", 0, "No se pudo guardar la fila en la tabla.", "Save");
    }
    nNewRecord = newNone;
}

void GridModel::storeRow()
{
    if (isArraySource())
        storeArrayRow();
    else if (isDatasetSource())
        storeDatasetRow();
}

void GridModel::Save(bool commit)
{
    // lSaving blocks re-entry while a save is running and is reset on exit, even when an exception
    // leaves.
    if (!FnEditRow.isSet() || lSaving)
        return;
    // An error thrown by a handler or the source leaves the row in edit with what was typed.
    const QScopedValueRollback<bool> saving(lSaving, true);

    const int newAtEntry = nNewRecord;
    int savedAnswer = newAtEntry;
    bool storedByGrid = false;
    const ViewPos editedRow = FnEditRow;
    if (commit) {
        positionForEdit();
        const size_t rowsBefore = aData->size();
        EventAnswer answer = eventAnswer(OnSave ? OnSave(*this, nNewRecord) : Value());
        // With no answer from OnSave, the grid stores the row itself and then reloads everything;
        // an alias source is read only and throws instead.
        if (answer == EventAnswer::None) {
            if (isAliasSource())
                throw ErrorObject("grid", 0, "Las filas de esta tabla no se pueden modificar.", "Save");
            storeRow();
            storedByGrid = true;
            answer = EventAnswer::ReloadAll;
        } else if (newAtEntry != newNone && aData->size() == rowsBefore) {
            savedAnswer = 0;
        }
        if (answer == EventAnswer::ReloadScreen) {
            nNewRecord = newNone;
            AdjustBars(false);
            Refresh(false);
        } else {
            if (isAliasSource()) {
                if (const auto table = alias())
                    FnRow = ViewPos(table->KeyPosition());
            }
            // A refused append steps back one row, since the appended row is gone.
            if (answer == EventAnswer::Refused && newAtEntry == newAppend)
                FnRow = SkipRow(-1, FnRow);
            nNewRecord = newNone;
            Reload();
        }
    } else if (nNewRecord != newNone) {
        dropPendingRow();
    }
    FnEditRow = ViewPos();
    editors().hideEditors();
    editors().activateGrid();
    if (commit) {
        if (OnSaved)
            OnSaved(*this, savedAnswer);
    } else if (nLen == 0) {
        fire(OnNoData);
    }
    fire(OnEditEnd);
    // After the grid itself stored a row and the cursor stayed on it, auto-append posts a Down
    // key, unless one is already waiting.
    if (commit && storedByGrid && lAutoAppend && !editors().downKeyWaiting() && FnRow == editedRow)
        editors().postDownKey();
}

bool GridModel::AddLine()
{
    if (!lCanAppend)
        return false;
    const EventAnswer done = eventAnswer(fire(OnAppend));
    if (done == EventAnswer::None)
        return true;
    if (isAliasSource() && done != EventAnswer::Refused) {
        // The handler appended: the table's record buffer is read again.
        if (const auto table = alias()) {
            table->Skip(1);
            table->Skip(-1);
        }
    }
    if (done == EventAnswer::ReloadScreen) {
        AdjustBars(true);
        LoadData();
    } else if (done == EventAnswer::ReloadAll) {
        Reload();
    }
    return false;
}

void GridModel::Append()
{
    CancelEdit();
    // Appending is a move down from the last row.
    GoBottom();
    GoDown();
}

void GridModel::Insert()
{
    CancelEdit();
    if (!lCanInsert)
        return;
    // In an empty grid an insert is the same move down as an append.
    if (nLen == 0) {
        GoDown();
        return;
    }
    switch (eventAnswer(fire(OnInsert))) {
    case EventAnswer::None:
        // With no answer, the grid marks a pending insert, shows it and starts its edit.
        nNewRecord = newInsert;
        AdjustBars(false);
        Refresh(true);
        Edit();
        break;
    case EventAnswer::ReloadScreen:
        AdjustBars(true);
        LoadData();
        break;
    case EventAnswer::ReloadAll:
        Reload();
        break;
    case EventAnswer::Refused:
    case EventAnswer::Done:
        break;
    }
}

void GridModel::Delete()
{
    CancelEdit();
    // Only a real data row can be deleted, one that SkipRow(0) leaves where it is.
    if (!lCanDelete || nLen <= 0 || FnRow.n < 1 || SkipRow(0, FnRow) != FnRow)
        return;
    positionSource();
    const Value answer = fire(OnDelete);
    // A nil answer from OnDelete cancels the delete; any other answer is passed through truthOf to
    // DeleteRow.
    if (answer.isNil())
        return;
    DeleteRow(nRow(), truthOf(answer));
    Reload();
    Refresh(true);
    fire(OnDeleted);
    // When no rows are left, or no row is current, auto-append posts a Down key.
    if (lAutoAppend && (nLen == 0 || FnRow.n < 1 || FnRow.n > nLenView))
        editors().postDownKey();
}

Value GridModel::EditKeyDown(int column, int key, int flags)
{
    if (!OnEditKeyDown)
        return {};
    // The handler receives key, flags and column, in that order; with no handler the answer is
    // nil.
    return OnEditKeyDown(key, flags, column);
}
