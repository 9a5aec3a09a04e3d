#pragma once
// A list of rows of texts for dialogs: a report-style list without column headers, single
// selection, whole rows highlighted, the columns made as the rows need them. The first
// value of a row is the item's text, the others its later columns.
#include "common/Value.h"

#include <QTreeWidget>

class XListViewSimple : public QTreeWidget
{
public:
    explicit XListViewSimple(QWidget *parent = nullptr);

    // The whole row is highlighted; false highlights the first column only. Read when the
    // list is painted, so a change shows at once.
    bool lFullRowSelect = true;
    int nView = 4;  // details

    // Replaces the items by the rows; answers the item list.
    List SetItems(const Value &rows);
    // Appends one row, adding columns while the row has more values than the list has.
    QTreeWidgetItem *AddItem(const Value &row);
    List aItems() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    // A click on empty space keeps the current selection.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

class TListViewSimple : public XListViewSimple
{
public:
    using XListViewSimple::XListViewSimple;
};
