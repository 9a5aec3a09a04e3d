#pragma once
// The keyboard's icon strip: seven 24 x 24 glyphs (Shift, Backspace, Enter, Left, Right,
// Up, Down) drawn in one colour on a transparent ground.
#include <QColor>
#include <QPixmap>

inline constexpr int keyIconSize = 24;
inline constexpr int keyIconCount = 7;

// The whole strip, 7 x 24 by 24 pixels.
QPixmap keyIconStrip(const QColor &colour);

// Glyph 1 to 7 of the strip.
QPixmap keyIcon(int icon, const QColor &colour);
