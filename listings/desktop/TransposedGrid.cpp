/*
 * Keeps the items of a sideways grid as columns over array rows: aData holds one List per
 * property, and entry n of each List is item n's cell. Every change edits those Lists directly,
 * then calls reloadItems so the grid shows them again, then setCurrentItem to put the cursor on a
 * valid item. Adding and removing an item also adds or deletes the grid column; moving one only
 * reorders the entries.
 */
#include "listings/desktop/TransposedGrid.h"

#include <algorithm>

TransposedGrid::TransposedGrid(QWidget *parent, int properties, int itemWidth)
    : TEditBrowse(parent), m_properties(properties), m_itemWidth(itemWidth)
{
    nSelMode = smCELL;
    lAllowColSizing = true;
    lCanAppend = false;
    // The items are added and changed through their own dialogs, never typed in the cells.
    lAutoAppend = false;
    lKeyDownPreview = true;
    SetVScroll(false);
    // The grid starts on an empty array, so it has no rows until the first appendItem.
    SetData(std::make_shared<List>());
    Create();
}

int TransposedGrid::currentItem() const
{
    // nCol can rest on 1 while there is no item, so the range and the empty-array test are both
    // needed to answer 0.
    return nCol >= 1 && nCol <= nColumns && !aData->empty() ? nCol : 0;
}

void TransposedGrid::setCurrentItem(int item)
{
    // With no item the upper bound is raised to 1, so the clamp's range stays valid and nCol rests
    // on 1.
    nCol = std::clamp(item, 1, std::max(nColumns, 1));
    AdjustPos(true);
    Refresh(true);
}

TransposedGrid::Cells TransposedGrid::itemCells(int item) const
{
    Cells cells;
    if (item < 1 || item > nColumns || aData->empty())
        return cells;
    for (int property = 1; property <= m_properties; ++property) {
        const List &line = row(property);
        // A row shorter than the item number gives an empty text instead of an entry.
        cells.push_back(size_t(item) <= line.size() ? line[size_t(item - 1)].text() : std::string());
    }
    return cells;
}

void TransposedGrid::setItemCells(int item, const Cells &cells)
{
    if (item < 1 || item > nColumns || aData->empty())
        return;
    for (int property = 1; property <= m_properties; ++property) {
        List &line = row(property);
        // Short rows are padded with empty texts up to the item, and properties beyond the given
        // cells are written empty.
        if (line.size() < size_t(item))
            line.resize(size_t(item), Value(""));
        line[size_t(item - 1)] = Value(size_t(property) <= cells.size() ? cells[size_t(property - 1)] : std::string());
    }
}

int TransposedGrid::appendItem()
{
    // The first item creates the rows: one empty List per property.
    if (aData->empty())
        for (int property = 1; property <= m_properties; ++property)
            aData->push_back(Value(List{}));
    for (int property = 1; property <= m_properties; ++property)
        row(property).resize(size_t(nColumns + 1), Value(""));
    const auto column = AddCol(Value(), "@K", Value(""), m_itemWidth);
    column->OnDrawCell = drawCell;
    reloadItems();
    // AddCol has raised nColumns, so it is now the new item's number.
    setCurrentItem(nColumns);
    return nColumns;
}

void TransposedGrid::removeItem(int item)
{
    if (item < 1 || item > nColumns)
        return;
    DeleteCol(item, true);
    // Removing the last item drops the rows too, back to the state of no rows.
    if (nColumns == 0)
        aData->clear();
    reloadItems();
    // The cursor stays on the item that took the removed one's place, or on the new last item.
    setCurrentItem(std::min(nCol, nColumns));
}

void TransposedGrid::moveItem(int from, int to)
{
    if (from < 1 || from > nColumns || to < 1 || to > nColumns)
        return;
    for (int property = 1; property <= m_properties; ++property) {
        List &line = row(property);
        // Rows are padded first so that both from and to index inside them.
        line.resize(std::max(line.size(), size_t(nColumns)), Value(""));
        const Value moved = line[size_t(from - 1)];
        line.erase(line.begin() + (from - 1));
        // The erase shifts later entries left before the insert, so from 1 to 3 in A B C gives B C
        // A.
        line.insert(line.begin() + (to - 1), moved);
    }
    reloadItems();
    setCurrentItem(to);
}

void TransposedGrid::reloadItems()
{
    SetData(aData);
}
