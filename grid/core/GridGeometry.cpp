/*
 * Pure functions for the grid's geometry, all in window pixels, taking column widths and
 * visibility as a ColumnExtents vector where column 1 is element 0. Hidden columns count as zero
 * width, and fixedCount clamps the fixed count to the number of columns so no walk indexes past
 * the vector. Scroll positions on the horizontal bar are 1 plus the pixel width of the scrolled
 * columns to the left of the first one shown; vertical positions are view rows. horizontalBar,
 * horizontalScroll and keepColumnOnScreen each return the new first scrolled column with its
 * position, and columnPlaces and pixel2Col walk the columns in the order they are drawn.
 */
#include "grid/core/GridGeometry.h"

#include <algorithm>

int frameWidth(int borderStyle)
{
    switch (borderStyle) {
    case 1:
    case 2:
    case 7:
        return 1;
    case 3:
    case 4:
    case 5:
    case 6:
        return 2;
    default:
        return 0;
    }
}

GridRect clientArea(int width, int height, int borderStyle, int headerHeight, int footerHeight)
{
    const int frame = frameWidth(borderStyle);
    // The frame insets every side, the header sits under the top frame and the footer above the
    // bottom one: width 200, height 100, border style 3 (frame 2), header 20 and footer 10 give
    // {2, 22, 198, 88}.
    GridRect r{frame, frame + headerHeight, width - frame, height - frame - footerHeight};
    // A window smaller than its bands gets an empty rectangle rather than one with a negative
    // width or height.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

int rowCount(int clientHeight, int rowHeight, bool filterBar)
{
    if (rowHeight <= 0)
        return 0;
    // With a filter bar its line takes one row's height: a client height of 95 and rows of 20 give
    // 4 rows, or 3 with the bar; max keeps a client shorter than one row from giving -1.
    return std::max(0, clientHeight / rowHeight - (filterBar ? 1 : 0));
}

int clampScroll(int position, const ScrollRange &range)
{
    // A page of 0 counts as 1, so the upper bound is then the maximum itself; range 1..100 with
    // page 20 gives an upper bound of 81, so 90 becomes 81. The lower bound is applied last, so it
    // wins when the page exceeds the range.
    const int upper = range.maximum - std::max(range.page, 1) + 1;
    return std::max(std::min(position, upper), range.minimum);
}

ViewPos clampFirstRow(ViewPos first, long lenView, long rowCount)
{
    // lenView 10 and rowCount 4 allow first rows 1 to 7; lenView 3 and rowCount 4 give an upper
    // bound of 0, which the outer max lifts to 1.
    return ViewPos(std::max(std::min(first.n, lenView - rowCount + 1), 1L));
}

int verticalScrollTarget(ScrollCode code, int position, int page, int trackPosition)
{
    switch (code) {
    case ScrollCode::LineUp:
        return position - 1;
    case ScrollCode::LineDown:
        return position + 1;
    case ScrollCode::PageUp:
        return position - page;
    case ScrollCode::PageDown:
        return position + page;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack:
        return trackPosition;
    // Top, Bottom and EndScroll leave the position as it is.
    default:
        return position;
    }
}

ScrollCode wheelScrollCode(int delta, bool pageWise)
{
    // A delta of exactly 0 counts as upwards.
    if (delta >= 0)
        return pageWise ? ScrollCode::PageUp : ScrollCode::LineUp;
    return pageWise ? ScrollCode::PageDown : ScrollCode::LineDown;
}

namespace {

int columnCount(const ColumnExtents &columns)
{
    return int(columns.size());
}

const ColumnExtent &extent(const ColumnExtents &columns, int column)
{
    // Callers must pass a column in 1..size; there is no range check here.
    return columns[size_t(column - 1)];
}

int visibleWidth(const ColumnExtents &columns, int column)
{
    const ColumnExtent &c = extent(columns, column);
    return c.visible ? c.width : 0;
}

int fixedCount(const ColumnExtents &columns, int fixedColumns)
{
    return std::clamp(fixedColumns, 0, columnCount(columns));
}

}  // namespace

int scrolledStart(const ColumnExtents &columns, int fixedColumns, int firstCol)
{
    const int fixed = fixedCount(columns, fixedColumns);
    int start = 1;
    // Fixed 1, widths 50, 30, 40, 60 and firstCol 3: columns 2 and 3 are summed, so the start is 1
    // + 30 + 40 = 71.
    for (int c = fixed + 1; c < fixed + firstCol && c <= columnCount(columns); ++c)
        start += visibleWidth(columns, c);
    return start;
}

HorizontalBar horizontalBar(const ColumnExtents &columns, int fixedColumns, int firstCol, int clientWidth,
                            int marginWidth)
{
    const int fixed = fixedCount(columns, fixedColumns);
    int fixedWidth = 0;
    for (int c = 1; c <= fixed; ++c)
        fixedWidth += visibleWidth(columns, c);
    int total = 0;
    for (int c = fixed + 1; c <= columnCount(columns); ++c)
        total += visibleWidth(columns, c);

    HorizontalBar bar;
    bar.firstCol = std::max(firstCol, 1);
    bar.position = scrolledStart(columns, fixed, bar.firstCol);
    const int room = clientWidth - marginWidth - fixedWidth;
    int left = room;
    // Walks back from the last column while the columns still fit into the room; every one that
    // fits and lies before the first column shown pulls the first column back to it, so no empty
    // space stays at the right. Fixed 0, widths 100, 100, 100, room 250, firstCol 3: column 3 fits
    // (50 left... 150 left), column 2 fits (50 left) and becomes first with position 201 - 100 =
    // 101, column 1 does not fit.
    for (int c = columnCount(columns); c > fixed; --c) {
        if (!extent(columns, c).visible)
            continue;
        const int width = extent(columns, c).width;
        if (width > left)
            break;
        left -= width;
        const int place = c - fixed;
        if (place < bar.firstCol) {
            bar.firstCol = place;
            bar.position -= width;
        }
    }
    // The maximum adds the unused room so that the highest position clampScroll allows is the
    // start of the first column that fits: total 300, room 250 and 50 left give range 1..350 with
    // page 250, whose upper bound 101 is column 2's start.
    bar.range = ScrollRange{1, total + std::max(left, 0), std::max(room, 0)};
    bar.needed = total > room;
    return bar;
}

HorizontalScroll horizontalScroll(ScrollCode code, const ColumnExtents &columns, int fixedColumns, int firstCol,
                                  int position, int trackPosition)
{
    const int fixed = fixedCount(columns, fixedColumns);
    const int scrolled = columnCount(columns) - fixed;
    HorizontalScroll result{std::max(firstCol, 1), position};
    switch (code) {
    case ScrollCode::LineUp:
    case ScrollCode::PageUp:
        // Line and page moves both step one column: back to the nearest visible scrolled column
        // before the first one shown, or nowhere when there is none. k counts scrolled columns
        // after the fixed ones.
        for (int k = result.firstCol - 1; k >= 1; --k) {
            if (extent(columns, fixed + k).visible) {
                result.firstCol = k;
                result.position -= extent(columns, fixed + k).width;
                break;
            }
        }
        return result;
    case ScrollCode::LineDown:
    case ScrollCode::PageDown:
        // Moves past the first visible column from the current first one on; k stays below the
        // scrolled count so the last scrolled column is never passed.
        for (int k = result.firstCol; k < scrolled; ++k) {
            if (extent(columns, fixed + k).visible) {
                result.firstCol = k + 1;
                result.position += extent(columns, fixed + k).width;
                break;
            }
        }
        return result;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack:
        position = trackPosition;
        break;
    default:
        break;
    }
    int before = 0;
    // A position beyond every column snaps to the last scrolled column.
    result.firstCol = std::max(scrolled, 1);
    for (int k = 1; k <= scrolled; ++k) {
        const int width = visibleWidth(columns, fixed + k);
        // The position snaps to the column whose left half holds it: widths 100, 100 and position
        // 40 give column 1, position 60 or 130 gives column 2.
        if (width > 0 && position - 1 < before + width / 2) {
            result.firstCol = k;
            break;
        }
        before += width;
    }
    // The position is rebuilt from the column so it lands exactly on that column's start.
    result.position = scrolledStart(columns, fixed, result.firstCol);
    return result;
}

bool isScrolledOut(int column, int fixedColumns, int firstCol)
{
    // column is absolute while firstCol counts from the fixed columns: fixed 2 and firstCol 3 make
    // columns 3 and 4 scrolled out.
    return column > fixedColumns && column < fixedColumns + firstCol;
}

std::vector<ColumnPlace> columnPlaces(const ColumnExtents &columns, int fixedColumns, int firstCol, int marginWidth)
{
    const int fixed = fixedCount(columns, fixedColumns);
    std::vector<ColumnPlace> places;
    int x = marginWidth;
    for (int c = 1; c <= fixed; ++c) {
        if (extent(columns, c).visible) {
            places.push_back({c, x, extent(columns, c).width});
            x += extent(columns, c).width;
        }
    }
    const int firstShown = fixed + std::max(firstCol, 1);
    for (int c = fixed + 1; c <= columnCount(columns); ++c) {
        if (!extent(columns, c).visible)
            continue;
        const int width = extent(columns, c).width;
        if (c < firstShown) {
            // A scrolled-out column stays in the list but lies just off the left edge; x does not
            // advance for it.
            places.push_back({c, -width, width});
        } else {
            places.push_back({c, x, width});
            x += width;
        }
    }
    return places;
}

ColumnHit pixel2Col(int x, const ColumnExtents &columns, int fixedColumns, int firstCol, const HitLayout &layout,
                    bool sizing)
{
    ColumnHit hit;
    // The option button is a strip max(18, vScrollWidth) wide ending at clientWidth +
    // vScrollWidth: a client width of 300 and a bar of 16 make x 298 and above the button.
    if (layout.optionButton &&
        x >= layout.clientWidth + layout.vScrollWidth - std::max(18, layout.vScrollWidth)) {
        hit.column = -2;
        return hit;
    }
    x -= layout.marginWidth;
    if (x < 0)
        return hit;
    // -1 stays unless a column is reached, meaning past the last column.
    hit.column = -1;
    const int fixed = fixedCount(columns, fixedColumns);
    // Only the order and widths of the places matter here, so the margin is passed as 0.
    for (const ColumnPlace &place : columnPlaces(columns, fixedColumns, firstCol, 0)) {
        if (isScrolledOut(place.column, fixed, firstCol))
            continue;
        // The hit column is the first one whose right edge lies past x; the walk goes on so that a
        // later edge within 4 pixels can still set sizingColumn. Widths 50, 50 and x 52: after
        // column 1 x is 2, so sizingColumn is 1, and the hit is column 2.
        x -= place.width;
        if (x < 0 && hit.column == -1)
            hit.column = place.column;
        if (sizing && x > -5 && x < 5)
            hit.sizingColumn = place.column;
    }
    return hit;
}

ViewPos pixel2Row(int y, int rowHeight, ViewPos firstRow, bool filterBar)
{
    // Without a row height no row can be computed, so the first row shown is returned. Otherwise
    // rows 20 high, first row 10 and a filter bar put y 45 on view row 2 + 10 - 1 = 11.
    if (rowHeight <= 0)
        return firstRow;
    // Integer part towards zero, as the header's negative y must not count as a row.
    return ViewPos(y / rowHeight + firstRow.n - (filterBar ? 1 : 0));
}

int neighbourColumn(const ColumnExtents &columns, int col, int step)
{
    // Hidden and zero-width columns are skipped; the walk stops at either end of the columns.
    for (int c = col + step; c >= 1 && c <= columnCount(columns); c += step) {
        if (extent(columns, c).visible && extent(columns, c).width > 0)
            return c;
    }
    return 0;
}

ColumnOnScreen keepColumnOnScreen(const ColumnExtents &columns, int fixedColumns, int firstCol, int col,
                                  int clientWidth)
{
    ColumnOnScreen result{std::max(col, 1), std::max(firstCol, 1)};
    const int count = columnCount(columns);
    if (count == 0)
        return result;
    auto usable = [&](int c) { return extent(columns, c).visible && extent(columns, c).width > 0; };
    // A column past the last one falls back to the last usable column, stopping at 1 even if
    // column 1 is unusable; otherwise the first usable column from col on is taken, and col stays
    // when none follows.
    if (result.col > count) {
        result.col = count;
        while (result.col > 1 && !usable(result.col))
            --result.col;
    } else {
        int c = result.col;
        while (c <= count && !usable(c))
            ++c;
        if (c <= count)
            result.col = c;
    }
    const int fixed = fixedCount(columns, fixedColumns);
    // A fixed or scrolled-out column makes itself the first column shown; a fixed column gives 1,
    // the first scrolled column.
    if (result.col < fixed + result.firstCol) {
        result.firstCol = std::max(result.col - fixed, 1);
        return result;
    }
    int width = 0;
    for (int c = 1; c <= fixed; ++c)
        width += visibleWidth(columns, c);
    for (int c = fixed + result.firstCol; c <= result.col; ++c)
        width += visibleWidth(columns, c);
    // Drops leading scrolled columns until the run up to col fits, the margin not counted: fixed
    // 0, widths 100 each, client width 250 and col 4 start at 400, then 300, then 200, leaving
    // firstCol 3.
    while (width > clientWidth && fixed + result.firstCol < result.col) {
        width -= visibleWidth(columns, fixed + result.firstCol);
        ++result.firstCol;
    }
    return result;
}

int filledColumnWidth(const ColumnExtents &columns, int column, int clientWidth, int marginWidth)
{
    if (column < 1 || column > columnCount(columns))
        return 0;
    // The room is what the margin and every other visible column leave: client 500, margin 20,
    // others 300 give 180, so a column of 100 grows to 180; a column already wider keeps its
    // width.
    int room = clientWidth - marginWidth;
    for (int c = 1; c <= columnCount(columns); ++c) {
        if (c != column)
            room -= visibleWidth(columns, c);
    }
    return std::max(room, extent(columns, column).width);
}

int fittedWidth(const std::vector<std::string> &texts, const std::function<int(const std::string &)> &textWidth)
{
    int widest = 0;
    for (const std::string &text : texts)
        widest = std::max(widest, textWidth(text));
    // 6 pixels are added to the widest text; no texts give 6.
    return widest + 6;
}
