/*
 * Draws one card per row of aData down a vertically scrolled area and fills each card's items from
 * that row's columns. It turns mouse, wheel and key input into scrolling and a current card. Card
 * height and margin are kept in design units and scaled to pixels. cardRect, CardAt,
 * updateScrollBar and paintEvent all use the same pitch of card height plus margin, so changing
 * that formula in one place misplaces hits, painting or the scroll range. Data, height and margin
 * changes go through Refresh, which recomputes the scroll range and repaints.
 */
#include "kit/TCardList.h"

#include "kit/Application.h"
#include "kit/Colour.h"
#include "kit/TextAlign.h"
#include "kit/VirtualKeys.h"
#include "kit/WidgetText.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

TCardList::TCardList(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    // Pushes the default step to the scroll bar's single step, with the same floor of 1 unit that
    // later calls get.
    setScrollStep(m_scrollStep);
}

void TCardList::setData(Rows rows)
{
    aData = std::move(rows);
    // Keeps the current card inside the new rows. For example, index 5 with 3 new rows becomes 3,
    // and empty data makes it 0. OnCardChange is not raised here.
    if (m_index > int(aData.size()))
        m_index = int(aData.size());
    Refresh();
}

void TCardList::setIndex(int row)
{
    // With empty data the range is 0..0, so any row becomes 0 (no current card).
    row = std::clamp(row, 0, int(aData.size()));
    const bool changed = row != m_index;
    m_index = row;
    // Row 0 has no card, so there is nothing to scroll into view.
    if (row > 0) {
        const QRect card = cardRect(row);
        QScrollBar *bar = verticalScrollBar();
        const int margin = scaled(m_cardMargin);
        // Scrolls so the card ends one margin inside the viewport. For example, a card top of -30
        // with a margin of 4 lowers the scroll value by 34.
        if (card.top() < 0)
            bar->setValue(bar->value() + card.top() - margin);
        else if (card.bottom() > viewport()->height())
            bar->setValue(bar->value() + card.bottom() - viewport()->height() + margin);
    }
    viewport()->update();
    // Raised only when the row really changed, after the repaint has been requested, so a handler
    // already sees the new nIndex.
    if (changed && OnCardChange)
        OnCardChange(this, m_index);
}

// One item layout is shared by every card. The returned number is the item's 1-based position,
// which setItemVisible and item() expect.
int TCardList::AddItem(int column, int left, int top, int width, int height, int alignment)
{
    CardItem item;
    item.nColumn = column;
    item.bounds = QRect(left, top, width, height);
    item.nAlignment = alignment;
    m_items.push_back(item);
    viewport()->update();
    return int(m_items.size());
}

void TCardList::setItemVisible(int number, bool visible)
{
    // at() throws std::out_of_range for a number outside 1..itemCount.
    m_items.at(number - 1).lVisible = visible;
    viewport()->update();
}

void TCardList::setCardHeight(int units)
{
    m_cardHeight = units;
    Refresh();
}

void TCardList::setCardMargin(int units)
{
    m_cardMargin = units;
    Refresh();
}

void TCardList::setScrollStep(int units)
{
    // Floors the step at 1 unit so wheel and arrow scrolling always move.
    m_scrollStep = std::max(1, units);
    verticalScrollBar()->setSingleStep(scaled(m_scrollStep));
}

void TCardList::Refresh()
{
    // With a background of its own the list paints every pixel: nothing behind it is drawn first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, nClrBack >= 0);
    updateScrollBar();
    viewport()->update();
}

void TCardList::updateScrollBar()
{
    const int margin = scaled(m_cardMargin);
    // Each card takes its height plus a margin above it, and one more margin closes the list. For
    // example, 3 rows, height 60 and margin 4 at scale 1 give 3*64+4 = 196.
    const int total = int(aData.size()) * (scaled(m_cardHeight) + margin) + margin;
    QScrollBar *bar = verticalScrollBar();
    // maximumViewportSize ignores the scroll bars, so the range does not depend on whether the bar
    // is shown. With a viewport of 150, the range above becomes 0..46.
    const int visible = maximumViewportSize().height();
    bar->setRange(0, std::max(0, total - visible));
    bar->setPageStep(visible);
    bar->setSingleStep(scaled(m_scrollStep));
}

QRect TCardList::cardRect(int row) const
{
    const int margin = scaled(m_cardMargin);
    const int height = scaled(m_cardHeight);
    // Row 1 starts one margin down, and each later row adds one pitch. For example, with no
    // scroll, row 3 starts at 4+2*64 = 132 at scale 1.
    const int top = margin + (row - 1) * (height + margin) - verticalScrollBar()->value();
    // The card spans the viewport width minus a margin on each side.
    return QRect(margin, top, viewport()->width() - 2 * margin, height);
}

int TCardList::CardAt(const QPoint &point) const
{
    const int margin = scaled(m_cardMargin);
    const int pitch = scaled(m_cardHeight) + margin;
    // Converts to content coordinates measured from the first card's top edge.
    const int y = point.y() + verticalScrollBar()->value() - margin;
    if (y < 0 || pitch <= 0)
        return 0;
    // For example, with pitch 64, margin 4 and no scroll, y=70 gives 66, which is row 2 with
    // offset 2, a hit. y=64 gives 60, which is row 1 with offset 60, inside the gap, so 0.
    const int row = y / pitch + 1;
    if (row > int(aData.size()) || y % pitch >= scaled(m_cardHeight))
        return 0;
    if (point.x() < margin || point.x() >= viewport()->width() - margin)
        return 0;
    return row;
}

QRect TCardList::itemRect(const CardItem &item, const QRect &card) const
{
    const int left = card.left() + scaled(item.bounds.left());
    const int top = card.top() + scaled(item.bounds.top());
    // A width of 0 runs to the card's right edge. The +1 is needed because QRect::right() is
    // left+width-1. Height works the same way.
    const int width = item.bounds.width() > 0 ? scaled(item.bounds.width()) : card.right() + 1 - left;
    const int height = item.bounds.height() > 0 ? scaled(item.bounds.height()) : card.bottom() + 1 - top;
    return QRect(left, top, width, height);
}

void TCardList::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    // Without a background colour nothing is filled here, matching the opaque-paint attribute that
    // Refresh sets only for nClrBack >= 0.
    if (nClrBack >= 0)
        painter.fillRect(viewport()->rect(), toQColor(nClrBack));
    // Text is inset 4 design units from each side of its item.
    const int padding = scaled(4);
    // Only the rows whose cards reach into the viewport.
    const int pitch = std::max(1, scaled(m_cardHeight) + scaled(m_cardMargin));
    const int top = std::max(0, verticalScrollBar()->value() - scaled(m_cardMargin));
    // top/pitch can start one row before the first visible card, never after it. Rows that are
    // still off-screen are dropped by the check below.
    const int firstRow = std::max(1, top / pitch);
    // The +2 covers the partly shown cards at the bottom. For example, top 196 and a height of 150
    // give 346/64+2 = 7, capped to the row count.
    const int lastRow = std::min(int(aData.size()), (top + viewport()->height()) / pitch + 2);
    for (int row = firstRow; row <= lastRow; ++row) {
        const QRect card = cardRect(row);
        if (card.bottom() < 0 || card.top() > viewport()->height())
            continue;
        // The active colour wins over the hot colour, which wins over the pane colour. A colour of
        // -1 falls through to the next one.
        int cardColour = nClrPane;
        if (row == m_index && nClrActive >= 0)
            cardColour = nClrActive;
        else if (row == m_hot && nClrHot >= 0)
            cardColour = nClrHot;
        painter.fillRect(card, toQColor(cardColour));
        for (int number = 1; number <= int(m_items.size()); ++number) {
            const CardItem &item = m_items[number - 1];
            if (!item.lVisible)
                continue;
            // A column below 1 or past the row's end shows as an empty value instead of indexing
            // out of range.
            const Value cell = item.nColumn >= 1 && item.nColumn <= int(aData[row - 1].size())
                                   ? aData[row - 1][item.nColumn - 1]
                                   : Value();
            std::string shown = cell.isNil() ? std::string() : cell.toString();
            int textColour = nClrText;
            int paneColour = cardColour;
            const QRect area = itemRect(item, card);
            // The handler may change the text and both colours. If it returns false the item is
            // skipped, leaving only the card's background under it.
            if (OnCardPaint && !OnCardPaint(this, number, shown, textColour, paneColour, row))
                continue;
            // An item pane is filled only when the handler chose a different, non-negative colour.
            if (paneColour != cardColour && paneColour >= 0)
                painter.fillRect(area, toQColor(paneColour));
            painter.setFont(item.font ? *item.font : font());
            // A negative text colour is drawn as colour 0.
            painter.setPen(toQColor(textColour < 0 ? 0 : textColour));
            const QString text = widgetText(shown);
            const QRect textArea = area.adjusted(padding, 0, -padding, 0);
            const Qt::Alignment alignment = toQtAlignment(item.nAlignment);
            // Text with line breaks is drawn as given. Single-line text is cut with an ellipsis on
            // the right to fit the padded width.
            if (text.contains('\n'))
                painter.drawText(textArea, int(alignment), text);
            else
                painter.drawText(textArea, int(alignment) | Qt::TextSingleLine,
                                 painter.fontMetrics().elidedText(text, Qt::ElideRight, textArea.width()));
        }
    }
}

void TCardList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The visible height changed, so the scroll range and page step must follow.
    updateScrollBar();
}

void TCardList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    // A press only records state. Choosing a card waits for the release, so that a drag can cancel
    // it.
    m_pressed = true;
    m_dragging = false;
    m_pressPoint = event->position().toPoint();
    // The scroll value at the press is the base that drag offsets are measured from.
    m_pressScroll = verticalScrollBar()->value();
    setFocus(Qt::MouseFocusReason);
}

void TCardList::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (m_pressed) {
        // A finger dragging over the list scrolls it instead of choosing a card.
        if (!m_dragging && std::abs(point.y() - m_pressPoint.y()) > scaled(8))
            m_dragging = true;
        // The content follows the pointer. For example, moving 50 px down from the press point
        // sets the scroll value to the press value minus 50.
        if (m_dragging)
            verticalScrollBar()->setValue(m_pressScroll - (point.y() - m_pressPoint.y()));
    }
    // The hot card is cleared while dragging so no card lights up under a moving finger.
    const int hot = m_dragging ? 0 : CardAt(point);
    if (hot != m_hot) {
        m_hot = hot;
        viewport()->update();
    }
}

void TCardList::mouseReleaseEvent(QMouseEvent *event)
{
    // A release without a matching left press inside the list goes to the base class.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    m_pressed = false;
    // A drag ends without choosing a card.
    if (m_dragging) {
        m_dragging = false;
        return;
    }
    // The card under the release point, not the press point, is chosen. setIndex runs before
    // OnCardClick, so OnCardChange comes first.
    const int row = CardAt(event->position().toPoint());
    if (row > 0) {
        setIndex(row);
        if (OnCardClick)
            OnCardClick(this, row);
    }
}

void TCardList::leaveEvent(QEvent *event)
{
    m_hot = 0;
    viewport()->update();
    QAbstractScrollArea::leaveEvent(event);
}

void TCardList::wheelEvent(QWheelEvent *event)
{
    // angleDelta counts 120 per wheel notch. Integer division makes deltas smaller than one notch
    // scroll nothing.
    const int steps = event->angleDelta().y() / 120;
    verticalScrollBar()->setValue(verticalScrollBar()->value() - steps * scaled(m_scrollStep));
    // Accepted so the wheel event is not passed on to the parent.
    event->accept();
}

void TCardList::keyPressEvent(QKeyEvent *event)
{
    switch (vkOf(event)) {
    // From no current card (0), Up goes to row 1. With empty data, setIndex clamps the result back
    // to 0.
    case Vk::Up: setIndex(std::max(1, m_index - 1)); break;
    case Vk::Down: setIndex(std::min(int(aData.size()), m_index + 1)); break;
    // Home selects the first row, or none when there are no rows.
    case Vk::Home: setIndex(aData.empty() ? 0 : 1); break;
    case Vk::End: setIndex(int(aData.size())); break;
    case Vk::Prior: verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Vk::Next: verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    // Other keys go to the base class and are not accepted here.
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

void TCardList::contextMenuEvent(QContextMenuEvent *event)
{
    // Without a handler the event is dropped rather than passed to the base class.
    if (OnContextMenu)
        OnContextMenu(this, event->pos());
}
