/*
 * Pure size and position arithmetic for the drop-down windows, with no window calls.
 */
#include "grid/core/DropPlacement.h"

#include <algorithm>

DropListSize dropListSize(int editorWidth, int itemHeight, int itemCount, int widestText, int scrollBarWidth)
{
    DropListSize size;
    size.listWidth = editorWidth + 5;
    size.listHeight = dropListMaxHeight;
    // Twenty 14-pixel items need 284 pixels, which is more than 250, so the list stays 250 high
    // and reserves a scroll bar; ten items give 144.
    const long itemsHeight = long(itemHeight) * itemCount + 4;
    int reserve = 0;
    if (itemsHeight <= dropListMaxHeight) {
        size.listHeight = int(itemsHeight);
    } else {
        size.scrollBar = true;
        reserve = scrollBarWidth;
    }
    // The widest text wins only when it plus its margins exceeds the editor width + 5; widened
    // reports the difference.
    const int wanted = widestText + 6 + reserve;
    if (wanted > size.listWidth) {
        size.widened = wanted - size.listWidth;
        size.listWidth = wanted;
    }
    return size;
}

GridRect keepOnMonitor(GridRect window, const GridRect &monitor, int liftWhenLow)
{
    auto shift = [&window](int dx, int dy) {
        window.left += dx;
        window.right += dx;
        window.top += dy;
        window.bottom += dy;
    };
    if (window.left < monitor.left)
        shift(monitor.left - window.left, 0);
    if (window.right > monitor.right - 1)
        shift(monitor.right - 1 - window.right, 0);
    if (window.top < monitor.top)
        shift(0, monitor.top - window.top);
    // A window that passes the bottom edge is lifted by the caller's amount rather than pulled to
    // the edge; this runs after the top check.
    if (window.bottom > monitor.bottom)
        shift(0, -liftWhenLow);
    return window;
}
