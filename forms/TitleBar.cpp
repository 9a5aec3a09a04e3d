/*
 * The functions compute the geometry of the forms' own title bar from a TitleBarLayout and a
 * scale, without reading or changing any window. Band heights and picture sizes step at fixed
 * scale thresholds. nonClientMargins combines the frame width with the top band, and titleHitTest
 * maps a window point to a HitCode. SCALEIMAGESIZE alone reads the application's scale.
 */
#include "forms/TitleBar.h"

#include "kit/Application.h"

#include <algorithm>

int captionHeightFor(int scale)
{
    return scale >= 125 ? 38 : 30;
}

int iconHeightFor(int scale)
{
    return scale >= 125 ? 73 : 55;
}

int extraHeight(const TitleBarLayout &layout)
{
    // With a top margin the extra height is a fixed 5. Otherwise it is the icon band minus the
    // caption band: 55 - 30 = 25 below scale 125, and 73 - 38 = 35 from 125 up.
    return layout.nTopMargin != 0 ? 5 : layout.nIconHeight - layout.nCaptionHeight;
}

int frameWidth(const TitleBarLayout &layout)
{
    return layout.lSizeable ? 8 : 4;
}

QMargins nonClientMargins(const TitleBarLayout &layout)
{
    const int border = frameWidth(layout);
    // The default layout gives a top of 55 and sides and bottom of 4. With a top margin the top is
    // the caption plus 5, so 35 at the default caption height.
    const int top = layout.nTopMargin != 0 ? layout.nCaptionHeight + 5 : layout.nIconHeight;
    return {border, top, border, border};
}

int titleHitTest(const TitleBarLayout &layout, QSize window, QPoint point)
{
    const int W = window.width();
    const int H = window.height();
    const int x = point.x();
    const int y = point.y();
    // Checks run in order and the first match wins. Any point with x at most 32 in the caption
    // band is the system menu, at any height in the band.
    if (y <= layout.nCaptionHeight) {
        if (x <= 32)
            return htSYSMENU;
        // The buttons answer only inside a strip from y 3 to the caption height minus 7, and not
        // in the last 2 pixels of the width.
        if (y > 2 && y < layout.nCaptionHeight - 6 && x < W - 2) {
            // At a width of 800 the close box covers x 776 to 797, help 753 to 774, the clock 720
            // to 739, notes 690 to 709 and the task button 620 to 674. Gaps, and buttons that are
            // turned off, answer htCAPTION.
            if (x > W - 25)
                return layout.lCloseBox ? htCLOSE : htCAPTION;
            if (x > W - 48 && x < W - 25)
                return htHELP;
            if (layout.lClockIcon && x >= W - 80 && x < W - 60)
                return htCLOCK;
            if (layout.lNotesIcon && x >= W - 110 && x < W - 90)
                return htNOTES;
            if (layout.lTaskButton && x >= W - 180 && x < W - 125)
                return htTASK;
        }
        return htCAPTION;
    }
    // A fixed-size form has no border areas, so everything below the caption band is client.
    if (!layout.lSizeable)
        return htCLIENT;
    // The bottom 8 pixels form the bottom edge, with the corners within 8 pixels of either side.
    // There is no top-edge code.
    if (y >= H - 8)
        return x <= 8 ? htBOTTOMLEFT : (x >= W - 8 ? htBOTTOMRIGHT : htBOTTOM);
    if (x <= 8)
        return htLEFT;
    if (x >= W - 8)
        return htRIGHT;
    return htCLIENT;
}

QRect clampToWorkArea(QRect form, const QRect &area)
{
    // Only the right and bottom are checked. A form wider than the area therefore moves left past
    // the area's left edge.
    if (form.left() + form.width() > area.left() + area.width())
        form.moveLeft(area.left() + area.width() - form.width());
    if (form.top() + form.height() > area.top() + area.height())
        form.moveTop(std::max(area.top(), area.top() + area.height() - form.height()));
    return form;
}

int scaleImageSize(int size, int scale)
{
    switch (size) {
    case 16:
        // Only sizes 16, 24 and 32 grow. For example, 16 becomes 24 at scale 150 and 32 at 200.
        // Any other size comes back unchanged.
        return scale >= 200 ? 32 : (scale >= 150 ? 24 : 16);
    case 24:
        return scale >= 200 ? 48 : (scale >= 125 ? 32 : 24);
    case 32:
        return scale >= 150 ? 48 : 32;
    default:
        return size;
    }
}

int SCALEIMAGESIZE(int size)
{
    return scaleImageSize(size, Application().nScale());
}
