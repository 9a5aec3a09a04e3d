// The grid's window painting: the rows, the header and footer bands, the corner between
// the scroll bars and the frame.
#include "grid/GridHeaderPainter.h"
#include "grid/GridRowPainter.h"
#include "grid/XEditBrowse.h"

#include <QApplication>
#include <QPainter>
#include <qdrawutil.h>

namespace {

QRect toQRect(const GridRect &r)
{
    return QRect(r.left, r.top, r.width(), r.height());
}

}  // namespace

bool XEditBrowse::focusWithin() const
{
    const QWidget *focus = QApplication::focusWidget();
    // Any widget inside the grid, such as a cell editor, counts as having the focus.
    return focus && (focus == this || isAncestorOf(focus));
}

void XEditBrowse::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const GridBands b = bands();
    // The rows are painted first, then the corner, the header, the footer and the frame, so the
    // frame is drawn over everything else.
    PaintRows(painter, toQRect(b.client));
    // The corner between the two bars only has size when both bars show.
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
    // Styles 1 to 6 draw raised or sunken panels with Qt's drawing helpers, 7 draws a plain line
    // in the palette's dark colour, and any other value draws no frame.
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
    // The clip keeps the header painter inside its band.
    painter.setClipRect(band);
    // The fourth argument is true for the header band and false for the footer band.
    PaintHeaderFooter(*this, painter, band, !footer, nMarginWidth);
    painter.restore();
}

void XEditBrowse::PaintRows(QPainter &painter, const QRect &area)
{
    GridRowPainter(*this, painter).paint(area);
}
