#pragma once
// Sizes and places of the drop-down windows of a cell editor, in screen pixels.
#include "grid/core/GridGeometry.h"

struct DropListSize
{
    int listWidth = 0;
    int listHeight = 0;
    bool scrollBar = false;  // the items do not fit: a scroll bar's width is reserved
    int widened = 0;         // pixels added to the editor's width to show the widest item
};

// The list under an editor: as wide as the editor + 5, at most 250 pixels high; it shrinks
// to its items (item height × count + 4) when they fit, else reserves a scroll bar's
// width; it widens to the widest item text + 6 (+ the reserve).
DropListSize dropListSize(int editorWidth, int itemHeight, int itemCount, int widestText, int scrollBarWidth);
constexpr int dropListMaxHeight = 250;

// A window kept on its monitor: moved right to the monitor's left edge, left to end one
// pixel inside its right edge, down to its top edge; when it reaches past the bottom it
// goes up by liftWhenLow (above the editor).
GridRect keepOnMonitor(GridRect window, const GridRect &monitor, int liftWhenLow);
