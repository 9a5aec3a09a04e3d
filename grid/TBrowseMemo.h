#pragma once
// The cell editor of a memo column: several lines with a border over the edited row,
// nMemoLines lines high. Enter starts a new line; Tab and Shift+Tab move between the
// editors, Esc cancels the row. Line ends are stored as CR LF.
#include "common/Value.h"

#include <QPlainTextEdit>

class XEditBrowse;
class XEditBrwCol;

class TBrowseMemo : public QPlainTextEdit
{
public:
    TBrowseMemo(XEditBrowse *grid, XEditBrwCol *column);

    XEditBrowse *oGrid;
    XEditBrwCol *oColumn;

    Value xValue() const;
    void SetValue(const Value &value);
    // nMemoLines × the height of "M" in the editor's font + 6.
    int memoHeight() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
