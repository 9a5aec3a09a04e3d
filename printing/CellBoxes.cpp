// TPrinter: boxes, titles and ruled headings on the character cells.
#include "printing/TPrinter.h"

#include <QPainter>

namespace {

const QColor stockGrey(128, 128, 128);

QPen rulePen()
{
    // Width 0 makes a cosmetic pen, so the painter's scale never thickens the rules.
    return QPen(Qt::black, 0);  // the device's thinnest line
}

}  // namespace

void TPrinter::drawBox(int left, int top, int width, int height, bool fill)
{
    QPainter *painter = oCanvas();
    // With no canvas, drawBox draws nothing and the caller carries on.
    if (!painter)
        return;
    painter->save();
    painter->setPen(rulePen());
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(left, top, width, height));
    if (fill) {
        // Example: with a lineHeight of 90, free is 6. The grey fill starts 6 pixels right of and
        // below the corner and is 6 pixels shorter in each direction, so it keeps clear of the
        // left and top rules.
        const int free = m_fonts->lineHeight / 15;
        painter->fillRect(QRect(left + free, top + free, width - free, height - free), stockGrey);
    }
    painter->restore();
}

void TPrinter::PrintBox(int columns, int rows)
{
    if (!ensurePage())
        return;
    // The box starts half a cell left of the cursor, so the characters printed at nCol sit centred
    // in its cells. The cursor does not move.
    drawBox(nCol - m_width / 2, nRow, columns * m_width, rows * m_fonts->lineHeight, false);
}

void TPrinter::PrintFillBox(int columns, int rows)
{
    if (!ensurePage())
        return;
    drawBox(nCol - m_width / 2, nRow, columns * m_width, rows * m_fonts->lineHeight, true);
}

void TPrinter::PrintTitle(int columns, int rows, const std::string &text, bool fill)
{
    if (!ensurePage())
        return;
    const int line = m_fonts->lineHeight;
    drawBox(nCol - m_width / 2, nRow, columns * m_width, rows * line, fill);
    const int textWidth = int(text.size()) * m_width;
    // The title is centred in the box. Example: 10 columns of 60 pixels with a 4-byte text gives x
    // = nCol + (600 - 240) / 2 = nCol + 180.
    int x = nCol + (columns * m_width - textWidth) / 2;
    // The title goes on the middle line. Example: 3 rows of 50 pixels gives y = nRow + 50, the
    // second row.
    const int y = nRow + (rows * line - line) / 2;
    for (unsigned char byte : text) {
        // A blank or control byte draws nothing but still uses up one cell.
        if (byte > ' ')
            drawCharacter(glyphOf(GlyphTable::Ansi, byte), x, y);
        x += m_width;
    }
    // Afterwards the cursor sits on the first line below the box, at the left margin.
    nRow += rows * line;
    toLeftMargin();
}

void TPrinter::PrintHeader(const std::vector<HeadingColumn> &columns)
{
    if (ensurePage())
        drawHeading(columns, false);
}

void TPrinter::PrintFillHeader(const std::vector<HeadingColumn> &columns)
{
    if (ensurePage())
        drawHeading(columns, true);
}

// drawHeading stores the left edge of each cell in m_columnEdges, plus one closing right edge, and
// sets m_rulesBottom. PrintCloseHeader needs both to draw the column rules. nRow is left on the
// heading row.
void TPrinter::drawHeading(const std::vector<HeadingColumn> &columns, bool fill)
{
    const int line = m_fonts->lineHeight;
    const int inset = line / 15;
    int x = nCol - m_width / 2;
    m_columnEdges.clear();
    QPainter *painter = oCanvas();
    for (const HeadingColumn &column : columns) {
        // Each cell is one cell wider than the column asks for, which gives half a cell of padding
        // on each side of inside.
        const int cellWidth = column.width * m_width + m_width;
        drawBox(x, nRow, cellWidth, line, fill);
        const QRect inside(x + m_width / 2, nRow + inset, cellWidth - m_width, line - inset);
        const int textWidth = int(column.text.size()) * m_width;
        int textX = inside.left();
        // An alignment of 6 or any odd value is centred, bit 2 alone is right-aligned, and
        // anything else is left-aligned. Example: 2 goes right, 6 is centred even though it has
        // bit 2 set.
        if (column.alignment == 6 || (column.alignment & 1))
            textX += (inside.width() - textWidth) / 2;
        else if (column.alignment & 2)
            textX += inside.width() - textWidth;
        if (painter) {
            painter->save();
            // The clip keeps a text wider than its cell out of the neighbouring cells.
            painter->setClipRect(inside);
            for (unsigned char byte : column.text) {
                if (byte > ' ')
                    drawCharacter(glyphOf(GlyphTable::Ansi, byte), textX, inside.top());
                textX += m_width;
            }
            painter->restore();
        }
        // Only maxHeadingColumns left edges are kept. The closing edge is pushed regardless, so
        // the list can end up one longer than that.
        if (m_columnEdges.size() < maxHeadingColumns)
            m_columnEdges.push_back(x);
        x += cellWidth;
    }
    m_columnEdges.push_back(x);
    m_rulesBottom = nRow + line;
    toLeftMargin();
}

void TPrinter::PrintCloseHeader(bool all)
{
    if (!ensurePage())
        return;
    // The rules reach down to the bottom of the cursor's current line.
    const int bottom = nRow + m_fonts->lineHeight;
    QPainter *painter = oCanvas();
    // Rules need at least two edges, which means a heading must have been drawn first.
    if (painter && m_columnEdges.size() >= 2) {
        painter->save();
        painter->setPen(rulePen());
        for (size_t i = 0; i < m_columnEdges.size(); ++i) {
            const bool edge = i == 0 || i + 1 == m_columnEdges.size();
            // The two outer edges are always drawn; the inner edges are drawn only when all is
            // set.
            if (edge || all)
                painter->drawLine(m_columnEdges[i], m_rulesBottom, m_columnEdges[i], bottom);
        }
        painter->drawLine(m_columnEdges.front(), bottom, m_columnEdges.back(), bottom);
        painter->restore();
    }
    // The next close continues its rules from this line.
    m_rulesBottom = bottom;
    toLeftMargin();
}
