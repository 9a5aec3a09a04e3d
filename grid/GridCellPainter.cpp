/*
 * Paints one grid cell. The painter finds the cell's value in an array cell or a dataset field and
 * formats it. The column's OnDrawCell handler may then change the text, image, colours, font and
 * alignment before the background, the image and the text are drawn. Plain text goes on one
 * clipped line; memo text is word-wrapped into whole lines, ending in an ellipsis when more
 * remains. The painter state is saved around each cell, so font and pen changes stay inside it.
 */
#include "grid/GridCellPainter.h"

#include "common/Ansi.h"
#include "data/SQLDataset.h"
#include "forms/TImageList.h"
#include "grid/GridDrawing.h"
#include "grid/HeaderFaces.h"
#include "grid/SelectionBox.h"
#include "grid/XEditBrowse.h"
#include "grid/core/CellDisplayText.h"
#include "kit/Colour.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace {

// runTogether keeps at most this many characters of a memo shown on joined lines.
constexpr size_t memoLimit = 1023;

QRect qRect(const GridRect &r)
{
    return rectOf(r.left, r.top, r.right, r.bottom);
}

// Line breaks become spaces one for one: "ab\r\ncd" gives "ab  cd".
std::string runTogether(const std::string &text)
{
    std::string result = text.substr(0, memoLimit);
    for (char &c : result) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return result;
}

struct WrappedLine
{
    // Positions count in the full text, not in the paragraph.
    int start = 0, length = 0;
};

// Word-wrapped lines of a text (line breaks kept) in a width.
std::vector<WrappedLine> wrapped(const QString &text, const QFont &font, int width)
{
    std::vector<WrappedLine> lines;
    int paragraphStart = 0;
    // The test is <=, so a text ending in a line break gives a last empty line, and empty text
    // gives one empty line.
    while (paragraphStart <= text.size()) {
        int end = text.indexOf(QLatin1Char('\n'), paragraphStart);
        if (end < 0)
            end = int(text.size());
        int length = end - paragraphStart;
        if (length > 0 && text[paragraphStart + length - 1] == QLatin1Char('\r'))
            --length;
        const QString paragraph = text.mid(paragraphStart, length);
        if (paragraph.isEmpty()) {
            lines.push_back({paragraphStart, 0});
        } else {
            QTextLayout layout(paragraph, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(std::max(width, 1));
                lines.push_back({paragraphStart + line.textStart(), line.textLength()});
            }
            layout.endLayout();
        }
        if (end >= text.size())
            break;
        paragraphStart = end + 1;
    }
    return lines;
}

// The top of something of the height in the area by the vertical alignment: topGap below
// the area's top, centred, or 2 above its bottom.
int alignedTop(const GridRect &area, int height, int vAlignment, int topGap)
{
    if (vAlignment == XEditBrwCol::vaCENTER)
        return (area.top + area.bottom - height) / 2;
    if (vAlignment == XEditBrwCol::vaBOTTOM)
        return area.bottom - height - 2;
    return area.top + topGap;
}

}  // namespace

QString memoCutLine(const QString &rest, const QFontMetrics &metrics, int width)
{
    const QChar ellipsis(0x2026);
    QString line = rest;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The ellipsis is added before eliding, so the result ends in one whether or not the text had
    // to be cut. It is then taken off, trailing spaces are trimmed and one ellipsis is put back,
    // so no space shows before it.
    line = metrics.elidedText(line + ellipsis, Qt::ElideRight, width);
    if (line.endsWith(ellipsis))
        line.chop(1);
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line + ellipsis;
}

Value cellValueOf(const XEditBrowse &grid, const Value &row, const XEditBrwCol &column, int number)
{
    // Array sources use the column's 1-based array cell. Dataset sources use the position of the
    // column's field in the table, or 0 when the field is not text. A position below 1 gives an
    // empty Value.
    int cell = column.arrayCell(number);
    if (grid.isDatasetSource())
        cell = column.cField.isText() ? grid.oTable->FieldPos(column.cField.text()) : 0;
    if (cell < 1)
        return {};
    return row.at(size_t(cell - 1));
}

GridCellPainter::GridCellPainter(XEditBrowse &grid, QPainter &painter)
    : m_grid(grid), m_painter(painter),
      m_scrollBarWidth(grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid))
{
}

void GridCellPainter::fill(const GridRect &r, int colour)
{
    // A negative colour means no fill, and an empty rectangle is skipped.
    if (colour >= 0 && r.right > r.left && r.bottom > r.top)
        m_painter.fillRect(qRect(r), toQColor(colour));
}

void GridCellPainter::highlight(const GridRect &r, int state)
{
    switch (m_grid.nSelStyle) {
    case GridModel::msDEFAULT:
        // State 1 takes the focused selection colour and any other state the unfocused one;
        // unknown styles draw nothing.
        fill(r, state == 1 ? m_grid.nClrSelFocusPane : m_grid.nClrSelPane);
        break;
    case GridModel::msOFFICEXP:
        drawSelectionRectangle(m_painter, r.left, r.top, r.right, r.bottom, state);
        break;
    case GridModel::msOFFICE2007:
        DrawSelectionBox(m_painter, r.left, r.top, r.right, r.bottom, state);
        break;
    default:
        break;
    }
}

std::string GridCellPainter::cellText(const CellToPaint &cell, int &image) const
{
    const XEditBrwCol &column = *cell.column;
    const Value &row = *cell.row;
    if (column.lImage) {
        image = int(cellValueOf(m_grid, row, column, cell.number).number());
        return {};
    }
    // Alias sources show the raw text of the row's element at the cell number, with no picture
    // formatting.
    if (m_grid.isAliasSource())
        return row.at(size_t(cell.number - 1)).text();
    return cellDisplayText(cellValueOf(m_grid, row, column, cell.number), column.cPicture);
}

void GridCellPainter::paint(const CellToPaint &cell)
{
    XEditBrwCol &column = *cell.column;
    const GridRect &r = cell.rect;
    // A list row and bit 2 of the flags are needed for content; otherwise only an unselected cell
    // is filled with the column colour.
    const bool content = cell.row && cell.row->isList() && (cell.flags & 2);
    if (!content) {
        if (cell.state == 0)
            fill(r, column.nClrPane);
        return;
    }
    const bool currentCell =
        cell.state != 0 && m_grid.nSelMode == GridModel::smCELL && cell.number == m_grid.nCol;
    if (currentCell)
        highlight(r, cell.state);

    int image = 0;
    std::string text = cellText(cell, image);
    int pane = column.nClrPane;
    int alignment = column.nAlignment;
    int vAlignment = column.nVAlignment;
    m_painter.save();
    if (column.OnDrawCell) {
        CellDrawing drawing;
        drawing.cText = text;
        drawing.nImage = image;
        drawing.nRow = cell.index;
        drawing.aRect = r;
        drawing.hDC = &m_painter;
        drawing.hFont = m_painter.font();
        drawing.nClrText = fromQColor(m_painter.pen().color());
        drawing.nClrPane = pane;
        drawing.nAlignment = alignment;
        drawing.nVAlignment = vAlignment;
        drawing.lHilite = cell.state != 0 && (m_grid.nSelMode == GridModel::smLINE || currentCell);
        const Value answer = column.OnDrawCell(column, drawing);
        // A logical false from the handler ends this cell: nothing more is painted and the painter
        // is restored.
        if (answer.isLogical() && !answer.logical()) {
            m_painter.restore();
            return;
        }
        text = drawing.cText;
        image = drawing.nImage;
        pane = drawing.nClrPane;
        alignment = drawing.nAlignment;
        vAlignment = drawing.nVAlignment;
        m_painter.setFont(drawing.hFont);
        m_painter.setPen(toQColor(drawing.nClrText));
    }
    // The current row keeps its selection visible: the column's colour is painted on its
    // line only on cells other than the highlighted current cell, and never in line mode.
    if (cell.state == 0 || (!cell.lineHilite && !currentCell))
        fill(r, pane);

    GridRect area = r;
    const TImageList *images = m_grid.oImageList;
    if (image != 0 && images) {
        const int cx = images->nWidth, cy = images->nHeight;
        int x = r.left + 2;
        if (alignment == XEditBrwCol::taCENTER)
            x = (r.left + r.right - cx) / 2;
        else if (alignment == XEditBrwCol::taRIGHT)
            x = r.right - cx - 2;
        const int y = alignedTop(r, cy, vAlignment, 2);
        // The image number is 1-based; one outside the list draws nothing but still keeps its
        // space.
        if (image >= 1 && size_t(image) <= images->aBitmaps.size())
            m_painter.drawPixmap(x, y, images->aBitmaps[size_t(image - 1)].second);
        // Text gives way to the image: with r.left 100, 16-pixel images and left alignment, the
        // image sits at 102 and the text area starts at 120.
        if (alignment == XEditBrwCol::taRIGHT)
            area.right = x - 2;
        else
            area.left = x + cx + 2;
    }
    if (!text.empty()) {
        if (column.lMemo)
            drawMemo(text, area, vAlignment, column.nMemoLines != 0);
        else
            drawLine(text, area, alignment, vAlignment);
    }
    m_painter.restore();
}

void GridCellPainter::drawLine(const std::string &text, const GridRect &area, int alignment, int vAlignment)
{
    if (area.right <= area.left)
        return;
    const QString shown = toQt(text);
    const QFontMetrics metrics(m_painter.font());
    const int height = metrics.height();
    const int y = alignedTop(area, height, vAlignment, 1);
    int x = area.left + 2;
    if (alignment == XEditBrwCol::taRIGHT)
        x = area.right - 4 - metrics.horizontalAdvance(shown);
    else if (alignment == XEditBrwCol::taCENTER)
        x = (area.left + area.right + 1) / 2 - metrics.horizontalAdvance(shown) / 2;
    m_painter.save();
    m_painter.setClipRect(qRect(area), Qt::IntersectClip);
    m_painter.drawText(x, y + metrics.ascent(), shown);
    m_painter.restore();
}

void GridCellPainter::drawMemo(const std::string &text, const GridRect &area, int vAlignment, bool together)
{
    const QString shown = toQt(together ? runTogether(text) : text);
    const QFont font = m_painter.font();
    const QFontMetrics metrics(font);
    // The box leaves 2 pixels on the left, 1 on top, and the scroll bar's width plus 1 on the
    // right.
    QRect box = rectOf(area.left + 2, area.top + 1, area.right - m_scrollBarWidth - 1, area.bottom);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const std::vector<WrappedLine> lines = wrapped(shown, font, box.width());
    const int lineHeight = metrics.height();
    if (vAlignment != XEditBrwCol::vaTOP) {
        const int textHeight = int(lines.size()) * lineHeight;
        // Centred or bottom-aligned text moves down only when all its lines fit above the area's
        // bottom; otherwise it starts at the top.
        if (box.top() + textHeight < area.bottom) {
            const int top = vAlignment == XEditBrwCol::vaCENTER ? (area.top + area.bottom - 1 - textHeight) / 2
                                                                : area.bottom - textHeight - 2;
            box = rectOf(box.left(), top, box.left() + box.width(), area.bottom);
        }
    }
    // Only whole lines are shown; the last one shown ends in an ellipsis when text is left.
    const int fitting = std::max(0, box.height() / std::max(lineHeight, 1));
    m_painter.save();
    m_painter.setClipRect(box, Qt::IntersectClip);
    for (int i = 0; i < int(lines.size()) && i < fitting; ++i) {
        QString line = shown.mid(lines[size_t(i)].start, lines[size_t(i)].length);
        if (i == fitting - 1 && i + 1 < int(lines.size())) {
            line = memoCutLine(shown.mid(lines[size_t(i)].start), metrics, box.width());
        }
        m_painter.drawText(box.left(), box.top() + i * lineHeight + metrics.ascent(), line);
    }
    m_painter.restore();
}
