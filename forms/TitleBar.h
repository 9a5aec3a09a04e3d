#pragma once
// Geometry of the forms' own title bar: band heights by scale, the frame, the non-client
// margins, the hit codes of window points, and the clamp of a form to a work area. Pure
// functions, so they can be checked without a window.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

enum HitCode {
    htCLIENT = 1, htCAPTION = 2, htSYSMENU = 3, htLEFT = 10, htRIGHT = 11, htBOTTOM = 15, htBOTTOMLEFT = 16,
    htBOTTOMRIGHT = 17, htCLOSE = 18, htHELP = 100, htTASK = 101, htCLOCK = 102, htNOTES = 103
};

struct TitleBarLayout
{
    int nCaptionHeight = 30;
    int nIconHeight = 55;
    int nTopMargin = 0;
    bool lSizeable = false;
    bool lCloseBox = true;
    bool lClockIcon = false;
    bool lNotesIcon = false;
    bool lTaskButton = false;
};

// Caption band 30 pixels and icon band 55, or 38 and 73 at scale 125 and above.
int captionHeightFor(int scale);
int iconHeightFor(int scale);
// Extra height of the non-client top below the caption band.
int extraHeight(const TitleBarLayout &layout);
// Frame width: 8 for a sizeable form, 4 otherwise.
int frameWidth(const TitleBarLayout &layout);
// What surrounds the client area.
QMargins nonClientMargins(const TitleBarLayout &layout);
// The hit code of a point in window coordinates.
int titleHitTest(const TitleBarLayout &layout, QSize window, QPoint point);
// A form moved left and up so that it stays within the work area (its top never above
// the area's top).
QRect clampToWorkArea(QRect form, const QRect &area);
// The picture size for a scale (see SCALEIMAGESIZE).
int scaleImageSize(int size, int scale);
// The picture size to use at the application's scale.
int SCALEIMAGESIZE(int size);
