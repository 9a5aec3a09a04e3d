// The grid's plain painting: frame, header and footer bands, and the rows as text.
#include "grid/XEditBrowse.h"

#include "common/Ansi.h"
#include "common/Transform.h"
#include "kit/Colour.h"

#include <QPainter>
#include <qdrawutil.h>

namespace {

QRect toQRect(const GridRect &r)
{
    return QRect(r.left, r.top, r.width(), r.height());
}

std::string trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string shownText(const Value &value, const XEditBrwCol &column)
{
    if (value.isNil())
        return {};
    if (!column.cPicture.empty())
        return trimmed(Transform(value, column.cPicture));
    return trimmed(displayText(value));
}

Qt::Alignment alignmentOf(const XEditBrwCol &column)
{
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (column.nAlignment == XEditBrwCol::taRIGHT)
        horizontal = Qt::AlignRight;
    else if (column.nAlignment == XEditBrwCol::taCENTER)
        horizontal = Qt::AlignHCenter;
    Qt::Alignment vertical = Qt::AlignVCenter;
    if (column.nVAlignment == XEditBrwCol::vaTOP)
        vertical = Qt::AlignTop;
    else if (column.nVAlignment == XEditBrwCol::vaBOTTOM)
        vertical = Qt::AlignBottom;
    return horizontal | vertical;
}

}  // namespace

void XEditBrowse::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const GridBands b = bands();
    PaintRows(painter, toQRect(b.client));
    if (b.corner.width() > 0 && b.corner.height() > 0)
        painter.fillRect(toQRect(b.corner), palette().button());
    if (b.header.height() > 0)
        PaintHeaderBand(painter, toQRect(b.header), false);
    if (b.footer.height() > 0)
        PaintHeaderBand(painter, toQRect(b.footer), true);
    PaintFrame(painter);
}

void XEditBrowse::PaintFrame(QPainter &painter)
{
    const QRect all = rect();
    switch (nBorderStyle) {
    case 1:
        qDrawShadePanel(&painter, all, palette(), false, 1);
        break;
    case 2:
        qDrawShadePanel(&painter, all, palette(), true, 1);
        break;
    case 3:
        qDrawWinPanel(&painter, all, palette(), false);
        break;
    case 4:
        qDrawWinPanel(&painter, all, palette(), true);
        break;
    case 5:
        qDrawShadeRect(&painter, all, palette(), false, 1, 0);
        break;
    case 6:
        qDrawShadeRect(&painter, all, palette(), true, 1, 0);
        break;
    case 7:
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(all.adjusted(0, 0, -1, -1));
        break;
    default:
        break;
    }
}

void XEditBrowse::PaintHeaderBand(QPainter &painter, const QRect &band, bool footer)
{
    painter.save();
    painter.setClipRect(band);
    painter.fillRect(band, toQColor(nClrPaneHeader));
    painter.setFont(headerFont());
    const QColor line = palette().color(QPalette::Mid);
    const int left = band.left();
    if (nMarginWidth > 0) {
        painter.setPen(line);
        painter.drawLine(left + nMarginWidth - 1, band.top(), left + nMarginWidth - 1, band.bottom());
    }
    const int lines = footer ? 1 : std::max(nHeaderLines, 1);
    for (const ColumnPlace &place : columnPlaces(columnExtents(), nFixedColumns, nFirstCol, nMarginWidth)) {
        if (place.x < nMarginWidth && isScrolledOut(place.column, nFixedColumns, nFirstCol))
            continue;
        const XEditBrwCol &column = *aColumns[size_t(place.column - 1)];
        const QRect cell(left + place.x, band.top(), place.width, band.height());
        painter.setPen(line);
        painter.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
        painter.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
        painter.setPen(palette().color(QPalette::ButtonText));
        const QRect text = cell.adjusted(3, 0, -4, 0);
        if (footer) {
            painter.drawText(text, int(alignmentOf(column) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                             toQt(column.cFooter));
            continue;
        }
        const int lineHeight = band.height() / lines;
        const int first = lines - column.TitleLines();
        for (int i = 0; i < column.TitleLines(); ++i) {
            const std::string title = column.cTitle.isList() ? column.cTitle.at(size_t(i)).text() : column.cTitle.text();
            painter.drawText(QRect(text.left(), band.top() + (first + i) * lineHeight, text.width(), lineHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, toQt(title));
        }
    }
    if (lOptionButton && !footer) {
        const QRect button(band.right() - 17, band.top(), 18, band.height());
        painter.fillRect(button, palette().button());
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(button, Qt::AlignCenter, QStringLiteral("\u2026"));
    }
    painter.restore();
}

void XEditBrowse::PaintRows(QPainter &painter, const QRect &area)
{
    painter.save();
    painter.setClipRect(area);
    painter.fillRect(area, toQColor(nClrPane));
    const auto places = columnPlaces(columnExtents(), nFixedColumns, nFirstCol, nMarginWidth);
    const QColor lineColour = palette().color(QPalette::Midlight);
    const int firstLine = lFilterBar ? 1 : 0;
    const bool focused = hasFocus();
    for (long line = 0; line <= nRowCount; ++line) {
        const ViewPos row = nFirstRow + line;
        if (row > lastView())
            break;
        const QRect band(area.left(), area.top() + int(line + firstLine) * nRowHeight, area.width(), nRowHeight);
        const bool current = row >= FnRow && row < FnRow + nSelectionHeight;
        QColor text = palette().color(QPalette::Text);
        if (current && nSelMode != smNONE) {
            painter.fillRect(band.adjusted(nMarginWidth, 0, 0, 0), toQColor(focused ? nClrSelFocusPane : nClrSelPane));
            text = toQColor(focused ? nClrSelFocusText : nClrSelText);
            if (focused)
                text = palette().color(QPalette::HighlightedText);
        }
        if (nMarginWidth > 0) {
            painter.fillRect(QRect(band.left(), band.top(), nMarginWidth, band.height()), toQColor(nClrPaneHeader));
            if (current && lRecordSelector) {
                const int cx = band.left() + nMarginWidth / 2, cy = band.center().y();
                const QPoint marker[] = {{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}};
                painter.setBrush(palette().color(QPalette::Text));
                painter.setPen(Qt::NoPen);
                painter.drawPolygon(marker, 3);
                painter.setBrush(Qt::NoBrush);
            }
        }
        painter.setPen(text);
        if (isArraySource() && !RowAt(View2Row(row)).isList()) {
            // A group row is shown across the row, its level's control character left out.
            const Value data = RowAt(View2Row(row));
            std::string caption = data.text();
            int indent = 0;
            if (isTreeMode()) {
                const TreeState *state = tree.state(View2Row(row));
                const int level = state && state->isNode() ? state->level : 1;
                indent = level * std::max(nTreeViewIndent, 12);
                if (!caption.empty() && static_cast<unsigned char>(caption[0]) < 32)
                    caption.erase(0, 1);
                if (state && state->isNode())
                    caption = (state->expanded ? "- " : "+ ") + caption;
            }
            QFont bold = painter.font();
            bold.setBold(true);
            painter.save();
            painter.setFont(bold);
            painter.drawText(band.adjusted(nMarginWidth + 3 + indent, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             toQt(caption));
            painter.restore();
        } else {
            int indent = 0;
            if (isTreeMode())
                indent = std::max(nTreeViewIndent, 12) * 2;
            bool firstShown = true;
            for (const ColumnPlace &place : places) {
                if (isScrolledOut(place.column, nFixedColumns, nFirstCol))
                    continue;
                const XEditBrwCol &column = *aColumns[size_t(place.column - 1)];
                QRect cell(band.left() + place.x, band.top(), place.width, band.height());
                QRect textRect = cell.adjusted(3 + (firstShown ? indent : 0), 0, -4, 0);
                firstShown = false;
                if (column.nClrPane != -1 && !current)
                    painter.fillRect(cell, toQColor(column.nClrPane));
                painter.drawText(textRect, int(alignmentOf(column)), toQt(shownText(CellValue(row, place.column), column)));
                if (lColLines) {
                    painter.save();
                    painter.setPen(lineColour);
                    painter.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
                    painter.restore();
                }
            }
        }
        if (lRowLines) {
            painter.save();
            painter.setPen(lineColour);
            painter.drawLine(band.left() + nMarginWidth, band.bottom(), band.right(), band.bottom());
            painter.restore();
        }
    }
    painter.restore();
}
