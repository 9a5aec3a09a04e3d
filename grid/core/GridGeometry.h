#pragma once
// The grid's geometry as pure functions over the column widths and the sizes of the
// window: frame, header and footer bands, client area, scroll ranges, the walk of the
// columns across the client area (margin, fixed columns, then the scrolled columns from
// the first one shown) and the hit tests. Pixels of the grid's window throughout.
#include "grid/core/GridPosition.h"

#include <functional>
#include <string>
#include <vector>

struct ColumnExtent
{
    int width = 0;
    bool visible = true;
};
using ColumnExtents = std::vector<ColumnExtent>;  // column 1 is element 0

struct GridRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const GridRect &, const GridRect &) = default;
};

// Frame width of a border style: 1, 2 and 7 one pixel; 3 to 6 two; others none.
int frameWidth(int borderStyle);
// The client rectangle of a window of that size before the scroll bars are taken off.
GridRect clientArea(int width, int height, int borderStyle, int headerHeight, int footerHeight);
// Rows that fit in a client height.
int rowCount(int clientHeight, int rowHeight, bool filterBar);

struct ScrollRange
{
    int minimum = 1;
    int maximum = 1;
    int page = 0;
    friend bool operator==(const ScrollRange &, const ScrollRange &) = default;
};
// A scroll position kept in minimum..maximum - page + 1; when the page is larger than
// the range the lower bound wins.
int clampScroll(int position, const ScrollRange &range);
// The first row of the screen kept in 1..lenView - rowCount + 1; the lower bound wins.
ViewPos clampFirstRow(ViewPos first, long lenView, long rowCount);

// Scroll codes of the scroll bars.
enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom, EndScroll };
// The vertical bar's new position for a code (before clamping).
int verticalScrollTarget(ScrollCode code, int position, int page, int trackPosition);
// The scroll code of one wheel message: line up for a delta of 0 or more, line down
// below 0; pages while Ctrl or the middle button is held.
ScrollCode wheelScrollCode(int delta, bool pageWise);

// 1 + the widths of the visible scrolled columns before the first one shown
// (column fixedColumns + firstCol).
int scrolledStart(const ColumnExtents &columns, int fixedColumns, int firstCol);

struct HorizontalBar
{
    int firstCol = 1;
    ScrollRange range;
    int position = 1;
    bool needed = false;  // the scrolled columns do not fit into the room
};
// Fits the scrolled columns into the room left by the margin and the fixed columns:
// when the last columns would fit, the first column shown moves back so that no empty
// space is left at the right.
HorizontalBar horizontalBar(const ColumnExtents &columns, int fixedColumns, int firstCol, int clientWidth,
                            int marginWidth);

struct HorizontalScroll
{
    int firstCol = 1;
    int position = 1;
};
// The horizontal bar's move for a code: line and page moves go one visible column;
// the other codes snap the position (the tracking position for thumb codes) to a column.
HorizontalScroll horizontalScroll(ScrollCode code, const ColumnExtents &columns, int fixedColumns, int firstCol,
                                  int position, int trackPosition);

struct ColumnPlace
{
    int column = 0;  // 1-based
    int x = 0;       // left edge in client pixels; negative for scrolled-out columns
    int width = 0;
};
// The visible columns in order with their left edges: fixed columns from the margin,
// then the scrolled columns; one scrolled out lies just off the left edge (x = -width).
std::vector<ColumnPlace> columnPlaces(const ColumnExtents &columns, int fixedColumns, int firstCol, int marginWidth);
// Whether a column lies after the fixed columns and before the first one shown.
bool isScrolledOut(int column, int fixedColumns, int firstCol);

struct ColumnHit
{
    int column = 0;      // 0 margin, -1 past the last column, -2 the option button
    int sizingColumn = 0;  // a column whose right edge lies within 4 pixels, when sizing
};
struct HitLayout
{
    int marginWidth = 0;
    int clientWidth = 0;
    bool optionButton = false;
    int vScrollWidth = 16;
};
ColumnHit pixel2Col(int x, const ColumnExtents &columns, int fixedColumns, int firstCol, const HitLayout &layout,
                    bool sizing);
// The view position under a client y.
ViewPos pixel2Row(int y, int rowHeight, ViewPos firstRow, bool filterBar);

// Cell selection: the current column made a visible column wider than 0 and kept on
// screen by moving the first scrolled column.
struct ColumnOnScreen
{
    int col = 1;
    int firstCol = 1;
};
ColumnOnScreen keepColumnOnScreen(const ColumnExtents &columns, int fixedColumns, int firstCol, int col,
                                  int clientWidth);
// The nearest visible column wider than 0 to the left (step -1) or right (+1); 0 when none.
int neighbourColumn(const ColumnExtents &columns, int col, int step);

// A column's width after it is widened to fill the client width (never narrowed).
int filledColumnWidth(const ColumnExtents &columns, int column, int clientWidth, int marginWidth);
// The width that fits the widest of the texts.
int fittedWidth(const std::vector<std::string> &texts, const std::function<int(const std::string &)> &textWidth);
