#pragma once
// The touch forms that may be opened by class name (side-menu buttons). Only forms
// registered here can be made from a name; any other text opens nothing.
#include <functional>
#include <string>
#include <string_view>

class QWidget;
class TMetroForm;

using TouchFormFactory = std::function<TMetroForm *(QWidget *parentForm)>;

// Names compare without regard to case, as class names do elsewhere in the program.
void registerTouchForm(std::string_view className, TouchFormFactory factory);
bool isTouchFormKnown(std::string_view className);
// A new form of the class, or nullptr when the name is not registered.
TMetroForm *createTouchForm(std::string_view className, QWidget *parentForm);
