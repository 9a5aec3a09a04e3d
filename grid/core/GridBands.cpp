/*
 * Computes the band rectangles from the window size. The header and footer are clipped to the
 * inner frame. The client area from clientArea shrinks by the bar extent on each side that shows a
 * bar. The bars and the corner then fill the space taken from it.
 */
#include "grid/core/GridBands.h"

#include <algorithm>

GridBands gridBands(const BandSizes &s)
{
    GridBands b;
    const int frame = frameWidth(s.borderStyle);
    // The max calls keep rectangles from inverting: a 2-pixel frame on a 3-pixel-wide window gives
    // right = 2, not 1.
    b.inner = {frame, frame, std::max(frame, s.width - frame), std::max(frame, s.height - frame)};
    const GridRect area = clientArea(s.width, s.height, s.borderStyle, s.headerHeight, s.footerHeight);
    if (s.headerHeight > 0)
        b.header = {b.inner.left, b.inner.top, b.inner.right, std::min(b.inner.bottom, b.inner.top + s.headerHeight)};
    if (s.footerHeight > 0)
        b.footer = {b.inner.left, std::max(b.inner.top, b.inner.bottom - s.footerHeight), b.inner.right, b.inner.bottom};
    b.client = area;
    if (s.vBarShown)
        b.client.right = std::max(b.client.left, b.client.right - s.barExtent);
    if (s.hBarShown)
        b.client.bottom = std::max(b.client.top, b.client.bottom - s.barExtent);
    if (s.vBarShown)
        b.vBar = {b.client.right, area.top, area.right, b.client.bottom};
    if (s.hBarShown)
        b.hBar = {area.left, b.client.bottom, b.client.right, area.bottom};
    if (s.vBarShown && s.hBarShown)
        b.corner = {b.client.right, b.client.bottom, area.right, area.bottom};
    return b;
}
