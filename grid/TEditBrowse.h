#pragma once
// The program's version of the grid, the class the forms create, and of its column.
#include "grid/XEditBrowse.h"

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
};
