#pragma once
// What the grid's owner-draw events receive: the line's or cell's place and the painter,
// and the drawing values a handler may change (font, colours, and for a cell its text,
// image and alignments). A handler that answers false has drawn the item itself.
#include "grid/core/GridGeometry.h"
#include "grid/core/GridPosition.h"

#include <QFont>
#include <string>

class QPainter;

struct LineDrawing
{
    DataIndex nRow;          // 0 on the line of a pending new row
    GridRect aRect;          // the line, from the rows' left edge to the client's right edge
    QPainter *hDC = nullptr;
    QFont hFont;
    int nClrText = 0;
    int nClrPane = -1;       // -1 none
    bool lHilite = false;    // the current row's line with line selection
};

struct CellDrawing
{
    std::string cText;
    int nImage = 0;          // 0 none; images count from 1
    DataIndex nRow;
    GridRect aRect;
    QPainter *hDC = nullptr;
    QFont hFont;
    int nClrText = 0;
    int nClrPane = -1;
    int nAlignment = 0;
    int nVAlignment = 0;
    bool lHilite = false;
};
