#pragma once
// Paints one cell of a data row: the current cell's highlight, the value through the
// column's picture, the column's owner-draw event, its background, an image of the
// grid's image list and the text, on one line or word-wrapped for memo columns. The
// line's font, text colour and clipping are set by the row painter.
#include "common/Value.h"
#include "grid/core/GridGeometry.h"
#include "grid/core/GridPosition.h"

#include <QString>

class QFontMetrics;
class QPainter;
class XEditBrowse;
class XEditBrwCol;

struct CellToPaint
{
    XEditBrwCol *column = nullptr;
    int number = 0;          // the column's number
    GridRect rect;           // right edge: where the column's grid line falls
    const Value *row = nullptr;
    DataIndex index;         // the line's data index (0 on a pending new row's line)
    int state = 0;           // 0 not the current row, 1 current and focused, 2 current, not focused
    bool lineHilite = false; // the current row with line selection
    int flags = 3;           // bit value 2: contents
};

class GridCellPainter
{
public:
    GridCellPainter(XEditBrowse &grid, QPainter &painter);
    void paint(const CellToPaint &cell);

private:
    XEditBrowse &m_grid;
    QPainter &m_painter;
    int m_scrollBarWidth;

    void highlight(const GridRect &r, int state);
    void fill(const GridRect &r, int colour);
    std::string cellText(const CellToPaint &cell, int &image) const;
    void drawLine(const std::string &text, const GridRect &area, int alignment, int vAlignment);
    void drawMemo(const std::string &text, const GridRect &area, int vAlignment, bool runTogether);
};

// The last line a memo cell has room for when more text follows: as much of the rest as
// fits in the width, cut and ended in an ellipsis (no blank before it).
QString memoCutLine(const QString &rest, const QFontMetrics &metrics, int width);

// The cell's value of an array or dataset row; none when the column has no cell.
Value cellValueOf(const XEditBrowse &grid, const Value &row, const XEditBrwCol &column, int number);
