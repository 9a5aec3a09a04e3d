/*
 * Sets how the program's grid starts its selection.
 */
#include "grid/TEditBrowse.h"

bool TEditBrowse::lThemed = true;

TEditBrowse::TEditBrowse(QWidget *parent) : XEditBrowse(parent), nStyle(lThemed ? msOFFICE2007 : msOFFICEXP)
{
    // The selection style starts out equal to nStyle.
    nSelStyle = nStyle;
}
