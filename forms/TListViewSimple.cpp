/*
 * A header-less, single-selection, multi-column list built on a tree widget without root
 * decoration. SetItems clears it and fills it from a list Value. Each row is either a list with
 * one value per column, or a single value that goes in column 0. aItems reads every row back as a
 * list of strings. lFullRowSelect decides whether a selected row shows its highlight across all
 * columns or in the first only; both the delegate and paintEvent read it. Clicks and double-clicks
 * on blank space are ignored.
 */
#include "forms/TListViewSimple.h"

#include "common/Ansi.h"
#include "common/TextProcs.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

// Paints the later columns of a selected row unselected when the list highlights the first
// column only.
class RowSelectDelegate : public QStyledItemDelegate
{
public:
    explicit RowSelectDelegate(XListViewSimple *list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem shown(option);
        // Rows are selected whole, so the later columns carry the selected state too; clearing it
        // here paints them as unselected.
        if (!m_list->lFullRowSelect && index.column() > 0)
            shown.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, shown, index);
    }

private:
    XListViewSimple *m_list;
};

}  // namespace

XListViewSimple::XListViewSimple(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setItemDelegate(new RowSelectDelegate(this));
    setColumnCount(0);
    header()->setStretchLastSection(false);
}

List XListViewSimple::SetItems(const Value &rows)
{
    clear();
    // A Value that is not a list leaves the view empty.
    if (auto list = rows.list())
        for (const Value &row : *list)
            AddItem(row);
    // Answers the content as read back. For example, rows {{"a","b"},"c"} give
    // {{"a","b"},{"c",""}}, since the second row has no text in column 1.
    return aItems();
}

void XListViewSimple::paintEvent(QPaintEvent *event)
{
    // Applied before every paint, so a change to lFullRowSelect shows on the next repaint.
    setAllColumnsShowFocus(lFullRowSelect);
    QTreeWidget::paintEvent(event);
}

QTreeWidgetItem *XListViewSimple::AddItem(const Value &row)
{
    const size_t values = row.isList() ? row.size() : 1;
    // The column count only grows here, to fit the widest row so far.
    if (int(values) > columnCount())
        setColumnCount(int(values));
    auto *item = new QTreeWidgetItem(this);
    if (row.isList()) {
        for (size_t i = 0; i < values; ++i)
            item->setText(int(i), toQt(TOSTR(row.at(i))));
    } else {
        item->setText(0, toQt(TOSTR(row)));
    }
    // Every add re-fits all columns to their current contents.
    for (int c = 0; c < columnCount(); ++c)
        resizeColumnToContents(c);
    return item;
}

List XListViewSimple::aItems() const
{
    List rows;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        List row;
        for (int c = 0; c < columnCount(); ++c)
            row.push_back(fromQt(topLevelItem(i)->text(c)));
        // Each row is wrapped as a shared List, so it nests inside the outer list as one value.
        rows.emplace_back(std::make_shared<List>(std::move(row)));
    }
    return rows;
}

void XListViewSimple::mousePressEvent(QMouseEvent *event)
{
    // A press on blank space is dropped, so it neither clears nor changes the selection.
    if (!itemAt(event->position().toPoint()))
        return;
    QTreeWidget::mousePressEvent(event);
}

void XListViewSimple::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Double-clicks on blank space are dropped in the same way.
    if (!itemAt(event->position().toPoint()))
        return;
    QTreeWidget::mouseDoubleClickEvent(event);
}
