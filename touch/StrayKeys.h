#pragma once
// Keys the window system addressed to a window of the program that can no longer take them.
//
// Without a window manager a scanner's keys are addressed to whichever window held the
// keyboard when they were typed. While the program waits with the user's input held back
// (a request to the server, a box sliding in) they queue up, and by the time they are read
// that window may be closed, hidden or blocked by a modal box that came meanwhile; Qt then
// drops them without a trace. The redirect hands each such key to the window that holds the
// keyboard now, so every key typed reaches the program, in the order it was typed.
//
// Works on the X11 platform only; elsewhere install() does nothing.
class QWindow;

namespace StrayKeys {

// Installs the redirect once for the application.
void install();

// The window that should take a key now, or nullptr: the modal window on top, else the
// window with the keyboard focus, else the newest open touch form, else any visible window.
QWindow *keyboardHolder();

// Whether a key addressed to the window can be delivered by Qt as it is.
bool takesKeys(const QWindow *window);

} // namespace StrayKeys
