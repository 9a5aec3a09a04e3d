/*
 * Lays out a header or footer band as cell rectangles. The longest list title sets the line count,
 * and each line gets an equal slice. Each line walks the columns from left to right and skips the
 * scrolled-out and hidden ones. A cell widens over the following list columns whose text on that
 * line is empty, so one caption spans them. Whatever width is left after the last column becomes
 * the rest cell, and captionX places a caption's text inside a cell.
 */
#include "grid/core/HeaderLayout.h"

#include <algorithm>

int headerLineCount(const std::vector<HeaderColumn> &columns)
{
    int lines = 1;
    for (const HeaderColumn &column : columns) {
        if (column.isList)
            lines = std::max(lines, int(column.lines.size()));
    }
    return std::clamp(lines, 1, 8);
}

std::pair<int, int> headerLineBand(int top, int height, int lines, int line, bool footer)
{
    const int band = height / std::max(lines, 1);
    // The slices are integer parts: a height of 40 over 3 lines gives 13 each, so only the
    // footer's last line reaches the band's bottom pixel.
    const int lineTop = top + (line - 1) * band;
    const int lineBottom = footer && line == lines ? top + height : lineTop + band;
    return {lineTop, lineBottom};
}

namespace {

std::string lineText(const HeaderColumn &column, int line)
{
    return size_t(line) <= column.lines.size() ? column.lines[size_t(line - 1)] : std::string();
}

}  // namespace

HeaderLayout headerLayout(const HeaderLayoutInput &in)
{
    HeaderLayout layout;
    layout.lines = headerLineCount(in.columns);
    const int count = int(in.columns.size());
    const int bandBottom = in.top + in.height;
    GridRect cell{in.left, in.top, in.left, bandBottom};
    for (int k = 1; k <= layout.lines; ++k) {
        const auto [lineTop, lineBottom] = headerLineBand(in.top, in.height, layout.lines, k, in.footer);
        cell = GridRect{in.left, lineTop, in.left, bandBottom};
        std::string caption;
        bool spanOpen = false;
        for (int c = 1; c <= count; ++c) {
            const HeaderColumn &column = in.columns[size_t(c - 1)];
            // The caption is taken before the skip, so the text of a scrolled-out or hidden column
            // still reaches the next cell drawn.
            const std::string own = lineText(column, k);
            if (!own.empty())
                caption = own;
            if (isScrolledOut(c, in.fixedColumns, in.firstCol) || !column.visible)
                continue;
            if (!spanOpen)
                cell.left = cell.right;
            if (cell.left > in.right && !spanOpen)
                continue;
            cell.right += column.width;
            cell.top = lineTop;
            cell.bottom = column.isList ? lineBottom : bandBottom;
            // Titles {"Sales", "Q1"} and {"", "Q2"} give one line-1 cell that spans both columns,
            // captioned Sales and drawn at the second column, then Q1 and Q2 below it.
            const bool spanFollows = c < count && in.columns[size_t(c)].isList && lineText(in.columns[size_t(c)], k).empty();
            if (spanFollows) {
                if (cell.left > in.right)
                    break;
                spanOpen = true;
                continue;
            }
            if (!column.isList && k > 1) {
                spanOpen = false;
                continue;
            }
            HeaderCell drawn;
            drawn.column = c;
            drawn.line = k;
            drawn.rect = cell;
            drawn.span = spanOpen;
            drawn.caption = caption;
            drawn.ownText = !own.empty();
            layout.cells.push_back(drawn);
            // A caption belongs to the cell it was drawn in; it does not carry over.
            caption.clear();
            spanOpen = false;
        }
    }
    // Here cell holds the final cell of the last line.
    if (cell.left < in.right)
        layout.rest = GridRect{cell.right, in.top + (in.footer ? 1 : 0), in.right + 2, bandBottom};
    return layout;
}

int captionX(int left, int right, int textWidth, CaptionPlace place)
{
    const int boxRight = right - 2;
    switch (place) {
    case CaptionPlace::Left:
        return left + 2;
    case CaptionPlace::RightOfFooter:
        return boxRight - textWidth - 4;
    case CaptionPlace::Centre:
        break;
    }
    const int x = (left + boxRight - textWidth) / 2;  // both sides are non-negative in a window
    return x <= left + 1 ? left + 2 : x;
}
