#pragma once
// Typing into whatever widget holds the keyboard focus, as if the keys were pressed.
#include "touch/KeyboardLogic.h"

class QWidget;

// Sends the stroke to the application's focus widget: a key code as key press and release,
// a character as a key press carrying its text. Returns false when no widget has the focus.
bool sendStrokeToFocus(const KeyStroke &stroke);

// The same to one widget.
void sendStroke(QWidget *target, const KeyStroke &stroke);
