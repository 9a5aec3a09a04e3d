#pragma once
// Paints the grid's header or footer band in one of three looks (the desktop's style,
// classic buttons, flat colours): the margin cell, one cell per drawn column with its
// title or footer on one or more lines, captions spanning columns, the hot and pressed
// look of a clickable column, the sort mark, the empty cell after the last column and
// the header's option button.
#include "grid/core/HeaderLayout.h"

#include <QRect>

class QPainter;
class XEditBrowse;
class XEditBrwCol;

void PaintHeaderFooter(XEditBrowse &grid, QPainter &painter, const QRect &band, bool header, int marginWidth);

// The header (or footer) record of a column: its line texts and whether it was a list.
HeaderColumn headerColumnOf(const XEditBrwCol &column, bool header);
// Width of the option button for a vertical scroll bar of that width.
int optionButtonWidth(int scrollBarWidth);
