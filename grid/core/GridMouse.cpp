// The mouse over the grid: clicks on rows and the margin, header presses and releases,
// hot tracking of header cells, column sizing by the header edges and double clicks.
#include "grid/core/GridModel.h"

#include <algorithm>

// Hands the margin, client width, option button and scroll bar width to pixel2Col with the current
// column extents; with sizing set, the hit may also name a sizingColumn, which the header handlers
// check before the clicked column.
ColumnHit GridModel::Pixel2Col(int x, bool sizing) const
{
    HitLayout layout;
    layout.marginWidth = nMarginWidth;
    layout.clientWidth = nClientWidth;
    layout.optionButton = lOptionButton;
    layout.vScrollWidth = nVScrollWidth;
    return pixel2Col(x, columnExtents(), nFixedColumns, nFirstCol, layout, sizing);
}

long GridModel::Line2Row(long line) const
{
    if (line <= 0)
        return 0;
    const ViewPos pos = nFirstRow + (line - 1);
    if (pos.n > nLenView)
        return 0;
    return isTreeMode() ? View2Row(pos).n : pos.n;
}

GridModel::RowCol GridModel::Pixel2RowCol(int x, int y) const
{
    RowCol hit;
    hit.column = Pixel2Col(x, false).column;
    if (y >= 0 && nRowHeight > 0)
        hit.row = Line2Row(y / nRowHeight + 1 - (lFilterBar ? 1 : 0));
    return hit;
}

ViewPos GridModel::rowUnderPointer(int y) const
{
    ViewPos pos = Pixel2Row(y);
    // The current line is nSelectionHeight rows high: a click in its band is on it.
    if (pos > FnRow && pos < FnRow + nSelectionHeight)
        pos = FnRow;
    return pos;
}

void GridModel::toggleNode(ViewPos pos)
{
    const DataIndex row = View2Row(pos);
    if (IsCollapsed(row))
        ExpandRow(row, pos);
    else
        CollapseRow(row, pos);
}

Value GridModel::LButtonDown(int x, int y, int flags)
{
    // Unless an editor is already active, the grid must take the focus first; otherwise the click
    // is dropped.
    if (!isEditing() && !editors().takeFocus())
        return {};
    const ColumnHit hit = Pixel2Col(x, lAllowColSizing);
    if (y >= 0) {
        const ViewPos pos = rowUnderPointer(y);
        // The line of a pending new record is not counted as a row that can be clicked.
        const long realRows = nLenView - (nNewRecord != newNone ? 1 : 0);
        if (pos.n < 1 || pos.n > realRows)
            return {};
        int column = hit.column;
        if (isTreeMode() && column == 0 && IsGroupRow(pos))
            toggleNode(pos);
        // Hits outside 1..nColumns count as the margin, column 0.
        if (column < 0 || column > nColumns)
            column = 0;
        if (nSelMode == smCELL && column > 0) {
            nCol = column;
            Refresh(false);
        }
        // SkipRow answering the same position means the cursor may stand there; outside line mode,
        // only a real column moves it.
        const bool selectable = SkipRow(0, pos) == pos;
        if (pos != FnRow && selectable && (nSelMode == smLINE || column > 0))
            GoTo(View2Row(pos));
        return OnClick ? OnClick(*this, flags, pos, column) : Value();
    }
    const XEditBrwCol *sized = Column(hit.sizingColumn);
    const XEditBrwCol *clicked = Column(hit.column);
    // Edge sizing wins over a title press, so a click near a sizable edge never fires the title's
    // click.
    if (hit.column == -2)
        nColPressed = -2;
    else if (lAllowColSizing && sized && sized->lAllowSizing)
        nColSizing = hit.sizingColumn;
    else if (lAllowColClick && clicked && clicked->lAllowClick)
        nColPressed = hit.column;
    if (nColPressed != 0 || nColSizing != 0) {
        Refresh(true);
        repaintFrame();
        // The capture keeps the moves and the release of the drag coming to this model.
        editors().setMouseCapture(true);
    }
    return {};
}

bool GridModel::LButtonUp(int x, int y, int flags)
{
    if (nColPressed != 0) {
        editors().setMouseCapture(false);
        const int pressed = nColPressed;
        // The click fires only when the button is released over the same hit inside the header
        // band, with no row; dragging off the title cancels it.
        const bool inHeader = y >= -nHeaderHeight && y < 0;
        if (inHeader && Pixel2Col(x, false).column == pressed && OnClick)
            OnClick(*this, flags, ViewPos(0), pressed);
        nColPressed = 0;
        Refresh(true);
        repaintFrame();
        return true;
    }
    if (nColSizing != 0) {
        editors().setMouseCapture(false);
        // MouseMove has already set the width, so ending a resize only releases the capture.
        nColSizing = 0;
        return true;
    }
    return false;
}

bool GridModel::MouseMove(int x, int y)
{
    if (nColPressed != 0) {
        HeaderHitTest(x, y);
        return true;
    }
    if (nColSizing == 0)
        return false;
    XEditBrwCol *column = Column(nColSizing);
    if (!column)
        return false;
    int left = nMarginWidth;
    for (const ColumnPlace &place : columnPlaces(columnExtents(), nFixedColumns, nFirstCol, nMarginWidth)) {
        if (place.column == nColSizing) {
            left = place.x;
            break;
        }
    }
    // The width is the pointer's distance from the column's left edge, clamped: left 100, x 160
    // and limits of 20 and 50 give 50.
    int width = std::max(x - left, column->nMinWidth);
    if (column->nMaxWidth > 0)
        width = std::min(width, column->nMaxWidth);
    column->SetWidth(width);
    PlaceEdits(false);
    AdjustBars(false);
    Refresh(true);
    repaintFrame();
    if (OnColSizing)
        OnColSizing(*this, nColSizing, width);
    return true;
}

Value GridModel::LButtonDblClk(int x, int y, int flags)
{
    const ColumnHit hit = Pixel2Col(x, lAllowColSizing);
    if (y < 0) {
        const XEditBrwCol *sized = Column(hit.sizingColumn);
        // A double click on a sizable edge whose column auto fits calls AutoFit with the editors'
        // text measure; other header double clicks act as a press.
        if (y >= -nHeaderHeight && lAllowColSizing && sized && sized->lAllowSizing && columnAutoFits(*sized)) {
            AutoFit(hit.sizingColumn, true, [this](const std::string &text) { return editors().textWidth(text); });
            AdjustBars(true);
            return Value(0);
        }
        return LButtonDown(x, y, flags);
    }
    if (editors().gridHasFocus()) {
        const ViewPos pos = rowUnderPointer(y);
        const long realRows = nLenView - (nNewRecord != newNone ? 1 : 0);
        if (pos.n >= 1 && pos.n <= realRows && SkipRow(0, pos) == pos) {
            if (pos != FnRow)
                GoTo(View2Row(pos));
            int column = hit.column;
            if (column < 0 || column > nColumns)
                column = 0;
            if (isTreeMode() && column == 0 && IsGroupRow(pos))
                toggleNode(pos);
            const Value answer = OnDblClick ? OnDblClick(*this, flags, pos, column) : Value();
            // A logical false from OnDblClick vetoes editing; otherwise a real column of an
            // editable grid goes into editing.
            if (!(answer.isLogical() && !answer.logical()) && column > 0 && lCanEdit)
                Edit();
            return Value(0);
        }
    }
    // Double clicks not handled above, including any while the grid lacks the focus, act as a
    // single press.
    return LButtonDown(x, y, flags);
}

void GridModel::MouseLeave()
{
    if (nColHot > 0) {
        nColHot = 0;
        repaintFrame();
    }
}

GridModel::HeaderHit GridModel::HeaderHitTest(int x, int y)
{
    HeaderHit result;
    if (y < 0 && y >= -nHeaderHeight) {
        result.inHeader = true;
        const ColumnHit hit = Pixel2Col(x, lAllowColSizing);
        const XEditBrwCol *sized = Column(hit.sizingColumn);
        const XEditBrwCol *over = Column(hit.column);
        // In the header lines above the last one only single-text titles react.
        const int lineHeight = std::max(1, nHeaderHeight / std::max(1, nHeaderLines));
        const bool upperLine = (y + nHeaderHeight) / lineHeight < nHeaderLines - 1;
        if (hit.column == -2) {
            result.hot = -2;
        } else if (lAllowColSizing && sized && sized->lAllowSizing) {
            result.sizing = true;
            result.hot = hit.sizingColumn;
        } else if (lAllowColClick && over && over->lAllowClick && !(upperLine && over->cTitle.isList())) {
            result.hot = hit.column;
        }
    }
    // The frame is repainted only when the hot column changes; outside the band, result keeps its
    // defaults.
    if (result.hot != nColHot) {
        nColHot = result.hot;
        repaintFrame();
    }
    return result;
}
