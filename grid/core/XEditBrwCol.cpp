/*
 * Header-title helpers and property setters of a grid column. Only SetTitle tells the owning grid,
 * so that it can recount its header lines; the other setters just store the value.
 */
#include "grid/core/XEditBrwCol.h"

#include "grid/core/GridModel.h"

#include <algorithm>

XEditBrwCol::XEditBrwCol(GridModel *grid) : oGrid(grid) {}

XEditBrwCol::~XEditBrwCol() = default;

int XEditBrwCol::TitleLines() const
{
    if (!cTitle.isList())
        return 1;
    return std::clamp(int(cTitle.size()), 1, 8);
}

std::string XEditBrwCol::LastTitleLine() const
{
    if (!cTitle.isList())
        return cTitle.text();
    if (cTitle.size() == 0)
        return {};
    // With more than 8 texts, the 8th is the last line shown; e.g. 10 texts give index 7.
    return cTitle.at(std::min<size_t>(cTitle.size(), 8) - 1).text();
}

void XEditBrwCol::SetTitle(const Value &title)
{
    cTitle = title;
    if (oGrid)
        oGrid->updateHeaderLines();
}

void XEditBrwCol::SetWidth(int width)
{
    nWidth = width;
}

void XEditBrwCol::SetFilter(bool on)
{
    lFilter = on;
}

void XEditBrwCol::SetReadonly(bool on)
{
    lReadonly = on;
}

void XEditBrwCol::SetVisible(bool on)
{
    lVisible = on;
}
