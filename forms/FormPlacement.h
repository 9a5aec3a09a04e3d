#pragma once
// Where a centred form goes: over the middle of its parent when it lies wholly on the monitor
// there, otherwise in the middle of the monitor's work area, so that no part of it is off
// the screen (a box opened from a narrow side menu would otherwise hang off the left edge).
#include <QRect>

QPoint centredPlace(const QSize &form, const QRect &workArea, const QRect *parent = nullptr);
