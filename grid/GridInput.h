#pragma once
// The grid window's keys, mouse and focus, turned into the model's steps. Keys the grid
// does not handle go on to the form's own key handling; the cursor follows the header's
// hit test (a splitter over a column edge that can be dragged).
#include <QObject>

class XEditBrowse;

class GridInput : public QObject
{
public:
    explicit GridInput(XEditBrowse &grid);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    XEditBrowse &m_grid;

    QPoint clientPoint(const QPointF &position) const;
    bool key(QEvent *event);
    void focusIn(QEvent *event);
    void focusOut();
};
