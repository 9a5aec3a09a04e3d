/*
 * Draws the list box's rows itself when owner draw is on. SetOwnerDraw switches between this
 * delegate and a standard one. The delegate gives every row the same height, taken from
 * nItemHeight through scaled(). It works out the row's text and its selected or unselected palette
 * colours, lets OnDrawItem change them or draw the row itself, and then paints the row. AddItem
 * appends plain text.
 */
#include "forms/TListBox.h"

#include "common/Ansi.h"
#include "kit/Application.h"
#include "kit/Colour.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class OwnerDrawDelegate : public QStyledItemDelegate
{
public:
    OwnerDrawDelegate(TListBox *list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), scaled(m_list->nItemHeight)};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.row() < 0)
            return;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &palette = option.palette;
        std::string shown = fromQt(index.data().toString());
        int textColour = fromQColor(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
        int paneColour = fromQColor(selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
        // The handler gets the row counted from 1 and may edit shown, textColour and paneColour in
        // place; answering false skips all painting here.
        if (m_list->OnDrawItem && !m_list->OnDrawItem(m_list, index.row() + 1, shown, textColour, paneColour))
            return;
        // A negative pane colour leaves the background unfilled.
        if (paneColour >= 0)
            painter->fillRect(option.rect, toQColor(paneColour));
        // A negative text colour falls back to the palette's text colour.
        painter->setPen(toQColor(textColour >= 0 ? textColour : fromQColor(palette.color(QPalette::Text))));
        // The text is inset 4 pixels at the sides and 2 at top and bottom, and cut with an
        // ellipsis when wider than that.
        const QRect area = option.rect.adjusted(4, 2, -4, -2);
        const QString text = toQt(shown);
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(palette.color(QPalette::Text), 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }

private:
    TListBox *m_list;
};

}  // namespace

TListBox::TListBox(QWidget *parent) : QListWidget(parent) {}

void TListBox::SetOwnerDraw(bool on)
{
    m_ownerDraw = on;
    // Each call makes a fresh delegate parented to the list.
    setItemDelegate(on ? new OwnerDrawDelegate(this) : new QStyledItemDelegate(this));
    // Uniform item sizes match the fixed row height; doItemsLayout re-lays the rows so the new
    // height shows at once.
    setUniformItemSizes(on);
    doItemsLayout();
}

void TListBox::AddItem(const std::string &text)
{
    addItem(toQt(text));
}
