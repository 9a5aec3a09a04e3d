#pragma once
// A grid laid on its side: each grid column is one item (a listing column or a group) and
// each grid row one property of the items. The cells are texts kept in the grid's own
// array rows; there are no rows at all while there is no item.
#include "grid/TEditBrowse.h"

#include <string>
#include <vector>

class TransposedGrid : public TEditBrowse
{
public:
    TransposedGrid(QWidget *parent, int properties, int itemWidth);

    using Cells = std::vector<std::string>;
    // The owner-draw event every item column gets.
    std::function<Value(XEditBrwCol &, CellDrawing &)> drawCell;

    int itemCount() const { return nColumns; }
    // The current item (1-based), 0 when there is none.
    int currentItem() const;
    void setCurrentItem(int item);
    Cells itemCells(int item) const;
    void setItemCells(int item, const Cells &cells);
    // Appends an item of empty cells and makes it current; answers its number.
    int appendItem();
    void removeItem(int item);
    // Moves the cells of one item to another place in every row; the widths stay in place.
    void moveItem(int from, int to);
    // Shows the cells again after a change.
    void reloadItems();

private:
    int m_properties;
    int m_itemWidth;
    List &row(int property) const { return *(*aData)[size_t(property - 1)].list(); }
};
