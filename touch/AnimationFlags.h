#pragma once
// Window animation flags and the touch forms' rule for building them from nSlide.

enum AnimationFlag {
    awHOR_POSITIVE = 1,   // left to right
    awHOR_NEGATIVE = 2,   // right to left
    awVER_POSITIVE = 4,   // top to bottom
    awVER_NEGATIVE = 8,   // bottom to top
    awCENTER = 16,        // grow from / shrink to the centre
    awHIDE = 65536,
    awACTIVATE = 131072,
    awSLIDE = 262144,
};

// Show mode bit that shows a window without activating it.
inline constexpr int showNoActivateBit = 4;

// The direction part of the flags: nSlide 15 zooms from the centre; otherwise bit 1 gives
// left-to-right, 4 right-to-left, 2 top-to-bottom and 8 bottom-to-top.
int slideDirectionFlags(int slide);
// The same for closing: each direction reversed; the centre stays the centre.
int slideReverseFlags(int slide);

// Flags for showing: 0 when effects are off; otherwise the direction, slide, and activate
// unless the show mode has bit 4.
int showAnimationFlags(int slide, int showMode, bool effects);
// Flags for closing: 0 when effects are off or no animation is wanted; otherwise the
// reversed direction with hide and slide.
int closeAnimationFlags(int slide, bool effects, bool animate = true);
