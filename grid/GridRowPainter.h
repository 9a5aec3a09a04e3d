#pragma once
// Paints the grid's client area: the margin column, the filter bar's separators, one
// line per row on screen (data rows with their cells, group rows across the line) with
// the current row's selection and margin marks, the grid lines, and the empty area
// below the last line. Only the lines that show are painted and only their rows read.
#include "common/Value.h"
#include "grid/core/PaintedLines.h"

#include <QFont>
#include <QPen>
#include <QRect>

class QImage;
class QPainter;
class XEditBrowse;
class GridCellPainter;

class GridRowPainter
{
public:
    GridRowPainter(XEditBrowse &grid, QPainter &painter);
    void paint(const QRect &client);

private:
    XEditBrowse &m_grid;
    QPainter &m_painter;
    QPen m_gridPen;
    int m_clientLeft = 0;
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;  // the rows' area, right and bottom exclusive
    int m_totalWidth = 0;
    bool m_focused = false;

    void paintMargin();
    void paintFilterBar();
    void paintLine(const PaintedLine &line, GridCellPainter &cells);
    void paintCells(const Value &row, const PaintedLine &line, int cellsBottom, int state, int flags,
                    GridCellPainter &cells);
    void paintGroupRow(const std::string &text, int top, int cellsBottom);
    void paintMark(const QImage &glyph, bool treeGlyph, int level, int top, int bottom);
    void paintEmptyArea(int top);
    void verticalLine(int x, int top, int bottom);
    void horizontalLine(int left, int right, int y);
    int scrolledOutWidth() const;
};
