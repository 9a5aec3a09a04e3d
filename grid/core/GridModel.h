#pragma once
// The editable grid without its window: properties, events, the three row sources
// (an array of rows, a dataset, a table alias), the tree of an array, loading the
// window of rows, the scroll bars and the row moves. The widget (XEditBrowse) derives
// from it and overrides the hooks at the end, which do nothing here; the hooks are
// what painting, editing and the scroll-bar widgets attach to.
//
// The current row and the first row on screen are view positions; nRow() and
// nEditRow() read them as data indexes, as the grid's users expect.
#include "common/Value.h"
#include "grid/core/GridEditorHost.h"
#include "grid/core/GridGeometry.h"
#include "grid/core/GridPosition.h"
#include "grid/core/TreeRows.h"
#include "grid/core/XEditBrwCol.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TSQLQuery;
class TableAlias;

// The state of one scroll bar as the grid computed it; the widget shows it.
struct ScrollBarState
{
    ScrollRange range;
    int position = 1;
    bool shown = false;
    bool enabled = false;
};

class GridModel
{
public:
    GridModel();
    virtual ~GridModel();
    GridModel(const GridModel &) = delete;
    GridModel &operator=(const GridModel &) = delete;

    // --- Constants -------------------------------------------------------------
    static constexpr int hsDEFAULT = 0, hsCLASSIC = 1, hsFLAT = 2;
    static constexpr int msDEFAULT = 0, msOFFICEXP = 1, msOFFICE2007 = 3;
    static constexpr int smNONE = 0, smLINE = 1, smCELL = 2;
    static constexpr int newNone = 0, newAppend = 1, newInsert = 2;

    // --- Designer properties ---------------------------------------------------
    int nWidth = 100, nHeight = 100;
    int nBorderStyle = 6;
    bool lTransparent = false;
    bool lTabStop = true;
    bool lKeyDownPreview = false;
    int nHeaderStyle = hsDEFAULT;
    int nClrPaneHeader;
    int nClrPaneHeaderHot;
    int nSelStyle = msOFFICEXP;
    int nSelMode = smLINE;
    int nClrPane;
    int nClrSelText, nClrSelPane;
    int nClrSelFocusText, nClrSelFocusPane;
    int nRowHeight = 18;
    int nHeaderHeight = 20;
    int nFooterHeight = 0;
    int nMarginWidth = 0;
    int nSelectionHeight = 1;
    int nFixedColumns = 0;
    bool lRowLines = false;
    bool lColLines = true;
    bool lAllowColSizing = false;
    bool lAllowColClick = false;
    bool lOptionButton = false;
    Value lHScroll;          // none: shown when needed; true: always; false: never
    Value lVScroll = true;
    bool lAutoAppend = true;
    bool lCanAppend = true;
    bool lCanInsert = false;
    bool lCanEdit = true;
    bool lCanDelete = true;
    bool lFilterBar = false;
    bool lRecordSelector = true;
    bool lSkipGroups = true;
    bool lTreeView = false;
    int nTreeViewIndent = 0;

    // --- Protected state of the original class, open to the editing and painting code
    int nClassStyle = 11;
    std::string cTheme = "Header";
    TreeRows tree;           // aView, aState, nHidden in tree mode
    int nColumns = 0;
    int nHeaderLines = 1;
    int nColHot = 0;         // -2 the option button
    int nColPressed = 0;
    int nColSizing = 0;
    List aBitmaps;

    // --- Public members --------------------------------------------------------
    std::vector<std::shared_ptr<XEditBrwCol>> aColumns;
    std::shared_ptr<List> aData = std::make_shared<List>();
    int nArrayCols = 0;
    std::string cAlias;
    std::shared_ptr<TSQLQuery> oTable;
    ViewPos FnRow{1};        // current row (view position)
    ViewPos nFirstRow{1};
    long nRowCount = 0;
    long nLen = 0;
    long nLenView = 0;
    int nNewRecord = newNone;
    int nCol = 1;
    int nFirstCol = 1;
    ViewPos FnEditRow;       // row being edited (view position), 0 none
    bool lSaving = false;

    // Client size in pixels, set by the window on every size change.
    int nClientWidth = 0, nClientHeight = 0;
    ScrollBarState vBar, hBar;

    // --- Events: nothing answered lets the grid do the step itself --------------
    std::function<Value(GridModel &)> OnChange;
    std::function<Value(GridModel &, int flags, ViewPos row, int col)> OnClick;
    std::function<Value(GridModel &, int flags, ViewPos row, int col)> OnDblClick;
    std::function<Value(GridModel &, int newRecord)> OnEdit;
    std::function<Value(GridModel &)> OnEditEnd;
    std::function<Value(GridModel &, int newRecord)> OnEditing;
    std::function<Value(GridModel &)> OnAppend;
    std::function<Value(GridModel &)> OnInsert;
    std::function<Value(GridModel &, int newRecord)> OnSave;
    std::function<Value(GridModel &, int newRecord)> OnSaved;
    std::function<Value(GridModel &)> OnDelete;
    std::function<Value(GridModel &)> OnDeleted;
    std::function<Value(GridModel &)> OnNoData;
    std::function<Value(GridModel &, int col, int width)> OnColSizing;
    std::function<Value(GridModel &)> OnHScroll;
    std::function<Value(int key, int flags, int column)> OnEditKeyDown;
    std::function<Value(GridModel &, XEditBrwCol &)> OnFilter;
    std::function<Value(GridModel &, XEditBrwCol &)> OnFilterBtnClick;
    // The form's key handler, asked first when lKeyDownPreview is on.
    std::function<Value(int key, int flags)> OnKeyDown;

    // --- Sources -----------------------------------------------------------------
    bool isAliasSource() const { return !cAlias.empty(); }
    bool isDatasetSource() const { return cAlias.empty() && oTable != nullptr; }
    bool isArraySource() const { return cAlias.empty() && oTable == nullptr; }
    bool isTreeMode() const { return lTreeView && m_treeBuilt && isArraySource(); }
    // The open table behind cAlias; none when the alias is not open.
    std::shared_ptr<TableAlias> alias() const;

    // --- Rows ----------------------------------------------------------------------
    DataIndex nRow() const;
    DataIndex nEditRow() const;
    ViewPos SetRow(ViewPos row);
    // The data index at a view position (tree: through the view), else the same number.
    DataIndex View2Row(ViewPos pos) const;
    ViewPos Row2View(DataIndex row) const;
    bool IsCollapsed(DataIndex row) const;
    // A group row: tree mode, a node; otherwise a row of the array that is not a list.
    bool IsGroupRow(ViewPos pos) const;
    // The row of the array at a data index (none outside).
    Value RowAt(DataIndex row) const;
    ViewPos lastView() const { return ViewPos(nLenView); }

    std::shared_ptr<List> SetData(std::shared_ptr<List> data, const Value &states = {});
    void LoadData(ViewPos first, bool adjust = true);
    void LoadData() { LoadData(nFirstRow, true); }
    void SetFirstRow(ViewPos first, bool adjust = true) { LoadData(first, adjust); }
    Row LoadLine(bool transform = true);
    void SetDbf(const std::string &alias = {}, const Value &fields = {});
    void SetTable(std::shared_ptr<TSQLQuery> table, const Value &fields = {});
    void SetAlias(const std::string &alias);
    void Reload(bool adjust = true);
    void Reset();
    List SaveState() const;
    void RestoreState(const Value &state);
    ViewPos SkipRow(long skip = 1);
    ViewPos SkipRow(long skip, ViewPos from);

    void ExpandRow(DataIndex row, ViewPos pos);
    void ExpandRow(DataIndex row) { ExpandRow(row, Row2View(row)); }
    void ExpandRow() { ExpandRow(nRow()); }
    void CollapseRow(DataIndex row, ViewPos pos);
    void CollapseRow(DataIndex row) { CollapseRow(row, Row2View(row)); }
    void CollapseRow() { CollapseRow(nRow()); }
    void ExpandAll();
    void CollapseAll();

    Value AppendRow(const Value &row = {}) { return InsertRow(DataIndex(0), row); }
    Value InsertRow(DataIndex at, const Value &row = {});
    void DeleteRow(DataIndex at, bool removeData);

    // --- Columns and images --------------------------------------------------------
    // xMemo: a number is the memo lines, otherwise whether the column is a memo
    // (memoLines then gives its lines). A text colour of -1 keeps the column's default.
    std::shared_ptr<XEditBrwCol> AddCol(const Value &xCol = {}, const std::string &picture = {},
                                        const Value &title = {}, int width = 60,
                                        int alignment = XEditBrwCol::taLEFT, int clrText = -1, bool image = false,
                                        const Value &xMemo = {}, int memoLines = 6);
    void DeleteCol(int column, bool removeData = false);
    XEditBrwCol *Column(int column) const;
    ColumnExtents columnExtents() const;
    void updateHeaderLines();
    void AddImage(const Value &picture);
    void DeleteImage(int index);
    void SetFixedColumns(int count);
    void SetHScroll(const Value &mode = true);
    void SetVScroll(const Value &mode = true);
    void Scale(int percent);

    // --- Navigation and scroll bars -----------------------------------------------
    void AdjustBars(bool redraw = true);
    void AdjustPos(bool redraw);
    void AdjustPos() { AdjustPos(m_firstRowChanged); }
    void GoUp();
    void GoDown();
    void GoPageUp();
    void GoPageDown();
    void GoTop();
    void GoBottom();
    void GoTo(DataIndex row);
    void GoLeft();
    void GoRight();
    void VScroll(ScrollCode code, int trackPosition = 0);
    void HScroll(ScrollCode code, int trackPosition = 0);
    void MouseWheel(int delta, bool pageWise);
    void Size();
    void AdjustColWidth(int column);
    void AutoFit(int column, bool titles, const std::function<int(const std::string &)> &textWidth);
    // The text a column shows for a row, as AutoFit measures it.
    std::string CellText(const Value &row, int column) const;
    // The value a column shows on a line of the screen (view position): an array's cell
    // (or the column's default value for a column without a cell), a dataset's field,
    // an alias line's text. None for a group row or a line outside the rows.
    Value CellValue(ViewPos row, int column) const;

    // --- Editing (GridEditCycle.cpp) ---------------------------------------------------
    // The editors over the edited row; none set: a grid without editors (nothing edits).
    void SetEditorHost(GridEditorHost *host) { m_editorHost = host; }
    GridEditorHost &editors() const;
    bool isEditing() const { return FnEditRow.isSet(); }
    // Whether a line of the screen (view position) is the row in edit, for painting its band.
    bool isEditedLine(ViewPos pos) const { return FnEditRow.isSet() && pos == FnEditRow; }
    virtual void Save(bool commit = false);
    void CancelEdit() { Save(false); }
    virtual bool AddLine();
    virtual void Edit();
    void Append();
    void Insert();
    void Delete();
    // An editor's key offered to OnEditKeyDown; none when nobody answered.
    Value EditKeyDown(int column, int key, int flags);
    // A cell editor took the focus: its column is brought on screen.
    void EditorFocused(int column);
    // Places the editors over the current row (with load: fills them and focuses the first
    // editable one); true when an editable column exists.
    virtual bool PlaceEdits(bool load = false);

    // --- Keys and mouse (GridKeys.cpp, GridMouse.cpp); key flags are the GridKeyFlags bits
    bool KeyDown(int key, int flags);
    bool SysKeyDown(int key, int flags);
    bool CharTyped(char ch);
    // Client coordinates: the header lies above the client area at negative y.
    Value LButtonDown(int x, int y, int flags);
    bool LButtonUp(int x, int y, int flags);
    bool MouseMove(int x, int y);
    Value LButtonDblClk(int x, int y, int flags);
    void MouseLeave();
    // The header under a client point: the hot column (0 none, -2 the option button) and
    // whether the point is a sizing point; the window turns it into the cursor.
    struct HeaderHit
    {
        bool inHeader = false;
        int hot = 0;
        bool sizing = false;
    };
    HeaderHit HeaderHitTest(int x, int y);
    ColumnHit Pixel2Col(int x, bool sizing) const;
    ViewPos Pixel2Row(int y) const { return pixel2Row(y, nRowHeight, nFirstRow, lFilterBar); }
    // A line of the screen (1 = the first row line) as a view position, or in tree mode
    // as a data index; 0 when the line is not above 0 or lies beyond the rows.
    long Line2Row(long line) const;
    // The row (0 in the header) and column under a client point; the filter bar's line
    // counts as a line.
    struct RowCol
    {
        long row = 0;
        int column = 0;
    };
    RowCol Pixel2RowCol(int x, int y) const;
    // Width of the vertical scroll bar, which the option button's hit area follows.
    int nVScrollWidth = 16;

    // --- Filter bar (GridFilterBar.cpp) --------------------------------------------------
    void SetFilterBar(bool on);
    // A filter editor's text changed: OnFilter follows 500 ms after the last change.
    void FilterChange(int column);
    // The filter step: on the timer's tick or when the filter editor is left.
    void Filter();
    void FilterBtnClick(int column);
    static constexpr int filterWaitMs = 500;

    // --- Hooks for the window ------------------------------------------------------
    virtual bool windowExists() const { return false; }
    virtual void Refresh(bool all = true) { (void)all; }
    virtual void repaintFrame() {}
    virtual void updateNow() {}
    virtual void scrollBarsChanged(bool redraw) { (void)redraw; }
    virtual void beep() {}
    // The window of rows moved: the shown cell editors follow the current row.
    virtual void moveEditorsToCurrentRow();
    virtual void setRedraw(bool on) { (void)on; }
    virtual void imagesChanged() {}
    virtual void columnAdded(XEditBrwCol &column) { (void)column; }
    virtual void columnRemoved(XEditBrwCol &column) { (void)column; }
    // Whether a double click on the column's header edge fits it to its contents.
    virtual bool columnAutoFits(const XEditBrwCol &column) const { (void)column; return true; }
    // A column object of the grid's own column class.
    virtual std::shared_ptr<XEditBrwCol> newColumn() { return std::make_shared<XEditBrwCol>(this); }
    // A picture as the column keeps it (named pictures are resolved by the window side).
    virtual std::string resolvePicture(const std::string &picture) const { return picture; }

protected:
    Value fire(const std::function<Value(GridModel &)> &event) { return event ? event(*this) : Value(); }
    // Puts the alias or dataset on the current row; true when it was elsewhere.
    bool positionSource();
    long sourceCount() const;
    bool rowsFit() const { return nLenView <= nRowCount; }

private:
    GridEditorHost *m_editorHost = nullptr;
    int m_filterColumn = 0;      // the column whose filter step the timer runs
    bool m_filterArmed = false;  // a filter change waits for its step

    void positionForEdit();
    void dropPendingRow();
    void storeRow();
    void storeArrayRow();
    void storeDatasetRow();
    ViewPos rowUnderPointer(int y) const;
    void toggleNode(ViewPos pos);
    GridRect editorBounds(const XEditBrwCol &column, int c, int x, int y, bool scrolledOut) const;

    bool m_treeBuilt = false;
    bool m_firstRowChanged = false;
    long m_sourcePosition = 0;

    void loadAliasWindow(ViewPos first);
    std::vector<Row> readAliasLines(ViewPos from, long count);
    Row aliasLine(bool transform);
    void columnsFromStructure(const Value &fields, bool aliasSource);
};
