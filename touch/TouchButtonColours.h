#pragma once
// Colours (text, pane) of the large answer buttons of the touch forms: green for the button
// that accepts or goes on, red for the one that cancels, stops or leaves.
#include "kit/Colour.h"

inline constexpr int acceptButtonText = rgbColour(0, 91, 0), acceptButtonPane = rgbColour(58, 117, 0);
inline constexpr int cancelButtonText = rgbColour(147, 2, 2), cancelButtonPane = rgbColour(183, 17, 9);
