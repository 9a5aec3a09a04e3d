/*
 * Paints the client area from top to bottom. paint fixes the rows' area, paints the margin and
 * moves the rows right of it, then either paints the filter bar, which moves the rows' top down
 * one row height, or sums the shown columns' width for the Office 2007 box. It then gets the lines
 * to paint from paintedLines, paints each through paintLine and paints the empty area below them.
 * m_left, m_top and m_totalWidth are set by the earlier steps and read by the later ones, so that
 * order matters.
 */
#include "grid/GridRowPainter.h"

#include "common/Ansi.h"
#include "grid/GridCellPainter.h"
#include "grid/GridDrawing.h"
#include "grid/GridGlyphs.h"
#include "grid/HeaderFaces.h"
#include "grid/SelectionBox.h"
#include "grid/XEditBrowse.h"
#include "kit/Colour.h"

#include <QLinearGradient>
#include <QPainter>

GridRowPainter::GridRowPainter(XEditBrowse &grid, QPainter &painter)
    : m_grid(grid), m_painter(painter), m_gridPen(toQColor(systemColour(SystemColour::ButtonShadow)), 1)
{
}

void GridRowPainter::verticalLine(int x, int top, int bottom)
{
    // Ends are exclusive and drawLine includes its end, hence bottom - 1; the previous pen is put
    // back so callers keep drawing text in their own colour.
    if (bottom <= top)
        return;
    const QPen text = m_painter.pen();
    m_painter.setPen(m_gridPen);
    m_painter.drawLine(x, top, x, bottom - 1);
    m_painter.setPen(text);
}

void GridRowPainter::horizontalLine(int left, int right, int y)
{
    if (right <= left)
        return;
    const QPen text = m_painter.pen();
    m_painter.setPen(m_gridPen);
    m_painter.drawLine(left, y, right - 1, y);
    m_painter.setPen(text);
}

int GridRowPainter::scrolledOutWidth() const
{
    int width = 0;
    // Sum of the visible scrolled-out columns, by which paintGroupRow shifts its caption left.
    for (int c = 1; c <= int(m_grid.aColumns.size()); ++c) {
        const XEditBrwCol &column = *m_grid.aColumns[size_t(c - 1)];
        if (column.lVisible && isScrolledOut(c, m_grid.nFixedColumns, m_grid.nFirstCol))
            width += column.nWidth;
    }
    return width;
}

void GridRowPainter::paint(const QRect &client)
{
    m_clientLeft = client.left();
    m_left = client.left();
    m_top = client.top();
    m_right = client.left() + client.width();
    m_bottom = client.top() + client.height();
    m_focused = m_grid.focusWithin();

    m_painter.save();
    // Everything below is clipped to the client rectangle, and the pane colour is laid down first
    // as the background.
    m_painter.setClipRect(client);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.fillRect(client, toQColor(m_grid.nClrPane));
    m_painter.setFont(m_grid.font());
    m_painter.setBackgroundMode(Qt::TransparentMode);

    paintMargin();
    m_totalWidth = 0;
    if (m_grid.lFilterBar) {
        paintFilterBar();
    } else if (m_grid.nSelMode == GridModel::smLINE && m_grid.nSelStyle == GridModel::msOFFICE2007) {
        for (int c = 1; c <= int(m_grid.aColumns.size()); ++c) {
            const XEditBrwCol &column = *m_grid.aColumns[size_t(c - 1)];
            if (column.lVisible && !isScrolledOut(c, m_grid.nFixedColumns, m_grid.nFirstCol))
                m_totalWidth += column.nWidth;
        }
    }

    const bool pending = m_grid.nNewRecord != GridModel::newNone;
    LineLoopInput loop;
    loop.firstRow = m_grid.nFirstRow;
    loop.currentRow = m_grid.FnRow;
    loop.editRow = m_grid.FnEditRow;
    loop.newRowPending = pending;
    // A pending new record is left out of the row count and passed separately as newRowPending.
    loop.rowCount = m_grid.nLenView - (pending ? 1 : 0);
    loop.firstCounter = m_grid.isAliasSource() ? 1 : m_grid.nFirstRow.n;
    loop.rowHeight = m_grid.nRowHeight;
    loop.selectionHeight = m_grid.nSelectionHeight;
    loop.top = m_top;
    loop.bottom = m_bottom;
    const PaintedLines lines = paintedLines(loop);
    GridCellPainter cells(m_grid, m_painter);
    for (const PaintedLine &line : lines.lines)
        paintLine(line, cells);
    paintEmptyArea(lines.emptyTop);
    m_painter.restore();
}

void GridRowPainter::paintMargin()
{
    const int margin = m_grid.nMarginWidth;
    if (margin <= 0)
        return;
    // The margin takes the themed or classic look, then m_left moves past it so later drawing
    // starts right of the margin.
    const QRect band = rectOf(m_left, m_top, m_left + margin, m_bottom + 4);
    if (m_grid.hTheme)
        drawThemedItem(m_painter, &m_grid, band, ItemState::Normal);
    else
        drawClassicButton(m_painter, &m_grid, band);
    m_left += margin;
}

void GridRowPainter::paintFilterBar()
{
    const int barBottom = m_top + m_grid.nRowHeight;
    const QPen light(toQColor(systemColour(SystemColour::Light)), 1);
    int x = m_left;
    for (int c = 1; c <= int(m_grid.aColumns.size()); ++c) {
        const XEditBrwCol &column = *m_grid.aColumns[size_t(c - 1)];
        if (!column.lVisible || isScrolledOut(c, m_grid.nFixedColumns, m_grid.nFirstCol))
            continue;
        x += column.nWidth;
        m_totalWidth += column.nWidth;
        // Each separator sits on its column's last pixel: a 60-pixel column from x 20 gives x 80
        // and a line at 79. Separators beyond the right edge are skipped.
        if (x - 1 <= m_right && barBottom > m_top) {
            m_painter.setPen(light);
            m_painter.drawLine(x - 1, m_top, x - 1, barBottom - 1);
        }
    }
    m_top = barBottom;
}

void GridRowPainter::paintLine(const PaintedLine &line, GridCellPainter &cells)
{
    const int top = line.top, bottom = line.bottom;
    DataIndex index;
    Value row;
    const QImage *mark = nullptr;
    bool treeMark = false;
    int level = 0;
    if (!line.newRow) {
        index = DataIndex(line.counter);
        if (m_grid.isTreeMode()) {
            // In tree mode the view position maps to a data row, and a node's level and expanded
            // or collapsed glyph are noted for the margin.
            index = m_grid.tree.view2Row(ViewPos(line.counter));
            const TreeState *state = m_grid.tree.state(index);
            if (state && state->isNode()) {
                level = state->level;
                mark = state->expanded ? &GlyphExpanded() : &GlyphCollapsed();
                treeMark = true;
            }
        }
        row = m_grid.RowAt(index);
    }
    // Lines without a row are skipped, except the current line, which may be the pending new row
    // with no row read.
    if (!line.current && row.isNil())
        return;

    // state is 0 for other lines, 1 for the current line with focus inside the grid and 2 for it
    // without; the selection shapes take 1 as focused.
    const int state = line.current ? (m_focused ? 1 : 2) : 0;
    int textColour = m_grid.nClrText;
    // -1 means no line fill; here only the default style with whole-line selection fills the
    // current line.
    int pane = -1;
    if (line.current) {
        textColour = m_focused ? m_grid.nClrSelFocusText : m_grid.nClrSelText;
        if (m_grid.nSelStyle == GridModel::msDEFAULT && m_grid.nSelMode == GridModel::smLINE)
            pane = m_focused ? m_grid.nClrSelFocusPane : m_grid.nClrSelPane;
    }
    // Bit 1 of flags allows the line fill and the selection shapes; a numeric answer from
    // OnDrawLine replaces the whole value.
    int flags = 3;
    Value afterLine;
    QFont font = m_grid.font();
    if (m_grid.OnDrawLine) {
        LineDrawing drawing;
        drawing.nRow = index;
        drawing.aRect = GridRect{m_left, top, m_right, bottom};
        drawing.hDC = &m_painter;
        drawing.hFont = font;
        drawing.nClrText = textColour;
        drawing.nClrPane = pane;
        drawing.lHilite = line.current && m_grid.nSelMode == GridModel::smLINE;
        // The painter is saved around the handler so its own changes do not leak, while the font
        // and colours it sets in drawing are read back. An answer of false skips the line, and a
        // callback answer runs after the line is painted.
        m_painter.save();
        const Value answer = m_grid.OnDrawLine(m_grid, drawing);
        m_painter.restore();
        font = drawing.hFont;
        textColour = drawing.nClrText;
        pane = drawing.nClrPane;
        if (answer.isLogical() && !answer.logical())
            return;
        if (answer.isNumber())
            flags = int(answer.number());
        else if (answer.isCallback())
            afterLine = answer;
    }

    m_painter.save();
    m_painter.setFont(font);
    m_painter.setClipRect(rectOf(m_left, top, m_right, bottom), Qt::IntersectClip);
    int cellsBottom = bottom;
    // With row lines the last pixel row holds the line and the cells stop above it: a line from 40
    // to 58 gives cells ending at 57.
    if (m_grid.lRowLines) {
        horizontalLine(m_left, m_right, bottom - 1);
        cellsBottom = bottom - 1;
    }
    if ((flags & 1) && pane >= 0)
        m_painter.fillRect(rectOf(m_grid.lColLines ? m_left : m_left - 1, top, m_right, cellsBottom), toQColor(pane));
    if (line.current && m_grid.nSelMode == GridModel::smLINE) {
        if (m_grid.lRecordSelector) {
            // The record selector's current or new-record glyph replaces a tree node's glyph on
            // the current line.
            mark = line.newRow ? &GlyphNewRecord() : &GlyphCurrentRow();
            treeMark = false;
        }
        if (flags & 1) {
            if (m_grid.nSelStyle == GridModel::msOFFICEXP) {
                drawSelectionRectangle(m_painter, m_left - 1, top, m_right + 1, bottom, state);
            } else if (m_grid.nSelStyle == GridModel::msOFFICE2007) {
                // Scrolled without fixed columns, the box's rounded left end lies off the rows.
                const int k = m_grid.nFixedColumns == 0 && m_grid.nFirstCol != 1 ? 2 : 0;
                // The right end is the shown columns' last pixel, counted from the client's left
                // past the margin: 0 + 20 + 300 - 1 = 319.
                DrawSelectionBox(m_painter, m_left - k, top, m_clientLeft + m_grid.nMarginWidth + m_totalWidth - 1,
                                 bottom, state);
            }
        }
        if (m_grid.FnEditRow.isSet() && m_grid.FnEditRow == line.view)
            m_painter.fillRect(rectOf(m_left, top + 1, m_right, bottom - 1), toQColor(systemColour(SystemColour::Window)));
    }
    m_painter.setPen(toQColor(textColour));
    if (row.isText())
        paintGroupRow(row.text(), top, cellsBottom);
    else
        paintCells(row, line, cellsBottom, state, flags, cells);
    m_painter.restore();

    // The mark is drawn after the restore, outside the line's clip, because it lies in the margin
    // left of the rows' area.
    if (mark && m_grid.nMarginWidth > 0)
        paintMark(*mark, treeMark, level, top, bottom);
    if (afterLine.isCallback())
        afterLine.call();
}

void GridRowPainter::paintCells(const Value &row, const PaintedLine &line, int cellsBottom, int state, int flags,
                                GridCellPainter &cells)
{
    const bool colLines = m_grid.lColLines;
    // x tracks the column line left of the next cell, so a cell spans x + 1 to x + width; a
    // scrolled-out column draws that line without moving x.
    int x = m_left - 1;
    CellToPaint cell;
    cell.row = &row;
    cell.index = line.newRow ? DataIndex() : DataIndex(line.counter);
    if (!line.newRow && m_grid.isTreeMode())
        cell.index = m_grid.tree.view2Row(ViewPos(line.counter));
    cell.state = state;
    cell.lineHilite = line.current && m_grid.nSelMode == GridModel::smLINE;
    cell.flags = flags;
    const int firstScrolled = m_grid.nFixedColumns + m_grid.nFirstCol;
    for (int c = 1; c <= int(m_grid.aColumns.size()); ++c) {
        XEditBrwCol &column = *m_grid.aColumns[size_t(c - 1)];
        if (isScrolledOut(c, m_grid.nFixedColumns, m_grid.nFirstCol)) {
            if (colLines)
                verticalLine(x, line.top, cellsBottom);
            continue;
        }
        if (!column.lVisible)
            continue;
        // firstScrolled is nFixedColumns + nFirstCol, for example 2 + 3 = 5; only columns numbered
        // above it draw their left line here.
        if (colLines && c > firstScrolled)
            verticalLine(x, line.top, cellsBottom);
        cell.rect = GridRect{x + 1, line.top, x + column.nWidth, cellsBottom};
        x += column.nWidth;
        // A column starting past the right edge ends the loop, so no later column is painted.
        if (cell.rect.left > m_right)
            break;
        cell.column = &column;
        cell.number = c;
        cells.paint(cell);
    }
}

void GridRowPainter::paintGroupRow(const std::string &text, int top, int cellsBottom)
{
    std::string caption = text;
    int level = 1;
    // A leading control character gives the group's level and is removed from the caption; with a
    // byte 2 in front, the text is painted without the underline. Otherwise the level is 1.
    if (!caption.empty() && static_cast<unsigned char>(caption[0]) < 32) {
        level = static_cast<unsigned char>(caption[0]);
        caption.erase(0, 1);
    }
    // The caption starts left by the scrolled-out columns' width, so it scrolls with the columns.
    const int start = m_left - scrolledOutWidth();
    QFont bold = m_painter.font();
    bold.setWeight(QFont::Bold);
    m_painter.save();
    m_painter.setFont(bold);
    const QFontMetrics metrics(bold);
    // The caption is centred on the font height: cells from 40 to 57 with a height of 13 give y =
    // 42.
    const int y = (top + cellsBottom - metrics.height()) / 2;
    m_painter.setClipRect(rectOf(start, top, m_right, cellsBottom), Qt::IntersectClip);
    m_painter.drawText(start + 4, y + metrics.ascent(), toQt(caption));
    if (level <= 1) {
        // Level 1 groups get a one-pixel underline at cellsBottom - 3, at most 400 pixels long,
        // fading from blue to white.
        const int end = std::min(m_right, start + 400);
        if (end > start) {
            QLinearGradient underline(start, 0, end - 1, 0);
            underline.setColorAt(0, QColor(0, 0, 255));
            underline.setColorAt(1, QColor(255, 255, 255));
            m_painter.fillRect(rectOf(start, cellsBottom - 3, end, cellsBottom - 2), underline);
        }
    }
    m_painter.restore();
}

void GridRowPainter::paintMark(const QImage &glyph, bool treeGlyph, int level, int top, int bottom)
{
    const int marginLeft = m_left - m_grid.nMarginWidth;
    const int marginRight = m_left - 1;
    if (!treeGlyph) {
        // A record glyph starts 11 pixels left of the rows' area and is centred for an 8-pixel
        // height.
        m_painter.drawImage(m_left - 1 - 10, (top + bottom - 8) / 2, glyph);
        return;
    }
    const int indent = m_grid.nTreeViewIndent;
    // A tree glyph is indented level × indent + 4 from the margin's left. With an indent of 0, a
    // 12-pixel glyph is centred: a margin from 0 to 19 gives x 3.
    const int x = indent != 0 ? marginLeft + level * indent + 4 : (marginLeft + marginRight - 12) / 2;
    m_painter.drawImage(x, (top + bottom - 12) / 2, glyph);
}

void GridRowPainter::paintEmptyArea(int top)
{
    // The empty area below the last line continues the bottom row line, the column lines and each
    // column's own pane colour where nClrPane is 0 or more.
    if (top >= m_bottom)
        return;
    m_painter.save();
    m_painter.setClipRect(rectOf(m_left, top, m_right, m_bottom), Qt::IntersectClip);
    if (m_grid.lRowLines)
        horizontalLine(m_left, m_right, m_bottom - 1);
    const int firstScrolled = m_grid.nFixedColumns + m_grid.nFirstCol;
    int x = m_left - 1;
    for (int c = 1; c <= int(m_grid.aColumns.size()); ++c) {
        const XEditBrwCol &column = *m_grid.aColumns[size_t(c - 1)];
        if (isScrolledOut(c, m_grid.nFixedColumns, m_grid.nFirstCol)) {
            if (m_grid.lColLines)
                verticalLine(x, top, m_bottom);
            continue;
        }
        if (!column.lVisible)
            continue;
        if (x + 1 > m_right)
            break;
        if (m_grid.lColLines && c > firstScrolled)
            verticalLine(x, top, m_bottom);
        if (column.nClrPane >= 0)
            m_painter.fillRect(rectOf(x + 1, top, x + column.nWidth, m_bottom), toQColor(column.nClrPane));
        x += column.nWidth;
    }
    m_painter.restore();
}
