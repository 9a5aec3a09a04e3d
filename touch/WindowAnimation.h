#pragma once
// Plays a window animation given as AnimationFlags over the given time and returns when it
// has ended: sliding in or out along the direction bits, or growing from / shrinking to the
// centre. Showing activates the window only with awACTIVATE; hiding leaves the window at its
// old geometry, hidden. Answers false when there is nothing to animate.
class QWidget;

bool ANIMATEWINDOW(QWidget *window, int msec, int flags);
