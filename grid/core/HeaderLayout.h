#pragma once
// Where the header and footer cells of the grid lie: one band per title line, a column
// whose title is a single text reaching down the whole band, captions spanning the
// following columns whose text on that line is empty, and the captions' places.
// Pixels of the grid's window; rectangles exclude their right and bottom edges.
#include "grid/core/GridGeometry.h"

#include <string>
#include <vector>

struct HeaderColumn
{
    std::vector<std::string> lines;  // line texts (at most 8); an empty text is no text
    bool isList = false;              // the title (footer) was a list
    bool visible = true;
    int width = 0;
};

struct HeaderLayoutInput
{
    std::vector<HeaderColumn> columns;
    int fixedColumns = 0;
    int firstCol = 1;
    int left = 0, right = 0;  // the rows' left edge (after the margin) and the band's right edge
    int top = 0, height = 0;  // the band
    bool footer = false;
};

struct HeaderCell
{
    int column = 0;           // the column it is drawn at (the last one of a span)
    int line = 1;
    GridRect rect;
    bool span = false;        // covers columns before it whose text on the line is empty
    std::string caption;
    bool ownText = false;     // the caption is the column's own text on this line
};

struct HeaderLayout
{
    int lines = 1;
    std::vector<HeaderCell> cells;
    GridRect rest;            // the empty cell after the last column; empty when none
};

// Lines of the band: the longest list among the titles, 1 to 8.
int headerLineCount(const std::vector<HeaderColumn> &columns);
// Top and bottom of line k (1-based) of a band: equal parts, the footer's last line
// reaching to the band's bottom.
std::pair<int, int> headerLineBand(int top, int height, int lines, int line, bool footer);
HeaderLayout headerLayout(const HeaderLayoutInput &in);

enum class CaptionPlace { Left, Centre, RightOfFooter };
// Where a caption of that width starts in a cell (left..right): the text box is the cell
// less 2 pixels at the right; centred text starts no further left than left + 2.
int captionX(int left, int right, int textWidth, CaptionPlace place);
