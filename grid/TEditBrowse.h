#pragma once
// The program's version of the grid, the class the forms create, and of its column.
#include "grid/XEditBrowse.h"

#include <QPointer>

class TBrowseEdit;
class TBrowseMemo;

class TEditBrowse : public XEditBrowse
{
public:
    explicit TEditBrowse(QWidget *parent = nullptr);

    // Whether the application draws through the desktop's theme (Qt always does).
    static bool lThemed;

    // The selection look the grid starts with: 3 when themed, else 1 (given to nSelStyle).
    int nStyle;
    // Colours of the group rows; -1: the grid's own.
    int nClrGroupText = -1;
    int nClrGroupPane = -1;
};

// Every grid makes its columns of this class.
class TEditBrwCol : public XEditBrwCol
{
public:
    using XEditBrwCol::XEditBrwCol;

    // A double click on the header edge fits the column to its contents.
    bool lAutoFit = true;
    // The column's texts are shown without their trailing blanks.
    bool lTrim = true;

    // The cell editor placed over the edited row and the editor of the filter bar
    // (TEditBrwCol.cpp); they live as long as the column.
    QPointer<TBrowseEdit> oEdit;
    QPointer<TBrowseMemo> oMemo;  // the cell editor of a memo column instead
    QPointer<TBrowseEdit> oFilter;
    void SetWidth(int width) override;
    void SetFilter(bool on) override;
    void SetReadonly(bool on) override;
    void SetVisible(bool on) override;
};
