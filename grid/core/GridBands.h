#pragma once
// Where the parts of the grid's window lie: inside the frame the header band on top
// (reaching over the vertical scroll bar's column), the footer band at the bottom, and
// between them the client area with the scroll bars at its right and bottom edges.
#include "grid/core/GridGeometry.h"

struct GridBands
{
    GridRect inner;   // inside the frame
    GridRect header;  // empty without a header
    GridRect footer;  // empty without a footer
    GridRect client;  // the rows, without the scroll bars
    GridRect vBar;    // empty when the bar is not shown
    GridRect hBar;
    GridRect corner;  // between the two bars when both are shown
};

struct BandSizes
{
    int width = 0, height = 0;
    int borderStyle = 0;
    int headerHeight = 0, footerHeight = 0;
    bool vBarShown = false, hBarShown = false;
    int barExtent = 16;  // width of the vertical bar, height of the horizontal one
};

GridBands gridBands(const BandSizes &sizes);
