#pragma once
// The large answer buttons of the touch forms (colours in TouchButtonColours.h): the key that
// presses one is shown in its corner, and it never takes the focus from the form's fields.
#include <string>

class TButtonEx;

void setAnswerButtonLook(TButtonEx *button, int textColour, int paneColour, const std::string &shortcut);
