/*
 * Fills a list window under a cell editor with the editor's item texts and passes the chosen item
 * number back to it. Item numbers start at 1: itemOfValue gives the current one and ChooseItem
 * takes the chosen one, while the list's rows start at 0. dropListSize works out the list's width,
 * its height and whether it needs a scroll bar, and placeDropWindow positions the window. While
 * the window is open, the editor's lDropped and oDrop point to it, and the destructor clears them.
 */
#include "grid/TDropList.h"

#include "common/Ansi.h"
#include "grid/DropWindow.h"
#include "grid/TBrowseEdit.h"
#include "grid/core/DropPlacement.h"
#include "grid/core/XEditBrwCol.h"
#include "kit/VirtualKeys.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QStyle>

TDropList::TDropList(TBrowseEdit *edit) : oEdit(edit), oLB(new QListWidget(this))
{
    makeDropWindow(this);
    edit->lDropped = true;
    edit->oDrop = this;

    oLB->setFrameShape(QFrame::NoFrame);
    oLB->setFont(edit->font());
    oLB->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // widest is the widest item text in the list's font, used to size the list.
    int widest = 0;
    const QFontMetrics metrics(oLB->font());
    for (const std::string &text : edit->itemTexts()) {
        oLB->addItem(toQt(text));
        widest = std::max(widest, metrics.horizontalAdvance(toQt(text)));
    }
    const int selected = edit->itemOfValue();
    // Item 3 selects row 2; 0 or a negative value selects row 0.
    oLB->setCurrentRow(std::max(selected, 1) - 1);

    // An empty list still gets a row height from the font, so its height is not zero.
    const int itemHeight = oLB->count() > 0 ? oLB->sizeHintForRow(0) : metrics.height();
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, oLB);
    const DropListSize size = dropListSize(edit->width(), itemHeight, oLB->count(), widest, barWidth);
    oLB->setVerticalScrollBarPolicy(size.scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    oLB->setGeometry(1, 1, size.listWidth, size.listHeight);

    QPoint corner(-1, edit->height() + 1);
    // A right-aligned column's list grows to the left.
    if (edit->oColumn && edit->oColumn->nAlignment == XEditBrwCol::taRIGHT)
        corner.rx() -= size.widened;
    const QSize windowSize(size.listWidth + 2, size.listHeight + 2);
    // The last argument is the room needed below the editor: its height, the window's height and 4
    // more pixels.
    setGeometry(placeDropWindow(edit, corner, windowSize, edit->height() + windowSize.height() + 4));

    oLB->installEventFilter(this);
    connect(oLB, &QListWidget::itemClicked, this, [this] { Ok(); });
    show();
    oLB->setFocus(Qt::PopupFocusReason);
}

TDropList::~TDropList()
{
    if (oEdit) {
        oEdit->lDropped = false;
        oEdit->oDrop = nullptr;
        oEdit->update();
    }
}

void TDropList::Ok()
{
    // With no current row, currentRow() is -1, so ChooseItem receives 0.
    if (oEdit)
        oEdit->ChooseItem(oLB->currentRow() + 1);
    close();
}

bool TDropList::eventFilter(QObject *watched, QEvent *event)
{
    // Only keys sent to the list itself are handled; any other event goes to the base filter.
    if (watched == oLB && event->type() == QEvent::KeyPress) {
        const int vk = vkOf(static_cast<QKeyEvent *>(event));
        if (vk == Vk::Return) {
            Ok();
            return true;
        }
        if (vk == Vk::F4 || vk == Vk::Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
