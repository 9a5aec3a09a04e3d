/*
 * The grid's state and behaviour without widgets, over three sources: an array of rows in aData, a
 * work-area alias read through TableAlias, or an SQL query whose rows are copied into aData. It
 * counts data rows (nLen) and view positions (nLenView), and in tree mode maps view positions to
 * data indexes through the tree. AdjustBars recounts rows and computes both scroll bars with the
 * GridGeometry functions, then AdjustPos keeps the current row and column on screen and positions
 * the source record on the current row, firing OnChange when that record moved. Navigation saves
 * first, moves FnRow with SetRow, then calls AdjustPos and Refresh. For an alias, aData holds only
 * the lines of the screen plus one, which LoadData reloads around the first row shown.
 */
#include "grid/core/GridModel.h"

#include "common/Scaling.h"
#include "common/Transform.h"
#include "data/SQLDataset.h"
#include "grid/core/EventAnswer.h"
#include "grid/core/TableAlias.h"
#include "grid/core/WorkAreas.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

constexpr int rgb(int red, int green, int blue)
{
    // Red goes to the lowest byte, green to the next and blue to the third.
    return red | (green << 8) | (blue << 16);
}

std::string trimLeft(const std::string &text)
{
    const size_t first = text.find_first_not_of(' ');
    // All-blank text gives an empty string.
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string trimRight(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

Value cellOf(const Value &row, int cell)
{
    // Cells are 1-based; a non-list row or a cell below 1 gives nil.
    if (!row.isList() || cell < 1)
        return {};
    return row.at(size_t(cell - 1));
}

// Positions a dataset on a record number (1-based).
void datasetGoTo(TSQLQuery &table, long record)
{
    // A record of 1 or less leaves the dataset on its first record.
    table.GoTop();
    if (record > 1)
        table.Skip(record - 1);
}

std::shared_ptr<List> datasetRows(const TSQLQuery &table)
{
    auto rows = std::make_shared<List>();
    rows->reserve(table.RecCount());
    // Each record becomes its own list so that aData has the same shape as an array source.
    for (const Row &row : table.AllRows())
        rows->emplace_back(std::make_shared<List>(row));
    return rows;
}

}  // namespace

GridModel::GridModel()
    : nClrPaneHeader(rgb(240, 240, 240)),
      nClrPaneHeaderHot(rgb(160, 160, 160)),
      nClrPane(rgb(255, 255, 255)),
      nClrSelText(0),
      nClrSelPane(rgb(191, 205, 219)),
      nClrSelFocusText(0),
      nClrSelFocusPane(rgb(0, 120, 215))
{
}

GridModel::~GridModel() = default;

std::shared_ptr<TableAlias> GridModel::alias() const
{
    return cAlias.empty() ? nullptr : WorkAreas::Find(cAlias);
}

long GridModel::sourceCount() const
{
    // An alias counts its keys, a dataset its records and an array its rows; a missing alias
    // counts 0.
    if (isAliasSource()) {
        const auto table = alias();
        return table ? table->KeyCount() : 0;
    }
    if (isDatasetSource())
        return long(oTable->RecCount());
    return long(aData->size());
}

// --- Rows -------------------------------------------------------------------------

DataIndex GridModel::nRow() const
{
    return View2Row(FnRow);
}

DataIndex GridModel::nEditRow() const
{
    return View2Row(FnEditRow);
}

ViewPos GridModel::SetRow(ViewPos row)
{
    const bool changed = row != FnRow;
    FnRow = row;
    // OnChange fires here only for a real change of an array-sourced grid with a window; the other
    // sources report a change from AdjustPos when positionSource moves their record.
    if (changed && windowExists() && isArraySource() && OnChange)
        OnChange(*this);
    return FnRow;
}

DataIndex GridModel::View2Row(ViewPos pos) const
{
    // Positions outside the view, or ones the tree does not map, are used as data indexes
    // unchanged.
    if (isTreeMode() && pos.n >= 1 && pos.n <= nLenView) {
        const DataIndex row = tree.view2Row(pos);
        if (row.isSet())
            return row;
    }
    return DataIndex(pos.n);
}

ViewPos GridModel::Row2View(DataIndex row) const
{
    if (isTreeMode())
        return tree.row2View(row);
    return ViewPos(row.n);
}

bool GridModel::IsCollapsed(DataIndex row) const
{
    return row.n >= 1 && row.n <= nLen && tree.isCollapsed(row);
}

Value GridModel::RowAt(DataIndex row) const
{
    if (row.n < 1 || row.n > long(aData->size()))
        return {};
    return (*aData)[size_t(row.n - 1)];
}

bool GridModel::IsGroupRow(ViewPos pos) const
{
    // A group row is a tree node in tree mode; otherwise any array element that is not a list.
    if (isTreeMode()) {
        const TreeState *state = tree.state(tree.view2Row(pos));
        return state && state->isNode();
    }
    if (pos.n < 1 || pos.n > long(aData->size()))
        return false;
    return !(*aData)[size_t(pos.n - 1)].isList();
}

ViewPos GridModel::SkipRow(long skip)
{
    return SkipRow(skip, FnRow);
}

ViewPos GridModel::SkipRow(long skip, ViewPos from)
{
    ViewPos result = from + skip;
    if (isArraySource() && !aData->empty()) {
        const long step = skip == 0 ? 1 : skip;
        // Group rows are stepped over in the direction of the skip, a skip of 0 going forward:
        // from 5 with a skip of -1 and row 4 a group, the result is 3. The result may leave
        // 1..lastView; callers check it.
        while (result.n >= 1 && result <= lastView() && lSkipGroups && IsGroupRow(result))
            result = result + step;
    }
    return result;
}

std::shared_ptr<List> GridModel::SetData(std::shared_ptr<List> data, const Value &states)
{
    aData = data ? std::move(data) : std::make_shared<List>();
    // The tree is built only for an array source in tree view; the states go to the tree as given.
    if (lTreeView && isArraySource()) {
        tree.build(*aData, states);
        m_treeBuilt = true;
    } else {
        tree.clear();
        m_treeBuilt = false;
    }
    Save(false);
    AdjustBars(true);
    LoadData();
    Refresh(true);
    return aData;
}

void GridModel::LoadData(ViewPos first, bool adjust)
{
    // For an alias the window is complete when it holds a screen plus one line, or every line
    // left: 10 rows, nLenView 25 and first row 20 need min(11, 6) = 6 lines.
    const bool windowComplete =
        !isAliasSource() || long(aData->size()) >= std::min(nRowCount + 1, nLenView - nFirstRow.n + 1);
    // Nothing reloads when the first row stays, the window is full and the rows do not all fit on
    // screen.
    if (first == nFirstRow && nRowCount < nLenView && !aData->empty() && windowComplete)
        return;
    if (adjust) {
        // The current row is brought back into 1..lastView on a row that is not a group: from 1
        // forwards when below, from the end backwards when above.
        if (FnRow.n <= 0)
            FnRow = SkipRow(0, ViewPos(1));
        else if (FnRow > lastView())
            FnRow = SkipRow(-1, lastView() + 1);
        // The first row moves just enough to show the current row: 10 rows, current row 25 and
        // first row 10 give first row 16.
        if (rowsFit())
            first = ViewPos(1);
        else if (FnRow < first)
            first = FnRow;
        else if (FnRow > first + (nRowCount - 1))
            first = FnRow - (nRowCount - 1);
        first = clampFirstRow(first, nLenView, nRowCount);
    }
    // The alias window must load before nFirstRow changes, as loadAliasWindow compares the new
    // first row with the old one to keep lines it already holds.
    if (isAliasSource())
        loadAliasWindow(first);
    if (first != nFirstRow) {
        nFirstRow = first;
        m_firstRowChanged = true;
        Refresh(true);
    }
    updateNow();
    moveEditorsToCurrentRow();
    positionSource();
}

std::vector<Row> GridModel::readAliasLines(ViewPos from, long count)
{
    std::vector<Row> lines;
    const auto table = alias();
    // No alias, no count or a failed key move gives no lines; reading stops early at the table's
    // end.
    if (!table || count <= 0 || !table->GoToKey(from.n))
        return lines;
    for (long i = 0; i < count; ++i) {
        lines.push_back(aliasLine(true));
        if (i + 1 < count && !table->Skip(1))
            break;
    }
    return lines;
}

void GridModel::loadAliasWindow(ViewPos first)
{
    const long want = nRowCount + 1;
    const long held = long(aData->size());
    auto toValues = [](std::vector<Row> rows) {
        List values;
        for (Row &row : rows)
            values.emplace_back(std::make_shared<List>(std::move(row)));
        return values;
    };
    List &lines = *aData;
    // Four cases: the same first row only tops up missing lines; an empty window or a jump of a
    // screen or more rereads everything; a move down drops the lines that left the top and reads
    // the missing ones at the bottom; a move up shifts the lines down and reads the new ones at
    // the top.
    if (first == nFirstRow && held > 0) {
        if (held < want) {
            List more = toValues(readAliasLines(first + held, want - held));
            lines.insert(lines.end(), more.begin(), more.end());
        }
    } else if (held == 0 || std::labs(first - nFirstRow) >= nRowCount) {
        lines = toValues(readAliasLines(first, want));
    } else if (first > nFirstRow) {
        // 10 rows, old first 20, new first 23: 3 lines are erased, 8 kept, and 3 more read from
        // row 31 to make 11.
        const long shift = first - nFirstRow;
        lines.erase(lines.begin(), lines.begin() + std::min(shift, held));
        const long kept = long(lines.size());
        List more = toValues(readAliasLines(first + kept, want - kept));
        lines.insert(lines.end(), more.begin(), more.end());
    } else {
        const long shift = nFirstRow - first;
        // Old first 20, new first 17 and 11 wanted: the window is sized to 11, grows to 14 with 3
        // nils at the front and is cut back to 11, then the lines of rows 17 to 19 overwrite the
        // nils.
        lines.resize(size_t(want));
        lines.insert(lines.begin(), size_t(shift), Value());
        lines.resize(size_t(want));
        List top = toValues(readAliasLines(first, shift));
        std::copy(top.begin(), top.end(), lines.begin());
        // Lines past the end of the table stay out of the window.
        while (!lines.empty() && lines.back().isNil())
            lines.pop_back();
    }
}

Row GridModel::aliasLine(bool transform)
{
    Row line;
    const auto table = alias();
    for (int c = 1; c <= nColumns; ++c) {
        const XEditBrwCol &column = *aColumns[size_t(c - 1)];
        Value value;
        // While a new record is pending, a column's non-nil default shows instead of the field; a
        // callback field is called; anything else reads the alias field by name.
        if (nNewRecord != newNone && !column.uDefaultValue.isNil())
            value = column.uDefaultValue;
        else if (column.cField.isCallback())
            value = column.cField.call();
        else if (table)
            value = table->FieldGet(column.cField.text());
        // Image columns keep their raw value; others become text through the picture, or plain
        // text without one, with trailing blanks dropped and nil as empty.
        if (transform && !column.lImage) {
            if (!column.cPicture.empty())
                value = trimRight(Transform(value, column.cPicture));
            else
                value = trimRight(value.isText() ? value.text() : (value.isNil() ? std::string() : value.toString()));
        }
        line.push_back(value);
    }
    return line;
}

Row GridModel::LoadLine(bool transform)
{
    Row line;
    if (isAliasSource())
        return aliasLine(transform);
    // A pending new record is made of every column's default value.
    if (nNewRecord != newNone) {
        for (const auto &column : aColumns)
            line.push_back(column->uDefaultValue);
        return line;
    }
    const Value row = isDatasetSource() ? Value() : RowAt(nEditRow());
    // A dataset returns the whole record in the query's field order, not by column; a record out
    // of range gives an empty row.
    if (isDatasetSource()) {
        const long record = nEditRow().n;
        if (record >= 1 && record <= long(oTable->RecCount()))
            return oTable->AllRows()[size_t(record - 1)];
        return line;
    }
    for (int c = 1; c <= nColumns; ++c) {
        const XEditBrwCol &column = *aColumns[size_t(c - 1)];
        // A column with a negative array index shows its default value instead of a cell.
        line.push_back(column.nArrayCol < 0 ? column.uDefaultValue : cellOf(row, column.arrayCell(c)));
    }
    return line;
}

bool GridModel::positionSource()
{
    // The source moves to the data index of the current row; the answer tells whether its record
    // changed, and an array source always answers false.
    const long row = nRow().n;
    if (isAliasSource()) {
        const auto table = alias();
        if (!table)
            return false;
        const long before = table->KeyPosition();
        table->GoToKey(row);
        return before != table->KeyPosition();
    }
    if (isDatasetSource()) {
        const long before = long(oTable->RecNo());
        datasetGoTo(*oTable, row);
        return before != long(oTable->RecNo());
    }
    return false;
}

void GridModel::columnsFromStructure(const Value &fields, bool aliasSource)
{
    std::vector<FieldInfo> structure;
    if (aliasSource) {
        if (const auto table = alias())
            structure = table->Structure();
    } else if (oTable) {
        // The rows of a query carry no field lengths: a field is as long as its longest
        // value's text, a memo's 40 at most.
        const ColumnNames &names = oTable->AFields();
        for (size_t i = 0; i < names.size(); ++i) {
            FieldInfo field{names[i], 'C', 0, 0};
            for (const Row &row : oTable->AllRows()) {
                // The value's text is trimmed on both sides before it is measured.
                if (i < row.size())
                    field.length = std::max<int>(field.length, int(trimRight(trimLeft(displayText(row[i]))).size()));
            }
            field.length = std::min(field.length, 40);
            structure.push_back(field);
        }
    }
    auto addField = [&](const FieldInfo &field) {
        // Alias memo fields count as 40 long; the width is 8 times the longer of the field length
        // and the name, so a field of 10 named with 8 letters gives 80 before AddCol scales it.
        const int length = aliasSource && field.type == 'M' ? 40 : field.length;
        AddCol(Value(field.name), {}, Value(field.name), 8 * std::max<int>(length, int(field.name.size())));
    };
    // Without a field list every field of the structure becomes a column, in structure order.
    if (!fields.isList()) {
        for (const FieldInfo &field : structure)
            addField(field);
        return;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        const Value element = fields.at(i);
        // Non-text elements go to AddCol as they are.
        if (!element.isText()) {
            AddCol(element);
            continue;
        }
        for (const FieldInfo &field : structure) {
            // Names match without regard to case; names not in the structure add no column.
            if (strcasecmp(field.name.c_str(), element.text().c_str()) == 0) {
                addField(field);
                break;
            }
        }
    }
}

void GridModel::SetDbf(const std::string &aliasName, const Value &fields)
{
    // Without a name the earlier alias is kept, or else the current work area's; with neither
    // nothing happens.
    if (!aliasName.empty())
        cAlias = aliasName;
    else if (cAlias.empty())
        cAlias = WorkAreas::CurrentAlias();
    if (cAlias.empty())
        return;
    tree.clear();
    m_treeBuilt = false;
    // Columns come from the structure only when none are defined yet.
    if (aColumns.empty())
        columnsFromStructure(fields, true);
    if (windowExists())
        Reload();
}

void GridModel::SetTable(std::shared_ptr<TSQLQuery> table, const Value &fields)
{
    oTable = std::move(table);
    cAlias.clear();
    tree.clear();
    m_treeBuilt = false;
    if (!oTable) {
        aData = std::make_shared<List>();
    } else {
        if (aColumns.empty())
            columnsFromStructure(fields, false);
        aData = datasetRows(*oTable);
    }
    if (windowExists())
        Reload();
}

void GridModel::SetAlias(const std::string &aliasName)
{
    cAlias = aliasName;
    AdjustBars(true);
}

void GridModel::Reload(bool adjust)
{
    // The pending edit is saved before the rows are replaced.
    Save();
    if (lFilterBar)
        PlaceEdits(false);
    if (isAliasSource()) {
        // An alias drops its window and takes the current row from the key position; LoadData then
        // rebuilds the window around the first row.
        aData = std::make_shared<List>();
        tree.clear();
        m_treeBuilt = false;
        const auto table = alias();
        FnRow = ViewPos(table ? table->KeyPosition() : 0);
        AdjustBars(false);
        LoadData(nFirstRow, adjust);
        Refresh(true);
        return;
    }
    if (isDatasetSource()) {
        // A dataset's current row follows its record number, and its rows are copied again.
        FnRow = ViewPos(long(oTable->RecNo()));
        aData = datasetRows(*oTable);
    }
    AdjustBars(false);
    AdjustPos(true);
    Refresh(true);
}

void GridModel::Reset()
{
    // Each column is reported removed before the list is cleared.
    for (const auto &column : aColumns)
        columnRemoved(*column);
    aColumns.clear();
    nColumns = 0;
    nArrayCols = 0;
    SetData(std::make_shared<List>());
    tree.clear();
    m_treeBuilt = false;
    Reload();
}

List GridModel::SaveState() const
{
    // The view position, which is what RestoreState puts back.
    return List{Value(FnRow.n), Value(nFirstRow.n)};
}

void GridModel::RestoreState(const Value &state)
{
    // Only the two-element list that SaveState produces is accepted; anything else is ignored.
    if (!state.isList() || state.size() != 2)
        return;
    FnRow = ViewPos(long(state.at(0).number()));
    nFirstRow = ViewPos(long(state.at(1).number()));
    AdjustBars(true);
    Refresh(true);
}

// --- Tree ---------------------------------------------------------------------------

void GridModel::ExpandRow(DataIndex row, ViewPos pos)
{
    if (!isTreeMode())
        return;
    // A position in the view expands and reloads when the tree reports a change; otherwise a valid
    // data index is expanded in the tree alone, without a reload.
    if (pos.n >= 1 && pos.n <= nLenView) {
        if (tree.expand(row, pos))
            Reload();
    } else if (row.n >= 1 && row.n <= nLen) {
        tree.expand(row, pos);
    }
}

void GridModel::CollapseRow(DataIndex row, ViewPos pos)
{
    if (!isTreeMode())
        return;
    if (pos.n >= 1 && pos.n <= nLenView) {
        if (tree.collapse(row, pos))
            Reload();
    } else if (row.n >= 1 && row.n <= nLen) {
        tree.collapse(row, pos);
    }
}

void GridModel::ExpandAll()
{
    if (!isTreeMode())
        return;
    // Redraw stays off for the whole loop and one refresh follows it.
    setRedraw(false);
    for (long r = tree.rows(); r >= 1; --r) {
        if (tree.isCollapsed(DataIndex(r)))
            ExpandRow(DataIndex(r));
    }
    setRedraw(true);
    Refresh(true);
}

void GridModel::CollapseAll()
{
    if (!isTreeMode())
        return;
    setRedraw(false);
    // Working from the bottom of the view up, collapsing a node removes only rows after it, so the
    // positions still to visit stay valid.
    for (long v = tree.visible(); v >= 1; --v) {
        const DataIndex row = tree.view2Row(ViewPos(v));
        const TreeState *state = tree.state(row);
        if (state && state->isNode() && state->expanded)
            CollapseRow(row, ViewPos(v));
    }
    setRedraw(true);
    Refresh(true);
}

Value GridModel::InsertRow(DataIndex at, const Value &row)
{
    Value newRow = row;
    // A nil row becomes a list of nArrayCols cells, or of nColumns when there are no array
    // columns.
    if (newRow.isNil())
        newRow = Value(List(size_t(nArrayCols != 0 ? nArrayCols : nColumns)));
    // An index out of range appends; it is also capped at one past the rows held.
    if (at.n < 1 || at.n > nLen)
        at = DataIndex(nLen + 1);
    at = DataIndex(std::min<long>(at.n, long(aData->size()) + 1));
    bool hidden = false;
    // A row the tree hides under a collapsed parent does not lengthen the view.
    if (isTreeMode())
        hidden = tree.insert(at, newRow);
    aData->insert(aData->begin() + (at.n - 1), newRow);
    ++nLen;
    if (!hidden)
        ++nLenView;
    return newRow;
}

void GridModel::DeleteRow(DataIndex at, bool removeData)
{
    if (at.n < 1 || at.n > nLen)
        return;
    // Deleting the last of 10 rows at view 10 leaves 9 shown, so the position becomes 9 and
    // SkipRow(-1, 10) lands on 9 or the nearest row above it that is not a group.
    ViewPos position(at.n);
    if (isArraySource()) {
        if (isTreeMode()) {
            const ViewPos shown = tree.row2View(at);
            // A row hidden in the tree keeps the current row as the position and does not shorten
            // the view.
            position = shown.isSet() ? shown : FnRow;
            if (shown.isSet())
                --nLenView;
            tree.remove(at);
        } else {
            --nLenView;
        }
        if (removeData && at.n <= long(aData->size()))
            aData->erase(aData->begin() + (at.n - 1));
    } else {
        // For other sources only the counts change.
        --nLenView;
    }
    --nLen;
    position = ViewPos(std::min(position.n, nLenView));
    FnRow = SkipRow(-1, position + 1);
    positionSource();
}

// --- Columns and images -------------------------------------------------------------

std::shared_ptr<XEditBrwCol> GridModel::AddCol(const Value &xCol, const std::string &picture, const Value &title,
                                               int width, int alignment, int clrText, bool image,
                                               const Value &xMemo, int memoLines)
{
    auto column = newColumn();
    // A number makes an array column; any other non-nil value is the field.
    if (xCol.isNumber())
        column->nArrayCol = int(xCol.number());
    else if (!xCol.isNil())
        column->cField = xCol;
    column->cPicture = resolvePicture(picture);
    column->cTitle = title.isNil() ? Value("") : title;
    column->nAlignment = alignment;
    if (clrText != -1)
        column->nClrText = clrText;
    column->lImage = image;
    // A numeric xMemo gives the memo lines; a logical one sets the memo flag and takes memoLines.
    if (xMemo.isNumber()) {
        column->nMemoLines = int(xMemo.number());
    } else if (xMemo.isLogical()) {
        column->lMemo = xMemo.logical();
        column->nMemoLines = memoLines;
    }
    column->lEditable = !column->lImage;
    column->nWidth = SCALE(width);
    aColumns.push_back(column);
    ++nColumns;
    // nArrayCols holds the highest array index of any column added.
    nArrayCols = std::max(nArrayCols, column->nArrayCol);
    updateHeaderLines();
    columnAdded(*column);
    return column;
}

void GridModel::DeleteCol(int column, bool removeData)
{
    if (column < 1 || column > nColumns)
        return;
    const auto target = aColumns[size_t(column - 1)];
    // nArrayCols drops by one only when the deleted column had that highest index.
    if (nArrayCols != 0 && nArrayCols == target->nArrayCol)
        --nArrayCols;
    columnRemoved(*target);
    aColumns.erase(aColumns.begin() + (column - 1));
    if (removeData) {
        // With removeData the cell at the column's position is erased from every list row that is
        // long enough.
        for (Value &row : *aData) {
            if (auto cells = row.list(); cells && long(cells->size()) >= column)
                cells->erase(cells->begin() + (column - 1));
        }
    }
    --nColumns;
    updateHeaderLines();
    AdjustBars(true);
}

XEditBrwCol *GridModel::Column(int column) const
{
    if (column < 1 || column > long(aColumns.size()))
        return nullptr;
    return aColumns[size_t(column - 1)].get();
}

ColumnExtents GridModel::columnExtents() const
{
    ColumnExtents extents;
    extents.reserve(aColumns.size());
    for (const auto &column : aColumns)
        extents.push_back({column->nWidth, column->lVisible});
    return extents;
}

void GridModel::updateHeaderLines()
{
    // Only list titles add lines; the header has at least one.
    int lines = 1;
    for (const auto &column : aColumns) {
        if (column->cTitle.isList())
            lines = std::max(lines, column->TitleLines());
    }
    nHeaderLines = lines;
}

void GridModel::AddImage(const Value &picture)
{
    aBitmaps.push_back(picture);
    imagesChanged();
}

void GridModel::DeleteImage(int index)
{
    if (index < 1 || index > long(aBitmaps.size()))
        return;
    aBitmaps.erase(aBitmaps.begin() + (index - 1));
    imagesChanged();
}

void GridModel::SetFixedColumns(int count)
{
    nFixedColumns = std::max(count, 0);
    AdjustBars(true);
}

void GridModel::SetHScroll(const Value &mode)
{
    lHScroll = mode;
    AdjustBars(true);
}

void GridModel::SetVScroll(const Value &mode)
{
    lVScroll = mode;
    AdjustBars(true);
}

void GridModel::Scale(int percent)
{
    // Each size is scaled by the percentage: a row height of 20 at 150 becomes 30.
    nRowHeight = MulDiv(nRowHeight, percent, 100);
    nHeaderHeight = MulDiv(nHeaderHeight, percent, 100);
    nFooterHeight = MulDiv(nFooterHeight, percent, 100);
    nMarginWidth = MulDiv(nMarginWidth, percent, 100);
}

// --- Navigation and scroll bars -----------------------------------------------------

void GridModel::AdjustBars(bool redraw)
{
    const long rows = rowCount(nClientHeight, nRowHeight, lFilterBar);
    // A pending new record counts as one more row; in tree mode the view is the tree's view
    // entries plus that row less the hidden ones.
    const long pending = nNewRecord != newNone ? 1 : 0;
    nLen = sourceCount() + pending;
    nLenView = isTreeMode() ? long(tree.aView.size()) + pending - tree.nHidden : nLen;
    // A changed row count reloads the rows; otherwise, when all rows fit, the first row goes back
    // to 1.
    if (rows != nRowCount) {
        nRowCount = rows;
        LoadData();
    } else if (nRowCount >= nLen) {
        SetFirstRow(ViewPos(1));
    }

    const bool vNeeded = nLenView > nRowCount;
    vBar.range = ScrollRange{1, int(std::max(nLenView, 1L)), int(nRowCount)};
    vBar.position = int(nFirstRow.n);
    // A true lVScroll always shows the bar and nil shows it when needed; it is enabled only when
    // rows are off screen.
    vBar.shown = (lVScroll.isLogical() && lVScroll.logical()) || (lVScroll.isNil() && vNeeded);
    vBar.enabled = vNeeded;

    const int firstColBefore = nFirstCol;
    // The horizontal bar is worked out unless lHScroll is explicitly false; the first column shown
    // may move back to fill the right edge.
    if (!(lHScroll.isLogical() && !lHScroll.logical())) {
        const HorizontalBar bar = horizontalBar(columnExtents(), nFixedColumns, nFirstCol, nClientWidth, nMarginWidth);
        nFirstCol = bar.firstCol;
        hBar.range = bar.range;
        hBar.position = bar.position;
        hBar.shown = lHScroll.logical() || bar.needed;
        hBar.enabled = bar.needed;
    } else {
        hBar.shown = false;
    }
    if (windowExists())
        scrollBarsChanged(redraw);
    AdjustPos();
    // OnHScroll fires only when the first column shown changed.
    if (nFirstCol != firstColBefore)
        fire(OnHScroll);
}

void GridModel::AdjustPos(bool redraw)
{
    // Only when there are more rows than fit does the first row move to show the current row and
    // then get clamped.
    if (nLen > nRowCount) {
        if (FnRow < nFirstRow)
            SetFirstRow(FnRow);
        else if (FnRow > nFirstRow + (nRowCount - 1))
            SetFirstRow(FnRow - (nRowCount - 1));
        const ViewPos clamped = clampFirstRow(nFirstRow, nLenView, nRowCount);
        if (clamped != nFirstRow)
            SetFirstRow(clamped);
    }
    // In cell mode the current column is kept usable and on screen.
    if (nSelMode == smCELL) {
        const ColumnOnScreen on = keepColumnOnScreen(columnExtents(), nFixedColumns, nFirstCol, nCol, nClientWidth);
        nCol = on.col;
        nFirstCol = on.firstCol;
    }
    m_firstRowChanged = false;
    if (!windowExists())
        return;
    if (!(lVScroll.isLogical() && !lVScroll.logical()))
        vBar.position = int(nFirstRow.n);
    if (!(lHScroll.isLogical() && !lHScroll.logical()))
        hBar.position = scrolledStart(columnExtents(), nFixedColumns, nFirstCol);
    scrollBarsChanged(redraw);
    // OnChange fires when the source's record moved to the current row.
    if (positionSource())
        fire(OnChange);
}

void GridModel::GoUp()
{
    const ViewPos target = SkipRow(-1);
    // A move above the first row beeps and moves nothing.
    if (target.n < 1) {
        beep();
        return;
    }
    // Saving comes before the move so an edit is written to the row it belongs to.
    Save();
    Refresh(false);
    SetRow(target);
    Refresh(false);
    AdjustPos();
}

void GridModel::GoDown()
{
    const ViewPos target = SkipRow();
    bool appending = false;
    // Past the last row, AddLine's answer decides whether a new line is appended.
    if (target > lastView())
        appending = AddLine();
    // An empty grid with nothing appended fires OnNoData instead of moving.
    if (!appending && nLen == 0) {
        fire(OnNoData);
        return;
    }
    if (target > lastView() && !appending) {
        beep();
        return;
    }
    Refresh(false);
    Save();
    SetRow(target);
    if (appending) {
        // nNewRecord is set before AdjustBars so the pending line is counted; it becomes the edit
        // row and Edit opens it at the end.
        nNewRecord = newAppend;
        AdjustBars(false);
        FnEditRow = FnRow;
    }
    AdjustPos();
    Refresh(FnRow.n == 1);
    if (appending)
        Edit();
}

void GridModel::GoPageUp()
{
    if (FnRow.n <= 1)
        return;
    Save();
    // The current row goes up a page but not above 1, skipping group rows forwards: row 25 with 10
    // rows becomes 15; AdjustPos then corrects the first row.
    SetRow(SkipRow(0, ViewPos(std::max(FnRow.n - nRowCount, 1L))));
    SetFirstRow(nFirstRow - nRowCount);
    AdjustPos(true);
    Refresh(true);
}

void GridModel::GoPageDown()
{
    if (FnRow >= lastView())
        return;
    Save();
    // SkipRow(-1, x + 1) lands on x or the nearest row above it that is not a group: row 25, 10
    // rows and a view of 30 give 30.
    SetRow(SkipRow(-1, ViewPos(std::min(FnRow.n + nRowCount, nLenView)) + 1));
    SetFirstRow(nFirstRow + nRowCount);
    AdjustPos(true);
    Refresh(true);
}

void GridModel::GoTop()
{
    if (FnRow.n <= 1)
        return;
    Save();
    SetRow(SkipRow(0, ViewPos(1)));
    AdjustPos();
    Refresh(true);
}

void GridModel::GoBottom()
{
    if (FnRow >= lastView())
        return;
    Save();
    SetRow(SkipRow(-1, lastView() + 1));
    AdjustPos();
    Refresh(true);
}

void GridModel::GoTo(DataIndex row)
{
    Save();
    const ViewPos shown = Row2View(row);
    // A row hidden in the tree or past the view leaves the current row unchanged.
    if (!shown.isSet() || shown > lastView())
        return;
    ViewPos target = SkipRow(0, shown);
    if (target > lastView())
        target = SkipRow(-1, lastView() + 1);
    SetRow(target);
    AdjustPos();
    Refresh(true);
}

void GridModel::GoLeft()
{
    if (nSelMode == smCELL) {
        // In cell mode the current column moves to the nearest usable neighbour and stays without
        // one; in row mode the view scrolls one column unless the bar is turned off.
        if (const int column = neighbourColumn(columnExtents(), nCol, -1)) {
            nCol = column;
            Refresh(true);
            AdjustPos(true);
            updateNow();
        }
    } else if (!(lHScroll.isLogical() && !lHScroll.logical())) {
        HScroll(ScrollCode::LineUp);
    }
}

void GridModel::GoRight()
{
    if (nSelMode == smCELL) {
        if (const int column = neighbourColumn(columnExtents(), nCol, 1)) {
            nCol = column;
            Refresh(true);
            AdjustPos(true);
            updateNow();
        }
    } else if (!(lHScroll.isLogical() && !lHScroll.logical())) {
        HScroll(ScrollCode::LineDown);
    }
}

void GridModel::VScroll(ScrollCode code, int trackPosition)
{
    const int target = clampScroll(verticalScrollTarget(code, vBar.position, vBar.range.page, trackPosition),
                                   vBar.range);
    // A target equal to the current position does nothing.
    if (target == vBar.position)
        return;
    vBar.position = target;
    if (windowExists())
        scrollBarsChanged(true);
    SetFirstRow(ViewPos(target), false);
    Refresh(true);
}

void GridModel::HScroll(ScrollCode code, int trackPosition)
{
    const HorizontalScroll move =
        horizontalScroll(code, columnExtents(), nFixedColumns, nFirstCol, hBar.position, trackPosition);
    const int target = clampScroll(move.position, hBar.range);
    if (target == hBar.position)
        return;
    hBar.position = target;
    if (windowExists())
        scrollBarsChanged(true);
    nFirstCol = move.firstCol;
    // The editors are placed again for the new column layout.
    PlaceEdits(false);
    Refresh(true);
    repaintFrame();
    fire(OnHScroll);
}

void GridModel::MouseWheel(int delta, bool pageWise)
{
    // Only an explicitly true lVScroll lets the wheel scroll; a nil setting does not.
    if (lVScroll.isLogical() && lVScroll.logical())
        VScroll(wheelScrollCode(delta, pageWise));
}

void GridModel::Size()
{
    AdjustBars(true);
    Refresh(true);
    PlaceEdits(false);
}

void GridModel::AdjustColWidth(int column)
{
    XEditBrwCol *target = Column(column);
    if (!target)
        return;
    const int width = filledColumnWidth(columnExtents(), column, nClientWidth, nMarginWidth);
    // Only widening is applied; a column already as wide as the room is left alone.
    if (width <= target->nWidth)
        return;
    target->SetWidth(width);
    AdjustBars(true);
    Refresh(true);
}

std::string GridModel::CellText(const Value &row, int column) const
{
    const XEditBrwCol *target = Column(column);
    if (!target || !row.isList())
        return {};
    // Alias lines are already by column and transformed when loaded, so their text is used as it
    // stands; array rows are read through the column's cell and transformed by its picture.
    const Value value = isAliasSource() ? cellOf(row, column) : cellOf(row, target->arrayCell(column));
    if (value.isNil())
        return {};
    if (isAliasSource())
        return value.text();
    return Transform(value, target->cPicture);
}

Value GridModel::CellValue(ViewPos row, int column) const
{
    const XEditBrwCol *target = Column(column);
    if (!target || row.n < 1 || row.n > nLenView)
        return {};
    if (isAliasSource()) {
        // Alias values come from the loaded window, counted from the first row shown.
        const long line = row - nFirstRow;
        if (line < 0 || line >= long(aData->size()))
            return {};
        return cellOf((*aData)[size_t(line)], column);
    }
    if (isDatasetSource()) {
        // A dataset column finds its field by name in the query's fields; a non-text field gives 0
        // and so nil.
        const int field = target->cField.isText() ? oTable->FieldPos(target->cField.text()) : 0;
        return cellOf(RowAt(DataIndex(row.n)), field);
    }
    const Value data = RowAt(View2Row(row));
    if (!data.isList())
        return {};
    // A column with a negative array index shows its default for every data row.
    if (target->nArrayCol < 0)
        return target->uDefaultValue;
    return cellOf(data, target->arrayCell(column));
}

void GridModel::AutoFit(int column, bool titles, const std::function<int(const std::string &)> &textWidth)
{
    for (int c = 1; c <= nColumns; ++c) {
        // Column 0 fits every column.
        if (column != 0 && c != column)
            continue;
        std::vector<std::string> texts;
        if (titles)
            texts.push_back(aColumns[size_t(c - 1)]->LastTitleLine());
        // Only rows held in aData are measured; for an alias that is the loaded window.
        for (const Value &row : *aData) {
            if (row.isList())
                texts.push_back(CellText(row, c));
        }
        aColumns[size_t(c - 1)]->SetWidth(fittedWidth(texts, textWidth));
    }
    Refresh(true);
    repaintFrame();
    updateNow();
}
