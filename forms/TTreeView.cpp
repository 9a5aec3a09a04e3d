/*
 * The tree recolours the selected item while it lacks the focus by adjusting each item's style
 * option. It also answers what lies under a viewport point. HitTestCode first reports the sides
 * outside the viewport, then finds the row, and then decides from the indentation, button, icon
 * and text rectangles laid out by the style.
 */
#include "forms/TTreeView.h"

#include <QHeaderView>
#include <QStyleOptionViewItem>

TTreeView::TTreeView(QWidget *parent) : QTreeWidget(parent) {}

void TTreeView::setInactiveColour(int colour)
{
    m_inactiveColour = colour;
    // Repainting the viewport makes the new colour show at once instead of at the next paint.
    viewport()->update();
}

void TTreeView::initViewItemOption(QStyleOptionViewItem *option) const
{
    QTreeWidget::initViewItemOption(option);
    // With the focus, or with a colour of -1, the style's own highlight is used.
    if (m_inactiveColour < 0 || hasFocus())
        return;
    const QColor pane = toQColor(m_inactiveColour);
    // Both groups are set, so the colour holds whether or not the window is active. The selected
    // text keeps the normal text colour so it stays readable on the chosen pane.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        option->palette.setColor(group, QPalette::Highlight, pane);
        option->palette.setColor(group, QPalette::HighlightedText, option->palette.color(group, QPalette::Text));
    }
}

int TTreeView::HitTestCode(int x, int y, QTreeWidgetItem *&item) const
{
    item = nullptr;
    const QRect area = viewport()->rect();
    int outside = 0;
    // The sides are tested separately and OR-ed. A point above and to the left answers
    // htABOVE|htTOLEFT, 0x900. bottom() and right() are the last pixels inside the viewport.
    if (y < area.top())
        outside |= htABOVE;
    else if (y > area.bottom())
        outside |= htBELOW;
    if (x < area.left())
        outside |= htTOLEFT;
    else if (x > area.right())
        outside |= htTORIGHT;
    if (outside)
        return outside;

    // The line under the point, whatever column x falls in.
    const QModelIndex line = indexAt(QPoint(header()->sectionViewportPosition(0) + indentation() / 2, y));
    // If the probe in the first indentation step finds no row, the point itself is tried.
    const QModelIndex index = line.isValid() ? line : indexAt(QPoint(x, y));
    // The item is always column 0 of the row, whatever column was hit.
    item = itemFromIndex(index.sibling(index.row(), 0));
    if (!item)
        return htNOWHERE;

    const QRect cell = visualRect(indexFromItem(item, 0));
    if (x < cell.left()) {
        // The last indentation step before the item holds its expand/collapse button.
        const bool hasButton = item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
        // Left of the cell, only the last indentation step counts as the button. With an
        // indentation of 20 and a cell left of 40, x from 20 to 39 is the button and x below 20 is
        // the indent. Items without a button answer indent throughout.
        return hasButton && x >= cell.left() - indentation() ? htONITEMBUTTON : htONITEMINDENT;
    }
    // The icon and text places as the style lays the item out; the label ends with its text.
    QStyleOptionViewItem option;
    // The option is built as for painting, including the inactive colours, so the style computes
    // the same text rectangle it draws.
    initViewItemOption(&option);
    option.rect = cell;
    option.text = item->text(0);
    option.features |= QStyleOptionViewItem::HasDisplay;
    const bool hasIcon = !item->icon(0).isNull();
    if (hasIcon) {
        option.icon = item->icon(0);
        option.features |= QStyleOptionViewItem::HasDecoration;
    }
    const QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    if (x < text.left())
        return hasIcon ? htONITEMICON : htONITEMLABEL;
    const int textMargin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // The label ends a margin on each side past the text's width. For example, with a focus margin
    // of 2 the margin is 3, so text starting at 60 and 50 pixels wide ends the label at 116.
    // Points beyond it are htONITEMRIGHT.
    const int labelRight = text.left() + 2 * textMargin + option.fontMetrics.horizontalAdvance(option.text);
    return x < labelRight ? htONITEMLABEL : htONITEMRIGHT;
}
