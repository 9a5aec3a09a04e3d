/*
 * Paints the grid's header or footer band. PaintHeaderFooter makes a HeaderPainter for one band,
 * whose constructor picks a look: flat for the flat header style, themed for the default style
 * when the grid has a theme, classic otherwise. paint draws the margin cell, then either a plain
 * band when there are no columns or the cells laid out by headerLayout from the per-column records
 * of headerColumnOf, each with its face, caption and, in the header, sort mark, then the space
 * past the last column and the header's option button. Painter state is saved at the start and
 * restored at the end.
 */
#include "grid/GridHeaderPainter.h"

#include "common/Ansi.h"
#include "common/Transform.h"
#include "forms/TImageList.h"
#include "grid/HeaderFaces.h"
#include "grid/XEditBrowse.h"
#include "kit/Colour.h"

#include <QPainter>
#include <QStyle>

namespace {

enum class Look { Themed, Classic, Flat };

class HeaderPainter
{
public:
    // The flat pane and hot colours and the shadow colour are read once, when the painter is made.
    HeaderPainter(XEditBrowse &grid, QPainter &painter, bool header)
        : m_grid(grid), m_painter(painter), m_header(header),
          m_pane(toQColor(grid.nClrPaneHeader)), m_hot(toQColor(grid.nClrPaneHeaderHot)),
          m_shadow(grid.palette().color(QPalette::Mid))
    {
        if (grid.nHeaderStyle == GridModel::hsFLAT)
            m_look = Look::Flat;
        else if (grid.nHeaderStyle == GridModel::hsDEFAULT && grid.hTheme)
            m_look = Look::Themed;
        else
            m_look = Look::Classic;
    }

    void paint(const QRect &band, int marginWidth);

private:
    XEditBrowse &m_grid;
    QPainter &m_painter;
    bool m_header;
    Look m_look = Look::Classic;
    QColor m_pane, m_hot, m_shadow;

    void bandBackground(const QRect &r);
    void cellFace(const HeaderCell &cell, bool hot, bool pressed);
    void caption(const HeaderCell &cell, const XEditBrwCol &column, const GridRect &r, bool hot);
    void sortMark(int sort, const GridRect &r);
    void optionButton(int right, int top, int height);
    void triangle(const QPoint (&points)[3]);
};

// Fills the footer band and the footer's margin cell in the chosen look.
void HeaderPainter::bandBackground(const QRect &r)
{
    if (m_look == Look::Themed)
        drawThemedItem(m_painter, &m_grid, r, ItemState::Normal, true);
    else if (m_look == Look::Flat)
        m_painter.fillRect(r, m_pane);
    else
        m_painter.fillRect(r, m_grid.palette().color(QPalette::Button));
}

void HeaderPainter::triangle(const QPoint (&points)[3])
{
    // Save and restore keep the shadow pen and brush from carrying over to later drawing.
    m_painter.save();
    m_painter.setPen(m_shadow);
    m_painter.setBrush(m_shadow);
    m_painter.drawPolygon(points, 3);
    m_painter.restore();
}

void HeaderPainter::paint(const QRect &band, int marginWidth)
{
    int left = band.left();
    // Right and bottom are left plus width and top plus height, one past the band's last pixel.
    const int top = band.top(), right = band.left() + band.width(), bottom = band.top() + band.height();
    const int height = m_header ? m_grid.nHeaderHeight : m_grid.nFooterHeight;
    // The header takes its height from the band's top and the footer from its bottom; e.g. a band
    // at top 0 of height 200 with a footer height of 20 gives a footer from 180 to 200.
    const int bandTop = m_header ? top : bottom - height;
    const int bandBottom = m_header ? top + height : bottom;

    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setFont(m_grid.headerFont());
    m_painter.setBackgroundMode(Qt::TransparentMode);

    // The margin cell sits at the band's left, and column cells start after it.
    if (marginWidth > 0) {
        if (m_header) {
            const QRect cell = rectOf(left, bandTop, left + marginWidth, bandBottom);
            if (m_look == Look::Themed) {
                drawThemedItem(m_painter, &m_grid, cell, ItemState::Normal);
            } else if (m_look == Look::Flat) {
                m_painter.fillRect(cell, m_pane);
                drawFlatEdge(m_painter, &m_grid, cell);
            } else {
                drawClassicButton(m_painter, &m_grid, cell);
            }
        } else {
            // The footer's margin cell starts one pixel left of the band.
            const QRect cell = rectOf(left - 1, bandTop, left + marginWidth, bandBottom);
            bandBackground(cell);
            drawFlatEdge(m_painter, &m_grid, cell);
        }
        left += marginWidth;
    }

    // With no columns the whole band right of the margin is one face; the footer first gets a
    // one-pixel shadow line along its top.
    if (m_grid.aColumns.empty()) {
        int emptyTop = bandTop;
        if (!m_header) {
            m_painter.fillRect(rectOf(left, bandTop, right, bandTop + 1), m_shadow);
            ++emptyTop;
        }
        const QRect rest = rectOf(left, emptyTop, right, bandBottom);
        if (m_look == Look::Themed) {
            drawThemedItem(m_painter, &m_grid, rest, ItemState::Normal, true);
        } else if (m_look == Look::Flat) {
            m_painter.fillRect(rest, m_pane);
            drawFlatRightBottomEdge(m_painter, &m_grid, rest);
        } else {
            m_painter.fillRect(rest, m_grid.palette().color(QPalette::Button));
        }
    } else {
        HeaderLayoutInput input;
        for (const auto &column : m_grid.aColumns)
            input.columns.push_back(headerColumnOf(*column, m_header));
        input.fixedColumns = m_grid.nFixedColumns;
        input.firstCol = m_grid.nFirstCol;
        input.left = left;
        input.right = right;
        input.top = bandTop;
        input.height = bandBottom - bandTop;
        input.footer = !m_header;
        const HeaderLayout layout = headerLayout(input);
        // The footer gets its top shadow line and its background across the full width before any
        // cell is drawn over them.
        if (!m_header) {
            m_painter.fillRect(rectOf(left, bandTop, right, bandTop + 1), m_shadow);
            bandBackground(rectOf(left, bandTop + 1, right, bandBottom));
        }
        for (const HeaderCell &cell : layout.cells) {
            // Layout cells number columns from 1, hence the minus one.
            const XEditBrwCol &column = *m_grid.aColumns[size_t(cell.column - 1)];
            const bool hot = cell.column == m_grid.nColHot;
            // A column counts as pressed only while it is also the hot one.
            const bool pressed = hot && cell.column == m_grid.nColPressed;
            cellFace(cell, hot, pressed);
            GridRect r = cell.rect;
            // A pressed header cell that is not a span has its caption and sort mark moved one
            // pixel right and down, e.g. a cell at (10,0) to (80,20) is drawn at (11,1) to
            // (81,21).
            if (m_header && pressed && !cell.span)
                r = GridRect{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
            if (!cell.caption.empty())
                caption(cell, column, r, hot);
            if (m_header && column.nSort != 0)
                sortMark(column.nSort, r);
        }
        // The space past the last column is drawn only when it has positive width.
        if (layout.rest.right > layout.rest.left) {
            const QRect rest = rectOf(layout.rest.left, layout.rest.top, layout.rest.right, layout.rest.bottom);
            if (m_look == Look::Themed) {
                drawThemedItem(m_painter, &m_grid, rest, ItemState::Normal);
            } else if (m_look == Look::Flat) {
                m_painter.fillRect(rest, m_pane);
                drawFlatRightBottomEdge(m_painter, &m_grid, rest);
            } else {
                drawClassicButton(m_painter, &m_grid, rest);
            }
        }
    }
    // Drawn last, over the band's right end, from the band's top across the full header height.
    if (m_header && m_grid.lOptionButton)
        optionButton(right, top, height);
    m_painter.restore();
}

void HeaderPainter::cellFace(const HeaderCell &cell, bool hot, bool pressed)
{
    const QRect r = rectOf(cell.rect.left, cell.rect.top, cell.rect.right, cell.rect.bottom);
    // In the flat look only a non-span hot cell takes the hot colour.
    if (m_look == Look::Flat) {
        m_painter.fillRect(r, hot && !cell.span ? m_hot : m_pane);
        drawFlatRightBottomEdge(m_painter, &m_grid, r);
        return;
    }
    if (m_header && m_look == Look::Themed) {
        const ItemState state = cell.span || !hot ? ItemState::Normal : (pressed ? ItemState::Pressed : ItemState::Hot);
        drawThemedItem(m_painter, &m_grid, r, state);
        return;
    }
    if (m_header) {
        if (pressed && !cell.span) {
            m_painter.fillRect(r, m_grid.palette().color(QPalette::Button));
            drawFlatEdge(m_painter, &m_grid, r);
        } else {
            drawClassicButton(m_painter, &m_grid, r);
        }
        return;
    }
    // A footer cell in the themed or classic look gets only an edge, on a rectangle grown one
    // pixel left and up, since paint has already filled the background.
    drawFlatEdge(m_painter, &m_grid, r.adjusted(-1, -1, 0, 0));
}

void HeaderPainter::caption(const HeaderCell &cell, const XEditBrwCol &column, const GridRect &r, bool hot)
{
    const QString text = toQt(cell.caption);
    const QFontMetrics metrics(m_painter.font());
    const int width = metrics.horizontalAdvance(text);
    CaptionPlace place = CaptionPlace::Centre;
    // Only a cell showing its own column's text follows the column's alignment; right alignment
    // applies to footers only, and everything else is centred.
    if (cell.ownText) {
        if (column.nAlignment == XEditBrwCol::taLEFT)
            place = CaptionPlace::Left;
        else if (column.nAlignment == XEditBrwCol::taRIGHT && !m_header)
            place = CaptionPlace::RightOfFooter;
    }
    const int x = captionX(r.left, r.right, width, place);
    const int characterHeight = metrics.height();
    // Vertically centred, with the baseline at y plus the ascent; e.g. top 0, bottom 20 and a
    // character height of 14 give y = 3.
    const int y = (r.top + r.bottom - characterHeight) / 2;
    QColor colour = toQColor(column.nClrText);
    // A hot header caption takes the link colour only when the grid has no theme.
    if (m_header && hot && !cell.span && !m_grid.hTheme)
        colour = m_grid.palette().color(QPalette::Link);
    m_painter.save();
    // The caption is clipped two pixels short of the cell's right edge.
    m_painter.setClipRect(rectOf(r.left, r.top, r.right - 2, r.bottom), Qt::IntersectClip);
    m_painter.setPen(colour);
    m_painter.drawText(x, y + metrics.ascent(), text);
    m_painter.restore();
}

void HeaderPainter::sortMark(int sort, const GridRect &r)
{
    const int rc = r.right;
    const int ym = (r.top + r.bottom) / 2;
    // The mark spans 14 to 6 pixels left of the right edge and 4 pixels high; ascending points up
    // and any other non-zero sort points down.
    if (sort == XEditBrwCol::bsASCENDING) {
        const QPoint up[3] = {{rc - 14, ym + 2}, {rc - 10, ym - 2}, {rc - 6, ym + 2}};
        triangle(up);
    } else {
        const QPoint down[3] = {{rc - 14, ym - 2}, {rc - 10, ym + 2}, {rc - 6, ym - 2}};
        triangle(down);
    }
}

void HeaderPainter::optionButton(int right, int top, int height)
{
    // The button is as wide as the style's scroll bar, but never narrower than 18 pixels.
    const int width = optionButtonWidth(m_grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &m_grid));
    const int left = right - width;
    m_painter.fillRect(rectOf(left, top, left + 1, top + height), toQColor(systemColour(SystemColour::Light)));
    const QRect face = rectOf(left + 1, top, right, top + height);
    // Column number -2 stands for the option button in the grid's hot and pressed state.
    const bool hot = m_grid.nColHot == -2;
    const bool pressed = hot && m_grid.nColPressed == -2;
    if (m_look == Look::Themed) {
        drawThemedItem(m_painter, &m_grid, face, pressed ? ItemState::Pressed : (hot ? ItemState::Hot : ItemState::Normal));
    } else if (m_look == Look::Flat) {
        m_painter.fillRect(face, hot ? m_hot : m_pane);
        drawFlatRightBottomEdge(m_painter, &m_grid, face);
    } else if (pressed) {
        m_painter.fillRect(face, m_grid.palette().color(QPalette::Button));
        drawFlatEdge(m_painter, &m_grid, face);
    } else {
        drawClassicButton(m_painter, &m_grid, face);
    }
    const int faceLeft = left + 1;
    const TImageList *images = m_grid.oOptionBitmap.get();
    if (images && !images->aBitmaps.empty()) {
        // Image 0 is normal, 1 hot, 2 pressed and 3 disabled, clamped to the last image present;
        // e.g. with two bitmaps a disabled grid draws image 1.
        size_t image = 0;
        if (!m_grid.isEnabled())
            image = 3;
        else if (m_grid.nColPressed == -2)
            image = 2;
        else if (hot)
            image = 1;
        image = std::min(image, images->aBitmaps.size() - 1);
        const QPixmap &pixmap = images->aBitmaps[image].second;
        m_painter.drawPixmap((faceLeft + right - pixmap.width()) / 2, top + (height - pixmap.height()) / 2, pixmap);
        return;
    }
    // Without images, a down triangle 8 pixels wide and 4 high is drawn at the face's centre.
    const int cx = (faceLeft + right) / 2;
    const int ym = top + height / 2;
    const QPoint down[3] = {{cx - 4, ym - 2}, {cx, ym + 2}, {cx + 4, ym - 2}};
    triangle(down);
}

}  // namespace

// The header reads the column's title and the footer its footer. Text gives one line; a list gives
// at most its first 8 elements, with non-text elements as empty lines; any other value that is not
// nil gives one line through the column's picture; nil gives no lines.
HeaderColumn headerColumnOf(const XEditBrwCol &column, bool header)
{
    HeaderColumn record;
    const Value &value = header ? column.cTitle : column.cFooter;
    if (value.isText()) {
        record.lines.push_back(value.text());
    } else if (value.isList()) {
        record.isList = true;
        const size_t count = std::min<size_t>(value.size(), 8);
        for (size_t i = 0; i < count; ++i) {
            const Value element = value.at(i);
            record.lines.push_back(element.isText() ? element.text() : std::string());
        }
    } else if (!value.isNil()) {
        record.lines.push_back(Transform(value, column.cPicture));
    }
    record.visible = column.lVisible;
    record.width = column.nWidth;
    return record;
}

int optionButtonWidth(int scrollBarWidth)
{
    return std::max(scrollBarWidth, 18);
}

void PaintHeaderFooter(XEditBrowse &grid, QPainter &painter, const QRect &band, bool header, int marginWidth)
{
    // A fresh painter for each call; nothing carries over between bands.
    HeaderPainter(grid, painter, header).paint(band, marginWidth);
}
